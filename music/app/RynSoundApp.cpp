/*
 * Connects the framework's sound and MIDI thru calls to the settings store and the open song.
 * Requests look both up anew, and a missing one leads to the framework's answer, a neutral value
 * or no action. Playback and compiling go through a CRynSoundServices object built for the one
 * call; a chord sample passes from pattern to pitches to track to stream. For the thru, start-up
 * opens the devices, applies the thru and then sends the set-up events; activation changes apply
 * or suspend it, and exit can write its set-up into the MIDI settings.
 */
#include "music/app/RynSoundApp.h"

#include "common/VrxProduct.h"
#include "framework/app/KepFrame.h"
#include "framework/devices/KepMidiDevices.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/settings/KepGeneralSettings.h"
#include "music/basics/NoteArithmetic.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/compiler/RynSoundServices.h"
#include "music/compiler/RynThruSetup.h"
#include "music/document/RynSong.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "platform/audio/AudioMixer.h"
#include "platform/midi/MidiPorts.h"
#include "common/VrxTraceScope.h"

#include <memory>

namespace {
constexpr uint16_t kFileId = 2023;
}  // namespace

namespace {

// Lies outside the MIDI channels 0 to 15, so it can travel in the same variable as a real channel
// and mean none.
constexpr uint8_t kNoChannel = 128;
constexpr uint16_t kChordSound = 101;
constexpr uint16_t kScaleSound = 104;
constexpr uint16_t kTutorialSound = 108;
constexpr uint16_t kItemFirstNote = 201;
constexpr uint16_t kItemChannelConflicts = 235;
constexpr int kNoticeMidiOutput = 53506;

// A general item of the store, or its fallback when the store does not define it.
int32_t GeneralItem(const CRynConfigManager* store, uint16_t id, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    const CKepGeneralSettings* general = store != nullptr ? store->GetGeneralSettings() : nullptr;
    if (general == nullptr || general->GetItemDef(id) == nullptr)
        return fallback;
    return general->GetItem(id);
}

} // namespace

CRynSoundApp::CRynSoundApp(std::string appName)
    : CKepApp(std::move(appName))
{
}

// Null when there is no store or it is of another type, so callers test the result before using
// it.
CRynConfigManager* CRynSoundApp::SoundStore() const
{
    CVrxTraceScope trace(kFileId, 2);
    return dynamic_cast<CRynConfigManager*>(GetSettingsStore());
}

CRynSong* CRynSoundApp::SoundSong() const
{
    CVrxTraceScope trace(kFileId, 3);
    return dynamic_cast<CRynSong*>(GetDocument());
}

// The pointer is borrowed from the open song, so fetch it again for each request instead of
// keeping it.
const CRynSongSettings* CRynSoundApp::SoundSongSettings() const
{
    CVrxTraceScope trace(kFileId, 4);
    const CRynSong* song = SoundSong();
    return song != nullptr ? &song->GetSongSettings() : nullptr;
}

// The hooks are installed before the base start-up runs, so MIDI settings used from there on
// already find them. They start as a copy of the current hooks, and members not assigned here keep
// their values.
bool CRynSoundApp::InitInstance(const std::vector<std::string>& args)
{
    CVrxTraceScope trace(kFileId, 5);
    // What the MIDI settings ask of the devices: the synthesizer as the device layer names it.
    RynMidiDeviceHooks hooks = RynGetMidiDeviceHooks();
    hooks.softwareSynthName = kKepSoftSynthName;
    hooks.offerSoftwareSynth = VrxGetProductValue(VrxGetProductCode(), 10) != 0;
    hooks.mapperName = [] { return std::string(); };
    // A device's port counts as a hardware synthesizer; a program's synthesizer does not.
    hooks.isHardwareSynth = [](const std::string& name) {
        // The first port with the name decides, and a name that matches no port counts as not
        // being hardware.
        for (const MidiPortInfo& port : MidiPorts::ListOutputs()) {
            if (port.name == name)
                return !port.softwareSynth;
        }
        return false;
    };
    // The recording sources of the first mixer, where the audio monitor finds its line.
    hooks.recordingSources = [] {
        // The list stays empty when mixer 0 cannot be opened. The mixer is closed again when its
        // pointer goes out of scope, which is why the names are copied out.
        std::vector<std::string> names;
        if (const std::unique_ptr<AudioMixer> mixer = AudioMixer::Open(0)) {
            for (const AudioMixerLine& destination : mixer->Destinations()) {
                // Lines that feed a playback destination are passed over, since they are not
                // recording sources.
                if (destination.componentType != kMixerDestWaveIn)
                    continue;
                for (const AudioMixerLine& source : destination.sources)
                    names.push_back(source.name);
            }
        }
        return names;
    };
    RynSetMidiDeviceHooks(std::move(hooks));
    return CKepApp::InitInstance(args);
}

