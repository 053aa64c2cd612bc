#include "DeviceTestService.h"

#include "framework/devices/KepDeviceStrings.h"
#include "framework/devices/KepMidiDevices.h"
#include "framework/devices/KepMidiGateway.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "platform/core/MulDiv.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A stream that counts its deletions.
struct CountedStream : CKepMidiStream {
    explicit CountedStream(int* deleted) : m_deleted(deleted) {}
    ~CountedStream() override { ++*m_deleted; }
    int* m_deleted;
};

class KepMidiGatewayTest : public DeviceTestService {
protected:
    // Hands every message the service posted so far to the gateway, as the main frame does.
    void Pump(CKepMidiGateway& gateway, uint32_t until)
    {
        for (;;) {
            VrmMessage message;
            ASSERT_TRUE(Vrm_DefaultMessageQueue().Take(message, 5000)) << "waiting for " << std::hex << until;
            gateway.OnStreamNotify(message.message, message.first, message.second);
            if (message.message == until)
                return;
        }
    }
    static CKepMidiStream* Built(uint32_t ticks, uint32_t userValue, CKepMidiStream* stream = nullptr)
    {
        if (!stream)
            stream = new CKepMidiStream;
        CKepMidiTrack track;
        CKepMidiEvent event;
        track.Insert(0, event.SetNoteOn(0, 60, 100), false);
        track.Insert(int32_t(ticks), event.SetNoteOff(0, 60, 0), false);
        stream->BuildFromTracks(1, &track, 1200, 0x3FFF, 40, 480, 0, KEP_NONE, false, userValue);
        return stream;
    }
};

// A window that plays its stream again each time it ended, as the song view loops Play
// Special, until the passes are done.
class LoopingGateway : public CKepMidiGateway {
public:
    int64_t SendToWindow(KepWindow window, uint32_t message, uint64_t first, int64_t second) override
    {
        CKepMidiGateway::SendToWindow(window, message, first, second);
        if (message == kKepMsgStreamStopped && second == 0 && ++passes < passesWanted) {
            EXPECT_TRUE(StartStream(loop, nullptr, window, false, 0)) << "pass " << passes;
        }
        return 0;
    }
    CKepMidiStream* loop = nullptr;
    int passes = 0;
    int passesWanted = 0;
};

} // namespace

// A short loop restarts from the stopped report (0x14E3) while the service's end report
// (0x14E5) of the pass before is still on its way, or already waiting behind it: every pass
// plays, the old end never meets the new stream as a fault, and the loop ends when done.
TEST_F(KepMidiGatewayTest, ALoopRestartedFromItsStoppedReportPlaysEveryPassHoweverTheEndReportsInterleave)
{
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    for (const bool endAlreadyWaiting : {false, true}) {
        SCOPED_TRACE(endAlreadyWaiting ? "end report already waiting" : "end report on its way");
        LoopingGateway gateway;
        gateway.SetMainWindowHandle(0x500);
        CKepMidiStream loop;
        gateway.loop = Built(20, 7, &loop);
        gateway.passesWanted = 6;
        CKepMidiStream* first = Built(20, 7);
        AssertCapture faults;
        ASSERT_TRUE(gateway.StartStream(first, nullptr, 0x601, true, 1));
        int ended = 0;
        while (ended < gateway.passesWanted) {
            VrmMessage message;
            ASSERT_TRUE(Vrm_DefaultMessageQueue().Take(message, 5000)) << "pass " << gateway.passes;
            VrmMessage end;
            // A busy window takes the stopped report only once the end report came too.
            const bool holdEnd = endAlreadyWaiting && message.message == VRM_STREAM_DONE;
            if (holdEnd) {
                ASSERT_TRUE(Vrm_DefaultMessageQueue().TakeMessage(VRM_STREAM_ENDED, end, 5000));
            }
            gateway.OnStreamNotify(message.message, message.first, message.second);
            if (holdEnd)
                gateway.OnStreamNotify(end.message, end.first, end.second);
            ended += message.message == VRM_STREAM_ENDED || holdEnd;
        }
        EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
        int started = 0;
        int stopped = 0;
        for (const KepGatewayMessage& sent : gateway.SentMessages()) {
            started += sent.message == kKepMsgStreamStarted;
            if (sent.message == kKepMsgStreamStopped) {
                ++stopped;
                EXPECT_EQ(sent.second, 0) << "every pass played to its end";
            }
        }
        EXPECT_EQ(started, gateway.passesWanted);
        EXPECT_EQ(stopped, gateway.passesWanted);
        EXPECT_FALSE(gateway.HasPlayingStream());
        EXPECT_FALSE(gateway.HasQueuedStream());
        EXPECT_FALSE(gateway.IsStreamActive(false));
    }
}

