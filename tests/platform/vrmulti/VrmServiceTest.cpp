#include "VrmTestFolder.h"

#include "platform/midi/RecordingMidiOutput.h"
#include "platform/vrmulti/VrmClient.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmEngine.h"
#include "platform/vrmulti/VrmMessageSink.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmRuntime.h"
#include "platform/vrmulti/VrmServer.h"
#include "platform/vrmulti/VrmSession.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int kWait = 5000;

// Several instances in one process, each a session of its own, on a service hosted by the first.
class VrmService : public ::testing::Test {
protected:
    struct Instance {
        VrmMessageQueue queue;
        std::unique_ptr<VrmSession> session;
        int64_t Call(VrmOp op, std::vector<int64_t> args = {}, std::vector<uint8_t> blob = {})
        {
            return session->Call(op, std::move(args), std::move(blob));
        }
    };

    VrmConfig Config() const
    {
        VrmConfig config;
        config.runtimeFolder = m_folder.path;
        config.servicePath = "-";
        config.liveAudio = false;
        return config;
    }

    Instance& Open(uint64_t window)
    {
        auto instance = std::make_unique<Instance>();
        instance->session = std::make_unique<VrmSession>(Config(), &instance->queue);
        if (instance->Call(VrmOp::RegisterProcess) == 1 && window)
            instance->Call(VrmOp::RegisterMainWnd, {int64_t(window)});
        m_instances.push_back(std::move(instance));
        return *m_instances.back();
    }

    // The host's output device becomes a recording device.
    RecordingMidiOutput* UseRecordingOutput()
    {
        VrmServer* server = m_instances.front()->session->HostedServer();
        auto* recorder = new RecordingMidiOutput;
        server->Engine().Devices().SetOutputOpener(
            [recorder](uint32_t) { return std::unique_ptr<MidiOutput>(recorder); });
        return recorder;
    }

    static std::vector<uint8_t> Stream(const std::vector<uint32_t>& words)
    {
        std::vector<uint8_t> blob(words.size() * 4);
        std::memcpy(blob.data(), words.data(), blob.size());
        return blob;
    }

    static std::vector<int64_t> StreamArgs(size_t bytes, uint32_t caller)
    {
        return {480, 1200, 0x3FFF, 40, int64_t(bytes), 0, caller};
    }

    void TearDown() override
    {
        // Clients first, the hosting instance last.
        while (!m_instances.empty())
            m_instances.pop_back();
    }

    VrmTestFolder m_folder;
    std::vector<std::unique_ptr<Instance>> m_instances;
};

} // namespace

TEST_F(VrmService, InstancesRegisterUpToTheLimitAndSeeEachOther)
{
    Instance& first = Open(0x101);
    Instance& second = Open(0x102);
    ASSERT_TRUE(first.session->IsHosting());
    EXPECT_EQ(second.Call(VrmOp::GetProcessCount), 2);
    VrmFrame reply;
    second.session->Call(VrmOp::GetMainWndList, {8}, {}, 0, &reply);
    // Each instance finds its own window first.
    EXPECT_EQ(reply.args, (std::vector<int64_t>{2, 0x102, 0x101}));
    first.session->Call(VrmOp::GetMainWndList, {8}, {}, 0, &reply);
    EXPECT_EQ(reply.args, (std::vector<int64_t>{2, 0x101, 0x102}));

    for (int i = 3; i <= 8; ++i)
        EXPECT_EQ(Open(0x100 + uint64_t(i)).Call(VrmOp::GetProcessCount), i);
    Instance& ninth = Open(0x109);
    EXPECT_EQ(ninth.Call(VrmOp::RegisterProcess), 0);
    EXPECT_EQ(first.Call(VrmOp::GetProcessCount), 8);

    // One leaves: the ninth may come in.
    m_instances[1]->Call(VrmOp::UnregisterProcess);
    EXPECT_EQ(ninth.Call(VrmOp::RegisterProcess), 1);
}

