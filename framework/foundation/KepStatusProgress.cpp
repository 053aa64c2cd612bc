#include "framework/foundation/KepStatusProgress.h"

#include "common/VrxTraceScope.h"

namespace {

constexpr uint16_t kFileId = 1045;

KepStatusProgressHandler g_handler = nullptr;

} // namespace

void KepSetStatusProgressHandler(KepStatusProgressHandler handler)
{
    CVrxTraceScope trace(kFileId, 1);
    g_handler = handler;
}

void KepStepStatusProgress(int32_t position)
{
    CVrxTraceScope trace(kFileId, 2);
    if (g_handler != nullptr)
        g_handler(position);
}
