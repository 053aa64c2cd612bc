/*
 * Rewrites channel messages from an input for the thru channel and sends them on. SetMode replaces
 * channel and map under the lock, and Route reads them under the same lock. Route also notes the
 * pitch each struck key produced, so releases and key pressure follow the note that sounds.
 */
#include "platform/midi/MidiThruRouter.h"

#include "platform/midi/MidiOutput.h"

MidiThruRouter::MidiThruRouter()
{
    for (size_t k = 0; k < m_map.size(); ++k)
        m_map[k] = uint8_t(k);
    m_sounding.fill(kUnmapped);
}

void MidiThruRouter::SetMode(uint8_t channel, uint32_t flags, const uint8_t* map128)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Any channel above 15 is stored as 128, which IsOn and Route read as off.
    m_channel = channel <= 15 ? channel : 128;
    m_flags = flags;
    // Held pitches are left alone here, so keys already down can still be released properly.
    for (size_t k = 0; k < m_map.size(); ++k)
        m_map[k] = map128 != nullptr ? (map128[k] < 128 ? map128[k] : kUnmapped) : uint8_t(k);
}

bool MidiThruRouter::IsOn() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_channel <= 15;
}

uint8_t MidiThruRouter::GetChannel() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_channel;
}

bool MidiThruRouter::Route(const uint8_t* bytes, size_t count, MidiOutput& output)
{
    if (bytes == nullptr || count == 0)
        return false;
    const uint8_t status = bytes[0];
    if (status < 0x80 || status >= 0xF0 || count != MidiShortLength(status))
        return false;
    for (size_t i = 1; i < count; ++i) {
        if (bytes[i] & 0x80)
            return false;
    }
    uint8_t message[3] = {0, count > 1 ? bytes[1] : uint8_t(0), count > 2 ? bytes[2] : uint8_t(0)};
    const uint8_t kind = status & 0xF0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_channel > 15)
            return false;
        message[0] = uint8_t(kind | m_channel);
        if (kind == 0x90 || kind == 0x80 || kind == 0xA0) {
            const uint8_t key = message[1];
            // A note-on with velocity zero is a release by MIDI convention.
            const bool release = kind == 0x80 || (kind == 0x90 && message[2] == 0);
            uint8_t pitch = m_map[key];
            // If key 60 was struck as 64 and the map now says 65, the release still goes to 64.
            if (release || kind == 0xA0) {
                // A release ends the pitch the key struck, whatever the map says now.
                if (m_sounding[key] != kUnmapped)
                    pitch = m_sounding[key];
                if (release)
                    m_sounding[key] = kUnmapped;
            } else if (pitch != kUnmapped) {
                m_sounding[key] = pitch;
            }
            if (pitch == kUnmapped)
                return false;
            message[1] = pitch;
        }
    }
    // Sent from a local copy after the lock is released, so a slow output does not hold up
    // SetMode.
    output.Send(message, count);
    return true;
}
