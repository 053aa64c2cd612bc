/*
 * Stores messages, volumes and the last reverb value instead of playing them. SendDue passes its
 * due time to Send through a member, while the lists are guarded by a lock and handed out as
 * copies, so another thread may read them during sending.
 */
#include "platform/midi/RecordingMidiOutput.h"

RecordingMidiOutput::RecordingMidiOutput(std::function<int64_t()> clock) : m_clock(std::move(clock)) {}

void RecordingMidiOutput::Send(const uint8_t* bytes, size_t count)
{
    Message message;
    // The clock is read before taking the lock, so waiting for a reader does not shift the time.
    // Without a clock the time is 0.
    message.timeNs = m_clock ? m_clock() : 0;
    message.bytes.assign(bytes, bytes + count);
    message.dueNs = m_nextDueNs;
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.push_back(std::move(message));
}

void RecordingMidiOutput::SendDue(const uint8_t* bytes, size_t count, int64_t dueNs)
{
    // Through Send, so that a device built on this one sees every message; the output is
    // called from one thread at a time.
    m_nextDueNs = dueNs;
    Send(bytes, count);
    m_nextDueNs = kNotDue;
}

void RecordingMidiOutput::SetMasterVolume(uint16_t volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_volumes.push_back(volume);
}

void RecordingMidiOutput::SetReverb(uint16_t percent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_reverb = percent;
}

std::vector<RecordingMidiOutput::Message> RecordingMidiOutput::Messages() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

std::vector<uint16_t> RecordingMidiOutput::MasterVolumes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_volumes;
}

uint16_t RecordingMidiOutput::LastReverb() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reverb;
}

void RecordingMidiOutput::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Clearing keeps the room made by Reserve, and the last reverb value stays as well.
    m_messages.clear();
    m_volumes.clear();
}

void RecordingMidiOutput::Reserve(size_t messages)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.reserve(messages);
}