void CRynSoundApp::OnMainWindowShown()
{
    CVrxTraceScope trace(kFileId, 6);
    CKepApp::OnMainWindowShown();
    // Set before the instance test, so that every instance that got its window counts as started.
    // A later instance that turns out to be the last one at exit can then store the set-up.
    started_ = true;
    // The thru follows the program's activation through the frame's 59105 and 59106, which an
    // open record dialog or thru sheet takes first to keep the thru it set up.
    if (IsFirstInstance())
        StartMidiDevices();
}

int CRynSoundApp::ExitInstance()
{
    CVrxTraceScope trace(kFileId, 7);
    // Only the last window keeps the thru's set-up; the others leave it to that one.
    if (started_ && IsFirstInstance())
        StoreThruSetup();
    // Cleared after the set-up is stored, so a second call does not store it again. The storing
    // comes before the base exit, while the thru and the settings can still be read.
    started_ = false;
    return CKepApp::ExitInstance();
}

uint16_t CRynSoundApp::GetDefaultReverb() const
{
    CVrxTraceScope trace(kFileId, 8);
    const CRynConfigManager* store = SoundStore();
    if (store == nullptr || store->GetSoundSettings() == nullptr)
        return CKepApp::GetDefaultReverb();
    return store->GetSoundSettings()->globalReverb;
}

uint8_t CRynSoundApp::GetPreviewChannel(int which) const
{
    CVrxTraceScope trace(kFileId, 9);
    const CRynConfigManager* store = SoundStore();
    if (store == nullptr || store->GetMidiSettings() == nullptr)
        return CKepApp::GetPreviewChannel(which);
    const CRynSongSettings* song = SoundSongSettings();
    // Without a song the mask is 0, so no channel counts as used by a part. Any nonzero which asks
    // for the second sound channel.
    return store->GetMidiSettings()->GetSoundChannel(song != nullptr ? song->GetUsedChannelMask() : 0, which != 0);
}

uint8_t CRynSoundApp::GetPreviewVolume() const
{
    CVrxTraceScope trace(kFileId, 10);
    const CRynConfigManager* store = SoundStore();
    const CRynSoundSettings* sound = store != nullptr ? store->GetSoundSettings() : nullptr;
    // A missing store, sound section or element each gives null here, and the framework's volume
    // is the answer to all three.
    const CRynSoundElement* element = sound != nullptr ? sound->GetElement(kTutorialSound) : nullptr;
    return element != nullptr ? element->level : CKepApp::GetPreviewVolume();
}

uint32_t CRynSoundApp::GetThruSetting(uint32_t& channel, bool drums) const
{
    CVrxTraceScope trace(kFileId, 11);
    const CRynConfigManager* store = SoundStore();
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    if (midi == nullptr)
        return CKepApp::GetThruSetting(channel, drums);
    const CRynSongSettings* song = SoundSongSettings();
    // The channel goes back through the reference and the flags through the return value. The
    // caller's channel is overwritten, even when it held 128 before the call.
    channel = midi->GetThruChannel(song != nullptr ? song->GetUsedChannelMask() : 0, drums, false);
    return midi->updateSetup ? 0x8000 : 0;
}

// Starts from no channel and no flags, which is the suspended state, and replaces them only when
// the thru is wanted, an output is available and the input is open. SetThruMode runs in either
// case, so a thru that was running is also stopped when one of these conditions no longer holds.
void CRynSoundApp::ApplyThru(bool suspend)
{
    CVrxTraceScope trace(kFileId, 12);
    const CRynConfigManager* store = SoundStore();
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    if (midi == nullptr) {
        CKepApp::ApplyThru(suspend);
        return;
    }
    uint32_t channel = kNoChannel;
    uint32_t flags = 0;
    if (!suspend && midi->workspaceThru && HasMidiOut(false) && IsMidiInOpen())
        flags = GetThruSetting(channel, false);
    // The stored set-up goes out before the thru is switched on. It is held back in one case:
    // updateSetup is on and updateDefault is off. With both on, or with updateSetup off, the
    // stored events are sent.
    if (channel != kNoChannel && (midi->updateDefault || !midi->updateSetup))
        SetThruSetupEvents(midi->thruEvents);
    SetThruMode(channel, flags, 0);
}

