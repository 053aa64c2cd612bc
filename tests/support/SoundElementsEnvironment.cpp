// Linked into the test programs that compile or export songs: the product defines its sound
// elements (chord sounds, the metronome's clicks, the tutorials' sound) before any sound settings
// are made, and so does this environment, with the product's list.
#include "music/settings/RynSoundSettings.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

class SoundElementsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static constexpr uint16_t kIds[] = {101, 102, 103, 104, 105, 106, 107, 108};
        if (RynSoundElementCount() == 0)
            RynDefineSoundElements(int(std::size(kIds)), kIds,
                "Chord|Chord Strum|Chord Arpeggio|Scale|Metronome|Metronome Accent|Metronome Subaccent|Tutorial Sound");
    }
};

[[maybe_unused]] ::testing::Environment* const g_soundElements
    = ::testing::AddGlobalTestEnvironment(new SoundElementsEnvironment);

} // namespace
