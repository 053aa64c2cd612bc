/*
 * Works out how far the notation must scroll to keep the played position in view, purely from the
 * values handed in. A wrapped layout moves vertically by systems, any other horizontally by the
 * played x. Step mode jumps once a limit is crossed; the other modes usually cover part of the
 * distance per call, so they rely on being called repeatedly.
 */
#include "music/staff/RynStaffFollow.h"

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3123;
constexpr int kStep = 0;
constexpr int kConstant = 2;

int32_t Div(int32_t a, int32_t b) {
    CVrxTraceScope trace(kFileId, 2);
    return b != 0 ? a / b : 0;
}
} // namespace

KepPoint RynStaffFollowScroll(const RynStaffFollowInput& in)
{
    CVrxTraceScope trace(kFileId, 1);
    KepPoint delta {0, 0};
    if (!in.canScroll)
        return delta;
    const int32_t s = std::max(in.step, 1);
    const int32_t x = in.barColumn.left + (in.barTicks > 0 ? MulDiv(in.barColumn.Width(), in.tick, in.barTicks) : 0);
    const bool origin = in.bar == 0 && in.tick == 0;
    if (in.wrapped) {
        const KepRect& S = in.system;
        const int32_t h = S.Height();
        const int32_t c = (in.client.top + in.client.bottom) / 2;
        if (in.mode != kStep) {
            const int32_t e = in.resolution > 0 ? MulDiv(in.systemTicks, 2, in.resolution) : 0;
            // J is the system height covered per position report: 7680 ticks at resolution 480
            // give e = 32, and a height of 256 at step 4 then gives J = 4.
            const int32_t J = e > 0 ? MulDiv(h, 2, e * s) : 0;
            const int32_t t = origin ? -in.scrollY : S.top;
            if (t < 0) {
                delta.y = std::min(3 * J - t / s, -t);
            } else if (t > 0) {
                int32_t g = t + MulDiv(h, 1, 2);
                if (in.mode == kConstant && S.Width() > 0)
                    g += MulDiv(h, x - S.left, S.Width());
                if (c < g) {
                    if (in.first) {
                        delta.y = c - g;
                    } else {
                        const int32_t k = (g - c) / s + 3 * J;
                        delta.y = -std::min(k, g - c);
                    }
                }
            }
        } else {
            const int32_t t = S.top;
            if (t < 0 || in.client.bottom < S.bottom) {
                delta.y = -t;
            } else if (in.firstBarOfSystem && in.tick == 0) {
                const int32_t m = (t + S.bottom) / 2;
                // Moves up by as many whole system heights as bring m to c or above: m - c = 250
                // at height 100 gives 249 / 100 + 1 = 3.
                if (c < m && S.bottom != t)
                    delta.y = (t - S.bottom) * (Div(m - c - 1, S.bottom - t) + 1);
            }
        }
        return delta;
    }
    const int32_t c = (in.client.left + in.client.right) / 2;
    if (in.mode != kStep) {
        if (in.first) {
            delta.x = c - x;
            return delta;
        }
        const int32_t u = in.staffSpace;
        const int32_t t = origin ? -in.scrollX - 8 * u : x - 12 * u;
        if (t < 0 || c < x) {
            const int32_t v = MulDiv(u, 4, s);
            if (t < 0)
                delta.x = std::min(2 * v - t / s, -t);
            else
                delta.x = -std::min(2 * v + (x - c) * 2 / s, x - c);
        }
    } else {
        const int32_t w = in.client.Width() / 6;
        // At width 600, x = 520 lies past 500 and is brought back to 100.
        if (x < 0 || x > 5 * w)
            delta.x = w - x;
    }
    return delta;
}
