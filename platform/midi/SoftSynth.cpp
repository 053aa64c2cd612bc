/*
 * Plays MIDI through FluidSynth, either live through an audio driver or offline, where the caller
 * pulls samples with Render. MakeSynth builds the state both ways of opening share. A message sent
 * live is queued with the driver, which calls Dispatch for it; without a driver, or when the queue
 * refuses it, Send calls Dispatch itself. Volume, reverb and silencing go straight to the
 * synthesizer. When the library is missing the object still exists, but its synthesizer is null
 * and the calls do nothing or give silence.
 */
#include "platform/midi/SoftSynth.h"

#include "platform/midi/FluidLibrary.h"
#include "platform/midi/SoftSynthDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <mutex>

// Owned by one SoftSynth. It is kept on the heap because the driver's callback holds its address.
struct SoftSynthState {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::unique_ptr<SoftSynthDriver> driver;
    bool soundFont = false;
    // Kept between Render calls so that blocks of the same size do not allocate again.
    std::vector<float> renderBuffer;
};

namespace {

// The gain at full master volume; SetMasterVolume scales down from it.
constexpr double kBaseGain = 0.5;

void QuietLog(int, const char*, void*) {}

// Only called once a synthesizer exists, which needs the library.
const FluidLibrary& Fluid()
{
    return *FluidLibrary::Get();
}

void QuietFluidLogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            Fluid().fluid_set_log_function(level, QuietLog, nullptr);
    });
}

// Never returns null: callers tell failure by a null synth or an unset soundFont flag.
std::unique_ptr<SoftSynthState> MakeSynth(const std::string& soundFont, double sampleRate)
{
    auto state = std::make_unique<SoftSynthState>();
    if (FluidLibrary::Get() == nullptr)
        return state;
    QuietFluidLogs();
    state->settings = Fluid().new_fluid_settings();
    Fluid().fluid_settings_setnum(state->settings, "synth.sample-rate", sampleRate);
    Fluid().fluid_settings_setnum(state->settings, "synth.gain", kBaseGain);
    // Volume, reverb and silence calls reach the synthesizer without passing the driver's queue,
    // so it has to accept calls from more than one thread. The settings must be complete before
    // the synthesizer is created from them.
    Fluid().fluid_settings_setint(state->settings, "synth.threadsafe-api", 1);
    state->synth = Fluid().new_fluid_synth(state->settings);
    // The last argument makes the channels pick their presets again from the newly loaded font.
    if (state->synth && !soundFont.empty())
        state->soundFont = Fluid().fluid_synth_sfload(state->synth, soundFont.c_str(), 1) != FLUID_FAILED;
    return state;
}

// One message on the synthesizer.
void Dispatch(SoftSynthState& state, const uint8_t* bytes, size_t count)
{
    fluid_synth_t* synth = state.synth;
    const uint8_t status = bytes[0];
    // F0 7E 7F 09 01 F7 has six bytes, so four are passed on, starting at 7E. A message without
    // its closing F7 is dropped.
    if (status == 0xF0) {
        // The synthesizer takes the bytes between F0 and F7.
        if (count >= 2 && bytes[count - 1] == 0xF7)
            Fluid().fluid_synth_sysex(synth, reinterpret_cast<const char*>(bytes + 1), int(count - 2), nullptr, nullptr, nullptr,
                              0);
        return;
    }
    if (status < 0x80 || status >= 0xF0 || count < MidiShortLength(status))
        return;
    const int channel = status & 0x0F;
    const int d1 = bytes[1] & 0x7F;
    // Program change and channel pressure have just one data byte; reading a second would run past
    // the message.
    const int d2 = count > 2 ? bytes[2] & 0x7F : 0;
    switch (status & 0xF0) {
    case 0x80:
        Fluid().fluid_synth_noteoff(synth, channel, d1);
        break;
    case 0x90:
        if (d2 == 0)
            Fluid().fluid_synth_noteoff(synth, channel, d1);
        else
            Fluid().fluid_synth_noteon(synth, channel, d1, d2);
        break;
    case 0xA0:
        Fluid().fluid_synth_key_pressure(synth, channel, d1, d2);
        break;
    case 0xB0:
        Fluid().fluid_synth_cc(synth, channel, d1, d2);
        break;
    case 0xC0:
        Fluid().fluid_synth_program_change(synth, channel, d1);
        break;
    case 0xD0:
        Fluid().fluid_synth_channel_pressure(synth, channel, d1);
        break;
    case 0xE0:
        // The low seven bits come first: data bytes 0 and 64 give 8192, the centre position.
        Fluid().fluid_synth_pitch_bend(synth, channel, d2 << 7 | d1);
        break;
    default:
        break;
    }
}

} // namespace

const char* SoftSynth::DefaultSoundFont()
{
    return "/usr/share/sounds/sf2/default-GM.sf2";
}

bool SoftSynth::IsSoundFontFile(const std::string& path)
{
    std::error_code error;
    // Only a regular file is opened: a pipe or device would block the caller.
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    // The header is the RIFF tag, four bytes of size and the form type, 12 bytes in all; a shorter
    // file fails the read.
    char header[12] = {};
    if (!file.read(header, sizeof header))
        return false;
    return std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "sfbk", 4) == 0;
}

SoftSynth::SoftSynth(std::unique_ptr<SoftSynthState> state) : m_state(std::move(state)) {}

SoftSynth::~SoftSynth()
{
    // The driver goes first because it works with the synthesizer and may still call Dispatch. The
    // synthesizer goes before the settings it was created from.
    m_state->driver.reset();
    if (m_state->synth)
        Fluid().delete_fluid_synth(m_state->synth);
    if (m_state->settings)
        Fluid().delete_fluid_settings(m_state->settings);
}