TEST_F(VrmService, BroadcastReachesTheOthersOnly)
{
    Instance& first = Open(0x101);
    Instance& second = Open(0x102);
    Instance& third = Open(0x103);
    first.Call(VrmOp::BroadcastMessage, {VRM_RELOAD_SCOPE, 104});
    for (Instance* other : {&second, &third}) {
        VrmMessage message;
        ASSERT_TRUE(other->queue.Take(message, kWait));
        EXPECT_EQ(message.message, VRM_RELOAD_SCOPE);
        EXPECT_EQ(message.first, 104u);
        EXPECT_EQ(message.window, other == &second ? 0x102u : 0x103u);
    }
    VrmMessage none;
    EXPECT_FALSE(first.queue.Take(none, 50));
}

TEST_F(VrmService, SharedActivitiesCountersAndFolders)
{
    Instance& first = Open(0x101);
    Instance& second = Open(0x102);
    EXPECT_EQ(first.Call(VrmOp::SetMutexEngaged, {101, 1}), 1);
    EXPECT_EQ(second.Call(VrmOp::IsMutexEngaged, {101}), 1);
    EXPECT_EQ(second.Call(VrmOp::SetMutexEngaged, {101, 1}), 0);
    EXPECT_EQ(second.Call(VrmOp::IsMutexEngaged, {102}), 0);

    EXPECT_EQ(first.Call(VrmOp::GetNewDocCount, {1}), 1);
    EXPECT_EQ(second.Call(VrmOp::GetNewDocCount, {1}), 2);
    EXPECT_EQ(first.Call(VrmOp::GetNewDocCount, {0}), 2);
    // Whatever a peer adds, the number stays a 32-bit value.
    EXPECT_EQ(first.Call(VrmOp::GetNewDocCount, {INT64_MAX}), 1);
    EXPECT_EQ(first.Call(VrmOp::GetNewDocCount, {1}), 2);

    const std::string folder = "/home/user/My Songs";
    first.session->Call(VrmOp::SetFolderMRU, {7}, std::vector<uint8_t>(folder.begin(), folder.end()));
    VrmFrame reply;
    EXPECT_EQ(second.session->Call(VrmOp::GetFolderMRU, {7}, {}, 0, &reply), 1);
    EXPECT_EQ(std::string(reply.blob.begin(), reply.blob.end()), folder);
    first.Call(VrmOp::ClearFolderMRU);
    EXPECT_EQ(second.Call(VrmOp::GetFolderMRU, {7}), 0);

    // An instance that ends lets go of its activities.
    m_instances.back().reset();
    m_instances.pop_back();
    // The service hears of the end when it comes to it, however busy the machine.
    for (int i = 0; i < 3000 && first.Call(VrmOp::SetMutexEngaged, {101, 1}) == 0; ++i)
        usleep(10000);
    EXPECT_EQ(first.Call(VrmOp::IsMutexEngaged, {101}), 1);
}

// The new-song number runs across the instances running together; a program started after
// the last one ended begins a session of its own, though the service has not yet gone away.
TEST_F(VrmService, TheNewSongNumberStartsAgainOnceEveryInstanceHasEnded)
{
    Instance& first = Open(0x101);
    Instance& second = Open(0x102);
    EXPECT_EQ(first.Call(VrmOp::GetNewDocCount, {1}), 1);
    EXPECT_EQ(second.Call(VrmOp::GetNewDocCount, {1}), 2);
    // One of two ending leaves the number to the other.
    m_instances.back().reset();
    m_instances.pop_back();
    for (int i = 0; i < 100 && first.Call(VrmOp::GetProcessCount) != 1; ++i)
        usleep(10000);
    ASSERT_EQ(first.Call(VrmOp::GetProcessCount), 1);
    EXPECT_EQ(first.Call(VrmOp::GetNewDocCount, {0}), 2);
    // The last one ends; the program is started again at once.
    first.Call(VrmOp::UnregisterProcess);
    Instance& again = Open(0x103);
    EXPECT_EQ(again.Call(VrmOp::GetNewDocCount, {1}), 1);
}

