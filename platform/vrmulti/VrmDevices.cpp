/*
 * Carries out the requests of numbered clients on one shared set of MIDI and audio devices, and
 * answers through the post function. A stream is played by the player thread into m_output or, for
 * a monitor on a service without live audio, rendered offline by a worker. Both report to
 * OnStreamMessage, which informs the owner and frees the slot at the end. Live input runs through
 * Input, which feeds the controller state, the recording, the hook and the thru in turn. Most of
 * this state is guarded by one recursive lock, as locked methods call one another.
 */
#include "platform/vrmulti/VrmDevices.h"

#include "platform/midi/MidiPorts.h"
#include "platform/midi/SoftSynth.h"
#include "platform/vrmulti/VrmAudioLevels.h"
#include "platform/vrmulti/VrmCaptureMonitor.h"
#include "platform/vrmulti/VrmMessages.h"
#include "platform/vrmulti/VrmOfflineRender.h"
#include "platform/vrmulti/VrmPlayerThread.h"

#include <algorithm>
#include <cstring>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

std::string SoundFontOf(const VrmConfig& config)
{
    return config.soundFont.empty() ? SoftSynth::DefaultSoundFont() : config.soundFont;
}

// Forwards the stream notifications of an offline render from its worker thread.
class RenderListener : public VrmPlayerListener {
public:
    explicit RenderListener(VrmPlayerListener& target) : m_target(target) {}
    void OnStreamMessage(uint32_t message, uint32_t first, uint32_t second) override
    {
        m_target.OnStreamMessage(message, first, second);
    }

private:
    VrmPlayerListener& m_target;
};

} // namespace

// The synthesizer's opener keeps its own copy of the configuration, so it does not depend on the
// caller's. The cast to the listener is made here because the base is private and make_unique
// could not convert to it.
VrmDevices::VrmDevices(const VrmConfig& config, Post post)
    : m_config(config), m_post(std::move(post)),
      m_synthHost([config]() -> std::unique_ptr<MidiOutput> { return SoftSynth::OpenLive(SoundFontOf(config), config.liveAudio); }),
      m_player(std::make_unique<VrmPlayerThread>(static_cast<VrmPlayerListener&>(*this)))
{
    m_opener = [this](uint32_t id) { return OpenOutput(id); };
    m_player->SetOutput(&m_output);
}

// Whatever calls back into this object from another thread is stopped first, while the members it
// uses still exist. The lock is not taken: the render worker needs it in OnStreamMessage, and
// joining the worker while holding it could wait forever.
VrmDevices::~VrmDevices()
{
    StopLevelTap();
    m_capture.reset();
    m_stopRender = true;
    if (m_render.joinable())
        m_render.join();
    m_player.reset();
    m_input.reset();
}

void VrmDevices::SetOutputOpener(OutputOpener opener)
{
    Guard guard(m_lock);
    m_opener = std::move(opener);
}

VrmSynthHost& VrmDevices::SynthHost()
{
    return m_synthHost;
}

std::unique_ptr<MidiOutput> VrmDevices::OpenOutput(uint32_t id) const
{
    // The synthesizer answers at once and reads its SoundFont meanwhile.
    if (id == VRM_SOFT_SYNTH)
        return m_synthHost.Open();
    // The high half of an identifier names its kind, the low half is an index into the ports as
    // listed now: VRM_OUTPUT_BASE + 2 opens the third one. An index past the list gives null.
    if ((id & 0xFFFF0000) == VRM_OUTPUT_BASE && id != VRM_MIDI_MAPPER) {
        const auto ports = MidiPorts::ListOutputs();
        if ((id & 0xFFFF) < ports.size())
            return MidiPorts::OpenOutput(ports[id & 0xFFFF]);
    }
    return nullptr;
}

uint32_t VrmDevices::GetMidiOut() const
{
    Guard guard(m_lock);
    return m_outId;
}

uint32_t VrmDevices::GetMidiIn() const
{
    Guard guard(m_lock);
    return m_inId;
}

