/*
 * Plays lists of timed records, each a count of ticks to wait followed by an event word, and turns
 * them into output sends and listener messages. Start checks and takes both lists, Pump emits what
 * has fallen due, and Finish reports the end; a non-empty second list starts over whenever it runs
 * out. Time is held as an anchor in nanoseconds plus the ticks still to wait from it, and Rebase
 * moves that anchor before a tempo change or a pause. Emit indexes the lists unchecked, so they
 * must pass IsWellFormed first.
 */
#include "platform/vrmulti/VrmStreamPlayer.h"

#include "platform/midi/MidiOutput.h"
#include "platform/vrmulti/VrmMessages.h"

#include <algorithm>
#include <cmath>

namespace {

// Joins the low four bits of eight bytes, highest digit first: 0 0 0 0 0 0 1 2 gives 0x12, which
// is 18.
uint32_t Nibbles(const uint8_t* digits)
{
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 4 | (digits[i] & 0x0F);
    return value;
}

// The ticks a well-formed record block lasts.
uint64_t TotalTicks(const std::vector<uint32_t>& words)
{
    uint64_t ticks = 0;
    for (size_t pos = 0; pos + 1 < words.size();) {
        ticks += words[pos];
        const uint32_t event = words[pos + 1];
        // Only long events carry extra words, their byte length rounded up: 5 bytes take 2 words,
        // so the step is 4.
        pos += 2 + (event >> 24 == 0x80 ? ((event & 0xFFFFFF) + 3) / 4 : 0);
    }
    return ticks;
}

uint32_t Fourteen(const uint8_t* bytes)
{
    // Seven bits from each byte, high part first: 0x40 0x00 gives 8192.
    return uint32_t(bytes[0] & 0x7F) << 7 | (bytes[1] & 0x7F);
}

} // namespace

VrmStreamPlayer::VrmStreamPlayer(VrmPlayerListener& listener) : m_listener(listener) {}

bool VrmStreamPlayer::IsWellFormed(const std::vector<uint32_t>& words)
{
    size_t pos = 0;
    while (pos < words.size()) {
        if (words.size() - pos < 2)
            return false;
        const uint32_t event = words[pos + 1];
        size_t params = 0;
        switch (event >> 24) {
        case 0x00:
        case 0x01:
        case 0x02:
            break;
        case 0x80:
            params = ((event & 0xFFFFFF) + 3) / 4;
            if ((event & 0xFFFFFF) < 2)
                return false;
            break;
        default:
            return false;
        }
        // Two words are known to be left here, so the subtraction cannot wrap below zero.
        if (words.size() - pos - 2 < params)
            return false;
        pos += 2 + params;
    }
    return true;
}

void VrmStreamPlayer::SetOutput(MidiOutput* output)
{
    m_output = output;
}

// Nothing is touched until the job has passed the checks, so a refused start leaves a playing
// stream as it was. Zero tempo or ticks per quarter would end up as a divisor in NsPerTick.
bool VrmStreamPlayer::Start(VrmStreamJob job, int64_t nowNs)
{
    if (m_active || job.ticksPerQuarter <= 0 || job.tempo == 0 || !IsWellFormed(job.first) ||
        !IsWellFormed(job.second))
        return false;
    m_job = std::move(job);
    // A repeat shorter than a millisecond would repeat without end within a moment: it plays once.
    const double loopNs = double(TotalTicks(m_job.second)) * 600000000000.0 / m_job.tempo / m_job.ticksPerQuarter;
    // The length is taken at the header tempo: one tick at tempo 1200 with 960 ticks per quarter
    // lasts about 0.52 ms, so such a repeat is appended to the first list.
    if (!m_job.second.empty() && loopNs < 1e6) {
        m_job.first.insert(m_job.first.end(), m_job.second.begin(), m_job.second.end());
        m_job.second.clear();
    }
    m_active = true;
    m_paused = false;
    m_inSecond = false;
    m_pos = 0;
    m_masterTempo = m_job.tempo;
    m_masterVolume = std::min<uint16_t>(m_job.masterVolume, 0x3FFF);
    // A header tempo of 1200 gives 500000 microseconds per quarter.
    m_baseUsPerQuarter = 600000000.0 / m_job.tempo;
    m_volumeValue = m_volumeBase = 1;
    m_anchorNs = nowNs;
    m_ticksAtAnchor = 0;
    if (m_output) {
        m_output->SetMasterVolume(m_masterVolume);
        // Values above 100, the default 0xFFFF among them, leave the output's reverb alone.
        if (m_job.reverb <= 100)
            m_output->SetReverb(m_job.reverb);
    }
    m_listener.OnStreamMessage(VRM_STREAM_STARTED, m_job.callerValue, 0);
    // An empty job still counts as started: the listener gets started, done and ended in a row.
    if (m_job.first.empty() && m_job.second.empty()) {
        Finish(false);
        return true;
    }
    // LoadDelta reads the current list at m_pos, so that list must not be empty.
    if (m_job.first.empty())
        m_inSecond = true;
    LoadDelta();
    return true;
}

