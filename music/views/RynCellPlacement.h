#pragma once
#include "music/segment/model/SegmentEditRecords.h"

class CRynSection;
struct RynCell;

// Where a cell of the section stands, as a segment editor opened on it needs to know: the
// section's resolution, meter, bars and tempo, and the cell's repeat and autostyle sources.
SegmentPlacement RynCellPlacement(const CRynSection& section, const RynCell& cell);
