/*
 * Runs the sessions of two real processes against one service program and checks what each sees of
 * the other. The parent test registers, spawns this same executable with a filter for the child
 * test and waits until two processes are counted. Then it broadcasts a message and starts a
 * stream, which the child cancels. The two sides share only the runtime folder, whose path reaches
 * the child through an environment variable. A last test starts the service ahead of the first
 * call and checks that this call reaches it.
 */
#include "VrmTestFolder.h"

#include "platform/vrmulti/VrmMessageSink.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmRuntime.h"
#include "platform/vrmulti/VrmSession.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

extern char** environ;

namespace {

// Set just around the spawn. It carries the folder and also marks the child: ChildInstance skips
// without it, the other tests skip with it.
constexpr const char* kFolderVariable = "KES_VRM_CHILD_FOLDER";
constexpr int kProcessWait = 10000;

VrmConfig ServiceConfig(const std::string& folder)
{
    VrmConfig config;
    // The socket path is derived from this folder, so sessions given the same folder meet at one
    // service.
    config.runtimeFolder = folder;
    config.servicePath = KES_SOUND_SERVICE;
    config.liveAudio = false;
    // No SoundFont to load: the synthesizer is silent and opens at once.
    config.soundFont = "/nonexistent.sf2";
    return config;
}

std::vector<uint8_t> LongNote()
{
    // MIDI short messages with the status in the low byte: 0x00643C90 is note on (0x90), key 0x3C
    // = 60, velocity 0x64 = 100, and 0x00003C80 is the note off for that key. The large 96000
    // between them keeps the stream going until the child cancels it.
    const uint32_t words[] = {0, 0x00643C90, 96000, 0x00003C80};
    std::vector<uint8_t> blob(sizeof words);
    std::memcpy(blob.data(), words, sizeof words);
    return blob;
}

// Polls up to 10000 / 10 = 1000 times with 10 ms between tries, so about ten seconds plus the time
// the calls take. The condition runs many times and must bear repeating.
bool WaitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < kProcessWait / 10; ++i) {
        if (done())
            return true;
        usleep(10000);
    }
    return false;
}

} // namespace

// The second process of the test below; skipped when run on its own.
TEST(VrmTwoProcesses, ChildInstance)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder)
        GTEST_SKIP() << "runs as the second process of VrmTwoProcesses.SecondSeesFirstAndCancelsItsStream";
    VrmMessageQueue queue;
    VrmSession session(ServiceConfig(folder), &queue);
    ASSERT_EQ(session.Call(VrmOp::RegisterProcess), 1);
    session.Call(VrmOp::RegisterMainWnd, {0x202});
    VrmFrame reply;
    session.Call(VrmOp::GetMainWndList, {8}, {}, 0, &reply);
    // The count comes first, then the windows, with this process's 0x202 ahead of the parent's
    // 0x201. The parent registers its window before it spawns, so both are there.
    ASSERT_EQ(reply.args, (std::vector<int64_t>{2, 0x202, 0x201}));

    VrmMessage message;
    ASSERT_TRUE(queue.TakeMessage(VRM_RELOAD_SCOPE, message, kProcessWait));
    ASSERT_EQ(message.first, 104u);
    // The parent broadcasts before it starts the stream, so the stream may not be running yet when
    // the message arrives.
    ASSERT_TRUE(WaitUntil([&] { return session.Call(VrmOp::IsStreamActive, {0}) == 1; }));
    EXPECT_EQ(session.Call(VrmOp::IsStreamActive, {1}), 0);
    session.Call(VrmOp::CancelStream, {0});
    // The cancel is reported differently to each side: here as VRM_STREAM_ENDED, to the process
    // that started the stream as VRM_STREAM_CANCELLED.
    ASSERT_TRUE(queue.TakeMessage(VRM_STREAM_ENDED, message, kProcessWait));
    session.Call(VrmOp::UnregisterProcess);
}

TEST(VrmTwoProcesses, SecondSeesFirstAndCancelsItsStream)
{
    if (std::getenv(kFolderVariable))
        GTEST_SKIP();
    VrmTestFolder folder;
    VrmMessageQueue queue;
    VrmSession first(ServiceConfig(folder.path), &queue);
    ASSERT_EQ(first.Call(VrmOp::RegisterProcess), 1);
    // The service runs as a program of its own, not inside this instance.
    EXPECT_FALSE(first.IsHosting());
    first.Call(VrmOp::RegisterMainWnd, {0x201});
    ASSERT_EQ(first.Call(VrmOp::SetMidiOut, {VRM_SOFT_SYNTH, 0, 0}), 0);

    char self[PATH_MAX];
    // readlink writes no terminator; the byte held back here is the one set to 0 below.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    std::string filter = "--gtest_filter=VrmTwoProcesses.ChildInstance";
    char* argv[] = {self, filter.data(), nullptr};
    setenv(kFolderVariable, folder.path.c_str(), 1);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, nullptr, nullptr, argv, environ);
    unsetenv(kFolderVariable);
    ASSERT_EQ(spawned, 0);

    ASSERT_TRUE(WaitUntil([&] { return first.Call(VrmOp::GetProcessCount) == 2; }));
    first.Call(VrmOp::BroadcastMessage, {VRM_RELOAD_SCOPE, 104});
    const auto blob = LongNote();
    ASSERT_EQ(first.Call(VrmOp::StartStream, {480, 1200, 0x3FFF, 40, int64_t(blob.size()), 0, 9}, blob), 0);
    VrmMessage message;
    ASSERT_TRUE(queue.TakeMessage(VRM_STREAM_CANCELLED, message, kProcessWait));
    // The 9 passed last to StartStream comes back here, together with the window registered above.
    EXPECT_EQ(message.first, 9u);
    EXPECT_EQ(message.window, 0x201u);

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Failed checks in the child reach this test only through its exit code.
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Up to eight instances: six more fit, the ninth is refused.
    EXPECT_EQ(first.Call(VrmOp::GetProcessCount), 1);
    std::vector<std::unique_ptr<VrmSession>> others;
    for (int i = 0; i < 7; ++i) {
        others.push_back(std::make_unique<VrmSession>(ServiceConfig(folder.path)));
        EXPECT_EQ(others.back()->Call(VrmOp::RegisterProcess), i < 7 ? 1 : 0);
    }
    auto ninth = std::make_unique<VrmSession>(ServiceConfig(folder.path));
    EXPECT_EQ(ninth->Call(VrmOp::RegisterProcess), 0);
}

// The program starts the service first thing and goes on with its own start-up; the service
// comes up by itself and the first call registers with it.
TEST(VrmTwoProcesses, AServiceStartedEarlyComesUpWithoutWaitingAndServesTheFirstCall)
{
    if (std::getenv(kFolderVariable))
        GTEST_SKIP();
    VrmTestFolder folder;
    VrmSession session(ServiceConfig(folder.path));
    session.StartService();
    // Asked again while it comes up: still the one service.
    session.StartService();
    const std::string socket = VrmRuntime::SocketPath(VrmRuntime::Folder(folder.path));
    // Once the socket exists, the call below finds the service already started instead of racing
    // its start-up.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(socket); }));
    ASSERT_EQ(session.Call(VrmOp::RegisterProcess), 1);
    EXPECT_FALSE(session.IsHosting());
    EXPECT_EQ(session.Call(VrmOp::GetProcessCount), 1);
    session.Call(VrmOp::UnregisterProcess);
}
