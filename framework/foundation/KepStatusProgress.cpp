/*
 * Passes progress reports on to callbacks held in three global pointers, so reading code need not
 * know the status bar. Stepping and the begin and end pair are installed separately, and a call
 * whose callback is null does nothing.
 */
#include "framework/foundation/KepStatusProgress.h"

#include "common/VrxTraceScope.h"

namespace {

constexpr uint16_t kFileId = 1045;

KepStatusProgressHandler g_handler = nullptr;
KepStatusProgressBegin g_begin = nullptr;
KepStatusProgressEnd g_end = nullptr;

} // namespace

void KepSetStatusProgressHandler(KepStatusProgressHandler handler)
{
    CVrxTraceScope trace(kFileId, 1);
    // A later handler replaces this one; null turns steps off.
    g_handler = handler;
}

void KepStepStatusProgress(int32_t position)
{
    CVrxTraceScope trace(kFileId, 2);
    if (g_handler != nullptr)
        g_handler(position);
}

void KepSetStatusProgressBounds(KepStatusProgressBegin begin, KepStatusProgressEnd end)
{
    CVrxTraceScope trace(kFileId, 3);
    g_begin = begin;
    g_end = end;
}

void KepBeginStatusProgress(int32_t labelId, int32_t range)
{
    CVrxTraceScope trace(kFileId, 4);
    if (g_begin != nullptr)
        g_begin(labelId, range);
}

void KepEndStatusProgress()
{
    CVrxTraceScope trace(kFileId, 5);
    if (g_end != nullptr)
        g_end();
}
