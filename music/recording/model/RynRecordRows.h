#pragma once
#include "framework/foundation/KepMidiMap.h"

#include <cstdint>
#include <vector>

class CKepEventKernel;

// The rows a recording fills and the pitch each row sounds: for melody the pitches of the
// part's note range from its lowest, for drums the kit's drum notes, for rhythm the tones of
// the chord voicing under the cursor (a C major voicing without harmony). Answers the row
// count; 0 for a kind that is not recorded from keys.
int RynBuildRowMap(int kind, const CKepEventKernel* partSetting, const std::vector<uint8_t>* voicing, CKepMidiMap& rows);

// The three maps a recording works with, built from the record settings: key -> row, the
// thru's key -> pitch (row map after key map), and the transport keys (1 Record, 2 Record
// Loop) on keys that record nothing.
struct RynRecordMaps {
    int rowCount = 0;
    CKepMidiMap rowMap;
    CKepMidiMap keyMap;
    CKepMidiMap thruMap;
    CKepMidiMap functionMap;
};

class CRynRecordSettings;
// With computer-keyboard input the keys play directly and have no transport keys. The scale
// mask (pitch classes, C in the top bit) is the harmony a melody's keys are fitted to.
RynRecordMaps RynBuildRecordMaps(const CRynRecordSettings& settings, int kind, const CKepEventKernel* partSetting,
                                 const std::vector<uint8_t>* voicing, bool qwertyInput, uint16_t scaleMask = 0);