void VrmStreamPlayer::Cancel(int64_t)
{
    if (m_active)
        Finish(true);
}

bool VrmStreamPlayer::TogglePause(int64_t nowNs)
{
    if (!m_active)
        return false;
    if (!m_paused) {
        // Ticks up to now are banked before the flag is set, as the time spent paused must not
        // count.
        Rebase(nowNs);
        m_paused = true;
        if (m_output)
            m_output->Silence();
    } else {
        m_paused = false;
        m_anchorNs = nowNs;
    }
    return m_paused;
}

void VrmStreamPlayer::SetMasterTempo(uint16_t tempo, int64_t nowNs)
{
    if (tempo == 0)
        return;
    // The time already waited is converted at the old tempo, so the new one affects only what is
    // left. A paused stream was rebased when it paused.
    if (m_active && !m_paused)
        Rebase(nowNs);
    m_masterTempo = tempo;
}

void VrmStreamPlayer::SetMasterVolume(uint16_t volume)
{
    // The stream's own volume ratio scales the master: 50 over 100 with a master of 16383 sends
    // 8191. The cap matters when the value exceeds its base.
    m_masterVolume = std::min<uint16_t>(volume, 0x3FFF);
    if (m_active && m_output)
        m_output->SetMasterVolume(
            uint16_t(std::min<uint64_t>(0x3FFF, uint64_t(m_volumeValue) * m_masterVolume / m_volumeBase)));
}

bool VrmStreamPlayer::IsActive() const
{
    return m_active;
}

bool VrmStreamPlayer::IsPaused() const
{
    return m_paused;
}

uint32_t VrmStreamPlayer::CallerValue() const
{
    return m_job.callerValue;
}

const std::vector<uint32_t>& VrmStreamPlayer::Words() const
{
    return m_inSecond ? m_job.second : m_job.first;
}

// With a 1200 header, 480 ticks per quarter and 500000 microseconds per quarter, a tick lasts
// about 1.04 ms; a master tempo of 2400 halves that.
double VrmStreamPlayer::NsPerTick() const
{
    // The stream's tempo scaled by the master tempo against the header tempo.
    return m_baseUsPerQuarter * 1000.0 * m_job.tempo / m_masterTempo / m_job.ticksPerQuarter;
}

void VrmStreamPlayer::Rebase(int64_t nowNs)
{
    if (nowNs <= m_anchorNs)
        return;
    // Elapsed ticks stop at the next record, so the remainder never goes negative and the sum of
    // both tick counters stays that record's position.
    const double elapsed = std::min(m_remainingTicks, double(nowNs - m_anchorNs) / NsPerTick());
    m_remainingTicks -= elapsed;
    m_ticksAtAnchor += elapsed;
    m_anchorNs = nowNs;
}

void VrmStreamPlayer::LoadDelta()
{
    m_remainingTicks = double(Words()[m_pos]);
}

int64_t VrmStreamPlayer::NextDueNs() const
{
    if (!m_active || m_paused)
        return kNever;
    // A delta of billions of ticks at a crawling tempo is still a time, not an overflow.
    const double wait = std::min(m_remainingTicks * NsPerTick(), 1e18);
    return m_anchorNs + int64_t(std::llround(wait));
}

int64_t VrmStreamPlayer::TickAt(int64_t nowNs) const
{
    if (!m_active)
        return 0;
    double ticks = m_ticksAtAnchor;
    // Also held at the next record, so the position cannot run ahead of what has been emitted.
    if (!m_paused && nowNs > m_anchorNs)
        ticks += std::min(m_remainingTicks, double(nowNs - m_anchorNs) / NsPerTick());
    return int64_t(ticks);
}