uint32_t VrmDevices::GetMidiThru() const
{
    Guard guard(m_lock);
    return m_thruId;
}

// Returns 0 when done and 1 when the device cannot be opened. Choosing the device that is already
// open changes nothing, so it does not interrupt what is sounding.
int VrmDevices::SetMidiOut(uint32_t id, uint32_t, uint32_t)
{
    Guard guard(m_lock);
    if (id == m_outId && (id == 0 || m_output.IsOpen()))
        return 0;
    // The old device is let go before the new one is opened, so a failure leaves no output and
    // identifier 0, not the former device. m_output itself stays in place, because the player
    // holds a pointer to it.
    m_output.Replace(nullptr);
    m_outId = 0;
    if (id == 0)
        return 0;
    auto device = m_opener(id);
    if (!device)
        return 1;
    m_output.Replace(std::move(device));
    m_outId = id;
    return 0;
}

// Unlike SetMidiOut, this reopens even the same device. With identifier 0, or after a failure,
// SendThru falls back to the main output.
int VrmDevices::SetMidiThru(uint32_t id, uint32_t, uint32_t)
{
    Guard guard(m_lock);
    m_thruOutput.Replace(nullptr);
    m_thruId = 0;
    if (id == 0)
        return 0;
    auto device = m_opener(id);
    if (!device)
        return 1;
    m_thruOutput.Replace(std::move(device));
    m_thruId = id;
    return 0;
}

int VrmDevices::SetMidiIn(uint32_t id, uint32_t)
{
    Guard guard(m_lock);
    m_input.reset();
    m_inId = 0;
    if (id == 0)
        return 0;
    // There is no port to open: the identifier is only remembered, and the notes arrive through
    // Qwerty.
    if (id == VRM_QWERTY_INPUT) {
        m_inId = id;
        return 0;
    }
    if ((id & 0xFFFF0000) != VRM_INPUT_BASE)
        return 1;
    const auto ports = MidiPorts::ListInputs();
    if ((id & 0xFFFF) >= ports.size())
        return 1;
    m_input = MidiPorts::OpenInput(ports[id & 0xFFFF], [this](const uint8_t* bytes, size_t count) { Input(bytes, count); });
    if (!m_input)
        return 1;
    // Set only once the port is open, so after a failure GetMidiIn reports 0.
    m_inId = id;
    return 0;
}

void VrmDevices::SetTimerPeriod(uint32_t period)
{
    // The player sleeps on the steady clock to the nanosecond; the period is kept for callers.
    Guard guard(m_lock);
    m_timerPeriod = period;
}

uint32_t VrmDevices::GetMidiInCtrl() const
{
    Guard guard(m_lock);
    // Sustain is bit 31, the 14-bit bend starts at bit 16 and the 14-bit modulation at bit 0. At
    // rest the bend is 8192, which gives 0x20000000.
    return (m_sustain ? 0x80000000u : 0) | (m_bend & 0x3FFF) << 16 | (m_modulation & 0x3FFF);
}

// One capability per line: its name, a tab, its value (the details dialog sets the values in a
// column).
std::string VrmDevices::GetMidiCaps(uint32_t id) const
{
    if (id == VRM_SOFT_SYNTH)
        return "Device :\tSoftware synthesizer\nSound Set :\tGeneral MIDI\nChannels :\t16\nVoices :\t256\n"
               "SoundFont :\t" + SoundFontOf(m_config);
    if (id == VRM_QWERTY_INPUT)
        return "Device :\tComputer keyboard\nNotes :\tthe keys of the computer keyboard and the on-screen "
               "instruments";
    // Identifiers are split as in OpenOutput. The mapper, an unknown kind or an index past the
    // list gives an empty text.
    const bool input = (id & 0xFFFF0000) == VRM_INPUT_BASE;
    if (!input && ((id & 0xFFFF0000) != VRM_OUTPUT_BASE || id == VRM_MIDI_MAPPER))
        return {};
    const auto ports = input ? MidiPorts::ListInputs() : MidiPorts::ListOutputs();
    if ((id & 0xFFFF) >= ports.size())
        return {};
    const MidiPortInfo& port = ports[id & 0xFFFF];
    return "Device :\t" + port.name + "\nPort :\tALSA sequencer " + std::to_string(port.client) + ":" +
           std::to_string(port.port) + "\nDirection :\t" + (input ? "MIDI input" : "MIDI output");
}

