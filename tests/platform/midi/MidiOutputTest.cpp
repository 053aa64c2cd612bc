#include "platform/midi/MidiPorts.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/midi/SoftSynth.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

TEST(MidiOutput, ShortMessageLengthsAndPacking)
{
    struct Case {
        uint8_t status;
        size_t length;
    };
    const Case cases[] = {{0x90, 3}, {0x8F, 3}, {0xB3, 3}, {0xC0, 2}, {0xD5, 2}, {0xE1, 3}, {0xF0, 0}, {0xF1, 2},
                          {0xF2, 3}, {0xF3, 2}, {0xF7, 0}, {0xF8, 1}, {0xFC, 1}, {0x40, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MidiShortLength(c.status), c.length) << std::hex << int(c.status);

    RecordingMidiOutput output;
    output.SendShort(0x00643C92);
    output.SendShort(0x00000AC1);
    output.SendShort(0x00000040);
    output.SetMasterVolume(0x3FFF);
    const auto sent = output.Messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0x92, 0x3C, 0x64}));
    EXPECT_EQ(sent[1].bytes, (std::vector<uint8_t>{0xC1, 0x0A}));
}

// The default master volume is the universal real-time message, for outputs without a gain of their own.
TEST(MidiOutput, DefaultMasterVolumeAndSilence)
{
    struct Plain : MidiOutput {
        std::vector<std::vector<uint8_t>> sent;
        void Send(const uint8_t* bytes, size_t count) override { sent.emplace_back(bytes, bytes + count); }
    } output;
    output.SetMasterVolume(0x2081);
    ASSERT_EQ(output.sent.size(), 1u);
    EXPECT_EQ(output.sent[0], (std::vector<uint8_t>{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x01, 0x41, 0xF7}));
    output.Silence();
    ASSERT_EQ(output.sent.size(), 33u);
    EXPECT_EQ(output.sent[2], (std::vector<uint8_t>{0xB0, 123, 0}));
    EXPECT_EQ(output.sent[32], (std::vector<uint8_t>{0xBF, 123, 0}));
}

// A machine without a sequencer or sound card has no ports and a silent synthesizer; neither is an error.
TEST(MidiPorts, ListingNeverFailsAndOpeningAMissingPortAnswersNull)
{
    const auto outputs = MidiPorts::ListOutputs();
    const auto inputs = MidiPorts::ListInputs();
    for (const auto& port : outputs)
        EXPECT_NE(port.name.find(": "), std::string::npos);
    MidiPortInfo missing;
    missing.client = 250;
    missing.port = 99;
    EXPECT_EQ(MidiPorts::OpenOutput(missing), nullptr);
    EXPECT_EQ(MidiPorts::OpenInput(missing, [](const uint8_t*, size_t) {}), nullptr);
}

TEST(SoftSynth, WithoutSoundFontItRendersSilence)
{
    auto synth = SoftSynth::OpenOffline("/nonexistent.sf2", 44100);
    EXPECT_FALSE(synth->HasSoundFont());
    EXPECT_FALSE(synth->HasAudio());
    const uint8_t noteOn[] = {0x90, 60, 100};
    synth->Send(noteOn, 3);
    std::vector<int16_t> samples(2 * 1024, 1);
    synth->Render(samples.data(), 1024);
    for (int16_t sample : samples)
        ASSERT_EQ(sample, 0);
    auto live = SoftSynth::OpenLive("/nonexistent.sf2", false);
    EXPECT_FALSE(live->HasAudio());
    live->Send(noteOn, 3);
}

// Stop silences the synthesizer even where a sustain pedal was down: an organ held only by
// the pedal falls silent within its release, instead of sounding on for good.
TEST(SoftSynth, SilenceReleasesNotesHeldByThePedal)
{
    if (!std::filesystem::exists(SoftSynth::DefaultSoundFont()))
        GTEST_SKIP() << "no General MIDI SoundFont";
    auto synth = SoftSynth::OpenOffline(SoftSynth::DefaultSoundFont(), SoftSynth::kSampleRate);
    const std::vector<std::vector<uint8_t>> held = {{0xC0, 19}, {0xB0, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}};
    for (const auto& message : held)
        synth->Send(message.data(), message.size());
    const auto peak = [&synth](int frames) {
        std::vector<int16_t> samples(size_t(2 * frames));
        synth->Render(samples.data(), frames);
        int loudest = 0;
        for (int16_t sample : samples)
            loudest = std::max(loudest, std::abs(int(sample)));
        return loudest;
    };
    ASSERT_GT(peak(SoftSynth::kSampleRate / 2), 100) << "the pedal holds the organ";
    EXPECT_GT(peak(SoftSynth::kSampleRate / 2), 100);
    synth->Silence();
    peak(2 * SoftSynth::kSampleRate);  // the release and the reverb's tail
    EXPECT_LT(peak(SoftSynth::kSampleRate / 2), 8) << "sounding on after the stop";
}

namespace {

bool SynthesizerLibraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libfluidsynth") != std::string::npos)
            return true;
    return false;
}

} // namespace

// A program that never plays or renders must not pay for loading the synthesizer's many
// audio libraries at start-up.
TEST(SoftSynth, TheSynthesizerLibraryLoadsWithTheFirstSynthesizer)
{
    if (SynthesizerLibraryMapped())
        GTEST_SKIP() << "an earlier test in this process opened a synthesizer";
    auto synth = SoftSynth::OpenOffline("/nonexistent.sf2", 44100);
    EXPECT_TRUE(SynthesizerLibraryMapped());
}
