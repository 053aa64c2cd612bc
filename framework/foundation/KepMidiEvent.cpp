/*
 * Reads the MIDI record bound to the facade and builds new ones. The getters fetch it through
 * GetKernel and check its kind against the kind table before touching a value. The builders narrow
 * down in layers: the named channel builders go through SetChannelMessage, the named text builders
 * through SetMetaText, and the volume, General MIDI and stream messages are laid out as byte
 * arrays for SetSysEx. A builder sets the kind first, then the values or data. Bad arguments that
 * are checked are reported with AssertFail and replaced, so a builder still answers a record.
 */
#include "framework/foundation/KepMidiEvent.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepMidiKinds.h"
#include "platform/resources/KepResources.h"

#include <algorithm>
#include <vector>

namespace {
constexpr uint16_t kFileId = 1163;

// The display names of the family, split at "|" and picked by a row's name index.
constexpr uint32_t kMidiEventNames = 6246;

constexpr uint8_t kSysExPrivate = 0x7D;  // non-commercial manufacturer byte
constexpr uint32_t kMaxTempoMicros = 0xFFFFFF;  // what three bytes hold
// The kinds of the channel statuses 0x80 to 0xE0, by the status's high nibble: a record is
// built for every note a compile writes.
constexpr uint32_t kChannelKinds[] = {KEP_MIDI_NOTE_OFF,  KEP_MIDI_NOTE_ON, KEP_MIDI_KEY_PRESSURE,
                                      KEP_MIDI_CONTROLLER, KEP_MIDI_PROGRAM, KEP_MIDI_CHANNEL_PRESSURE,
                                      KEP_MIDI_PITCH_BEND};

} // namespace

CKepMidiEvent::~CKepMidiEvent()
{
    CVrxTraceScope trace(kFileId, 1);
}

CKepEventShell* CKepMidiEvent::CreateObject()
{
    CVrxTraceScope trace(kFileId, 2);
    return new CKepMidiEvent;
}

bool CKepMidiEvent::IsValid() const
{
    CVrxTraceScope trace(kFileId, 3);
    const CKepEventKernel* record = GetKernel();
    return record != nullptr && KepIsMidiKind(record->GetType());
}

// Looks the kind up in the table and uses its name index to pick one piece of the split resource
// text. If the kind is still 0 after the fallback, the lookup reaches the null event's slot, fails
// the comparison of the full kind and gives the empty text.
std::string CKepMidiEvent::GetName(uint32_t type) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (type == 0)
        type = GetType();
    const KepMidiKindRow* row = KepFindMidiKind(type);
    if (row == nullptr)
        return std::string();
    std::vector<std::string> names;
    VrxSplitText(names, KepLoadString(kMidiEventNames), "|");
    // A negative index turns into a huge size_t here, so the sign is tested on the original value
    // before the piece is read.
    const size_t index = size_t(row->nameIndex);
    return row->nameIndex >= 0 && index < names.size() ? names[index] : std::string();
}

bool CKepMidiEvent::IsChannelMessage() const
{
    CVrxTraceScope trace(kFileId, 5);
    const CKepEventKernel* record = GetKernel();
    return record != nullptr && KepIsChannelKind(record->GetType());
}

uint8_t CKepMidiEvent::GetStatus() const
{
    CVrxTraceScope trace(kFileId, 6);
    // The low byte of a channel kind is its status: 0x10030090 gives 0x90. The channel is not in
    // it, being kept apart as value 0.
    return IsChannelMessage() ? uint8_t(GetType() & 0xFF) : 0;
}

uint8_t CKepMidiEvent::GetData1() const
{
    CVrxTraceScope trace(kFileId, 7);
    const CKepEventKernel* record = GetKernel();
    // 128 lies outside the data range 0 to 127, so callers can tell "no such value" from a real 0.
    // Value 0 of a channel message is the channel, which is why its first data byte is value 1.
    if (record == nullptr || !KepIsMidiKind(record->GetType()) || KepEventParamCount(record->GetType()) < 2)
        return 128;
    return record->GetByte(1);
}

uint8_t CKepMidiEvent::GetData2() const
{
    CVrxTraceScope trace(kFileId, 8);
    const CKepEventKernel* record = GetKernel();
    if (record == nullptr || !KepIsMidiKind(record->GetType()) || KepEventParamCount(record->GetType()) != 3)
        return 128;
    return record->GetByte(2);
}

