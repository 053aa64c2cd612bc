#pragma once
#include "framework/foundation/KepEventShell.h"

#include <cstdint>
#include <string>
#include <string_view>

// The facade of the raw-MIDI family: reads bound MIDI records and builds new ones.
// Every builder gives the facade a fresh owned record (CreateKernel), sets its kind and
// fills its values or data; it answers that record so that callers can hand it on.
//
// Besides the standard messages the family carries the program's own stream controls:
// system-exclusive messages with the non-commercial manufacturer byte 0x7D, which the
// player reads while it plays a stream (sub-codes 00 position, 01 signal, 02 tempo,
// 03 master volume).
class CKepMidiEvent : public CKepEventShell {
public:
    CKepMidiEvent() = default;
    ~CKepMidiEvent() override;

    // Dynamic creation: a new unbound facade that the caller deletes.
    static CKepEventShell* CreateObject();

    // A record is bound and its kind is a MIDI kind.
    bool IsValid() const override;
    // "Midi Event" for a MIDI kind, else the empty text; 0 means the bound record's kind.
    std::string GetName(uint32_t type = 0) const override;

    bool IsChannelMessage() const;
    // The status without channel (0x80-0xE0) of a channel message, else 0.
    uint8_t GetStatus() const;
    // Value 1 of a record with more than one value, else 128.
    uint8_t GetData1() const;
    // Value 2 of a record with exactly three values, else 128.
    uint8_t GetData2() const;
    // Sets the channel of a bound channel message (attached or owned); others stay.
    void SetChannel(uint8_t channel);
    uint32_t GetSysExHeader() const;

    // status: 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0 or 0xE0.
    CKepEventKernel* SetChannelMessage(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2);
    CKepEventKernel* SetNoteOff(uint8_t channel, uint8_t note, uint8_t velocity);
    CKepEventKernel* SetNoteOn(uint8_t channel, uint8_t note, uint8_t velocity);
    CKepEventKernel* SetKeyPressure(uint8_t channel, uint8_t note, uint8_t pressure);
    CKepEventKernel* SetController(uint8_t channel, uint8_t controller, uint8_t value);
    CKepEventKernel* SetProgram(uint8_t channel, uint8_t program);
    CKepEventKernel* SetChannelPressure(uint8_t channel, uint8_t pressure);
    // bend -8192..8191, 0 the centre.
    CKepEventKernel* SetPitchBend(uint8_t channel, int bend);
    CKepEventKernel* SetNull();
    // The message without its leading F0 and with its closing F7.
    CKepEventKernel* SetSysEx(int length, const uint8_t* bytes);
    CKepEventKernel* SetMeta(uint8_t type, int length, const uint8_t* bytes);
    CKepEventKernel* SetText(std::string_view text);
    CKepEventKernel* SetCopyright(std::string_view text);
    CKepEventKernel* SetTrackName(std::string_view text);
    CKepEventKernel* SetLyric(std::string_view text);
    CKepEventKernel* SetMarker(std::string_view text);
    CKepEventKernel* SetEndOfTrack();
    // tempo in tenths of beats per minute (1200 = 120.0).
    CKepEventKernel* SetTempo(uint32_t tempo);
    CKepEventKernel* SetTimeSignature(uint8_t numerator, uint8_t denominator, uint8_t clocksPerClick,
                                      uint8_t thirtySecondsPerQuarter);
    // sharps: negative for flats.
    CKepEventKernel* SetKeySignature(int sharps, bool minor);
    // The universal real-time master volume message, 14 bits.
    CKepEventKernel* SetMasterVolume(uint16_t volume);
    CKepEventKernel* SetGeneralMidi(bool on);

    // Private stream messages. Position: a marker value and packed (high << 16 | low).
    CKepEventKernel* SetStreamPosition(uint32_t a, uint32_t b);
    // A numbered signal and its value: 1 with 0 ends the count-in, 2 carries a mode.
    CKepEventKernel* SetStreamSignal(uint32_t a, uint32_t b);
    // Tempo and base tempo in tenths of beats per minute, 14 bits each.
    CKepEventKernel* SetStreamTempo(uint16_t a, uint16_t b);
    // Master volume and base volume, 14 bits each.
    CKepEventKernel* SetStreamVolume(uint16_t a, uint16_t b);

private:
    CKepEventKernel* NewRecord(uint32_t type);
    CKepEventKernel* SetMetaText(uint8_t type, std::string_view text);
    CKepEventKernel* SetStreamLong(uint8_t subCode, uint32_t a, uint32_t b);
    CKepEventKernel* SetStreamShort(uint8_t subCode, uint16_t a, uint16_t b);
};
