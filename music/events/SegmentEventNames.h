#pragma once
#include <cstdint>
#include <string>

// The display name of a segment-event kind ("Note", "Strum Chord", ...); empty for the
// settings and control kinds, which have no name, and for kinds outside the table.
std::string GetSegmentKindName(uint32_t kind);