TEST_F(VrmService, OneStreamAtATimeAndAnyInstanceCancelsIt)
{
    Instance& first = Open(0x101);
    Instance& second = Open(0x102);
    RecordingMidiOutput* output = UseRecordingOutput();
    ASSERT_EQ(first.Call(VrmOp::SetMidiOut, {VRM_SOFT_SYNTH, 0, 0}), 0);
    EXPECT_EQ(second.Call(VrmOp::GetMidiOut), VRM_SOFT_SYNTH);

    // A note that lasts ten seconds.
    const std::vector<uint32_t> words{0, 0x00643C90, 9600, 0x00003C80};
    const auto blob = Stream(words);
    ASSERT_EQ(first.Call(VrmOp::StartStream, StreamArgs(blob.size(), 5), blob), 0);
    VrmMessage message;
    ASSERT_TRUE(first.queue.TakeMessage(VRM_STREAM_STARTED, message, kWait));
    EXPECT_EQ(message.window, 0x101u);
    EXPECT_EQ(second.Call(VrmOp::IsStreamActive, {0}), 1);
    EXPECT_EQ(second.Call(VrmOp::IsStreamActive, {1}), 0);
    EXPECT_EQ(first.Call(VrmOp::IsStreamActive, {1}), 1);
    EXPECT_EQ(second.Call(VrmOp::StartStream, StreamArgs(blob.size(), 6), blob), 1);

    second.Call(VrmOp::CancelStream, {0});
    ASSERT_TRUE(first.queue.Take(message, kWait));
    EXPECT_EQ(message.message, VRM_STREAM_CANCELLED);
    EXPECT_EQ(message.first, 5u);
    ASSERT_TRUE(first.queue.Take(message, kWait));
    EXPECT_EQ(message.message, VRM_STREAM_ENDED);
    // The canceller hears the end too: it may have a stream waiting.
    ASSERT_TRUE(second.queue.TakeMessage(VRM_STREAM_ENDED, message, kWait));
    EXPECT_EQ(message.window, 0x102u);
    EXPECT_EQ(first.Call(VrmOp::IsStreamActive, {0}), 0);

    const auto sent = output->Messages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
    EXPECT_EQ(second.Call(VrmOp::StartStream, StreamArgs(blob.size(), 6), blob), 0);
}

TEST_F(VrmService, StreamRequestsThatDoNotAddUpAreRefused)
{
    Instance& first = Open(0x101);
    UseRecordingOutput();
    ASSERT_EQ(first.Call(VrmOp::SetMidiOut, {VRM_SOFT_SYNTH, 0, 0}), 0);
    const auto blob = Stream({0, 0x00643C90});
    EXPECT_EQ(first.Call(VrmOp::StartStream, StreamArgs(blob.size() + 4, 1), blob), 1);
    EXPECT_EQ(first.Call(VrmOp::StartStream, StreamArgs(6, 1), blob), 1);
    EXPECT_EQ(first.Call(VrmOp::StartStream, {480, 1200}, blob), 1);
    EXPECT_EQ(first.Call(VrmOp::IsStreamActive, {0}), 0);
}

