#include "music/theory/RynMusicEventTypes.h"

#include <gtest/gtest.h>

namespace {

// The music kinds are the highest registration step of the theory layer: they register
// themselves, then the MIDI kinds, which hand the finished kind map to event lists and
// event states, as the program's start-up does once.
class KindRegistrationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RynRegisterMusicEventTypes(); }
};

[[maybe_unused]] ::testing::Environment* const g_kindRegistration
    = ::testing::AddGlobalTestEnvironment(new KindRegistrationEnvironment);

} // namespace
