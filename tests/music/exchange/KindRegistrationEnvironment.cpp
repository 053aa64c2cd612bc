#include "music/events/SegmentEventKinds.h"

#include <gtest/gtest.h>

namespace {

// Tracks and segments need every event kind registered before the first list is made,
// as the program's start-up does once.
class KindRegistrationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterSegmentEventKinds(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new KindRegistrationEnvironment);

} // namespace
