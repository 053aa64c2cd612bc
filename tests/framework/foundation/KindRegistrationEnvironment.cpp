#include "framework/foundation/KepMidiKinds.h"

#include <gtest/gtest.h>

namespace {

// Event lists and event states need the kind registry handed over before the first one
// is built. The MIDI kinds are the highest registration step of this layer; it ends by
// handing the map over, as the program's start-up does once.
class KindRegistrationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { KepRegisterMidiKinds(); }
};

[[maybe_unused]] ::testing::Environment* const g_kindRegistration
    = ::testing::AddGlobalTestEnvironment(new KindRegistrationEnvironment);

} // namespace
