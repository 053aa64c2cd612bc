/*
 * Keeps the one process-wide generator, which runs from seed 1 until reseeded.
 */
#include "platform/core/KepRandom.h"

namespace {
CKepRandom g_random;
}  // namespace

void KepSeedRandom(uint32_t seed) { g_random.Seed(seed); }

int32_t KepRandom() { return g_random.Next(); }
