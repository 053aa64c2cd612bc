#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class CKepEventKernel;
class CKepEventState;
class CKepMidiStream;
class CRynMidiSettings;
class CRynMusicTrack;
class CRynSection;
class CRynSectionCompiler;
class CRynSegment;
class CRynSongSettings;
class CRynSoundSettings;

// The sound services of the music application: channels for sounds played outside the
// song and for a part's sound, the metronome's set-up, and the stream that plays prepared
// preview tracks at once (times in milliseconds: 1000 ticks per quarter at 60 bpm).
class CRynSoundServices {
public:
    static constexpr uint16_t kDefaultVolume = 0x3000;
    static constexpr int32_t kPreviewTicksPerQuarter = 1000;
    // Tenths of a beat per minute.
    static constexpr uint16_t kPreviewTempo = 600;

    CRynSoundServices(const CRynSoundSettings& sound, const CRynMidiSettings& midi);
    virtual ~CRynSoundServices();
    CRynSoundServices(const CRynSoundServices&) = delete;
    CRynSoundServices& operator=(const CRynSoundServices&) = delete;

    // The open song, or null.
    void SetSong(const CRynSongSettings* song) { m_song = song; }

    uint16_t GetDefaultReverb() const;
    // The first or second channel for sounds outside the song, around the song's channels.
    uint8_t GetSoundChannel(bool second) const;
    // The channel of a part's sound (128 for none); the list, when given, receives the
    // default state and the set-up events that go with it.
    uint8_t GetPartChannel(uint16_t trackId, CKepEventState* events) const;
    // The metronome channel (128 for none); the list receives the metronome's set-up.
    uint8_t PrepareMetronome(CKepEventState* events, const CRynSongSettings* song) const;
    // One or two prepared tracks after an empty set-up track; a channel of 128 (or no
    // list) takes the first or second sound channel. A reverb of 0xFFFF keeps the default.
    bool BuildPreviewStream(CKepMidiStream& stream, int count, const CRynMusicTrack* const* tracks,
                            const uint8_t* channels, bool songValues, uint16_t songVolume, uint16_t songReverb,
                            uint16_t reverbOverride) const;

    // A compiler for a section of the song with the song's and the MIDI settings' values.
    std::unique_ptr<CRynSectionCompiler> MakeCompiler(const CRynSongSettings& song, const CRynSection& section) const;
    // A span stream of the section (see CRynSectionCompiler::CompileSpanStream). When the
    // request would share a MIDI channel, confirm is asked; false from it gives 0. The
    // song's metronome switch turns the metronome on as a request does.
    int CompileSection(CKepMidiStream& stream, int32_t& countInTicks, const CRynSongSettings& song,
                       const CRynSection& section, uint16_t trackId, bool addTrack, bool barFlag, int segmentIndex,
                       int bar, bool metronome, int32_t countIn, int32_t tempoPercent, bool noLeadIn,
                       const CRynSegment* override, const CKepEventState* stateOverride,
                       const std::function<bool()>& confirm) const;
    // A few events of a segment played in their context; no channel question.
    bool CompileTrackRange(CKepMidiStream& stream, const CRynSongSettings& song, const CRynSection& section,
                           uint16_t trackId, int segmentIndex, int32_t tick, const CKepEventState* stateOverride,
                           const CKepEventKernel& event, const CKepEventKernel* second) const;

private:
    uint16_t UsedChannels(const CRynSongSettings* song) const;

    const CRynSoundSettings& m_sound;
    const CRynMidiSettings& m_midi;
    const CRynSongSettings* m_song = nullptr;
};
