/*
 * Checks how volumes, mutes and a missing MIDI output turn into a problem or a warning, and how a
 * single mixer control opens, reads and writes. A fake mixer is filled first, the controls are
 * opened on it, and the diagnosis then reads them. The mixer is declared before the controls, so
 * it outlives the pointer they are opened with. The control tests write through a control and
 * compare the values the fake then holds.
 */
#include "FakeMixer.h"

#include "framework/devices/KepMixerControl.h"
#include "framework/devices/KepSoundCheck.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

TEST(KepSoundCheck, ProblemAndWarningFromVolumesMutesAndOutput)
{
    struct Case {
        const char* name;
        int main, wave, synth;
        bool muteWave, midiOut;
        int problem, warning;
    };
    const Case cases[] = {
        {"main above 45 saves low sources", 50, 40, 40, false, true, 0, 1},
        {"loud sources save a low main", 40, 50, 50, false, true, 0, 1},
        {"low main and one low source", 40, 50, 40, false, true, 1, 0},
        {"twenty percent is too quiet", 20, 80, 80, false, true, 1, 0},
        {"all loud enough", 46, 46, 46, false, true, 0, 0},
        {"a muted line", 80, 80, 80, true, true, 1, 0},
        {"no MIDI output", 80, 80, 80, false, false, 1, 0},
    };
    // A low main or low sources alone give only a warning, because the other side makes up for it:
    // 50 with 40 and 40, or 40 with 50 and 50. With 40, 50 and 40 both sides are weak, so it
    // becomes a problem and the warning stays 0.
    for (const Case& c : cases) {
        FakeMixer mixer;
        mixer.SetPercent(FakeMixer::MainVolume, c.main);
        mixer.SetPercent(FakeMixer::WaveVolume, c.wave);
        mixer.SetPercent(FakeMixer::SynthVolume, c.synth);
        mixer.values_[FakeMixer::WaveMute] = {c.muteWave ? 1 : 0};
        CKepMixerControl controls[6];
        ASSERT_TRUE(KepOpenSoundControls(&mixer, controls)) << c.name;
        KepSoundCheck check;
        KepDiagnoseSound(check, controls, c.midiOut);
        EXPECT_EQ(check.problem, c.problem) << c.name;
        EXPECT_EQ(check.warning, c.warning) << c.name;
        EXPECT_EQ(check.mainVolume, c.main) << c.name;
        EXPECT_EQ(check.wavePresent, 1) << c.name;
        EXPECT_EQ(check.noMidiOutput, c.midiOut ? 0 : 1) << c.name;
    }
}

TEST(KepSoundCheck, AbsentLinesNeverDecide)
{
    FakeMixer mixer(false);
    mixer.SetPercent(FakeMixer::MainVolume, 50);
    CKepMixerControl controls[6];
    ASSERT_TRUE(KepOpenSoundControls(&mixer, controls));
    KepSoundCheck check;
    KepDiagnoseSound(check, controls, true);
    EXPECT_EQ(check.wavePresent, 0);
    EXPECT_EQ(check.synthPresent, 0);
    // An absent line still reports a volume, 75, and leads to neither a problem nor a warning.
    EXPECT_EQ(check.waveVolume, 75);
    EXPECT_EQ(check.problem, 0);
    EXPECT_EQ(check.warning, 0);
}

TEST(KepMixerControl, SelectorItemsValuesAndFaults)
{
    FakeMixer mixer(true, false);
    CKepMixerControl selector;
    ASSERT_TRUE(selector.Open(&mixer, kMixerDestWaveIn, CKepMixerControl::kDestinationItself, kMixerCtlMux));
    EXPECT_EQ(selector.GetItemCount(), 3);
    std::vector<std::string> names;
    selector.GetItemNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Line 0", "Line 1", "Line 2"}));
    selector.SelectItem(1);
    ASSERT_TRUE(selector.Write());
    EXPECT_EQ(mixer.values_[FakeMixer::InMux], (std::vector<int32_t>{0, 1, 0}));

    CKepMixerControl volume;
    ASSERT_TRUE(volume.OpenByName(&mixer, kMixerDestWaveIn, "Line", kMixerCtlVolume));
    EXPECT_EQ(volume.GetValueCount(), 2);
    // Index -1 sets both channels and the next call changes channel 1 alone, giving 123 and 7; in
    // the other order both would hold 123.
    volume.SetValue(123, -1);
    volume.SetValue(7, 1);
    ASSERT_TRUE(volume.Write());
    EXPECT_EQ(mixer.values_[FakeMixer::LineVolume], (std::vector<int32_t>{123, 7}));
    // A failed open also closes what the control had open before, which makes the first read below
    // a fault.
    EXPECT_FALSE(volume.OpenByName(&mixer, kMixerDestWaveIn, "Aux", kMixerCtlVolume));
    EXPECT_FALSE(volume.IsOpen());

    AssertCapture capture;
    volume.GetValue(0);
    CKepMixerControl plain;
    ASSERT_TRUE(plain.Open(&mixer, kMixerDestSpeakers, CKepMixerControl::kDestinationItself, kMixerCtlVolume));
    plain.GetValue(2);
    // Unlike SetValue, GetValue does not take -1 for all channels.
    plain.GetValue(-1);
    plain.SelectItem(0);
    EXPECT_EQ(capture.Count(), 4u);
}

// A control whose values are of units other than boolean, signed, unsigned, decibels or
// percent does not open, whether it has items or not.
TEST(KepMixerControl, ControlsOfOtherUnitsDoNotOpen)
{
    FakeMixer mixer;
    mixer.SetCustomUnits(FakeMixer::InMux);
    mixer.SetCustomUnits(FakeMixer::MainVolume);
    CKepMixerControl selector;
    EXPECT_FALSE(selector.Open(&mixer, kMixerDestWaveIn, CKepMixerControl::kDestinationItself, kMixerCtlMux));
    EXPECT_FALSE(selector.IsOpen());
    CKepMixerControl volume;
    EXPECT_FALSE(volume.Open(&mixer, kMixerDestSpeakers, CKepMixerControl::kDestinationItself, kMixerCtlVolume));
    EXPECT_TRUE(volume.Open(&mixer, kMixerDestSpeakers, CKepMixerControl::kDestinationItself, kMixerCtlMute));
}