TEST_F(VrmService, LiveInputFeedsHookControllersThruAndRecording)
{
    Instance& first = Open(0x101);
    Instance& second = Open(0x102);
    RecordingMidiOutput* output = UseRecordingOutput();
    ASSERT_EQ(first.Call(VrmOp::SetMidiOut, {VRM_SOFT_SYNTH, 0, 0}), 0);
    ASSERT_EQ(first.Call(VrmOp::SetMidiIn, {VRM_QWERTY_INPUT, 0}), 0);
    ASSERT_EQ(first.Call(VrmOp::SetMidiHook, {1, int64_t(0xC0000000)}), 0);

    second.Call(VrmOp::SendQwertyEvent, {0x00643C90});
    VrmMessage message;
    ASSERT_TRUE(first.queue.TakeMessage(VRM_MIDI_HOOK, message, kWait));
    EXPECT_EQ(message.first, 0x00643C90u);
    ASSERT_EQ(message.data.size(), 256u);
    uint16_t keys[128];
    std::memcpy(keys, message.data.data(), sizeof keys);
    EXPECT_EQ(keys[60], 100);
    EXPECT_EQ(keys[61], 0);
    // A controller is not in the hook's mask.
    second.Call(VrmOp::SendQwertyEvent, {0x007F40B0});
    second.Call(VrmOp::SendQwertyEvent, {0x004000E0});
    second.Call(VrmOp::SendQwertyEvent, {0x000801B0});
    EXPECT_FALSE(first.queue.Take(message, 50)) << std::hex << message.message << " " << message.first;
    EXPECT_EQ(uint32_t(first.Call(VrmOp::GetMidiInCtrl)), 0x80000000u | 0x2000u << 16 | 0x0400u);

    // Thru to channel 3: the played note comes out rechannelled, and the owner is the caller.
    output->Clear();
    ASSERT_EQ(second.Call(VrmOp::SetThruMode, {3, 0x8000, 0}), 0);
    EXPECT_EQ(second.Call(VrmOp::IsThruOwner), 1);
    EXPECT_EQ(first.Call(VrmOp::IsThruOwner), 0);
    second.Call(VrmOp::SendQwertyEvent, {0x00403E90});
    ASSERT_EQ(output->Messages().size(), 1u);
    EXPECT_EQ(output->Messages()[0].bytes, (std::vector<uint8_t>{0x93, 0x3E, 0x40}));
    ASSERT_TRUE(first.queue.TakeMessage(VRM_MIDI_HOOK, message, kWait));

    // Unhooked: nothing more reaches the window.
    first.Call(VrmOp::SetMidiHook, {0, 0});
    second.Call(VrmOp::SendQwertyEvent, {0x00403E80});
    EXPECT_FALSE(first.queue.Take(message, 50));
}

TEST_F(VrmService, ThruPlaysEachKeyThroughTheKeyMap)
{
    Instance& first = Open(0x101);
    RecordingMidiOutput* output = UseRecordingOutput();
    ASSERT_EQ(first.Call(VrmOp::SetMidiOut, {VRM_SOFT_SYNTH, 0, 0}), 0);
    ASSERT_EQ(first.Call(VrmOp::SetMidiIn, {VRM_QWERTY_INPUT, 0}), 0);
    std::vector<uint8_t> map(128, 128);
    map[60] = 64;
    map[62] = 67;
    const auto played = [&](uint32_t message) {
        output->Clear();
        first.Call(VrmOp::SendQwertyEvent, {message});
        return output->Messages().empty() ? std::vector<uint8_t>() : output->Messages()[0].bytes;
    };

    // A map of the wrong size is refused and leaves the thru off.
    EXPECT_EQ(first.Call(VrmOp::SetThruKeyMap, {2, 0, 0}, std::vector<uint8_t>(127, 60)), 1);
    EXPECT_EQ(first.Call(VrmOp::IsThruOwner), 0);

    ASSERT_EQ(first.Call(VrmOp::SetThruKeyMap, {2, 0, 0}, map), 0);
    EXPECT_EQ(first.Call(VrmOp::IsThruOwner), 1);
    EXPECT_EQ(played(0x00643C90), (std::vector<uint8_t>{0x92, 64, 100}));
    // A key the map leaves out is not played; controllers pass on the thru channel.
    EXPECT_EQ(played(0x00643D90), std::vector<uint8_t>());
    EXPECT_EQ(played(0x007F40B0), (std::vector<uint8_t>{0xB2, 64, 127}));

    // The map changes while the key is held: its release still ends the pitch it struck.
    map[60] = 72;
    ASSERT_EQ(first.Call(VrmOp::SetThruKeyMap, {2, 0, 0}, map), 0);
    EXPECT_EQ(played(0x00003C80), (std::vector<uint8_t>{0x82, 64, 0}));
    EXPECT_EQ(played(0x00503C90), (std::vector<uint8_t>{0x92, 72, 80}));

    // Thru set without a map passes keys as they are again.
    ASSERT_EQ(first.Call(VrmOp::SetThruMode, {5, 0, 0}), 0);
    EXPECT_EQ(played(0x00643D90), (std::vector<uint8_t>{0x95, 0x3D, 100}));

    // Off: the keys sound on the output as played.
    ASSERT_EQ(first.Call(VrmOp::SetThruKeyMap, {128, 0, 0}, map), 0);
    EXPECT_EQ(first.Call(VrmOp::IsThruOwner), 0);
    EXPECT_EQ(played(0x00643E90), (std::vector<uint8_t>{0x90, 0x3E, 100}));
}

