#pragma once
#include <cstdint>

// Turns wheel deltas (120 a notch) into whole steps of a view's own unit, keeping what is left
// over for the next event, so that a fine-step wheel or a touchpad that reports small deltas
// moves as far in many events as a notched wheel does in one. Turning the other way starts
// afresh. `perNotch` is how many units one notch moves (a line's height, a row, a step).
class KepWheelSteps {
public:
    // The whole units due for this delta, positive when the wheel turns away from the user.
    int32_t Take(int32_t delta, int32_t perNotch = 1);
    void Reset() { rest_ = 0; }

private:
    int64_t rest_ = 0;
};
