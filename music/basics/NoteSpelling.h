#pragma once
#include <cstdint>

// Spelled note codes: a natural note number in the low byte and a signed accidental
// count in the high byte (+1 per sharp, -1 per flat; 0x80 counts as none). Spelled
// degree codes use the same layout with a diatonic chromatic degree in the low byte.
// Keys are major keys given as their spelled tonic.

int GetAccidentals(uint16_t code);
int ApplyAccidentals(uint16_t code, int* carry);
int PlainNote(uint16_t code);
uint16_t SpellNote(int note, uint16_t preference);
uint16_t SpellDegree(uint16_t rootCode, uint16_t degreeCode);
uint16_t RespellNote(uint16_t code, bool downward);
uint16_t SimplifySpelling(uint16_t code, int mode, uint16_t preference);
bool IsNoNote(uint16_t code);
bool IsNoDegree(uint16_t degreeCode);
int GetAccidentalCount(int8_t accidentals);
uint32_t PackRootCode(uint32_t value);
uint32_t UnpackRootCode(uint32_t value);

uint16_t GetKeyAt(int index);
int32_t FindKey(uint16_t code);
int GetKeySignature(uint16_t code);
uint16_t KeyOfSignature(int signature);
uint16_t GetKeyAccidental(int k);
uint16_t TransposeKey(uint16_t key, int semitones);