TEST_F(VrmService, RecordingArrivesOnceWhenTheStreamEnds)
{
    Instance& first = Open(0x101);
    UseRecordingOutput();
    ASSERT_EQ(first.Call(VrmOp::SetMidiOut, {VRM_SOFT_SYNTH, 0, 0}), 0);
    ASSERT_EQ(first.Call(VrmOp::StartRecord), 0);
    const auto blob = Stream({0, 0x00000AC0, 9600, 0x00000AC0});
    ASSERT_EQ(first.Call(VrmOp::StartStream, StreamArgs(blob.size(), 1), blob), 0);
    VrmMessage message;
    ASSERT_TRUE(first.queue.TakeMessage(VRM_STREAM_STARTED, message, kWait)) << std::hex << message.message;
    first.Call(VrmOp::SendQwertyEvent, {0x00503090});
    first.Call(VrmOp::SendQwertyEvent, {0x00003080});
    first.Call(VrmOp::CancelStream, {1});
    ASSERT_TRUE(first.queue.TakeMessage(VRM_RECORD_DATA, message, kWait));
    EXPECT_EQ(message.first, 0x80000002u);
    ASSERT_EQ(message.data.size(), 16u);
    uint32_t items[4];
    std::memcpy(items, message.data.data(), sizeof items);
    EXPECT_EQ(items[1], 0x00503090u);
    EXPECT_EQ(items[3], 0x00003080u);
    EXPECT_LE(items[0], items[2]);

    ASSERT_TRUE(first.queue.TakeMessage(VRM_STREAM_ENDED, message, kWait));

    // The next stream brings no second delivery.
    ASSERT_EQ(first.Call(VrmOp::StartStream, StreamArgs(8, 2), Stream({0, 0x00000AC0})), 0);
    do {
        ASSERT_TRUE(first.queue.Take(message, kWait));
        EXPECT_NE(message.message, VRM_RECORD_DATA);
    } while (message.message != VRM_STREAM_ENDED);
}

TEST_F(VrmService, WhenTheHostingInstanceEndsAnotherTakesOver)
{
    Instance& first = Open(0x101);
    Instance& second = Open(0x102);
    ASSERT_TRUE(first.session->IsHosting());
    first.session->Close();
    // The next call finds no service, starts one and registers this instance with it again.
    EXPECT_EQ(second.Call(VrmOp::GetProcessCount), 1);
    EXPECT_TRUE(second.session->IsHosting());
    VrmFrame reply;
    second.session->Call(VrmOp::GetMainWndList, {8}, {}, 0, &reply);
    EXPECT_EQ(reply.args, (std::vector<int64_t>{1, 0x102}));
}

