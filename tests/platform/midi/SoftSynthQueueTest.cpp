#include "platform/midi/SoftSynthQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// At 1000 frames a second a frame is a millisecond; periods of 100 frames.
constexpr double kRate = 1000;
constexpr int kFrames = 100;
constexpr int64_t kMs = 1000000;

// What one period did, as text: "r<from>+<frames>" for rendered spans, "m<byte>" for messages.
std::string Play(SoftSynthQueue& queue, int64_t nowMs)
{
    std::string done;
    queue.PlayPeriod(
        nowMs * kMs, kFrames, [&](int from, int frames) { done += "r" + std::to_string(from) + "+" + std::to_string(frames) + " "; },
        [&](const uint8_t* bytes, size_t) { done += "m" + std::to_string(bytes[1]) + " "; });
    return done;
}

void Push(SoftSynthQueue& queue, int64_t ms, uint8_t key)
{
    const uint8_t note[] = {0x90, key, 100};
    queue.Push(ms * kMs, note, sizeof note);
}

// A period plays what arrived during the one before it, each message at the frame where it
// arrived, so that a long period changes no message's distance to the others.
TEST(SoftSynthQueue, MessagesPlayOnePeriodLateAtTheFrameTheyArrived)
{
    SoftSynthQueue queue(kRate);
    Push(queue, 920, 1);
    Push(queue, 950, 2);
    Push(queue, 950, 3);
    EXPECT_EQ(Play(queue, 1000), "r0+20 m1 r20+30 m2 m3 r50+50 ");
    Push(queue, 1010, 4);
    Push(queue, 1105, 5); // arrived after this period's time: the next one plays it
    EXPECT_EQ(Play(queue, 1101), "r0+10 m4 r10+90 ");
    EXPECT_EQ(Play(queue, 1199), "r0+5 m5 r5+95 ");
    // Nothing waiting: the period is rendered whole.
    EXPECT_EQ(Play(queue, 1300), "r0+100 ");
}

// After the audio thread stalled, the periods line up with the clock again; what arrived
// before plays at once.
TEST(SoftSynthQueue, AfterAStallLateMessagesPlayFirst)
{
    SoftSynthQueue queue(kRate);
    EXPECT_EQ(Play(queue, 1000), "r0+100 ");
    Push(queue, 1050, 1);
    Push(queue, 1960, 2);
    EXPECT_EQ(Play(queue, 2000), "m1 r0+60 m2 r60+40 ");
    // A reopened device starts its clock again too.
    queue.Restart();
    Push(queue, 2950, 3);
    EXPECT_EQ(Play(queue, 3000), "r0+50 m3 r50+50 ");
}

TEST(SoftSynthQueue, SilencingDropsWhatWaitsAndClosingHandsItOver)
{
    SoftSynthQueue queue(kRate);
    Push(queue, 10, 1);
    queue.Clear();
    EXPECT_EQ(Play(queue, 100), "r0+100 ");
    Push(queue, 110, 2);
    Push(queue, 120, 3);
    const auto left = queue.TakeAll();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0][1], 2);
    EXPECT_EQ(left[1][1], 3);
    EXPECT_EQ(Play(queue, 200), "r0+100 ");
}

} // namespace