// Stop between a pass's stopped report and its end report, while the next pass waits for
// that end: the waiting pass never starts and its window hears that it was cancelled.
TEST_F(KepMidiGatewayTest, StopWhileTheNextPassWaitsForTheEndReportEndsTheLoop)
{
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    LoopingGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    CKepMidiStream loop;
    gateway.loop = Built(20, 7, &loop);
    gateway.passesWanted = 10;
    CKepMidiStream* first = Built(20, 7);
    AssertCapture faults;
    ASSERT_TRUE(gateway.StartStream(first, nullptr, 0x601, true, 1));
    Pump(gateway, VRM_STREAM_DONE);
    ASSERT_TRUE(gateway.HasQueuedStream()) << "the next pass waits for the end report";
    gateway.CancelStream();
    EXPECT_FALSE(gateway.HasQueuedStream());
    Pump(gateway, VRM_STREAM_ENDED);
    EXPECT_FALSE(gateway.HasPlayingStream());
    ASSERT_GE(gateway.SentMessages().size(), 3u);
    const KepGatewayMessage& last = gateway.SentMessages().back();
    EXPECT_EQ(last.message, kKepMsgStreamStopped);
    EXPECT_EQ(last.second, 1);
    EXPECT_EQ(std::count_if(gateway.SentMessages().begin(), gateway.SentMessages().end(),
                            [](const KepGatewayMessage& m) { return m.message == kKepMsgStreamStarted; }),
              1);
    EXPECT_TRUE(faults.Empty());
}

// A dialog that plays its own stream stops it and closes at once: the stopped report that comes
// after must not read the stream it no longer has.
TEST_F(KepMidiGatewayTest, AStoppedReportAfterTheCallersStreamIsGoneReadsNothingOfIt)
{
    CKepMidiGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    alignas(CKepMidiStream) unsigned char storage[sizeof(CKepMidiStream)];
    CKepMidiStream* own = Built(96000, 44, new (storage) CKepMidiStream);
    ASSERT_TRUE(gateway.StartStream(own, nullptr, 0x601, false, 1));
    Pump(gateway, VRM_STREAM_STARTED);
    gateway.CancelStream();
    own->~CKepMidiStream();
    std::memset(storage, 0xA5, sizeof storage);
    Pump(gateway, VRM_STREAM_ENDED);
    ASSERT_EQ(gateway.SentMessages().size(), 2u);
    EXPECT_EQ(gateway.SentMessages()[1].message, kKepMsgStreamStopped);
    EXPECT_EQ(gateway.SentMessages()[1].first, 44u);
    EXPECT_FALSE(gateway.HasPlayingStream());
}

// A dialog's stream waits behind the one playing; the stopped report of the one before makes
// the dialog empty its stream (as the Metronome does) before the end report starts it: the
// gateway starts nothing and reads nothing of it.
TEST_F(KepMidiGatewayTest, AWaitingStreamItsCallerEmptiedIsNotStarted)
{
    CKepMidiGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    ASSERT_TRUE(gateway.StartStream(Built(96000, 3), nullptr, 0x601, true, 1));
    Pump(gateway, VRM_STREAM_STARTED);
    CKepMidiStream own;
    ASSERT_TRUE(gateway.StartStream(Built(20, 9, &own), nullptr, 0x601, false, 2));
    ASSERT_TRUE(gateway.HasQueuedStream());
    own.Reset();
    AssertCapture faults;
    Pump(gateway, VRM_STREAM_ENDED);
    EXPECT_TRUE(faults.Empty());
    EXPECT_FALSE(gateway.HasPlayingStream());
    EXPECT_FALSE(gateway.HasQueuedStream());
}

// A dialog that lent its stream while another played closes before that one ended: it takes
// the stream back, and the end report starts nothing of it (the gateway keeps no pointer to
// a stream about to be deleted).
TEST_F(KepMidiGatewayTest, AWaitingStreamTakenBackByItsClosingCallerNeverStarts)
{
    CKepMidiGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    ASSERT_TRUE(gateway.StartStream(Built(96000, 3), nullptr, 0x601, true, 1));
    Pump(gateway, VRM_STREAM_STARTED);
    CKepMidiStream lent;
    ASSERT_TRUE(gateway.StartStream(Built(96000, 9, &lent), nullptr, 0x601, false, 2));
    ASSERT_TRUE(gateway.HasQueuedStream());
    gateway.ReleaseStream(&lent);
    AssertCapture faults;
    Pump(gateway, VRM_STREAM_ENDED);
    EXPECT_TRUE(faults.Empty());
    EXPECT_FALSE(gateway.HasPlayingStream());
    EXPECT_FALSE(gateway.HasQueuedStream());
    EXPECT_FALSE(gateway.IsStreamActive(false)) << "the stream taken back started";
}

