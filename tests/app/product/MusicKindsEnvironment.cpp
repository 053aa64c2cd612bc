#include "music/theory/RynMusicEventTypes.h"

#include <gtest/gtest.h>

namespace {

// The thru set-up events are music events: their kinds are registered once, as at start-up.
class MusicKindsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RynRegisterMusicEventTypes(); }
};

[[maybe_unused]] ::testing::Environment* const g_kinds = ::testing::AddGlobalTestEnvironment(new MusicKindsEnvironment);

} // namespace
