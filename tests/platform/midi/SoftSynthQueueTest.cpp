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
    EXPECT_EQ(Play(queue, 900), "r0+100 ");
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
    EXPECT_EQ(Play(queue, 2900), "r0+100 ");
    Push(queue, 2950, 3);
    EXPECT_EQ(Play(queue, 3000), "r0+50 m3 r50+50 ");
}

// Where each message was played in the device's sound, in frames from its start.
struct Heard {
    int64_t frames = 0;
    std::vector<int64_t> at;

    void Play(SoftSynthQueue& queue, int64_t nowMs)
    {
        int64_t done = frames;
        queue.PlayPeriod(
            nowMs * kMs, kFrames, [&](int from, int count) { done = frames + from + count; },
            [&](const uint8_t*, size_t) { at.push_back(done); });
        frames += kFrames;
    }
};

// A device just opened asks for its first periods back to back until the sound server's
// buffer is full: a note that opened it is heard as late as the notes after it, so the first
// beat of a play after a pause keeps its distance to the second.
TEST(SoftSynthQueue, AFreshDeviceFillsItsBufferWithoutHearingTheFirstNoteEarly)
{
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "reopened" : "new");
        SoftSynthQueue queue(kRate);
        Heard heard;
        if (reopened) {
            heard.Play(queue, 400);
            heard.Play(queue, 500);
            queue.Restart();
        }
        Push(queue, 1000, 1);
        // Four periods at once fill the buffer; then the device asks at the pace of the sound.
        for (int64_t ms : {1000, 1000, 1001, 1001})
            heard.Play(queue, ms);
        Push(queue, 1030, 2);
        for (int64_t ms = 1100; ms <= 1500; ms += 100) {
            heard.Play(queue, ms);
            if (ms == 1200)
                Push(queue, 1250, 3);
        }
        ASSERT_EQ(heard.at.size(), 3u);
        EXPECT_EQ(heard.at[1] - heard.at[0], 30);
        EXPECT_EQ(heard.at[2] - heard.at[0], 250);
        // Heard no sooner than the buffer's length after it came.
        EXPECT_GE(heard.at[0] - (reopened ? 200 : 0), 400);
    }
}

// A device that never slows down to the pace of the sound still plays what waits.
TEST(SoftSynthQueue, ADeviceThatNeverPacesPlaysItsMessagesAfterAFullBuffer)
{
    SoftSynthQueue queue(kRate);
    Heard heard;
    Push(queue, 950, 1);
    const int64_t fill = SoftSynthQueue::kMaxFillNs / kMs / kFrames;
    for (int64_t i = 0; i <= fill; ++i)
        heard.Play(queue, 1000);
    ASSERT_EQ(heard.at.size(), 1u);
    EXPECT_EQ(heard.at[0], fill * kFrames + 50);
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
