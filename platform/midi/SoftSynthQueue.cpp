#include "platform/midi/SoftSynthQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

void SoftSynthQueue::Push(int64_t arrivalNs, const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_waiting.push_back({arrivalNs, std::vector<uint8_t>(bytes, bytes + count)});
}

std::vector<std::vector<uint8_t>> SoftSynthQueue::TakeAll()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::vector<uint8_t>> all;
    for (Message& message : m_waiting)
        all.push_back(std::move(message.bytes));
    m_waiting.clear();
    return all;
}

void SoftSynthQueue::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_waiting.clear();
}

void SoftSynthQueue::Restart()
{
    m_anchored = false;
    m_lastCallNs = 0;
    m_filledNs = 0;
}

void SoftSynthQueue::PlayPeriod(int64_t nowNs, int frames, const Render& render, const Dispatch& dispatch)
{
    const int64_t periodNs = int64_t(std::llround(double(frames) * 1e9 / m_rate));
    if (!m_anchored) {
        // Periods asked for back to back fill the device's buffer: silent, so that nothing
        // waiting is heard ahead of what comes after it.
        const bool paced = m_lastCallNs != 0 && nowNs - m_lastCallNs >= periodNs / 2;
        m_lastCallNs = nowNs;
        if (!paced && m_filledNs < kMaxFillNs) {
            m_filledNs += periodNs;
            render(0, frames);
            return;
        }
    }
    // At the start, and after a stall of the audio thread, the periods are lined up with the
    // clock again: this one plays what arrived during the last period's time.
    if (!m_anchored || std::llabs(m_periodStartNs + periodNs - nowNs) > 2 * periodNs) {
        m_periodStartNs = nowNs - periodNs;
        m_anchored = true;
    }
    const int64_t endNs = m_periodStartNs + periodNs;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t taken = 0;
        while (taken < m_waiting.size() && m_waiting[taken].ns < endNs)
            ++taken;
        m_playing.assign(std::make_move_iterator(m_waiting.begin()),
                         std::make_move_iterator(m_waiting.begin() + long(taken)));
        m_waiting.erase(m_waiting.begin(), m_waiting.begin() + long(taken));
    }
    int done = 0;
    for (const Message& message : m_playing) {
        // Late messages (from before a stall) play at the start.
        const double offset = double(message.ns - m_periodStartNs) * m_rate / 1e9;
        const int at = int(std::clamp(offset, 0.0, double(frames)));
        if (at > done) {
            render(done, at - done);
            done = at;
        }
        dispatch(message.bytes.data(), message.bytes.size());
    }
    if (frames > done)
        render(done, frames - done);
    m_playing.clear();
    m_periodStartNs = endNs;
}
