#include "framework/foundation/KepEventKindMap.h"

#include <gtest/gtest.h>

namespace {

// Event lists and event states need the kind registry handed over before the first one
// is built, as the program's start-up does once.
class KindRegistrationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { KepShareEventKindMap(); }
};

[[maybe_unused]] ::testing::Environment* const g_kindRegistration
    = ::testing::AddGlobalTestEnvironment(new KindRegistrationEnvironment);

} // namespace
