#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>

// What following the play position needs to know: the scroll mode of the MIDI settings
// (0 step, 1 smooth, 2 constant), whether a previous play position exists, the display step
// (position reports per quarter), the layout, and the played bar and system in client
// coordinates.
struct RynStaffFollowInput {
    int mode = 1;
    bool first = true;
    int step = 1;
    bool wrapped = true;
    bool canScroll = false;  // in the follow direction: vertically when wrapped, else horizontally
    KepRect client {};
    KepRect barColumn {};
    int32_t barTicks = 0;
    int32_t tick = 0;
    int bar = 0;
    bool firstBarOfSystem = false;
    KepRect system {};
    int32_t systemTicks = 0;
    int32_t resolution = 0;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    int32_t staffSpace = 0;
};

// How far the notation moves (content movement: positive moves it right or down) so that the
// play position stays in view: stepwise, smoothly, or at a constant place.
KepPoint RynStaffFollowScroll(const RynStaffFollowInput& in);