// Checks the whole batch before it sends or sets anything, so a malformed one returns 1 without
// having sounded in part.
int VrmDevices::OutputBatch(uint16_t volume, uint16_t reverb, const std::vector<uint32_t>& words)
{
    if (!m_output.IsOpen())
        return 1;
    // A batch holds stream records without their delta words.
    std::vector<uint32_t> stream;
    for (size_t pos = 0; pos < words.size();) {
        const uint32_t event = words[pos];
        // A high byte of 0x80 marks a long message whose low 24 bits count its bytes. They are
        // padded to whole words: 5 bytes take (5 + 3) / 4 = 2 words.
        const size_t params = event >> 24 == 0x80 ? ((event & 0xFFFFFF) + 3) / 4 : 0;
        // Compares with the words that are left, so a length larger than the batch is refused
        // before the copy reads past its end.
        if (words.size() - pos - 1 < params)
            return 1;
        // A zero delta gives each event the shape of a stream record, so that the player's own
        // check can be used on it.
        stream.push_back(0);
        stream.insert(stream.end(), words.begin() + long(pos), words.begin() + long(pos + 1 + params));
        pos += 1 + params;
    }
    if (!VrmStreamPlayer::IsWellFormed(stream))
        return 1;
    // A value out of range leaves the setting alone: 0xFFFF keeps the present volume, and a reverb
    // above 100 keeps the present reverb.
    if (volume <= 0x3FFF)
        m_output.SetMasterVolume(volume);
    if (reverb <= 100)
        m_output.SetReverb(reverb);
    for (size_t pos = 0; pos < stream.size();) {
        const uint32_t event = stream[pos + 1];
        if (event >> 24 == 0x80) {
            m_output.Send(reinterpret_cast<const uint8_t*>(&stream[pos + 2]), event & 0xFFFFFF);
            pos += 2 + ((event & 0xFFFFFF) + 3) / 4;
        } else {
            // Only events with a high byte of 0 are short messages to send; other kinds are
            // stepped over.
            if (event >> 24 == 0)
                m_output.SendShort(event & 0xFFFFFF);
            pos += 2;
        }
    }
    return 0;
}

// Takes one MIDI message, with missing data bytes read as zero. The state is updated first, so the
// keys sent to the hook already include this note.
void VrmDevices::Input(const uint8_t* bytes, size_t count)
{
    if (count == 0)
        return;
    Guard guard(m_lock);
    const uint8_t status = bytes[0];
    const uint8_t kind = status & 0xF0;
    const uint8_t d1 = count > 1 ? bytes[1] & 0x7F : 0;
    const uint8_t d2 = count > 2 ? bytes[2] & 0x7F : 0;
    // Controllers 1 and 33 are the coarse and fine halves of the modulation, and each replaces
    // only its own seven bits: 64 and then 5 give 64 * 128 + 5 = 8197. A note-on with velocity 0
    // clears its key just as a note-off does. The channel is ignored, so all channels share this
    // state.
    if (kind == 0xE0)
        m_bend = uint32_t(d2) << 7 | d1;
    else if (kind == 0xB0 && d1 == 1)
        m_modulation = uint32_t(d2) << 7 | (m_modulation & 0x7F);
    else if (kind == 0xB0 && d1 == 33)
        m_modulation = (m_modulation & 0x3F80) | d2;
    else if (kind == 0xB0 && d1 == 64)
        m_sustain = d2 >= 64;
    else if (kind == 0x90)
        m_keys[d1] = d2;
    else if (kind == 0x80)
        m_keys[d1] = 0;

    const uint32_t shortMessage = status | uint32_t(d1) << 8 | uint32_t(d2) << 16;
    // Only channel messages are recorded, and only while a stream is active. Each takes two words,
    // the tick and then the message, and DeliverRecording counts on that pairing.
    if (status < 0xF0 && m_record.client >= 0 && StreamActive()) {
        m_recorded.push_back(uint32_t(m_player->CurrentTick()));
        m_recorded.push_back(shortMessage);
    }
    if (m_hook.client >= 0) {
        // Channel messages take the mask's bits from the top down, by kind: 0x80 is 0x80000000,
        // 0x90 is 0x40000000, 0xE0 is 0x02000000. Start, continue and stop share 0x00800000.
        // Anything else keeps 0 and is not posted.
        uint32_t bit = 0;
        if (status >= 0x80 && status < 0xF0)
            bit = 0x80000000u >> ((kind - 0x80) >> 4);
        else if (status == 0xFA || status == 0xFB || status == 0xFC)
            bit = 0x00800000;
        if (bit & m_hookMask) {
            // A copy, since the keys may change before the client reads them. VRM_KEY_STATE_BYTES
            // must not exceed the 256 bytes of m_keys.
            std::vector<uint8_t> keys(VRM_KEY_STATE_BYTES);
            std::memcpy(keys.data(), m_keys.data(), keys.size());
            m_post(m_hook.client, m_hook.window, VRM_MIDI_HOOK, shortMessage, 0, std::move(keys));
        }
    }
    SendThru(bytes, count);
}

