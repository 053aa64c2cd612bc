#pragma once
#include <cstdint>
#include <string>
#include <vector>

// MIDI device identifiers and their names both ways, the device lists of the choosers, and
// channel masks. Outputs are 0x8002nnnn (port nnnn of the system's MIDI outputs), 0x8003FFFF the
// software synthesizer; inputs 0x4002nnnn, 0x4001FFFF the computer keyboard; 0 no device.

inline constexpr uint32_t kKepSoftSynthId = 0x8003FFFF;
inline constexpr uint32_t kKepMidiMapperId = 0x8002FFFF;
inline constexpr uint32_t kKepQwertyInputId = 0x4001FFFF;
// Names shown for the built-in devices.
inline constexpr const char* kKepSoftSynthName = "Software Synthesizer";
inline constexpr const char* kKepQwertyInputName = "Qwerty Keyboard";

uint16_t MidiChannelBit(int channel);
int KepChannelCount(uint16_t mask);
// The n-th set channel (from 0) in ascending order; 128 when the mask has fewer.
int KepNthChannel(uint16_t mask, int n);

bool KepMidiOutName(std::string& name, uint32_t id);
uint32_t KepMidiOutId(const std::string& name, bool acceptSynthesizer);
// This system has no MIDI mapper.
bool KepHasMidiMapper();
// Clears both lists, then: no device, the synthesizer (when the product offers it), every output.
void KepListMidiOuts(std::vector<uint32_t>& ids, std::vector<std::string>& names, int noDeviceStringId);

bool KepMidiInName(std::string& name, uint32_t id);
uint32_t KepMidiInId(const std::string& name, bool acceptComputerKeyboard);
void KepListMidiIns(std::vector<uint32_t>& ids, std::vector<std::string>& names, bool withComputerKeyboard,
                    int noDeviceStringId);
