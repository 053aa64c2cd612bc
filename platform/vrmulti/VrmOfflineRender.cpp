/*
 * Drives a stream player by a clock made of rendered frames instead of real time. Each round pumps
 * the events due at the current frame, then renders up to the next one, so events fall on their
 * frame. After the stream ends the loop renders the tail, and only then does the listener hear of
 * the end.
 */
#include "platform/vrmulti/VrmOfflineRender.h"

#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmMessages.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kChunkFrames = 4096;

// Holds the end of the stream back until its tail is rendered, so that every sample comes
// before the news that the stream is over.
class EndHolder : public VrmPlayerListener {
public:
    explicit EndHolder(VrmPlayerListener& target) : m_target(target) {}
    // The three ending messages are kept in their order of arrival until Release; all others pass
    // straight through.
    void OnStreamMessage(uint32_t message, uint32_t first, uint32_t second) override
    {
        if (message == VRM_STREAM_DONE || message == VRM_STREAM_CANCELLED || message == VRM_STREAM_ENDED)
            m_held.push_back({message, first, second});
        else
            m_target.OnStreamMessage(message, first, second);
    }
    void Release()
    {
        for (const auto& held : m_held)
            m_target.OnStreamMessage(held[0], held[1], held[2]);
        m_held.clear();
    }

private:
    VrmPlayerListener& m_target;
    std::vector<std::array<uint32_t, 3>> m_held;
};

} // namespace

VrmOfflineRender::VrmOfflineRender(SoftSynth& synth, int sampleRate, VrmPlayerListener& listener)
    : m_synth(synth), m_sampleRate(sampleRate), m_listener(listener)
{
}

bool VrmOfflineRender::Run(VrmStreamJob job, const Chunk& chunk, const std::atomic<bool>* stop, int tailMs,
                           int quietMs)
{
    // The second stream, when there is one, follows once: a render must end.
    job.first.insert(job.first.end(), job.second.begin(), job.second.end());
    // The second part now sits at the end of the first; left in place, it would be handed to the
    // player twice.
    job.second.clear();
    EndHolder holder(m_listener);
    VrmStreamPlayer player(holder);
    player.SetOutput(&m_synth);
    if (!player.Start(std::move(job), 0))
        return false;
    std::vector<int16_t> samples(size_t(kChunkFrames) * 2);
    int64_t frame = 0;
    // Stays -1 while the stream is running, then holds the frame at which the tail ends.
    int64_t endFrame = -1;
    // Frames since the last sample above the quiet floor.
    int64_t quiet = 0;
    const int64_t quietFrames = int64_t(quietMs) * m_sampleRate / 1000;
    // Time is worked out afresh from the frame number, so rounding errors do not add up over the
    // chunks.
    auto frameNs = [this](int64_t f) { return f * 1000000000 / m_sampleRate; };
    while (endFrame < 0 || frame < endFrame) {
        // Checked once per chunk. Stopping cancels the stream, delivers the held messages without
        // a tail and still returns true, as false means a refused stream.
        if (stop && stop->load()) {
            player.Cancel(frameNs(frame));
            holder.Release();
            return true;
        }
        player.Pump(frameNs(frame));
        // At 44100 Hz a tail of 1000 ms ends 44100 frames after the stream was first seen
        // inactive.
        if (!player.IsActive() && endFrame < 0)
            endFrame = frame + int64_t(tailMs) * m_sampleRate / 1000;
        if (endFrame >= 0 && quietFrames > 0 && quiet >= quietFrames)
            break;
        // Render up to the next event (sample-exact to the frame), at most one chunk.
        int64_t frames = kChunkFrames;
        const int64_t due = player.NextDueNs();
        if (due != VrmStreamPlayer::kNever) {
            // Rounded up, so that the event is due when its frame is pumped. An event at 1,000,000
            // ns and 44100 Hz lies at frame 44.1 and gets frame 45; at frame 44, or 997,732 ns, it
            // would still be too early. The lower limit of 1 below keeps the loop moving.
            const int64_t dueFrame = (due * m_sampleRate + 999999999) / 1000000000;
            frames = std::clamp<int64_t>(dueFrame - frame, 1, kChunkFrames);
        }
        if (endFrame >= 0)
            frames = std::min(frames, endFrame - frame);
        // Stops the chunk where the quiet span could become complete, so the check above ends the
        // render on that frame rather than up to a chunk later.
        if (endFrame >= 0 && quietFrames > 0)
            frames = std::min(frames, std::max<int64_t>(1, quietFrames - quiet));
        m_synth.Render(samples.data(), int(frames));
        for (int64_t i = 0; i < frames; ++i) {
            const bool loud = std::abs(int(samples[size_t(2 * i)])) > kQuietFloor ||
                              std::abs(int(samples[size_t(2 * i + 1)])) > kQuietFloor;
            // A single sample above the floor on either channel starts the count again; a
            // magnitude of exactly 32 is still quiet.
            quiet = loud ? 0 : quiet + 1;
        }
        chunk(samples.data(), int(frames));
        frame += frames;
    }
    // Every chunk has been handed out by now, so the end messages come after the last sample.
    holder.Release();
    return true;
}