// Stop while a new stream waits for the one before it to finish stopping (an audition chosen
// again, then its dialog closed at once): the waiting stream never starts, and its window hears
// that it was cancelled.
TEST_F(KepMidiGatewayTest, StopWhileAStreamWaitsForTheOneBeforeToStopStartsNothing)
{
    CKepMidiGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    ASSERT_TRUE(gateway.StartStream(Built(96000, 3), nullptr, 0x601, true, 1));
    Pump(gateway, VRM_STREAM_STARTED);
    ASSERT_TRUE(gateway.StartStream(Built(96000, 9), nullptr, 0x602, true, 2));
    ASSERT_TRUE(gateway.HasQueuedStream());
    ASSERT_TRUE(gateway.HasPlayingStream()) << "the one before has not reported its stop yet";
    gateway.CancelStream();
    EXPECT_FALSE(gateway.HasQueuedStream());
    AssertCapture faults;
    Pump(gateway, VRM_STREAM_ENDED);
    EXPECT_TRUE(faults.Empty());
    EXPECT_FALSE(gateway.HasPlayingStream());
    EXPECT_FALSE(gateway.IsStreamActive(false)) << "the waiting stream started after Stop";
    const auto& sent = gateway.SentMessages();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const KepGatewayMessage& m) { return m.message == kKepMsgStreamStarted; }), 1);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const KepGatewayMessage& m) {
        return m.message == kKepMsgStreamStopped && m.first == 9 && m.second == 1;
    })) << "the waiting stream's window hears it was cancelled";
}

// A preview stopped after the service took its stream but before its start was reported,
// and a song's Play asked for at once: the preview's late start report makes it stop its own
// stream only, and the song's play, waiting behind it, starts once that stream has ended.
TEST_F(KepMidiGatewayTest, StoppingOnlyThePlayingStreamLetsTheOneWaitingBehindItStart)
{
    CKepMidiGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    AssertCapture faults;
    ASSERT_TRUE(gateway.StartStream(Built(96000, 3), nullptr, 0x601, true, 1));
    gateway.CancelStream();
    ASSERT_TRUE(gateway.StartStream(Built(96000, 9), nullptr, 0x602, true, 2));
    ASSERT_TRUE(gateway.HasQueuedStream()) << "the song's play waits for the preview's end";
    Pump(gateway, VRM_STREAM_STARTED);
    gateway.CancelPlayingStream();
    EXPECT_TRUE(gateway.HasQueuedStream()) << "the song's play still waits";
    Pump(gateway, VRM_STREAM_ENDED);
    Pump(gateway, VRM_STREAM_STARTED);
    EXPECT_TRUE(faults.Empty());
    EXPECT_TRUE(gateway.IsStreamActive(false)) << "the song plays";
    const auto& sent = gateway.SentMessages();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const KepGatewayMessage& m) {
        return m.window == 0x602 && m.message == kKepMsgStreamStarted && m.first == 9;
    })) << "the song's window hears its play start";
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const KepGatewayMessage& m) {
        return m.window == 0x602 && m.message == kKepMsgStreamStopped;
    }));
    gateway.CancelStream();
    Pump(gateway, VRM_STREAM_ENDED);
}

TEST_F(KepMidiGatewayTest, StreamsPlayQueueAndReportToTheirWindows)
{
    CKepMidiGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    int deleted = 0;
    // A long stream plays; a second request is queued and cancels it; a third is refused.
    ASSERT_TRUE(gateway.StartStream(Built(96000, 11, new CountedStream(&deleted)), nullptr, 0x601, true, 1));
    Pump(gateway, VRM_STREAM_STARTED);
    CKepMidiStream* queued = Built(10, 22);
    EXPECT_TRUE(gateway.StartStream(queued, nullptr, 0x602, false, 2));
    CKepMidiStream refused;
    Built(10, 33, &refused);
    EXPECT_FALSE(gateway.StartStream(&refused, nullptr, 0x603, false, 3));
    // Stopped (cancelled), then the queued one starts and plays to its end.
    Pump(gateway, VRM_STREAM_ENDED);
    EXPECT_EQ(deleted, 1);
    Pump(gateway, VRM_STREAM_ENDED);
    const std::vector<KepGatewayMessage> expected{
        {0x601, kKepMsgStreamStarted, 11, 0},
        {0x601, kKepMsgStreamStopped, 11, 1},
        {0x602, kKepMsgStreamStarted, 22, 0},
        {0x602, kKepMsgStreamStopped, 22, 0},
    };
    const auto& sent = gateway.SentMessages();
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].window, expected[i].window) << i;
        EXPECT_EQ(sent[i].message, expected[i].message) << i;
        EXPECT_EQ(sent[i].first, expected[i].first) << i;
        EXPECT_EQ(sent[i].second, expected[i].second) << i;
    }
    EXPECT_FALSE(gateway.HasPlayingStream());
    EXPECT_FALSE(gateway.HasQueuedStream());
    delete queued;
}

