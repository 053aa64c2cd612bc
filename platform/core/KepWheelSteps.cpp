#include "platform/core/KepWheelSteps.h"

namespace {
constexpr int64_t kNotch = 120;
}

int32_t KepWheelSteps::Take(int32_t delta, int32_t perNotch)
{
    const int64_t part = int64_t{delta} * perNotch;
    if ((part < 0 && rest_ > 0) || (part > 0 && rest_ < 0))
        rest_ = 0;
    rest_ += part;
    // Division truncates toward zero, so the remainder keeps the sign of the turn.
    const int64_t units = rest_ / kNotch;
    rest_ -= units * kNotch;
    return int32_t(units);
}
