/*
 * Forwards each call to the current device while holding the lock, so a device cannot be exchanged
 * in the middle of a call. With no device, output calls do nothing and the queries give a fixed
 * answer.
 */
#include "platform/vrmulti/VrmLockedOutput.h"

// Installs the new device, or none when given null. The old one is moved out under the lock, then
// silenced and destroyed after its release, so callers already using the new device do not wait
// for that.
void VrmLockedOutput::Replace(std::unique_ptr<MidiOutput> device)
{
    std::unique_ptr<MidiOutput> old;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        old = std::move(m_device);
        m_device = std::move(device);
    }
    if (old)
        old->Silence();
}

// The answer can be outdated as soon as it returns, since another thread may call Replace.
bool VrmLockedOutput::IsOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_device != nullptr;
}

void VrmLockedOutput::Send(const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_device)
        m_device->Send(bytes, count);
}

void VrmLockedOutput::SendDue(const uint8_t* bytes, size_t count, int64_t dueNs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_device)
        m_device->SendDue(bytes, count, dueNs);
}

void VrmLockedOutput::SetMasterVolume(uint16_t volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_device)
        m_device->SetMasterVolume(volume);
}

void VrmLockedOutput::SetReverb(uint16_t percent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_device)
        m_device->SetReverb(percent);
}

void VrmLockedOutput::Silence()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_device)
        m_device->Silence();
}

bool VrmLockedOutput::IsReady() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // No device counts as ready, so nobody waits for an output that is closed.
    return m_device == nullptr || m_device->IsReady();
}

bool VrmLockedOutput::SetLevelTap(Levels levels)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // False also when no device is there to take the callback, which is then dropped.
    return m_device != nullptr && m_device->SetLevelTap(std::move(levels));
}

void VrmLockedOutput::SetSongBuffering(bool on, bool now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_device != nullptr)
        m_device->SetSongBuffering(on, now);
}