// Another window of the program plays (a second instance's song): this window's Play stops
// it and then plays, as one output can only play one stream.
TEST_F(KepMidiGatewayTest, AStreamAskedWhileAnotherInstancePlaysStopsThatOneAndPlays)
{
    CKepMidiGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    CKepMidiStream other;
    Built(96000, 44, &other);
    VrmStreamJob job;
    job.ticksPerQuarter = other.GetTicksPerQuarter();
    job.tempo = other.GetTempo();
    job.first.assign(other.GetBuffer(), other.GetBuffer() + other.GetBufferSize() / 4);
    VrmDevices& devices = Vrm_Session().HostedServer()->Engine().Devices();
    ASSERT_EQ(devices.StartStream(999, 0x777, std::move(job)), 0);
    ASSERT_TRUE(Vrm_IsStreamActive(0));

    CKepMidiStream* mine = Built(10, 55);
    ASSERT_TRUE(gateway.StartStream(mine, nullptr, 0x601, false, 5));
    EXPECT_TRUE(gateway.HasQueuedStream());
    Pump(gateway, VRM_STREAM_STARTED);
    Pump(gateway, VRM_STREAM_ENDED);
    const auto& sent = gateway.SentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, kKepMsgStreamStarted);
    EXPECT_EQ(sent[1].message, kKepMsgStreamStopped);
    EXPECT_EQ(sent[1].second, 0);
    delete mine;
}

TEST_F(KepMidiGatewayTest, NotificationsWithoutAPlayingStreamAreIgnored)
{
    CKepMidiGateway gateway;
    gateway.OnStreamNotify(VRM_STREAM_POSITION, 1, 2);
    gateway.OnStreamNotify(VRM_STREAM_ENDED, 0, 0);
    gateway.OnStreamNotify(VRM_STREAM_DONE, 0, 0);
    EXPECT_TRUE(gateway.SentMessages().empty());
}

TEST_F(KepMidiGatewayTest, NoOutputMeansNoPlayingAndOneMessageWhenAsked)
{
    CKepMidiGateway gateway;
    ASSERT_EQ(Vrm_SetMidiOut(0, 0, 0), 0);
    CKepMidiStream stream;
    Built(10, 1, &stream);
    EXPECT_FALSE(gateway.StartStream(&stream, nullptr, 0x601, false, 1));
    EXPECT_FALSE(gateway.PlayTestSound(0x3FFF, 40, 24, 0));
    EXPECT_TRUE(gateway.ShownMessages().empty());
    EXPECT_FALSE(gateway.HasMidiOut(true));
    ASSERT_EQ(gateway.ShownMessages().size(), 1u);
    EXPECT_EQ(gateway.ShownMessages()[0].stringId, kKepStrNoMidiOut);
    EXPECT_EQ(gateway.ShownMessages()[0].style, 0x30u);
}

