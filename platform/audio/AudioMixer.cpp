/*
 * Presents an ALSA sound card's simple mixer as lines with numbered controls. Open attaches to the
 * card and hands the mixer handle to an AlsaMixer, whose constructor looks up the known elements
 * once and records the lines for Destinations and a map from id to element for Read and Write.
 * Values use one scale whatever the card: volumes run from 0 to 0xFFFF, mutes are 0 or 1, and a
 * selector has one flag per item. Known elements the card lacks are left out.
 */
#include "platform/audio/AudioMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <map>

namespace {

void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// What one control reads and writes on the ALSA mixer.
struct Binding {
    enum Kind { Volume, Mute, Select };
    snd_mixer_elem_t* element = nullptr;
    Kind kind = Volume;
    bool capture = false;
};

// The sound card's simple mixer elements shown as the speakers and recording lines: "Master"
// with "PCM" (wave output) and "Synth", and "Capture" with its input source selector.
class AlsaMixer : public AudioMixer {
public:
    // Takes over the mixer handle, which the destructor closes; the elements in m_bindings are
    // valid only until then.
    explicit AlsaMixer(snd_mixer_t* mixer) : m_mixer(mixer) { Build(); }
    ~AlsaMixer() override { snd_mixer_close(m_mixer); }

    std::vector<AudioMixerLine> Destinations() const override { return m_lines; }

    bool Read(uint32_t id, std::vector<int32_t>& values) override
    {
        auto it = m_bindings.find(id);
        if (it == m_bindings.end())
            return false;
        // Takes in changes made by other programs since the last call, so the values below are
        // current.
        snd_mixer_handle_events(m_mixer);
        const Binding& b = it->second;
        values.clear();
        if (b.kind == Binding::Select) {
            unsigned item = 0;
            if (snd_mixer_selem_get_enum_item(b.element, SND_MIXER_SCHN_FRONT_LEFT, &item) < 0)
                return false;
            const int items = snd_mixer_selem_get_enum_items(b.element);
            // One flag per item: with three items and the second selected the result is 0, 1, 0.
            for (int i = 0; i < items; ++i)
                values.push_back(unsigned(i) == item ? 1 : 0);
            return true;
        }
        for (snd_mixer_selem_channel_id_t channel : Channels(b)) {
            if (b.kind == Binding::Mute) {
                int on = 1;
                const int result = b.capture ? snd_mixer_selem_get_capture_switch(b.element, channel, &on)
                                             : snd_mixer_selem_get_playback_switch(b.element, channel, &on);
                if (result < 0)
                    return false;
                // An ALSA switch is on when sound passes, while a mute is 1 when it does not, so
                // the value is inverted here and again in Write.
                values.push_back(on ? 0 : 1);
            } else {
                long low = 0, high = 0, value = 0;
                const int result = b.capture ? (snd_mixer_selem_get_capture_volume_range(b.element, &low, &high),
                                                snd_mixer_selem_get_capture_volume(b.element, channel, &value))
                                             : (snd_mixer_selem_get_playback_volume_range(b.element, &low, &high),
                                                snd_mixer_selem_get_playback_volume(b.element, channel, &value));
                // An empty range would make the division below divide by zero.
                if (result < 0 || high <= low)
                    return false;
                // Scales the card's range to 0..0xFFFF, rounding down: 50 in a range of 0 to 100
                // gives 50 * 65535 / 100 = 32767.
                values.push_back(int32_t((value - low) * 0xFFFF / (high - low)));
            }
        }
        return true;
    }

    bool Write(uint32_t id, const std::vector<int32_t>& values) override
    {
        auto it = m_bindings.find(id);
        if (it == m_bindings.end() || values.empty())
            return false;
        const Binding& b = it->second;
        if (b.kind == Binding::Select) {
            // The first nonzero flag wins, so 0, 1, 1 selects item 1; with no flag set nothing
            // changes and the result is false.
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i])
                    return snd_mixer_selem_set_enum_item(b.element, SND_MIXER_SCHN_FRONT_LEFT, unsigned(i)) >= 0;
            return false;
        }
        const auto channels = Channels(b);
        for (size_t i = 0; i < channels.size(); ++i) {
            // With fewer values than channels the last one is repeated, so a single value sets
            // left and right alike; surplus values are ignored.
            const int32_t value = values[std::min(i, values.size() - 1)];
            int result;
            if (b.kind == Binding::Mute) {
                result = b.capture ? snd_mixer_selem_set_capture_switch(b.element, channels[i], value ? 0 : 1)
                                   : snd_mixer_selem_set_playback_switch(b.element, channels[i], value ? 0 : 1);
            } else {
                long low = 0, high = 0;
                if (b.capture)
                    snd_mixer_selem_get_capture_volume_range(b.element, &low, &high);
                else
                    snd_mixer_selem_get_playback_volume_range(b.element, &low, &high);
                // The way back from Read's scale, with out-of-range input clamped first: 0x8000 in
                // a range of 0 to 100 gives 100 * 32768 / 65535 = 50.
                const long level = low + (high - low) * std::clamp<long>(value, 0, 0xFFFF) / 0xFFFF;
                result = b.capture ? snd_mixer_selem_set_capture_volume(b.element, channels[i], level)
                                   : snd_mixer_selem_set_playback_volume(b.element, channels[i], level);
            }
            if (result < 0)
                return false;
        }
        return true;
    }