void VrmDevices::Qwerty(uint32_t shortMessage)
{
    // The status is in the lowest byte: 0x00643C90 becomes 90 3C 64. Data bytes are cut to seven
    // bits.
    const uint8_t bytes[3] = {uint8_t(shortMessage), uint8_t(shortMessage >> 8 & 0x7F), uint8_t(shortMessage >> 16 & 0x7F)};
    const size_t count = MidiShortLength(bytes[0]);
    if (bytes[0] < 0x80 || bytes[0] >= 0xF0 || count == 0)
        return;
    // Input takes the lock again, which the recursive mutex allows. Holding it across both steps
    // keeps the thru from being switched in between, which could sound the note twice or not at
    // all.
    Guard guard(m_lock);
    Input(bytes, count);
    // With thru on, the notes went out through it already.
    if (m_thruChannel > 15)
        m_output.Send(bytes, count);
}

bool VrmDevices::PlayedLive() const
{
    // Within this long of a note played along, a song starts on the live buffer.
    constexpr std::chrono::seconds kPlayingAlong(30);
    if (m_record.client >= 0)
        return true;
    // The epoch is tested apart because the steady clock may count from boot: soon after a start,
    // the epoch itself would look like a note played moments ago.
    return m_thruChannel <= 15 && m_lastThruNote != std::chrono::steady_clock::time_point {} &&
           std::chrono::steady_clock::now() - m_lastThruNote < kPlayingAlong;
}

void VrmDevices::SendThru(const uint8_t* bytes, size_t count)
{
    if (m_thruChannel > 15)
        return;
    MidiOutput& target = m_thruOutput.IsOpen() ? static_cast<MidiOutput&>(m_thruOutput) : m_output;
    // Velocity 0 is a release and does not count as playing. A separate thru device does not carry
    // the song, so the song's buffering is left alone for it.
    if (&target == &m_output && count == 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0) {
        // A note played along is heard at once, even over a song that is buffered.
        m_lastThruNote = std::chrono::steady_clock::now();
        m_output.SetSongBuffering(false, true);
    }
    m_thruRouter.Route(bytes, count, target);
}

