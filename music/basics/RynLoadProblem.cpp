/*
 * Holds one file-level load problem: recording fills it only while its code is -1, so the first
 * cause outlives later failures, and the getter returns a copy that later records do not change.
 */
#include "music/basics/RynLoadProblem.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2335;
constexpr RynLoadProblem kClear {-1, 0xFFFF, 0xFFFF, 0xFFFF};
RynLoadProblem g_problem = kClear;
} // namespace

bool RynRecordLoadProblem(int32_t code, int32_t value1, int32_t value2, int32_t value3)
{
    CVrxTraceScope trace(kFileId, 1);
    if (code == -1) {
        g_problem = kClear;
        return true;
    }
    if (g_problem.code == -1)
        g_problem = {code, uint16_t(value1), uint16_t(value2), uint32_t(value3)};
    return false;
}

RynLoadProblem RynGetLoadProblem()
{
    CVrxTraceScope trace(kFileId, 2);
    return g_problem;
}
