#pragma once
#include "framework/app/KepApp.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepEventKernel;
class CKepEventState;
class CKepMidiStream;
class CRynConfigManager;
class CRynMidiSettings;
class CRynMusicTrack;
class CRynPattern;
class CRynSegment;
class CRynSong;
class CRynSongSettings;
class CRynSoundSettings;

// The music application's sound services: prepared events and chord or scale samples played
// at once, the channels of sounds, parts and the metronome, the MIDI thru with its set-up
// events, the default output device, the two compile wrappers for the open song, and the
// MIDI devices opened from the settings at start-up and given back at exit.
class CRynSoundApp : public CKepApp {
public:
    explicit CRynSoundApp(std::string appName);

    // After the main window shows, the first instance opens its devices.
    bool InitInstance(const std::vector<std::string>& args) override;
    // The last running instance keeps the thru's set-up when the settings ask for it.
    int ExitInstance() override;
    // After the main window shows, the first instance opens its devices.
    void OnMainWindowShown() override;

    // The device gateway's questions, answered from the sound and MIDI settings.
    uint16_t GetDefaultReverb() const override;
    // The first (0) or second sound channel, around the open song's channels.
    uint8_t GetPreviewChannel(int which) const override;
    // The level of the tutorial sound.
    uint8_t GetPreviewVolume() const override;
    // The thru channel for the open song; 0x8000 when the thru updates its set-up.
    uint32_t GetThruSetting(uint32_t& channel, bool drums) const override;
    // Suspends the thru, or applies the one the MIDI settings ask for.
    void ApplyThru(bool suspend) override;
    // Picks the default output device, stores the MIDI settings and sends notice 53506.
    void SelectDefaultMidiOutput() override;
    // Device messages appear to the user as well as being kept.
    void ShowDeviceMessage(int stringId, const std::string& field, unsigned style) override;

    // Where a chord (or scale) of a root starts when auditioned.
    virtual int GetAuditionPitch(int root, bool scale) const;
    virtual int GetAuditionVoice(bool scale) const;
    virtual uint16_t GetChordStyle() const;

    // One or two prepared tracks whose ticks are milliseconds. A channel of 128, or no list,
    // takes the first or second sound channel; a reverb of 0xFFFF keeps the song's or default.
    void PlayEvents(int count, const CRynMusicTrack* const* tracks, const uint8_t* channels, bool songValues,
                    uint16_t reverbOverride);
    void PlayChordSample(const CRynPattern& pattern, bool scale);
    // The channel of a part's sound in the open song (128 for none).
    uint8_t GetPartChannel(uint16_t trackId, CKepEventState* events) const;
    uint8_t PrepareMetronome(CKepEventState* events, const CRynSongSettings* song) const;
    // Hands set-up events to the thru, and reads its set-up back as events.
    void SetThruSetupEvents(const CKepEventState& events);
    void ReadThruSetupEvents(CKepEventState& events) const;

    // A span of a section of the open song as a play stream; 0 when refused, or when the
    // user declines to play with two sources on one channel.
    int CompileSection(CKepMidiStream& stream, int32_t& countInTicks, uint16_t sectionId, uint16_t trackId,
                       bool addTrack, bool barFlag, int segmentIndex, int bar, bool metronome, int32_t countIn,
                       int32_t tempoPercent, bool noLeadIn, const CRynSegment* override,
                       const CKepEventState* stateOverride);
    bool CompileTrackRange(CKepMidiStream& stream, uint16_t sectionId, uint16_t trackId, int segmentIndex,
                           int32_t tick, const CKepEventState* stateOverride, const CKepEventKernel& event,
                           const CKepEventKernel* second);

    // Asks the channel-conflict question unless the user switched it off; true to go on.
    bool ConfirmChannelConflict();
    // Opens the output, input and thru devices the MIDI settings name (start-up, and when the
    // device options change); the caller applies the thru again afterwards.
    void OpenMidiDevicesFromSettings();
    // The first instance's start-up: the devices, the thru, the stored thru set-up.
    void StartMidiDevices();
    // At exit: the thru's set-up into the MIDI settings when they ask for it.
    void StoreThruSetup();
    // The program became active or inactive: the thru follows.
    void OnActivateApp(bool active);

protected:
    CRynConfigManager* SoundStore() const;
    CRynSong* SoundSong() const;
    const CRynSongSettings* SoundSongSettings() const;

private:

    bool started_ = false;
};
