// Linked into every test program of the music layers and the shell: the event kinds are
// registered once, as the program's start-up does, before any event list or state exists.
#include "music/events/SegmentEventKinds.h"

#include <gtest/gtest.h>

namespace {

class SegmentKindsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterSegmentEventKindsOnce(); }
};

[[maybe_unused]] ::testing::Environment* const g_segmentKinds
    = ::testing::AddGlobalTestEnvironment(new SegmentKindsEnvironment);

} // namespace