int VrmDevices::SetThruMode(int client, uint32_t channel, uint32_t flags, uint32_t value, const uint8_t* keyMap)
{
    Guard guard(m_lock);
    m_thruFlags = flags;
    m_thruValue = value;
    // Any channel above 15 means off. Only the owner can switch the thru off, or anyone while it
    // has none; another client's request leaves the routing as it is and still returns 0.
    if (channel > 15) {
        if (m_thruOwner.Is(client) || m_thruOwner.client < 0) {
            m_thruChannel = 128;
            m_thruOwner = {};
            m_thruRouter.SetMode(128, 0, nullptr);
        }
        return 0;
    }
    // Switching on needs no permission: the latest client takes the thru over from whoever had it.
    m_thruChannel = channel;
    m_thruRouter.SetMode(uint8_t(channel), flags, keyMap);
    m_thruOwner = {client, 0};
    m_output.SetSongBuffering(false, true);
    MidiOutput& target = m_thruOutput.IsOpen() ? static_cast<MidiOutput&>(m_thruOutput) : m_output;
    // The stored setup is sent again with its channel replaced: 0x07C0 on channel 3 goes out as
    // 0x07C3.
    for (uint32_t event : m_thruSetup)
        target.SendShort((event & 0xFFFFFFF0u) | channel);
    return 0;
}

bool VrmDevices::IsThruOwner(int client) const
{
    Guard guard(m_lock);
    return m_thruOwner.Is(client);
}

uint32_t VrmDevices::GetThruSetupEvent(uint32_t index) const
{
    Guard guard(m_lock);
    // Zero is never stored, so it marks the end for a caller that counts the index up.
    return index < m_thruSetup.size() ? m_thruSetup[index] : 0;
}

// Adds to a list that is sent at the next SetThruMode, not now; 0 empties it. Events beyond 256
// are dropped.
void VrmDevices::SetThruSetupEvent(uint32_t event)
{
    Guard guard(m_lock);
    if (event == 0)
        m_thruSetup.clear();
    else if (m_thruSetup.size() < 256)
        m_thruSetup.push_back(event);
}

int VrmDevices::SetMidiHook(int client, uint64_t window, uint32_t mask)
{
    Guard guard(m_lock);
    // Removing works only for the client that set the hook, whereas setting one replaces any other
    // client's.
    if (window == 0 || mask == 0) {
        if (m_hook.Is(client))
            m_hook = {};
        return 0;
    }
    m_hook = {client, window};
    m_hookMask = mask;
    return 0;
}

bool VrmDevices::StreamActive() const
{
    return m_player->IsActive() || m_rendering;
}

void VrmDevices::StopLevelTap()
{
    if (!m_tapping)
        return;
    m_tapping = false;
    // The output may have changed since: the synthesizer itself stops reporting.
    m_output.SetLevelTap({});
    m_synthHost.SetLevelTap({});
}

bool VrmDevices::RendersForMonitor() const
{
    return m_monitor.client >= 0 && !m_config.liveAudio;
}

// Returns 0 once the stream is started, and 1 when another holds the slot, the job is malformed or
// there is no output. The owner is checked besides the activity, since the slot stays taken until
// VRM_STREAM_ENDED has been handled.
int VrmDevices::StartStream(int client, uint64_t window, VrmStreamJob job)
{
    Guard guard(m_lock);
    if (StreamActive() || m_streamOwner.client >= 0)
        return 1;
    m_canceller = -1;
    if (RendersForMonitor()) {
        // A finished worker still has to be joined: assigning to a joinable std::thread ends the
        // program.
        JoinRender();
        if (!VrmStreamPlayer::IsWellFormed(job.first) || !VrmStreamPlayer::IsWellFormed(job.second) ||
            job.ticksPerQuarter <= 0 || job.tempo == 0)
            return 1;
        m_streamOwner = {client, window};
        m_stopRender = false;
        // Set before the thread exists. The worker clears it as its last step, and setting it
        // afterwards could overwrite that and leave the service busy for good.
        m_rendering = true;
        m_render = std::thread([this, s = std::move(job), monitor = m_monitor]() mutable { RenderWorker(std::move(s), monitor); });
        return 0;
    }
    if (!m_output.IsOpen())
        return 1;
    // Set before the player starts, because OnStreamMessage drops whatever arrives without an
    // owner. A refused start takes it back.
    m_streamOwner = {client, window};
    // A song heard with nothing played along may be buffered as a media player buffers.
    m_output.SetSongBuffering(!PlayedLive(), true);
    if (!m_player->Start(std::move(job))) {
        m_streamOwner = {};
        return 1;
    }
    return 0;
}

