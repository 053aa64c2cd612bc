#pragma once
#include <cstdint>

class QComboBox;

// A colour list whose entries draw themselves: each entry's colour (its item data) fills the
// entry, framed in black, 2 pixels in from the sides in the open list and 1 in the selection
// field, 1 from top and bottom, with a focus rectangle around the selected one. An entry whose
// data is kKepNoColourEntry shows its text instead ("(none)").
constexpr uint32_t kKepNoColourEntry = 0xFFFFFFFF;

void KepDrawColourEntries(QComboBox* combo);