void CRynSoundApp::SelectDefaultMidiOutput()
{
    CVrxTraceScope trace(kFileId, 13);
    CRynConfigManager* store = SoundStore();
    if (store == nullptr || store->GetMidiSettings() == nullptr)
        return;
    // The change is made on a copy and goes back through SetMidiSettings, so the store receives
    // one complete set of settings. The notice comes last, so whoever acts on it finds the new
    // device already stored.
    CRynMidiSettings copy;
    copy.CopyFrom(*store->GetMidiSettings(), true);
    copy.SelectDefaultOutput();
    store->SetMidiSettings(copy);
    PostAppCommand(kNoticeMidiOutput, false);
}

void CRynSoundApp::ShowDeviceMessage(int stringId, const std::string& field, unsigned style)
{
    CVrxTraceScope trace(kFileId, 14);
    CKepApp::ShowDeviceMessage(stringId, field, style);
    // The base call comes first and keeps the message; this one shows it, with field as its single
    // insert.
    ShowMessage(stringId, {field}, style);
}

int CRynSoundApp::GetAuditionPitch(int root, bool scale) const
{
    CVrxTraceScope trace(kFileId, 15);
    const CRynConfigManager* store = SoundStore();
    // Octave 4 stands in when the store, the sound settings or the chord or scale element is
    // missing.
    int octave = 4;
    if (const CRynSoundSettings* sound = store != nullptr ? store->GetSoundSettings() : nullptr) {
        if (const CRynSoundElement* element = sound->GetElement(scale ? kScaleSound : kChordSound))
            octave = element->octave;
    }
    // Counted upward from the first note of the user's note order; a first note other than
    // C starts an octave lower, so the roots keep near the element's octave.
    const int firstNote = int(GeneralItem(store, kItemFirstNote, 1));
    return PitchInWindow(firstNote, octave, 0, root);
}

int CRynSoundApp::GetAuditionVoice(bool scale) const
{
    CVrxTraceScope trace(kFileId, 16);
    const CRynConfigManager* store = SoundStore();
    const CRynSoundSettings* sound = store != nullptr ? store->GetSoundSettings() : nullptr;
    const CRynSoundElement* element = sound != nullptr ? sound->GetElement(scale ? kScaleSound : kChordSound) : nullptr;
    // Voice 0 is the answer when no element is found, so callers need no test of their own.
    return element != nullptr ? element->voice : 0;
}

uint16_t CRynSoundApp::GetChordStyle() const
{
    CVrxTraceScope trace(kFileId, 17);
    const CRynConfigManager* store = SoundStore();
    const CRynSoundSettings* sound = store != nullptr ? store->GetSoundSettings() : nullptr;
    return sound != nullptr ? sound->chordStyle : 0;
}

// Returns without a sound when there is no output, when settings are missing or when the stream
// cannot be built; the caller is not told which. The tracks are read while the stream is built, so
// they must stay valid for the length of this call.
void CRynSoundApp::PlayEvents(int count, const CRynMusicTrack* const* tracks, const uint8_t* channels,
                              bool songValues, uint16_t reverbOverride)
{
    CVrxTraceScope trace(kFileId, 18);
    if (!HasMidiOut(false))
        return;
    const CRynConfigManager* store = SoundStore();
    if (store == nullptr || store->GetSoundSettings() == nullptr || store->GetMidiSettings() == nullptr)
        return;
    CRynSoundServices services(*store->GetSoundSettings(), *store->GetMidiSettings());
    const CRynSongSettings* song = SoundSongSettings();
    services.SetSong(song);
    auto stream = std::make_unique<CKepMidiStream>();
    // Without an open song, volume and reverb are both passed as 0.
    const uint16_t volume = song != nullptr ? song->GetVolume() : 0;
    const uint16_t reverb = song != nullptr ? uint16_t(song->songReverb) : 0;
    if (!services.BuildPreviewStream(*stream, count, tracks, channels, songValues, volume, reverb, reverbOverride))
        return;
    // Started or queued, the stream is the gateway's; refused, it is deleted here.
    if (StartStream(stream.get(), nullptr, 0, true, 0))
        stream.release();
}