void VrmStreamPlayer::Pump(int64_t nowNs)
{
    // A bounded batch per call, so that whoever drives the player gets a word in even when a
    // stream is far behind its clock.
    for (int budget = kPumpBudget; budget > 0 && m_active && !m_paused; --budget) {
        const int64_t due = NextDueNs();
        if (due > nowNs)
            return;
        m_ticksAtAnchor += m_remainingTicks;
        m_remainingTicks = 0;
        // The anchor becomes the due time, not the time of the call, so lateness does not add up:
        // a record due at 10 ms but pumped at 13 ms is followed by a 5 ms wait ending at 15 ms.
        m_anchorNs = due;
        Emit();
    }
}

void VrmStreamPlayer::Emit()
{
    const std::vector<uint32_t>& words = Words();
    const uint32_t event = words[m_pos + 1];
    const uint32_t param = event & 0xFFFFFF;
    size_t next = m_pos + 2;
    switch (event >> 24) {
    case 0x00:
        if (m_output) {
            const uint8_t bytes[3] = {uint8_t(param), uint8_t(param >> 8), uint8_t(param >> 16)};
            const size_t count = MidiShortLength(bytes[0]);
            if (count > 0)
                m_output->SendDue(bytes, count, m_anchorNs);
        }
        break;
    case 0x01:
        if (param > 0)
            m_baseUsPerQuarter = double(param);
        break;
    case 0x80: {
        const size_t count = (param + 3) / 4;
        EmitLong(reinterpret_cast<const uint8_t*>(&words[next]), param);
        next += count;
        break;
    }
    default:
        break;
    }
    // The listener may have cancelled from within EmitLong; Finish has then emptied the lists and
    // there is nothing to step to.
    if (!m_active)
        return;
    m_pos = next;
    if (m_pos >= Words().size()) {
        if (m_job.second.empty()) {
            Finish(false);
            return;
        }
        m_inSecond = true;
        m_pos = 0;
    }
    LoadDelta();
}

void VrmStreamPlayer::EmitLong(const uint8_t* bytes, uint32_t length)
{
    // Records keep their bytes in memory order, the first byte lowest, so the word array
    // is read as bytes on this little-endian machine.
    if (length >= 3 && bytes[0] == 0xF0 && bytes[1] == 0x7D) {
        const uint8_t sub = bytes[2];
        // Three leading bytes, two numbers of eight digits and a closing byte make 20.
        if ((sub == 0x00 || sub == 0x01) && length == 20) {
            m_listener.OnStreamMessage(sub == 0x00 ? VRM_STREAM_POSITION : VRM_STREAM_EVENT, Nibbles(bytes + 3),
                                       Nibbles(bytes + 11));
        } else if (sub == 0x02 && length == 8) {
            const uint32_t tempo = Fourteen(bytes + 3);
            const uint32_t base = Fourteen(bytes + 5);
            // A tempo of 200 over a base of 100 halves the microseconds per quarter that the
            // header gives.
            if (tempo > 0 && base > 0)
                m_baseUsPerQuarter = 600000000.0 * base / (double(tempo) * m_job.tempo);
        } else if (sub == 0x03 && length == 8) {
            const uint32_t value = Fourteen(bytes + 3);
            const uint32_t base = Fourteen(bytes + 5);
            if (base > 0) {
                m_volumeValue = value;
                m_volumeBase = base;
                SetMasterVolume(m_masterVolume);
            }
        }
        // Messages with this prefix stay inside the player, even when their kind or length matches
        // nothing above.
        return;
    }
    if (m_output)
        m_output->SendDue(bytes, length, m_anchorNs);
}

void VrmStreamPlayer::Finish(bool cancelled)
{
    m_active = false;
    m_paused = false;
    if (cancelled && m_output)
        m_output->Silence();
    // Copied first, so both messages carry this stream's value even if the listener starts another
    // on the first one.
    const uint32_t value = m_job.callerValue;
    m_job.first.clear();
    m_job.second.clear();
    m_listener.OnStreamMessage(cancelled ? VRM_STREAM_CANCELLED : VRM_STREAM_DONE, value, 0);
    m_listener.OnStreamMessage(VRM_STREAM_ENDED, value, 0);
}