// The service ends while a song plays (killed, or the hosting instance closed): the player
// hears its stream end as cancelled instead of waiting in playback forever, and the next
// stream plays on the service that takes its place.
TEST_F(VrmService, AStreamPlayingWhenTheServiceEndsEndsAsCancelled)
{
    Instance& host = Open(0x101);
    Instance& player = Open(0x102);
    ASSERT_EQ(player.Call(VrmOp::SetMidiOut, {VRM_SOFT_SYNTH, 0, 0}), 0);
    const auto blob = Stream({0, 0x00643C90, 9600, 0x00003C80});
    ASSERT_EQ(player.Call(VrmOp::StartStream, StreamArgs(blob.size(), 7), blob), 0);
    VrmMessage message;
    ASSERT_TRUE(player.queue.TakeMessage(VRM_STREAM_STARTED, message, kWait));

    host.session->Close();
    ASSERT_TRUE(player.queue.Take(message, kWait));
    EXPECT_EQ(message.message, VRM_STREAM_CANCELLED);
    EXPECT_EQ(message.window, 0x102u);
    EXPECT_EQ(message.first, 7u);
    ASSERT_TRUE(player.queue.Take(message, kWait));
    EXPECT_EQ(message.message, VRM_STREAM_ENDED);
    EXPECT_EQ(message.first, 7u);

    ASSERT_EQ(player.Call(VrmOp::StartStream, StreamArgs(blob.size(), 8), blob), 0);
    ASSERT_TRUE(player.queue.TakeMessage(VRM_STREAM_STARTED, message, kWait));
    EXPECT_EQ(message.first, 8u);
    // Closing the player's own link reports nothing more.
    player.session->Close();
    EXPECT_FALSE(player.queue.Take(message, 200));
}

// A service program started at once but gone before the instance first calls (it ends when
// nobody comes, as on a slow first start): the instance still registers instead of reporting
// that too many instances run.
TEST(VrmServiceStart, AServiceThatEndedBeforeTheFirstCallIsReplaced)
{
    VrmTestFolder folder;
    VrmConfig config;
    config.runtimeFolder = folder.path;
    config.servicePath = "/bin/true";
    config.liveAudio = false;
    VrmSession session(config);
    session.StartService();
    usleep(100000);
    EXPECT_EQ(session.Call(VrmOp::RegisterProcess), 1);
    EXPECT_TRUE(session.IsHosting());
    session.Call(VrmOp::UnregisterProcess);
}

TEST(VrmClientEvents, DataIsCheckedAgainstWhatTheMessageCarries)
{
    struct Case {
        uint32_t message;
        int64_t first;
        size_t bytes;
        bool valid;
    };
    const Case cases[] = {
        {VRM_MIDI_HOOK, 0x90, 256, true},
        {VRM_MIDI_HOOK, 0x90, 255, false},
        {VRM_MIDI_HOOK, 0x90, 0, false},
        {VRM_RECORD_DATA, 3, 24, true},
        {VRM_RECORD_DATA, int64_t(0x80000003), 24, true},
        {VRM_RECORD_DATA, 3, 16, false},
        {VRM_RECORD_DATA, 0x7FFFFFFF, 8, false},
        {VRM_AUDIO_DATA, 100, 400, true},
        {VRM_AUDIO_DATA, 100, 399, false},
        {VRM_AUDIO_DATA, 0, 0, false},
        {VRM_STREAM_STARTED, 1, 0, true},
        {VRM_RELOAD_SCOPE, 104, 4, false},
    };
    for (const Case& c : cases) {
        VrmFrame event;
        event.kind = VrmFrame::Event;
        event.op = c.message;
        event.args = {1, c.first, 0};
        event.blob.resize(c.bytes);
        EXPECT_EQ(VrmClient::IsValidEvent(event), c.valid) << std::hex << c.message << " " << c.first << " " << c.bytes;
    }
}

TEST(VrmRuntimeFolder, OnlyAPrivateFolderOfThisUserIsUsed)
{
    VrmTestFolder folder;
    EXPECT_EQ(VrmRuntime::Folder(folder.path), folder.path);
    const std::string made = folder.path + "/new";
    EXPECT_EQ(VrmRuntime::Folder(made), made);
    struct stat info;
    ASSERT_EQ(stat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    chmod(made.c_str(), 0755);
    EXPECT_EQ(VrmRuntime::Folder(made), "");
    const std::string link = folder.path + "/link";
    ASSERT_EQ(symlink(folder.path.c_str(), link.c_str()), 0);
    EXPECT_EQ(VrmRuntime::Folder(link), "");
}