// Without a bound channel message this does nothing and reports nothing.
void CKepMidiEvent::SetChannel(uint8_t channel)
{
    CVrxTraceScope trace(kFileId, 9);
    CKepEventKernel* record = GetKernel();
    if (record != nullptr && KepIsChannelKind(record->GetType()))
        record->SetByte(0, channel);
}

// For a private stream message the second byte from the top is the sub-code: SetStreamTempo(1200,
// 1200) stores 7D 02 09 30 and so on, which reads back as 0x7D020930.
uint32_t CKepMidiEvent::GetSysExHeader() const
{
    CVrxTraceScope trace(kFileId, 10);
    return KepGetSysExHeader(GetKernel());
}

CKepEventKernel* CKepMidiEvent::NewRecord(uint32_t type)
{
    CVrxTraceScope trace(kFileId, 11);
    CKepEventKernel* record = CreateKernel();
    record->SetType(type);
    return record;
}

// Maps the status to a kind, then stores the channel as value 0 and the data bytes as values 1 and
// 2.
CKepEventKernel* CKepMidiEvent::SetChannelMessage(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2)
{
    CVrxTraceScope trace(kFileId, 12);
    // The upper bound also protects the table lookup: 0x80 gives index 0 and 0xE0 gives 6, the
    // last entry, while 0xF0 would give 7.
    const bool channelStatus = status >= 0x80 && status <= 0xE0 && (status & 0x0F) == 0;
    const uint32_t kind = channelStatus ? kChannelKinds[(status >> 4) - 8] : 0;
    if (kind == 0) {
        AssertFail(1);
        return CreateKernel();  // an empty record of no kind
    }
    CKepEventKernel* record = NewRecord(kind);
    // The channel must be 0 to 15, because the record encoder ORs this value into the status byte.
    record->SetByte(0, channel);
    record->SetByte(1, data1);
    // Program change and channel pressure have one data byte, so data2 is ignored for them.
    if (KepEventParamCount(kind) == 3)
        record->SetByte(2, data2);
    return record;
}

CKepEventKernel* CKepMidiEvent::SetNoteOff(uint8_t channel, uint8_t note, uint8_t velocity)
{
    CVrxTraceScope trace(kFileId, 13);
    return SetChannelMessage(0x80, channel, note, velocity);
}

// A velocity of 0 is stored as given; by the MIDI standard a receiver treats that message as a
// note-off.
CKepEventKernel* CKepMidiEvent::SetNoteOn(uint8_t channel, uint8_t note, uint8_t velocity)
{
    CVrxTraceScope trace(kFileId, 14);
    return SetChannelMessage(0x90, channel, note, velocity);
}

CKepEventKernel* CKepMidiEvent::SetKeyPressure(uint8_t channel, uint8_t note, uint8_t pressure)
{
    CVrxTraceScope trace(kFileId, 15);
    return SetChannelMessage(0xA0, channel, note, pressure);
}

CKepEventKernel* CKepMidiEvent::SetController(uint8_t channel, uint8_t controller, uint8_t value)
{
    CVrxTraceScope trace(kFileId, 16);
    return SetChannelMessage(0xB0, channel, controller, value);
}

CKepEventKernel* CKepMidiEvent::SetProgram(uint8_t channel, uint8_t program)
{
    CVrxTraceScope trace(kFileId, 17);
    return SetChannelMessage(0xC0, channel, program, 0);
}

CKepEventKernel* CKepMidiEvent::SetChannelPressure(uint8_t channel, uint8_t pressure)
{
    CVrxTraceScope trace(kFileId, 18);
    return SetChannelMessage(0xD0, channel, pressure, 0);
}

CKepEventKernel* CKepMidiEvent::SetPitchBend(uint8_t channel, int bend)
{
    CVrxTraceScope trace(kFileId, 19);
    if (bend < -8192 || bend > 8191) {
        AssertFail(629);
        bend = bend < 0 ? -8192 : 8191;
    }
    // The wire value is bend + 8192, low seven bits first. 8192 is a multiple of 128, so adding it
    // leaves the low seven bits alone and the first byte can come straight from bend. A bend of 0
    // gives 0 and 64; -1 gives 127 and 63, which is 8191.
    return SetChannelMessage(0xE0, channel, uint8_t(bend & 0x7F), uint8_t((bend + 8192) >> 7));
}