private:
    // Fixes the order of the values in Read and Write: one for a mono element, otherwise left,
    // then right.
    static std::vector<snd_mixer_selem_channel_id_t> Channels(const Binding& b)
    {
        const bool mono = b.capture ? snd_mixer_selem_is_capture_mono(b.element) : snd_mixer_selem_is_playback_mono(b.element);
        if (mono)
            return {SND_MIXER_SCHN_MONO};
        return {SND_MIXER_SCHN_FRONT_LEFT, SND_MIXER_SCHN_FRONT_RIGHT};
    }

    snd_mixer_elem_t* Find(const char* name) const
    {
        snd_mixer_selem_id_t* sid;
        snd_mixer_selem_id_alloca(&sid);
        snd_mixer_selem_id_set_index(sid, 0);
        snd_mixer_selem_id_set_name(sid, name);
        return snd_mixer_find_selem(m_mixer, sid);
    }

    // Adds the volume and mute controls an element has on one side.
    void AddControls(AudioMixerLine& line, snd_mixer_elem_t* element, bool capture)
    {
        const bool hasVolume = capture ? snd_mixer_selem_has_capture_volume(element) : snd_mixer_selem_has_playback_volume(element);
        const bool hasSwitch = capture ? snd_mixer_selem_has_capture_switch(element) : snd_mixer_selem_has_playback_switch(element);
        const bool mono = capture ? snd_mixer_selem_is_capture_mono(element) : snd_mixer_selem_is_playback_mono(element);
        line.channels = mono ? 1 : 2;
        if (hasVolume)
            Add(line, kMixerCtlVolume, AudioMixerControl::Unsigned, {element, Binding::Volume, capture});
        if (hasSwitch)
            Add(line, kMixerCtlMute, AudioMixerControl::Boolean, {element, Binding::Mute, capture});
    }

    // Gives the control the next id and files its binding under it. Ids start at 1 and run on
    // across all lines, so one map serves them all.
    void Add(AudioMixerLine& line, uint32_t type, AudioMixerControl::Units units, Binding binding)
    {
        AudioMixerControl control;
        control.id = m_nextId++;
        control.type = type;
        control.units = units;
        if (binding.kind == Binding::Select) {
            const int items = snd_mixer_selem_get_enum_items(binding.element);
            control.items = uint32_t(std::max(items, 0));
            control.uniform = true;
            for (int i = 0; i < items; ++i) {
                char name[64] = {};
                if (snd_mixer_selem_get_enum_item_name(binding.element, unsigned(i), sizeof name, name) < 0) {
                    // One unreadable name discards them all, so itemNames is either empty or has
                    // one name for each item.
                    control.itemNames.clear();
                    break;
                }
                control.itemNames.emplace_back(name);
            }
        }
        m_bindings[control.id] = binding;
        line.controls.push_back(std::move(control));
    }

    void Build()
    {
        if (snd_mixer_elem_t* master = Find("Master")) {
            AudioMixerLine speakers;
            speakers.componentType = kMixerDestSpeakers;
            speakers.name = "Master";
            AddControls(speakers, master, false);
            const std::pair<const char*, uint32_t> sources[] = {{"PCM", kMixerSrcWaveOut}, {"Synth", kMixerSrcSynthesizer}};
            for (const auto& [name, type] : sources) {
                if (snd_mixer_elem_t* element = Find(name)) {
                    AudioMixerLine source;
                    source.componentType = type;
                    source.name = name;
                    AddControls(source, element, false);
                    speakers.sources.push_back(std::move(source));
                }
            }
            m_lines.push_back(std::move(speakers));
        }
        if (snd_mixer_elem_t* capture = Find("Capture")) {
            AudioMixerLine waveIn;
            waveIn.componentType = kMixerDestWaveIn;
            waveIn.name = "Capture";
            AddControls(waveIn, capture, true);
            // Drivers may use either name for the input selector, so the second is tried when the
            // first is absent.
            snd_mixer_elem_t* selector = Find("Capture Source");
            if (!selector)
                selector = Find("Input Source");
            if (selector && snd_mixer_selem_is_enumerated(selector)) {
                Add(waveIn, kMixerCtlMux, AudioMixerControl::Boolean, {selector, Binding::Select, true});
                // back() is the selector just added. The loop may add to waveIn.sources but not to
                // waveIn.controls, as that could move the names it is walking.
                for (const std::string& item : waveIn.controls.back().itemNames) {
                    AudioMixerLine source;
                    source.name = item;
                    // An item without an element of its own name still gets a line, only without
                    // controls, so source i stays in step with selector item i.
                    if (snd_mixer_elem_t* element = Find(item.c_str()))
                        AddControls(source, element, true);
                    waveIn.sources.push_back(std::move(source));
                }
            }
            m_lines.push_back(std::move(waveIn));
        }
    }

    snd_mixer_t* m_mixer;
    std::vector<AudioMixerLine> m_lines;
    std::map<uint32_t, Binding> m_bindings;
    uint32_t m_nextId = 1;
};

} // namespace

std::unique_ptr<AudioMixer> AudioMixer::Open(int index)
{
    // Set before the first mixer call, so that a missing card doesn't make ALSA print its messages
    // to stderr.
    snd_lib_error_set_handler(QuietAlsaErrors);
    snd_mixer_t* mixer = nullptr;
    // Index 0 opens the default device, another index the card of that number, such as "hw:1".
    const std::string card = index == 0 ? "default" : "hw:" + std::to_string(index);
    if (snd_mixer_open(&mixer, 0) < 0)
        return nullptr;
    if (snd_mixer_attach(mixer, card.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        // No AlsaMixer owns the handle yet, so it is closed here.
        snd_mixer_close(mixer);
        return nullptr;
    }
    return std::make_unique<AlsaMixer>(mixer);
}
