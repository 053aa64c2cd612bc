#pragma once
#include <cstdint>

class QComboBox;
class QWidget;

// Item data of the "(auto)" entry of a channel list.
constexpr int kMidiAutoChannelData = 128;

// Empties the combo box (combo set) or list box and lists the channels of the mask (bit = 1 << channel)
// as " ch.01" to " ch.16" (from one) or " ch.00" to " ch.15", each with its channel as item data;
// with auto first " (auto)" with item data 128.
void FillChannelList(QWidget* control, bool fromOne, bool combo, uint16_t mask, bool withAuto);
// Empties the combo box and lists every pitch 0 to 127 by name, each with its pitch as item data;
// with insert each goes to the top, so the list runs from 127 down to 0.
void FillNoteList(QComboBox* combo, uint16_t preference, bool lowerOctave, bool insert);
