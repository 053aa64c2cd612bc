#include <gtest/gtest.h>

#include "music/events/SegmentEventKinds.h"

namespace {

// Registers every event kind once, as start-up does, before any event list exists.
class KindRegistrationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterSegmentEventKinds(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new KindRegistrationEnvironment);

} // namespace
