#include "framework/foundation/KepEventState.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "tests/music/compiler/TrackNotes.h"

#include <gtest/gtest.h>

namespace {

using PreviewNote = TrackNote;

std::vector<PreviewNote> PreviewNotes(const CRynMusicTrack& track)
{
    return TrackNotes(track);
}

int32_t Value(const CRynMusicTrack& track, uint32_t kind)
{
    const int at = track.FindType(kind, 0, true);
    return at < 0 ? -1 : track.GetEvent(at)->GetLong(0);
}

void Prepare(CRynSoundSettings& sound)
{
    static constexpr uint16_t kIds[] = {101, 102, 103, 104, 105, 106, 107, 108};
    if (RynSoundElementCount() == 0)
        RynDefineSoundElements(8, kIds, "Chord|Strum|Arpeggio|Scale|Click|Accent|Subaccent|Tutorial");
    sound.Init(0, 0);
    sound.ResetDefaults();
}

} // namespace

TEST(SoundPreview, ChordsTakeTheChordSoundAndTheCallersValuesForFieldsTheyLack)
{
    CRynSoundSettings sound;
    Prepare(sound);
    sound.GetElement(101)->voice = 19;
    sound.GetElement(101)->level = 90;
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);

    // The arpeggio has no octave or voice of its own: C E G B G E C from the caller's octave 5.
    ASSERT_EQ(sound.PlayElement(compiler, 103, 33, 5), 1);
    std::vector<PreviewNote> expected;
    const int pitches[] = {60, 64, 67, 71, 67, 64, 60};
    for (int i = 0; i < 7; ++i)
        expected.push_back({166 * i, pitches[i], 90, 166 * (6 - i) + 1500});
    EXPECT_EQ(PreviewNotes(track), expected);
    EXPECT_EQ(Value(track, RYN_MUSIC_VOICE), 33);
    EXPECT_EQ(Value(track, RYN_MUSIC_REVERB), 51); // 40 percent

    // The chord itself uses its own octave 4 and voice, in the settings' chord style (block).
    ASSERT_EQ(sound.PlayElement(compiler, 101, 33, 5), 1);
    EXPECT_EQ(PreviewNotes(track), (std::vector<PreviewNote>{{0, 48, 90, 1500}, {0, 52, 90, 1500}, {0, 55, 90, 1500},
                                {0, 59, 90, 1500}}));
    EXPECT_EQ(Value(track, RYN_MUSIC_VOICE), 19);

    // The strum spaces the notes by its own timing step.
    ASSERT_EQ(sound.PlayElement(compiler, 102, 33, 5), 1);
    const std::vector<PreviewNote> strum = PreviewNotes(track);
    ASSERT_EQ(strum.size(), 4u);
    EXPECT_EQ(strum[3].tick, 3 * 26);
    EXPECT_EQ(strum[0].pitch, 60);
}

TEST(SoundPreview, ScaleClicksAndElementsWithoutAPreview)
{
    CRynSoundSettings sound;
    Prepare(sound);
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);

    // The major scale with its octave doubled, from the scale sound's own octave 4.
    ASSERT_EQ(sound.PlayElement(compiler, 104, 33, 7), 1);
    const std::vector<PreviewNote> scale = PreviewNotes(track);
    ASSERT_EQ(scale.size(), 8u);
    const int pitches[] = {48, 50, 52, 53, 55, 57, 59, 60};
    for (size_t i = 0; i < scale.size(); ++i) {
        EXPECT_EQ(scale[i].pitch, pitches[i]);
        EXPECT_EQ(scale[i].tick, int32_t(166 * i));
    }

    // A bar of clicks with the metronome's voice: the subaccent only for its own element.
    for (const uint16_t id : {106, 107}) {
        ASSERT_EQ(sound.PlayElement(compiler, id, 33, 7), 1);
        std::vector<int> clicks;
        for (const PreviewNote& n : PreviewNotes(track))
            clicks.push_back(n.pitch);
        const int fourth = id == 107 ? 79 : 72;
        EXPECT_EQ(clicks, (std::vector<int>{84, 72, 72, fourth, 72, 72})) << id;
        EXPECT_EQ(Value(track, RYN_MUSIC_VOICE), 115);
    }

    CRynMusicTrack untouched;
    CRynSampleCompiler other(&untouched);
    EXPECT_EQ(sound.PlayElement(other, 108, 33, 7), 0);
    EXPECT_EQ(sound.PlayElement(other, 999, 33, 7), 0);
    EXPECT_EQ(untouched.GetCount(), 0);
}
