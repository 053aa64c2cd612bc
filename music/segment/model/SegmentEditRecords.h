#pragma once
#include "framework/foundation/KepEventKernel.h"
#include "music/settings/RynSegmentSettings.h"
#include "platform/core/MulDiv.h"

#include <cstdint>

class CKepEventArray;
class CKepTempoArray;
class CRynSegment;
class CRynTimeSigArray;

// The view record of one segment editor: zooms, grid mode, snap, capture snap, lane switch
// and lane width. The segment settings keep one per track.
using SegmentViewSettings = RynSegmentView;

// Where the edited cell stands in the song; the host builds it with the segment.
struct SegmentPlacement {
    int32_t resolution = 0;
    uint16_t meter = 0x0404;  // numerator << 8 | denominator, outside the section's bars
    uint8_t segmentKind = 0;
    const CKepEventArray* repeatSource = nullptr;
    const CKepEventArray* autostyleSource = nullptr;
    int32_t cellIndex = KEP_NONE;
    int32_t firstBar = 0;
    int32_t lastBar = 0;
    uint16_t sectionId = 0;
    int32_t pickupBars = 0;  // the first main bar of the bar labels
    const CRynTimeSigArray* timeSigs = nullptr;
    const CKepTempoArray* tempoMap = nullptr;  // the section's, for play positions
};

// What the parts of one segment editor share: the working copy, the editing switches, the
// cursor bar and the creation tool with its default values.
struct SegmentEditState {
    CRynSegment* segment = nullptr;  // owned by the composite control
    bool readOnly = false;
    int32_t cursorBar = KEP_NONE;
    bool defaultPresent = false;
    CKepEventKernel defaultEvent;
    uint32_t tool = 0;  // 0 the selection tool, else the kind code the tool creates
};

// Event flag bits of the working segment.
inline constexpr uint16_t kSegFlagSelected = 0x4000;
inline constexpr uint16_t kSegFlagKept = 0x8000;
inline constexpr uint16_t kSegFlagRecorded = 0x0800;
inline constexpr uint16_t kSegFlagMarkA = 0x0100;
inline constexpr uint16_t kSegFlagMarkB = 0x0200;