// Turns a pattern into pitches, compiles them into a temporary track and plays that track. Pitch,
// voice and chord style come from the virtual getters, so a derived class can change how a sample
// sounds without replacing this method.
void CRynSoundApp::PlayChordSample(const CRynPattern& pattern, bool scale)
{
    CVrxTraceScope trace(kFileId, 19);
    const int voice = GetAuditionVoice(scale);
    const int chordStyle = GetChordStyle();
    const CRynConfigManager* store = SoundStore();
    const CRynSoundSettings* sound = store != nullptr ? store->GetSoundSettings() : nullptr;
    // An invalid pattern is refused before its root is read or its notes are spelled.
    if (sound == nullptr || !HasMidiOut(false) || !pattern.IsValid())
        return;
    CRynPitchArray spelled;
    pattern.Spell(spelled, GetAuditionPitch(pattern.GetRoot(), scale), scale);
    std::vector<int> pitches;
    pitches.reserve(size_t(spelled.GetCount()));
    for (int i = 0; i < spelled.GetCount(); ++i)
        pitches.push_back(spelled.GetAt(i));
    // The compiler writes into this local track through its pointer, so the track has to be
    // declared first and live until PlayEvents returns.
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    if (scale)
        compiler.CompileScaleSample(pitches, *sound, voice);
    else
        compiler.CompileChordSample(pitches, *sound, voice, chordStyle);
    const CRynMusicTrack* tracks[] = {&track};
    // The null channel list leaves the choice to the sound channels, and 0xFFFF overrides no
    // reverb.
    PlayEvents(1, tracks, nullptr, false, 0xFFFF);
}

uint8_t CRynSoundApp::GetPartChannel(uint16_t trackId, CKepEventState* events) const
{
    CVrxTraceScope trace(kFileId, 20);
    const CRynConfigManager* store = SoundStore();
    // Both settings groups are dereferenced below, so both must exist; otherwise the answer is
    // 128.
    if (store == nullptr || store->GetSoundSettings() == nullptr || store->GetMidiSettings() == nullptr)
        return kNoChannel;
    CRynSoundServices services(*store->GetSoundSettings(), *store->GetMidiSettings());
    services.SetSong(SoundSongSettings());
    return services.GetPartChannel(trackId, events);
}

uint8_t CRynSoundApp::PrepareMetronome(CKepEventState* events, const CRynSongSettings* song) const
{
    CVrxTraceScope trace(kFileId, 21);
    const CRynConfigManager* store = SoundStore();
    if (store == nullptr || store->GetSoundSettings() == nullptr || store->GetMidiSettings() == nullptr)
        return kNoChannel;
    CRynSoundServices services(*store->GetSoundSettings(), *store->GetMidiSettings());
    // The services work with the open song, while the song given by the caller goes to the
    // metronome call itself; the two need not be the same.
    services.SetSong(SoundSongSettings());
    return services.PrepareMetronome(events, song);
}

// Packs the events into words, with the stored set-up as a second source when MIDI settings exist,
// and gives them to the framework.
void CRynSoundApp::SetThruSetupEvents(const CKepEventState& events)
{
    CVrxTraceScope trace(kFileId, 22);
    const CRynConfigManager* store = SoundStore();
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    std::vector<uint32_t> words;
    RynPackThruSetup(words, events, midi != nullptr ? &midi->thruEvents : nullptr);
    // The class name is needed: the overload declared in this class hides the base one, which
    // takes a pointer to words.
    CKepApp::SetThruSetupEvents(&words);
}

// The reverse of SetThruSetupEvents. The words are laid over what events already holds, so a
// caller who wants just the thru's own set-up passes an empty state.
void CRynSoundApp::ReadThruSetupEvents(CKepEventState& events) const
{
    CVrxTraceScope trace(kFileId, 23);
    std::vector<uint32_t> words;
    GetThruSetupEvents(&words);
    RynReadThruSetup(events, words);
}

// Every answer other than No lets playing go on.
bool CRynSoundApp::ConfirmChannelConflict()
{
    CVrxTraceScope trace(kFileId, 24);
    // The item's own question with its "Check each time in future" switch: switched off, here
    // or in the options, the answer is Yes without asking.
    return ConfirmOption(kItemChannelConflicts, kKepMbYesNo | kKepMbIconExclamation, kKepIdYes) != kKepIdNo;
}

int CRynSoundApp::CompileSection(CKepMidiStream& stream, int32_t& countInTicks, uint16_t sectionId,
                                 uint16_t trackId, bool addTrack, bool barFlag, int segmentIndex, int bar,
                                 bool metronome, int32_t countIn, int32_t tempoPercent, bool noLeadIn,
                                 const CRynSegment* override, const CKepEventState* stateOverride)
{
    CVrxTraceScope trace(kFileId, 25);
    // Cleared before any test, so the caller reads 0 and not an old value when the section is
    // refused.
    countInTicks = 0;
    const CRynConfigManager* store = SoundStore();
    const CRynSong* song = SoundSong();
    // A missing song and an unknown section id both give null and end in the same refusal below.
    const CRynSection* section = song != nullptr ? song->FindSection(sectionId) : nullptr;
    if (store == nullptr || store->GetSoundSettings() == nullptr || store->GetMidiSettings() == nullptr ||
        section == nullptr)
        return 0;
    CRynSoundServices services(*store->GetSoundSettings(), *store->GetMidiSettings());
    services.SetSong(&song->GetSongSettings());
    // The conflict question is passed as a callback, so the user is asked only if the compile
    // calls for it. The callback holds this object's pointer and is meant for use during the call.
    return services.CompileSection(stream, countInTicks, song->GetSongSettings(), *section, trackId, addTrack,
        barFlag, segmentIndex, bar, metronome, countIn, tempoPercent, noLeadIn, override, stateOverride,
        [this] { return ConfirmChannelConflict(); });
}

