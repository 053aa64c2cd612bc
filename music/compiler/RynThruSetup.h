#pragma once
#include <cstdint>
#include <vector>

class CKepEventState;

// The set-up the MIDI thru sends before what it passes on, as packed words: status in bits
// 0-7, first data byte in bits 8-15 and, for three-byte messages, the second in bits 16-23.

// Packs the channel messages of the events on channel 0. When the list holds no bend range,
// the stored set-up's bend range (when it has one) goes last.
void RynPackThruSetup(std::vector<uint32_t>& words, const CKepEventState& events, const CKepEventState* stored);
// Reads packed words back into music events (added or replacing by kind).
void RynReadThruSetup(CKepEventState& events, const std::vector<uint32_t>& words);
