/*
 * Drives the record gateway through its three jobs: passing live MIDI input to a hook window,
 * handing over recorded data, and monitoring audio through the mixer. The tests take the service's
 * messages from the queue themselves and pass them to the gateway's On... methods, then read what
 * it would have sent to its windows from SentMessages. A job has to be started with its target
 * window before its data leads to a message.
 */
#include "DeviceTestService.h"
#include "FakeMixer.h"

#include "framework/devices/KepMidiDevices.h"
#include "framework/devices/KepRecordGateway.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives the gateway a throwaway wrapper around the test's FakeMixer. Deleting the wrapper leaves
// the FakeMixer alone, so its values can be read after the gateway has closed its mixer. With no
// mixer set, OpenMixer returns null, which stands for a machine without one.
class MixerGateway : public CKepRecordGateway {
public:
    FakeMixer* mixer = nullptr;
    std::unique_ptr<AudioMixer> OpenMixer() override
    {
        if (!mixer)
            return nullptr;
        // The gateway closes what it opens; the test keeps looking at the values.
        struct Borrowed : AudioMixer {
            FakeMixer* target;
            std::vector<AudioMixerLine> Destinations() const override { return target->Destinations(); }
            bool Read(uint32_t id, std::vector<int32_t>& v) override { return target->Read(id, v); }
            bool Write(uint32_t id, const std::vector<int32_t>& v) override { return target->Write(id, v); }
        };
        auto borrowed = std::make_unique<Borrowed>();
        borrowed->target = mixer;
        return borrowed;
    }
};

using KepRecordGatewayTest = DeviceTestService;

} // namespace

