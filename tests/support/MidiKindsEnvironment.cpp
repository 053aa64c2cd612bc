// Linked into the test programs of the framework layers that make event lists: the MIDI
// event kinds are registered and their map handed over once, as the program's start-up does.
#include "framework/foundation/KepMidiKinds.h"

#include <gtest/gtest.h>

namespace {

class MidiKindsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { KepRegisterMidiKinds(); }
};

[[maybe_unused]] ::testing::Environment* const g_midiKinds
    = ::testing::AddGlobalTestEnvironment(new MidiKindsEnvironment);

} // namespace
