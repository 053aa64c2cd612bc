#pragma once
#include <cstdint>

class CRynRecordSettings;

// Keeps the keyboard range at least an octave wide after one end changed: a new lowest key
// is at most 115 and pushes the highest up, a new highest key is at least 12 and pushes the
// lowest down. Answers true when a value was corrected.
bool RynCheckKeyRange(uint8_t& lowest, uint8_t& highest, bool lowestChanged);

// Whether the start key (or, for melody, the scale rule) applies to the kind's mapping:
// rhythm unless a guitar shape, melody unless direct, drums unless direct.
bool RynStartKeyApplies(int kind, const CRynRecordSettings& settings);

// The set-up pages the thru sheet shows after its Thru Mode page: none while thru is off in
// the workspace (or the input is the computer keyboard), the default set-up alone, or both
// when played changes update the session only.
int RynThruPagesWanted(bool workspaceThru, bool keyboardInput, bool updateSetup, bool updateDefault);
