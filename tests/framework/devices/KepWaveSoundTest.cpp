/*
 * Asks for a sound resource that is missing and expects false.
 */
#include "framework/devices/KepWaveSound.h"

#include <gtest/gtest.h>

TEST(KepWaveSound, AMissingSoundPlaysNothing)
{
    EXPECT_FALSE(KepPlayWaveResource(65000));
}
