#include "framework/foundation/KepStatusProgress.h"

namespace {

KepStatusProgressHandler g_handler = nullptr;

} // namespace

void KepSetStatusProgressHandler(KepStatusProgressHandler handler)
{
    g_handler = handler;
}

void KepStepStatusProgress(int32_t position)
{
    if (g_handler != nullptr)
        g_handler(position);
}