// Joins only a worker that has cleared m_rendering. By then it no longer needs the lock, so the
// caller may hold it here.
void VrmDevices::JoinRender()
{
    if (m_render.joinable() && !m_rendering)
        m_render.join();
}

// Runs on the render thread with its own copy of the monitor's target, so it reads no m_monitor
// that another client's call may change. There is at most one worker at a time, which is why
// m_offlineSynth is used without the lock.
void VrmDevices::RenderWorker(VrmStreamJob job, Target monitor)
{
    if (!m_offlineSynth)
        m_offlineSynth = SoftSynth::OpenOffline(SoundFontOf(m_config), SoftSynth::kSampleRate);
    else
        m_offlineSynth->Reset();
    RenderListener listener(*this);
    VrmOfflineRender render(*m_offlineSynth, SoftSynth::kSampleRate, listener);
    const bool ok = render.Run(
        std::move(job),
        [&](const int16_t* samples, int frames) {
            // Two 16-bit channels make four bytes a frame, the size VrmClient::IsValidEvent
            // insists on.
            std::vector<uint8_t> data(size_t(frames) * 4);
            std::memcpy(data.data(), samples, data.size());
            int peakLeft = 0, peakRight = 0;
            VrmStereoPeaks(samples, frames, peakLeft, peakRight);
            m_post(monitor.client, monitor.window, VRM_AUDIO_LEVELS, VrmPackAudioLevels(peakLeft, peakRight), 0, {});
            m_post(monitor.client, monitor.window, VRM_AUDIO_DATA, uint64_t(frames), 0, std::move(data));
        },
        &m_stopRender);
    // A failed run frees the slot here; otherwise every later StartStream would find it taken.
    if (!ok) {
        Guard guard(m_lock);
        m_streamOwner = {};
    }
    // Must stay the last step, outside the lock: JoinRender takes it as the sign that the thread
    // is about to end.
    m_rendering = false;
}

bool VrmDevices::IsStreamActive(uint64_t window) const
{
    Guard guard(m_lock);
    if (!StreamActive())
        return false;
    return window == 0 || m_streamOwner.window == window;
}

// Only asks for the stop. The owner keeps the slot until the end is reported, and the canceller is
// remembered so that OnStreamMessage can tell it as well.
void VrmDevices::CancelStream(int client, uint64_t window)
{
    Guard guard(m_lock);
    if (!StreamActive() || (window != 0 && m_streamOwner.window != window))
        return;
    m_canceller = client;
    if (m_rendering)
        m_stopRender = true;
    else
        m_player->Cancel();
}

int VrmDevices::PauseStream()
{
    Guard guard(m_lock);
    // An offline render cannot be paused: the player is idle then, and the result is 0.
    return m_player->IsActive() && m_player->TogglePause() ? 1 : 0;
}

void VrmDevices::SetStreamMasterTempo(uint16_t tempo)
{
    m_player->SetMasterTempo(tempo);
}

void VrmDevices::SetStreamMasterVolume(uint16_t volume)
{
    m_player->SetMasterVolume(volume);
}

// Only arms the recording: Input gathers events once a stream is active, and they are delivered
// when it is done or cancelled. An earlier recording not yet delivered is discarded.
int VrmDevices::StartRecord(int client, uint64_t window)
{
    Guard guard(m_lock);
    m_record = {client, window};
    m_recorded.clear();
    m_output.SetSongBuffering(false, true);
    return 0;
}