CKepEventKernel* CKepMidiEvent::SetNull()
{
    CVrxTraceScope trace(kFileId, 20);
    return NewRecord(KEP_MIDI_NULL);
}

// Nothing is added to the bytes: the caller supplies the closing F7, and the record encoder puts
// F0 in front.
CKepEventKernel* CKepMidiEvent::SetSysEx(int length, const uint8_t* bytes)
{
    CVrxTraceScope trace(kFileId, 21);
    CKepEventKernel* record = NewRecord(KEP_MIDI_SYSEX);
    record->SetData(length, bytes);
    return record;
}

// A type with its own table row gets its own kind. Any other shares KEP_MIDI_META_OTHER and keeps
// its type as value 0: type 0x08 has no row, so it is stored that way with value 0 set to 8.
CKepEventKernel* CKepMidiEvent::SetMeta(uint8_t type, int length, const uint8_t* bytes)
{
    CVrxTraceScope trace(kFileId, 22);
    const uint32_t kind = KEP_MIDI_META | type;
    CKepEventKernel* record;
    if (KepIsMidiKind(kind)) {
        record = NewRecord(kind);
    } else {
        record = NewRecord(KEP_MIDI_META_OTHER);
        record->SetByte(0, type);
    }
    record->SetData(length, bytes);
    return record;
}

// Unlike SetMeta this does not check the table, so it must be called with types that have a row,
// as 01, 02, 03, 05 and 06 do.
CKepEventKernel* CKepMidiEvent::SetMetaText(uint8_t type, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 23);
    CKepEventKernel* record = NewRecord(KEP_MIDI_META | type);
    record->SetDataString(text);
    return record;
}

CKepEventKernel* CKepMidiEvent::SetText(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 24);
    return SetMetaText(0x01, text);
}

CKepEventKernel* CKepMidiEvent::SetCopyright(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 25);
    return SetMetaText(0x02, text);
}

CKepEventKernel* CKepMidiEvent::SetTrackName(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 26);
    return SetMetaText(0x03, text);
}

CKepEventKernel* CKepMidiEvent::SetLyric(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 27);
    return SetMetaText(0x05, text);
}

CKepEventKernel* CKepMidiEvent::SetMarker(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 28);
    return SetMetaText(0x06, text);
}

// This kind is marked for files and not for streams, so KepEncodeMidiRecord refuses it.
CKepEventKernel* CKepMidiEvent::SetEndOfTrack()
{
    CVrxTraceScope trace(kFileId, 29);
    return NewRecord(KEP_MIDI_META_END_OF_TRACK);
}

CKepEventKernel* CKepMidiEvent::SetTempo(uint32_t tempo)
{
    CVrxTraceScope trace(kFileId, 30);
    // A tempo of 0 would divide by zero and one below 3.6 beats per minute does not fit
    // three bytes: both give the slowest tempo the event can carry.
    if (tempo == 0)
        AssertFail(2);
    // Tenths of beats per minute become microseconds per quarter note: 1200 gives 500000, stored
    // as 07 A1 20. At 36 the result 16666666 still fits; at 35 it would be 17142857 and is capped.
    const uint32_t micros = tempo == 0 ? kMaxTempoMicros : std::min(600000000u / tempo, kMaxTempoMicros);
    const uint8_t bytes[3] = {uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)};
    CKepEventKernel* record = NewRecord(KEP_MIDI_META_TEMPO);
    record->SetData(3, bytes);
    return record;
}

CKepEventKernel* CKepMidiEvent::SetTimeSignature(uint8_t numerator, uint8_t denominator, uint8_t clocksPerClick,
                                                 uint8_t thirtySecondsPerQuarter)
{
    CVrxTraceScope trace(kFileId, 31);
    // The denominator as a power of two: 2 gives 1, 4 gives 2, 8 gives 3.
    uint8_t power = 0;
    if (denominator > 1) {
        power = 1;
        // For 8, d runs 8, 4, 2 and power ends at 3. A denominator that is no power of two is
        // rounded down: 6 gives 2, the same as 4. 0 and 1 skip the loop and give 0.
        for (unsigned d = denominator; d > 3; d >>= 1)
            ++power;
    }
    const uint8_t bytes[4] = {numerator, power, clocksPerClick, thirtySecondsPerQuarter};
    CKepEventKernel* record = NewRecord(KEP_MIDI_META | 0x58);
    record->SetData(4, bytes);
    return record;
}

