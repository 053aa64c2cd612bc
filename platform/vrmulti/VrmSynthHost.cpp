/*
 * Forwards output calls from its devices to one synthesizer that is built on a background thread.
 * Calls made before m_ready is set are stored, and Load replays them and sets m_ready under one
 * hold of m_lock, so no call can slip in between. Ready means that loading has ended, not that it
 * succeeded: with a null synthesizer later calls have no effect. Devices keep a reference to the
 * host, which must outlive them.
 */
#include "platform/vrmulti/VrmSynthHost.h"

#include <chrono>

namespace {

// The output or thru device on the shared synthesizer.
class SynthDevice : public MidiOutput {
public:
    explicit SynthDevice(VrmSynthHost& host) : m_host(host) {}
    void Send(const uint8_t* bytes, size_t count) override { m_host.Send(bytes, count); }
    void SetMasterVolume(uint16_t volume) override { m_host.SetMasterVolume(volume); }
    void SetReverb(uint16_t percent) override { m_host.SetReverb(percent); }
    void Silence() override { m_host.Silence(); }
    bool IsReady() const override { return m_host.IsReady(); }
    bool SetLevelTap(Levels levels) override { return m_host.SetLevelTap(std::move(levels)); }
    void SetSongBuffering(bool on, bool now) override { m_host.SetSongBuffering(on, now); }

private:
    VrmSynthHost& m_host;
};

// Note-off, note-on and key pressure: what would sound late.
bool IsNoteMessage(const uint8_t* bytes, size_t count)
{
    // The mask drops the channel, so 0x93 counts as 0x90; an empty message is no note.
    const uint8_t kind = count > 0 ? bytes[0] & 0xF0 : 0;
    return kind == 0x80 || kind == 0x90 || kind == 0xA0;
}

} // namespace

VrmSynthHost::VrmSynthHost(Loader loader) : m_loader(std::move(loader)) {}

VrmSynthHost::~VrmSynthHost()
{
    // Waits for a running load to end, since Load uses the members and a std::thread must not be
    // destroyed while joinable.
    if (m_thread.joinable())
        m_thread.join();
}

std::unique_ptr<MidiOutput> VrmSynthHost::Open()
{
    StartLoading();
    return std::make_unique<SynthDevice>(*this);
}

void VrmSynthHost::StartLoading()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The load runs once per host: m_ready stays set even after a loader returned null, so there
    // is no second try.
    if (m_loading || m_ready)
        return;
    m_loading = true;
    m_thread = std::thread([this] { Load(); });
}

void VrmSynthHost::Load()
{
    // The loader runs without the lock, so devices can go on storing messages meanwhile.
    std::unique_ptr<MidiOutput> synth = m_loader ? m_loader() : nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    m_synth = std::move(synth);
    if (m_synth) {
        // Buffering and the level tap go in before the replay, so they are in place for the first
        // message.
        m_synth->SetSongBuffering(m_songBuffering, true);
        if (m_levels)
            m_synth->SetLevelTap(m_levels);
        for (const Waiting& waiting : m_waiting) {
            if (waiting.kind == Waiting::Volume)
                m_synth->SetMasterVolume(waiting.value);
            else if (waiting.kind == Waiting::Reverb)
                m_synth->SetReverb(waiting.value);
            else
                m_synth->Send(waiting.bytes.data(), waiting.bytes.size());
        }
    }
    m_waiting.clear();
    m_waiting.shrink_to_fit();
    m_loading = false;
    m_ready = true;
    m_readyChanged.notify_all();
}

bool VrmSynthHost::IsReady() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ready;
}

bool VrmSynthHost::WaitReady(int milliseconds) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The wait releases the lock, which lets Load finish, and the condition covers both early
    // readiness and spurious wake-ups.
    return m_readyChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_ready; });
}

void VrmSynthHost::Keep(Waiting waiting)
{
    // The caller holds m_lock. Once the list is full new entries are dropped and the earliest
    // stay.
    if (m_waiting.size() < kMaxWaiting)
        m_waiting.push_back(std::move(waiting));
}

void VrmSynthHost::Send(const uint8_t* bytes, size_t count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_ready) {
        if (m_synth)
            m_synth->Send(bytes, count);
    } else if (count > 0 && !IsNoteMessage(bytes, count)) {
        // The bytes are copied because the replay comes after this call has returned.
        Keep({Waiting::Message, std::vector<uint8_t>(bytes, bytes + count), 0});
    }
}

void VrmSynthHost::SetMasterVolume(uint16_t volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_ready) {
        if (m_synth)
            m_synth->SetMasterVolume(volume);
    } else {
        Keep({Waiting::Volume, {}, volume});
    }
}

void VrmSynthHost::SetReverb(uint16_t percent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_ready) {
        if (m_synth)
            m_synth->SetReverb(percent);
    } else {
        Keep({Waiting::Reverb, {}, percent});
    }
}

bool VrmSynthHost::SetLevelTap(MidiOutput::Levels levels)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_ready) {
        // Only the latest tap is kept, and true is answered before the outcome is known.
        m_levels = std::move(levels);
        return true;
    }
    return m_synth != nullptr && m_synth->SetLevelTap(std::move(levels));
}

void VrmSynthHost::SetSongBuffering(bool on, bool now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Load reads this value and applies it with now set to true, whatever an early caller passed.
    m_songBuffering = on;
    if (m_ready && m_synth)
        m_synth->SetSongBuffering(on, now);
}

void VrmSynthHost::Silence()
{
    // While loading nothing sounds: notes are not kept.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_ready && m_synth)
        m_synth->Silence();
}
