#pragma once
#include <cstdint>
#include <vector>

class CKepEventKernel;

// The output record of one MIDI event, as the player reads it from stream and batch
// buffers: an event word (type in bits 24-31, parameter in bits 0-23), then for a long
// message its bytes four to a word, the first byte lowest, the last word padded with 0.
inline constexpr uint32_t KEP_RECORD_SHORT = 0x00000000;
inline constexpr uint32_t KEP_RECORD_TEMPO = 0x01000000;
inline constexpr uint32_t KEP_RECORD_NOP = 0x02000000;
inline constexpr uint32_t KEP_RECORD_LONG = 0x80000000;

// Appends the event word and the parameter words of a record of a stream kind. A record
// that cannot be sent is an internal fault: nothing is appended and the answer is false.
bool KepEncodeMidiRecord(const CKepEventKernel* record, std::vector<uint32_t>& words);