TEST_F(KepMidiGatewayTest, OpeningDevicesByName)
{
    CKepMidiGateway gateway;
    // The same device for output and thru: thru stays closed and nothing is reported.
    gateway.OpenMidiDevices(kKepSoftSynthName, 1, 0, true, "Qwerty Keyboard", 0, kKepSoftSynthName, 1, 0, 1);
    EXPECT_TRUE(gateway.ShownMessages().empty());
    EXPECT_EQ(Vrm_GetMidiOut(), kKepSoftSynthId);
    EXPECT_EQ(Vrm_GetMidiThru(), 0u);
    EXPECT_TRUE(gateway.IsQwertyInput());
    EXPECT_EQ(gateway.GetMidiOutName(), kKepSoftSynthName);
    // The General MIDI reset went out with the opened output.
    ASSERT_NE(m_output, nullptr);
    const auto sent = m_output->Messages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().bytes, (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));

    // Names of devices that are not there give no device; a device that fails to open is
    // reported with its name, and the remaining steps still run.
    gateway.ClearSentMessages();
    gateway.OpenMidiDevices("No Such Synth", 0, 0, false, "No Such Keys", 0, "No Such Thru", 0, 0, 1);
    EXPECT_TRUE(gateway.ShownMessages().empty());
    EXPECT_EQ(Vrm_GetMidiOut(), 0u);
    EXPECT_FALSE(gateway.IsMidiInOpen());
    m_failOpen = true;
    gateway.OpenMidiDevices(kKepSoftSynthName, 0, 0, true, "Qwerty Keyboard", 0, nullptr, 0, 0, 1);
    ASSERT_EQ(gateway.ShownMessages().size(), 1u);
    EXPECT_EQ(gateway.ShownMessages()[0].stringId, kKepStrMidiOutFailed);
    EXPECT_EQ(gateway.ShownMessages()[0].field, kKepSoftSynthName);
    EXPECT_TRUE(gateway.IsQwertyInput());
    std::string caps;
    EXPECT_TRUE(gateway.GetMidiCaps(caps, kKepSoftSynthId));
    EXPECT_NE(caps.find("Software synthesizer"), std::string::npos);
    EXPECT_FALSE(gateway.GetMidiCaps(caps, 0x80020000u | 0x7FFF));
    EXPECT_EQ(caps, "");
}

TEST_F(KepMidiGatewayTest, ThruFlagsAndSetupEvents)
{
    EXPECT_EQ(CKepMidiGateway::MakeThruFlags(false, false), 0u);
    EXPECT_EQ(CKepMidiGateway::MakeThruFlags(false, true), 0x0800u);
    EXPECT_EQ(CKepMidiGateway::MakeThruFlags(true, false), 0x8000u);
    EXPECT_EQ(CKepMidiGateway::MakeThruFlags(true, true), 0x8800u);
    CKepMidiGateway gateway;
    const std::vector<uint32_t> events{0x000005C0, 0x007F07B0};
    gateway.SetThruSetupEvents(&events);
    std::vector<uint32_t> read{1, 2, 3};
    gateway.GetThruSetupEvents(&read);
    EXPECT_EQ(read, events);
    gateway.SetThruSetupEvents(nullptr);
    gateway.GetThruSetupEvents(&read);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(gateway.SetThruMode(2, 0x8000, 0), 0);
    EXPECT_TRUE(gateway.IsThruOwner());
    gateway.ApplyThru(true);
    EXPECT_FALSE(gateway.IsThruOwner());

    // With a key map each key sounds as its entry; unmapped keys stay silent.
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    ASSERT_EQ(Vrm_SetMidiIn(kKepQwertyInputId, 0), 0);
    uint8_t map[128];
    std::memset(map, 128, sizeof map);
    map[48] = 36;
    EXPECT_EQ(gateway.SetThruMode(9, 0, 0, map), 0);
    EXPECT_TRUE(gateway.IsThruOwner());
    m_output->Clear();
    Vrm_SendQwertyEvent(0x00643090);
    Vrm_SendQwertyEvent(0x00643190);
    ASSERT_EQ(m_output->Messages().size(), 1u);
    EXPECT_EQ(m_output->Messages()[0].bytes, (std::vector<uint8_t>{0x99, 36, 100}));
    gateway.ApplyThru(true);
}

TEST_F(KepMidiGatewayTest, TestSoundStrumsAChordOverAScaleWithTheReverbAsked)
{
    CKepMidiGateway gateway;
    gateway.SetMainWindowHandle(0x500);
    ASSERT_EQ(Vrm_SetMidiOut(kKepSoftSynthId, 0, 0), 0);
    m_output->Clear();
    ASSERT_TRUE(gateway.PlayTestSound(0x3FFF, 40, 24, 0));
    Pump(gateway, VRM_STREAM_STARTED);
    gateway.CancelStream();
    Pump(gateway, VRM_STREAM_ENDED);
    std::vector<std::vector<uint8_t>> sent;
    for (const auto& message : m_output->Messages())
        sent.push_back(message.bytes);
    auto has = [&](std::vector<uint8_t> bytes) { return std::find(sent.begin(), sent.end(), bytes) != sent.end(); };
    // Reverb 40 percent is controller value 51 on both channels; programs 24 and 0.
    EXPECT_TRUE(has({0xB0, 0x5B, 51}));
    EXPECT_TRUE(has({0xB1, 0x5B, 51}));
    EXPECT_TRUE(has({0xC0, 24}));
    EXPECT_TRUE(has({0xC1, 0}));
    EXPECT_TRUE(has({0x90, 48, 86}));
    EXPECT_TRUE(has({0x91, 60, 108}));
    EXPECT_FALSE(gateway.HasPlayingStream());
}