// Needs the same store, settings and section as CompileSection, but passes no conflict question
// along, so this path does not ask through ConfirmChannelConflict.
bool CRynSoundApp::CompileTrackRange(CKepMidiStream& stream, uint16_t sectionId, uint16_t trackId, int segmentIndex,
                                     int32_t tick, const CKepEventState* stateOverride, const CKepEventKernel& event,
                                     const CKepEventKernel* second)
{
    CVrxTraceScope trace(kFileId, 26);
    const CRynConfigManager* store = SoundStore();
    const CRynSong* song = SoundSong();
    const CRynSection* section = song != nullptr ? song->FindSection(sectionId) : nullptr;
    if (store == nullptr || store->GetSoundSettings() == nullptr || store->GetMidiSettings() == nullptr ||
        section == nullptr)
        return false;
    CRynSoundServices services(*store->GetSoundSettings(), *store->GetMidiSettings());
    services.SetSong(&song->GetSongSettings());
    return services.CompileTrackRange(stream, song->GetSongSettings(), *section, trackId, segmentIndex, tick,
        stateOverride, event, second);
}

void CRynSoundApp::OpenMidiDevicesFromSettings()
{
    CVrxTraceScope trace(kFileId, 27);
    const CRynConfigManager* store = SoundStore();
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    if (midi == nullptr)
        return;
    // An empty device name is passed as null. Other names point into the MIDI settings' own
    // strings, so those settings must not be replaced while OpenMidiDevices is reading them.
    const auto name = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
    OpenMidiDevices(name(midi->outputDevice), midi->GetOutputMasterVolume(), uint32_t(midi->GetOutputLatency()),
        midi->GetSendGmReset(), name(midi->inputDevice), midi->GetInputChannelMask(), name(midi->thruDevice),
        midi->GetThruMasterVolume(), uint32_t(midi->GetThruLatency()), uint32_t(midi->GetTimerPeriod()));
}

// The order matters: ApplyThru tests for an output and an open input, so the devices have to be
// opened first.
void CRynSoundApp::StartMidiDevices()
{
    CVrxTraceScope trace(kFileId, 28);
    const CRynConfigManager* store = SoundStore();
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    if (midi == nullptr)
        return;
    OpenMidiDevicesFromSettings();
    ApplyThru(false);
    // Sent here whatever ApplyThru decided. With updateSetup on and updateDefault off, ApplyThru
    // holds the stored events back, and this call is what gives the thru its starting set-up.
    SetThruSetupEvents(midi->thruEvents);
}

void CRynSoundApp::StoreThruSetup()
{
    CVrxTraceScope trace(kFileId, 29);
    CRynConfigManager* store = SoundStore();
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    // Both options are required: without the workspace thru there is no set-up to keep, and
    // without updateDefault the stored one stays as the user left it.
    if (midi == nullptr || !midi->workspaceThru || !midi->updateDefault)
        return;
    CRynMidiSettings copy;
    // The copy supplies the stored events that the read below goes over, so it has to be made
    // first. Reading into an empty state would lose the kinds the thru no longer holds.
    copy.CopyFrom(*midi, true);
    // What the thru holds now goes over the stored set-up; a kind it no longer holds keeps
    // its stored value.
    ReadThruSetupEvents(copy.thruEvents);
    store->SetMidiSettings(copy);
}

// Activation applies the thru again whatever the options say, since ApplyThru reads them itself.
// Deactivation suspends it on two conditions.
void CRynSoundApp::OnActivateApp(bool active)
{
    CVrxTraceScope trace(kFileId, 30);
    if (active) {
        ApplyThru(false);
        return;
    }
    const CRynConfigManager* store = SoundStore();
    const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
    // The thru keeps running in the background when retainDeactivated is on. It is also left alone
    // when this program does not own it, so that another owner's thru is not switched off.
    if (midi != nullptr && !midi->retainDeactivated && IsThruOwner())
        ApplyThru(true);
}
