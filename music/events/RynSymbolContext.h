#pragma once
#include <cstdint>

#include "framework/drawing/KepQuadril.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepDC.h"

// What the segment editor fills in to draw one event's symbol.
struct RynSymbolContext {
    KepDC* dc = nullptr;
    int32_t tick = 0;         // the event's tick within its bar, seed of the Human offsets and shapes
    // The event's tick in its track when the caller knows where its cell lies: the seed of the
    // Human balance of a chord's voices, as it plays. KEP_NONE: the tick above seeds it.
    int32_t trackTick = KEP_NONE;
    CKepQuadril area;         // where the symbol goes
    uint16_t hueSaturation = 0;  // the part's colour: hue in the low byte, saturation in the high
    uint8_t luminance = 120;
    KepColor background = 0xFFFFFF;  // text events
    bool noBorder = false;           // text events
    KepLogFont font;                 // text events
    int32_t toneCount = 1;
    int32_t bevel = 1;
    bool selected = false;
    int32_t defaultRollRate = 120;  // ticks, for kinds without a Timing
};

// The caption of an attribute column; Note or Drum by the part kind (4 melody).
std::string GetAttributeName(uint32_t bit, int partKind);
