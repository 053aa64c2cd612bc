/*
 * Holds the single generator that the process-wide seed and draw functions share.
 */
#include "common/VrxRandom.h"

namespace {
CVrxRandom g_random;
} // namespace

void VrxSeedRandom(uint32_t seed) noexcept
{
    g_random.Seed(seed);
}

int VrxRandom() noexcept
{
    return g_random.Next();
}