std::unique_ptr<SoftSynth> SoftSynth::OpenLive(const std::string& soundFont, bool audio)
{
    auto state = MakeSynth(soundFont, kSampleRate);
    // Without a SoundFont no audio is opened, as there would be nothing to hear. The object is
    // returned all the same; HasSoundFont and HasAudio tell what came of it.
    if (audio && state->synth && state->soundFont) {
        // The desktop's sound server first, then the bare sound card.
        SoftSynthState* raw = state.get();
        // The raw pointer stays valid when the state moves into the SoftSynth below, since only
        // the owning pointer moves, not the object.
        state->driver = std::make_unique<SoftSynthDriver>(
            state->settings, state->synth, [raw](const uint8_t* bytes, size_t count) { Dispatch(*raw, bytes, count); });
        if (!state->driver->Open())
            state->driver.reset();
    }
    return std::unique_ptr<SoftSynth>(new SoftSynth(std::move(state)));
}

std::unique_ptr<SoftSynth> SoftSynth::OpenOffline(const std::string& soundFont, int sampleRate)
{
    return std::unique_ptr<SoftSynth>(new SoftSynth(MakeSynth(soundFont, sampleRate)));
}

bool SoftSynth::HasSoundFont() const
{
    return m_state->soundFont;
}

bool SoftSynth::HasAudio() const
{
    return m_state->driver != nullptr;
}

bool SoftSynth::IsAudioOpen() const
{
    return m_state->driver != nullptr && m_state->driver->IsOpen();
}

void SoftSynth::Send(const uint8_t* bytes, size_t count)
{
    if (!m_state->synth || count == 0)
        return;
    // Live, the message plays in step with the audio; offline or without a device, at once.
    if (m_state->driver && m_state->driver->Queue(bytes, count))
        return;
    Dispatch(*m_state, bytes, count);
}

void SoftSynth::SetMasterVolume(uint16_t volume)
{
    // The product is a double before the division, so nothing is truncated: 0x3FFF gives 0.5 and
    // 0x2000 about 0.25.
    if (m_state->synth)
        Fluid().fluid_synth_set_gain(m_state->synth, float(kBaseGain * (volume > 0x3FFF ? 0x3FFF : volume) / 0x3FFF));
}

void SoftSynth::SetReverb(uint16_t percent)
{
    // Values above 100 are ignored rather than limited, leaving the reverb as it was.
    if (!m_state->synth || percent > 100)
        return;
    // The group -1 addresses every effects group. Zero percent switches the reverb off, and 40
    // sets a level of 0.4.
    Fluid().fluid_synth_reverb_on(m_state->synth, -1, percent > 0);
    Fluid().fluid_synth_set_reverb_group_level(m_state->synth, -1, percent / 100.0);
}

bool SoftSynth::SetLevelTap(Levels levels)
{
    if (!m_state->driver)
        return false;
    m_state->driver->SetLevelTap(std::move(levels));
    return true;
}

void SoftSynth::SetSongBuffering(bool on, bool now)
{
    if (m_state->driver)
        m_state->driver->SetSongBuffering(on, now);
}

int SoftSynth::GetAudioBufferMs() const
{
    return m_state->driver ? m_state->driver->GetBufferMs() : 0;
}

int SoftSynth::GetAudioDropCount() const
{
    return m_state->driver ? m_state->driver->GetDropCount() : 0;
}

void SoftSynth::Silence()
{
    // Messages still waiting are dropped first; a queued note-on would otherwise sound after
    // everything was silenced.
    if (m_state->driver)
        m_state->driver->DropQueued();
    if (!m_state->synth)
        return;
    // A held sustain or sostenuto pedal would keep the released notes sounding after a stop.
    for (int channel = 0; channel < 16; ++channel) {
        Fluid().fluid_synth_cc(m_state->synth, channel, 64, 0);
        Fluid().fluid_synth_cc(m_state->synth, channel, 66, 0);
    }
    Fluid().fluid_synth_all_notes_off(m_state->synth, -1);
}

void SoftSynth::Reset()
{
    fluid_synth_t* synth = m_state->synth;
    if (!synth)
        return;
    Fluid().fluid_synth_system_reset(synth);
    // Gain and reverb are set explicitly, which undoes earlier SetMasterVolume and SetReverb
    // calls. The reverb level comes from the library's own default, and 0 stands in if that cannot
    // be read.
    Fluid().fluid_synth_set_gain(synth, float(kBaseGain));
    double level = 0;
    Fluid().fluid_settings_getnum_default(m_state->settings, "synth.reverb.level", &level);
    Fluid().fluid_synth_reverb_on(synth, -1, 1);
    Fluid().fluid_synth_set_reverb_group_level(synth, -1, level);
}

void SoftSynth::Render(int16_t* samples, int frames)
{
    if (!m_state->synth) {
        // A frame is two 16-bit samples, so four bytes.
        std::memset(samples, 0, size_t(frames) * 4);
        return;
    }
    // Float, converted here without dither, so that silence is exactly zero.
    std::vector<float>& buffer = m_state->renderBuffer;
    buffer.resize(size_t(frames) * 2);
    // Left starts at index 0 and right at 1, both stepping by 2, so one buffer receives
    // interleaved stereo.
    Fluid().fluid_synth_write_float(m_state->synth, frames, buffer.data(), 0, 2, buffer.data(), 1, 2);
    // Limiting before the cast makes loud passages clip instead of wrapping round: 1.5 scales to
    // about 49150 and is stored as 32767.
    for (size_t i = 0; i < buffer.size(); ++i)
        samples[i] = int16_t(std::lrint(std::clamp(buffer[i] * 32767.0f, -32768.0f, 32767.0f)));
}