CKepEventKernel* CKepMidiEvent::SetKeySignature(int sharps, bool minor)
{
    CVrxTraceScope trace(kFileId, 32);
    // The cast keeps flats as a two's complement byte: -3 is stored as 0xFD.
    const uint8_t bytes[2] = {uint8_t(sharps), uint8_t(minor ? 1 : 0)};
    CKepEventKernel* record = NewRecord(KEP_MIDI_META | 0x59);
    record->SetData(2, bytes);
    return record;
}

CKepEventKernel* CKepMidiEvent::SetMasterVolume(uint16_t volume)
{
    CVrxTraceScope trace(kFileId, 33);
    if (volume > 0x3FFF) {
        AssertFail(1005);
        volume = 0x3FFF;
    }
    // The low seven bits go before the high seven, the reverse of SetStreamShort: 0x2000 is sent
    // as 00 40.
    const uint8_t bytes[7] = {0x7F, 0x7F, 0x04, 0x01, uint8_t(volume & 0x7F), uint8_t(volume >> 7 & 0x7F), 0xF7};
    return SetSysEx(7, bytes);
}

CKepEventKernel* CKepMidiEvent::SetGeneralMidi(bool on)
{
    CVrxTraceScope trace(kFileId, 34);
    const uint8_t bytes[5] = {0x7E, 0x7F, 0x09, uint8_t(on ? 0x01 : 0x02), 0xF7};
    return SetSysEx(5, bytes);
}

// Carries two full 32-bit values. Splitting them into 4-bit digits keeps bit 7 clear in each byte,
// as data inside a system-exclusive message must.
CKepEventKernel* CKepMidiEvent::SetStreamLong(uint8_t subCode, uint32_t a, uint32_t b)
{
    CVrxTraceScope trace(kFileId, 35);
    // 7D, the sub-code, a and b as eight 4-bit digits each, most significant first, F7.
    uint8_t bytes[19];
    bytes[0] = kSysExPrivate;
    bytes[1] = subCode;
    for (int i = 0; i < 8; ++i) {
        // The shift runs from 28 down to 0, so 0x00012345 becomes 00 00 00 01 02 03 04 05.
        bytes[2 + i] = uint8_t(a >> (28 - 4 * i) & 0x0F);
        bytes[10 + i] = uint8_t(b >> (28 - 4 * i) & 0x0F);
    }
    bytes[18] = 0xF7;
    return SetSysEx(19, bytes);
}

// Packs two 14-bit values, high seven bits first: 1200 becomes 09 30. Higher bits are dropped
// without a report, so 0x4000 would be sent as 0.
CKepEventKernel* CKepMidiEvent::SetStreamShort(uint8_t subCode, uint16_t a, uint16_t b)
{
    CVrxTraceScope trace(kFileId, 36);
    const uint8_t bytes[7] = {kSysExPrivate,     subCode, uint8_t(a >> 7 & 0x7F), uint8_t(a & 0x7F),
                              uint8_t(b >> 7 & 0x7F), uint8_t(b & 0x7F), 0xF7};
    return SetSysEx(7, bytes);
}

CKepEventKernel* CKepMidiEvent::SetStreamPosition(uint32_t a, uint32_t b)
{
    CVrxTraceScope trace(kFileId, 37);
    return SetStreamLong(0x00, a, b);
}

// Signal 1 with value 0 becomes 7D 01, seven zero bytes and a 01, eight zero bytes, then F7.
CKepEventKernel* CKepMidiEvent::SetStreamSignal(uint32_t a, uint32_t b)
{
    CVrxTraceScope trace(kFileId, 38);
    return SetStreamLong(0x01, a, b);
}

CKepEventKernel* CKepMidiEvent::SetStreamTempo(uint16_t a, uint16_t b)
{
    CVrxTraceScope trace(kFileId, 39);
    return SetStreamShort(0x02, a, b);
}

// No clamping happens here, unlike in SetMasterVolume: both values must already be at most 0x3FFF.
CKepEventKernel* CKepMidiEvent::SetStreamVolume(uint16_t a, uint16_t b)
{
    CVrxTraceScope trace(kFileId, 40);
    return SetStreamShort(0x03, a, b);
}