int VrmDevices::StartAudioMonitor(int client, uint64_t window, uint32_t a, uint32_t b, uint32_t c)
{
    Guard guard(m_lock);
    // A render under way keeps posting to the monitor it started with, so no new monitor is
    // accepted until it ends.
    if (m_rendering)
        return 1;
    m_capture.reset();
    StopLevelTap();
    const Target monitor{client, window};
    // The target is copied into the function, so the levels can be posted from another thread
    // without taking the lock.
    const auto levels = [this, monitor](int peakLeft, int peakRight) {
        m_post(monitor.client, monitor.window, VRM_AUDIO_LEVELS, VrmPackAudioLevels(peakLeft, peakRight), 0, {});
    };
    if (m_config.liveAudio) {
        // The software synthesizer's sound is what it renders: its levels are read there, as
        // the sound card's own mix would hear them. Another output is heard on the recording input.
        m_tapping = m_output.SetLevelTap(levels);
        if (!m_tapping) {
            m_capture = std::make_unique<VrmCaptureMonitor>(levels);
            // No recording input: nothing to listen to.
            if (!m_capture->Start(m_config.captureDevice)) {
                m_capture.reset();
                m_monitor = {};
                return 1;
            }
        }
    } else if (a >= kLevelsOnlyPeriodMs) {
        // A silent service has nothing to meter; only a caller that takes the sound itself
        // (short periods, as a calibration times it) has the next stream rendered for it.
        m_monitor = {};
        return 1;
    }
    // Recorded only after a source was found. Without live audio nothing starts yet: the monitor
    // makes the next StartStream render offline.
    m_monitor = {client, window};
    m_monitorValues[0] = a;
    m_monitorValues[1] = b;
    m_monitorValues[2] = c;
    return 0;
}

void VrmDevices::StopAudioMonitor()
{
    Guard guard(m_lock);
    m_monitor = {};
    StopLevelTap();
    // Its thread only posts levels: it never waits for this lock.
    m_capture.reset();
    // The worker is asked to stop but not joined here, as it may need this lock; the next offline
    // StartStream or the destructor joins it.
    if (m_rendering)
        m_stopRender = true;
}

void VrmDevices::DeliverRecording(bool cancelled)
{
    if (m_record.client < 0)
        return;
    // Two words make one item, and the top bit tells of a cancel: six words of a cancelled
    // recording give 0x80000003. A recording without events is still posted, with a count of 0.
    const uint32_t items = uint32_t(m_recorded.size() / 2);
    std::vector<uint8_t> data(m_recorded.size() * 4);
    if (!data.empty())
        std::memcpy(data.data(), m_recorded.data(), data.size());
    m_post(m_record.client, m_record.window, VRM_RECORD_DATA, items | (cancelled ? 0x80000000u : 0), 0, std::move(data));
    m_record = {};
    m_recorded.clear();
}

void VrmDevices::OnStreamMessage(uint32_t message, uint32_t first, uint32_t second)
{
    Guard guard(m_lock);
    // Copied because the end clears m_streamOwner before the last message is posted to it.
    const Target owner = m_streamOwner;
    if (owner.client < 0)
        return;
    // The recorded events go out ahead of the message that the stream is done or cancelled, so the
    // client has them when it learns of it.
    if (message == VRM_STREAM_DONE || message == VRM_STREAM_CANCELLED)
        DeliverRecording(message == VRM_STREAM_CANCELLED);
    if (message == VRM_STREAM_ENDED) {
        m_streamOwner = {};
        m_output.SetSongBuffering(false, false);
        // The instance whose cancel ended the stream may have one queued behind it.
        if (m_canceller >= 0 && m_canceller != owner.client)
            m_post(m_canceller, 0, message, first, second, {});
        m_canceller = -1;
    }
    m_post(owner.client, owner.window, message, first, second, {});
}

// Each part is released only if this client holds it. The chosen devices stay open, as they belong
// to all instances.
void VrmDevices::ClientGone(int client)
{
    Guard guard(m_lock);
    if (m_hook.Is(client))
        m_hook = {};
    // Dropped rather than delivered, since nobody is left to receive it.
    if (m_record.Is(client)) {
        m_record = {};
        m_recorded.clear();
    }
    if (m_monitor.Is(client))
        StopAudioMonitor();
    if (m_thruOwner.Is(client)) {
        m_thruOwner = {};
        m_thruChannel = 128;
        m_thruRouter.SetMode(128, 0, nullptr);
    }
    // The owner is not cleared here: the slot is freed when the stopped stream reports its end.
    if (m_streamOwner.Is(client)) {
        if (m_rendering)
            m_stopRender = true;
        else
            m_player->Cancel();
    }
}
