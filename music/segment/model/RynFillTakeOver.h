#pragma once
#include "music/segment/model/SegmentEditRecords.h"

// A repeated or autostyled cell that is edited becomes a cell of plain events: what it played
// (its repeat or autostyle rendering from the placement, tiled over its length) becomes its own
// events, so that an edit adds to the music instead of replacing it. Answers whether the cell
// was filled; a cell of plain events is left alone.
bool RynTakeOverFill(CRynSegment& segment, const SegmentPlacement* placement);