TEST(KepRecordGatewayHook, StatusListsGiveTheirMask)
{
    struct Case {
        std::vector<uint8_t> list;
        uint32_t mask;
    };
    // HookMask gets only a pointer, so each list needs its closing 0. In the last row 0xA0 to 0xE0
    // set bits 29 to 25 and 0xFB sets bit 23, the bit 0xFA and 0xFC share; the 0x90 after the 0
    // adds nothing. A list starting with 0x91 gives 0 even though 0x90 follows.
    const Case cases[] = {
        {{0x90, 0x80, 0}, 0xC0000000},
        {{0xFA, 0xFC, 0}, 0x00800000},
        {{0x91, 0x90, 0}, 0},
        {{0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xFB, 0x00, 0x90}, 0x3E800000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKepRecordGateway::HookMask(c.list.data()), c.mask) << std::hex << c.mask;
}

TEST_F(KepRecordGatewayTest, LiveInputReachesTheHookWindowWithItsKeyState)
{
    CKepRecordGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    const uint8_t notes[] = {0x90, 0x80, 0};
    ASSERT_TRUE(gateway.SetMidiHook(0x700, notes));
    // Events are packed with the status in the lowest byte: 0x90, then key 0x3C (60), then
    // velocity 0x50 (80).
    gateway.SendQwertyEvent(0x00503C90);
    VrmMessage message = Next(VRM_MIDI_HOOK);
    gateway.OnMidiHookData(message.first, message.data.data(), message.data.size());
    ASSERT_EQ(gateway.SentMessages().size(), 1u);
    const KepGatewayMessage& sent = gateway.SentMessages()[0];
    EXPECT_EQ(sent.window, 0x700u);
    EXPECT_EQ(sent.message, kKepMsgMidiHook);
    EXPECT_EQ(sent.first, 0x00503C90u);
    // The window gets a pointer to the caller's own key states, not a copy, so it is valid only as
    // long as that message's data.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(sent.second), message.data.data());
    // Data shorter than the key states is not handed on.
    gateway.OnMidiHookData(message.first, message.data.data(), 100);
    EXPECT_EQ(gateway.SentMessages().size(), 1u);

    // Bend at the centre, modulation half way, sustain down.
    gateway.SendQwertyEvent(0x004000E0);
    gateway.SendQwertyEvent(0x004001B0);
    gateway.SendQwertyEvent(0x007F40B0);
    int bend = 0, modulation = 0;
    bool sustain = false;
    gateway.GetMidiInControl(bend, modulation, sustain);
    // Both values use a 14-bit scale: a high byte of 0x40 shifted left by 7 is 0x2000. They are
    // read without taking the new events from the queue.
    EXPECT_EQ(bend, 0x2000);
    EXPECT_EQ(modulation, 0x2000);
    EXPECT_TRUE(sustain);

    ASSERT_TRUE(gateway.SetMidiHook(0, nullptr));
    AssertCapture capture;
    EXPECT_FALSE(gateway.SetMidiHook(0x700, nullptr));
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(KepRecordGatewayTest, RecordedDataArriveOncePerStart)
{
    CKepRecordGateway gateway;
    EXPECT_TRUE(gateway.StartRecord(0x701));
    const uint32_t items[4] = {0, 0x00403C90, 10, 0x00003C80};
    // Two items take four words, 16 bytes. One byte less is dropped without using up the start, so
    // the next full block still arrives; the block after that needs a new StartRecord.
    gateway.OnRecordData(2, items, sizeof items - 1);
    EXPECT_TRUE(gateway.SentMessages().empty());
    gateway.OnRecordData(2, items, sizeof items);
    gateway.OnRecordData(2, items, sizeof items);
    ASSERT_EQ(gateway.SentMessages().size(), 1u);
    EXPECT_EQ(gateway.SentMessages()[0].window, 0x701u);
    EXPECT_EQ(gateway.SentMessages()[0].message, kKepMsgRecordData);
    AssertCapture capture;
    EXPECT_FALSE(gateway.StartRecord(0));
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(KepRecordGatewayTest, AudioMonitorSetsUpTheMixerAndRendersTheNextStream)
{
    MixerGateway gateway;
    FakeMixer mixer;
    gateway.mixer = &mixer;
    gateway.SetMainWindowHandle(0x500);
    // A line beyond the selector's three items: refused before the service is asked.
    EXPECT_EQ(gateway.StartAudioMonitor(0x702, 3, 50, 0, 0, 0), 2);
    gateway.OnAudioLevels(1, 2);
    EXPECT_TRUE(gateway.SentMessages().empty());

    ASSERT_EQ(gateway.StartAudioMonitor(0x702, 1, 50, 0, 0, 0), 0);
    EXPECT_EQ(mixer.values_[FakeMixer::InVolume], (std::vector<int32_t>{32768, 32768}));
    EXPECT_EQ(mixer.values_[FakeMixer::InMute], (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(mixer.values_[FakeMixer::InMux], (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(mixer.values_[FakeMixer::LineVolume], (std::vector<int32_t>{32768, 32768}));

    // The stream is rendered, not played: its audio comes to the monitor window.
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    const uint32_t words[] = {0, 0x00403C90, 480, 0x00003C80};
    ASSERT_EQ(Vrm_StartStream(0x500, 480, 1200, 0x3FFF, 0, words, sizeof words, nullptr, 0, 5), 0);
    uint64_t frames = 0;
    // Runs until the end report, adding up the frames of each audio block; other messages are
    // skipped. If no message comes, the assertion on Take ends the test.
    for (;;) {
        VrmMessage message;
        ASSERT_TRUE(Vrm_DefaultMessageQueue().Take(message, 5000));
        if (message.message == VRM_AUDIO_DATA) {
            gateway.OnAudioMonitorData(message.first, message.data.data(), message.data.size());
            frames += message.first;
        }
        if (message.message == VRM_STREAM_ENDED)
            break;
    }
    // Half a second of stream and a second of tail.
    EXPECT_EQ(frames, 66150u);
    ASSERT_FALSE(gateway.SentMessages().empty());
    EXPECT_EQ(gateway.SentMessages()[0].window, 0x702u);
    EXPECT_EQ(gateway.SentMessages()[0].message, kKepMsgAudioData);
    gateway.StopAudioMonitor(true);
    // Cleared after the stop, so that the empty list below speaks only for the levels that arrive
    // once monitoring is over.
    gateway.ClearSentMessages();
    gateway.OnAudioLevels(1, 2);
    EXPECT_TRUE(gateway.SentMessages().empty());
}

TEST_F(KepRecordGatewayTest, AudioMonitorRendersOnAMachineWithoutAMixer)
{
    MixerGateway gateway;
    EXPECT_EQ(gateway.StartAudioMonitor(0x702, 0, 50, 0, 0, 0), 0);
    gateway.ReplyToWindow(0x703);
    // A count of one also shows that starting the monitor sent nothing to its window.
    ASSERT_EQ(gateway.SentMessages().size(), 1u);
    EXPECT_EQ(gateway.SentMessages()[0].message, kKepMsgWindowRequest);
}
