#pragma once
#include "framework/foundation/KepEventShell.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CKepMidiEvent;

// Output modes of the MIDI conversion.
inline constexpr uint16_t RYN_MIDI_MODE_FILE = 0;
inline constexpr uint16_t RYN_MIDI_MODE_PREVIEW = 1;
inline constexpr uint16_t RYN_MIDI_MODE_STREAM = 2;

// Where WriteMidi puts message `message` of an event, and for which output.
struct RynMidiOut {
    CKepMidiEvent* target = nullptr;
    int message = 0;
    uint8_t channel = 0;
    uint16_t mode = RYN_MIDI_MODE_FILE;
};

// The facade of the music-event family: builds, names, describes and converts the
// performance events of a rendered track.
class CRynMusicEvent : public CKepEventShell {
public:
    CRynMusicEvent() = default;
    ~CRynMusicEvent() override;

    static CKepEventShell* CreateObject();

    bool IsValid() const override;
    std::string GetName(uint32_t type = 0) const override;

    CKepEventKernel* SetSongPos(uint16_t section, int16_t bar, uint16_t offset);
    CKepEventKernel* SetMasterVolume(uint16_t volume, uint16_t base);
    CKepEventKernel* SetTempo(uint16_t tempo, uint16_t base);
    CKepEventKernel* SetTimeSig(uint16_t meter);
    CKepEventKernel* SetSustMode(uint16_t value);
    CKepEventKernel* SetChangeMode(uint16_t mode);
    CKepEventKernel* SetRepeatMode(uint16_t value);
    CKepEventKernel* SetNote(uint8_t pitch, uint8_t velocity, int32_t length);
    CKepEventKernel* SetKeyPress(uint8_t pitch, uint8_t pressure);
    CKepEventKernel* SetVoiceBank(uint16_t bank);
    CKepEventKernel* SetModWheel(uint16_t value);
    CKepEventKernel* SetPortaTime(uint16_t value);
    CKepEventKernel* SetChanVolume(uint16_t value);
    CKepEventKernel* SetBalance(uint16_t value);
    CKepEventKernel* SetPanPos(uint16_t value);
    CKepEventKernel* SetExpression(uint16_t value);
    CKepEventKernel* SetSustain(bool on);
    CKepEventKernel* SetPortamento(uint8_t value);
    CKepEventKernel* SetSustenuto(uint8_t value);
    CKepEventKernel* SetSoftPedal(uint8_t value);
    CKepEventKernel* SetReverb(uint8_t value);
    CKepEventKernel* SetChorus(uint8_t value);
    CKepEventKernel* SetRpn(uint16_t parameter, uint16_t value);
    CKepEventKernel* SetAllCtlrOff();
    CKepEventKernel* SetAllNoteOff();
    CKepEventKernel* SetVoice(uint8_t program);
    CKepEventKernel* SetChanPress(uint8_t value);
    CKepEventKernel* SetBendLimits(uint8_t semitones, uint8_t cents);
    CKepEventKernel* SetPitchBend(int16_t value);
    CKepEventKernel* SetComment(std::string_view text);
    CKepEventKernel* SetCopyright(std::string_view text);
    CKepEventKernel* SetTrackName(std::string_view text);
    CKepEventKernel* SetLyric(int32_t length, std::string_view text);
    CKepEventKernel* SetMarker(std::string_view text);
    CKepEventKernel* SetKeySig(uint16_t key);
    CKepEventKernel* SetEndCount();

    // Writes message `out.message` of the bound event; 1 when there is one, else 0.
    int WriteMidi(const RynMidiOut& out) const;
    // Builds the music event of a raw message (and of up to three that follow it on the
    // same track); answers how many raw records it used, 0 when it has no music form.
    int ReadMidi(const CKepEventKernel* first, int count, const CKepEventKernel* const* following);

    // One line of an event dump. The voice namer, when given, names programs.
    void Describe(std::string& text, int labelWidth, int valueWidth, uint16_t preference, bool lowerOctave,
        const std::function<std::string(int)>& voiceName = {}) const;

private:
    CKepEventKernel* Build(uint32_t kind);
    int ReadControllers(const CKepEventKernel* first, int count, const CKepEventKernel* const* following);
    int ReadRpn(const CKepEventKernel* first, int count, const CKepEventKernel* const* following);
};

// Helpers of ReadMidi: the meter (numerator << 8 | denominator) or key of a meta record, 0 when
// the record holds none that the program knows.
uint16_t RynTimeSigFromMeta(const CKepEventKernel* meta);
uint16_t RynKeySigFromMeta(const CKepEventKernel* meta);
