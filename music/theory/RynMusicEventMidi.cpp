/*
 * Converts the bound event to MIDI messages and raw MIDI records back to events. WriteMidi
 * produces one message per call: a caller counts `out.message` up from 0 until the answer is 0.
 * ReadMidi handles single messages itself and passes controllers to ReadControllers, which joins
 * high and low halves and hands parameter sequences to ReadRpn. The count they return tells the
 * caller how many raw records to skip; on 0 no event has been built, so the object keeps what it
 * had. Both directions must agree on controller numbers and on the split into 7-bit halves.
 */
#include "music/theory/RynMusicEvent.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2111;

constexpr uint32_t kMetaTimeSig = KEP_MIDI_META | 0x58;
constexpr uint32_t kMetaKeySig = KEP_MIDI_META | 0x59;
// Microseconds per quarter note, the standard MIDI file default of 120 beats per minute.
constexpr uint32_t kDefaultTempoMicros = 500000;
// One above the largest 7-bit value, so no controller value can be mistaken for an empty slot.
constexpr uint8_t kEmptySlot = 128;

// A played tempo or volume goes to the player as a value and its base of 14 bits each, and
// what is heard follows their ratio: a pair above that is scaled down together, never wrapped.
void FitPlayedPair(uint16_t& value, uint16_t& base, uint16_t lowestValue)
{
    CVrxTraceScope trace(kFileId, 30);
    const int32_t top = std::max(value, base);
    if (top <= 0x3FFF)
        return;
    // With value 32766 and base 16382 the pair becomes 16383 and 8191. A nonzero value that would
    // shrink to 0 is raised to `lowestValue`, while a value of 0 stays 0.
    value = uint16_t(std::max<int32_t>(MulDiv(value, 0x3FFF, top), value > 0 ? lowestValue : 0));
    // Kept at 1 or more, because the base is the divisor of the ratio.
    base = uint16_t(std::max(MulDiv(base, 0x3FFF, top), 1));
}

// These kinds go out as two controllers, and WriteMidi takes the first one's number from the low
// byte of the kind. The list has to match the results of FourteenBitKindOf, or a kind could be
// read but not written, or the reverse.
bool IsFourteenBitController(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 7);
    switch (kind) {
    case RYN_MUSIC_VOICE_BANK:
    case RYN_MUSIC_MOD_WHEEL:
    case RYN_MUSIC_PORTA_TIME:
    case RYN_MUSIC_CHAN_VOLUME:
    case RYN_MUSIC_BALANCE:
    case RYN_MUSIC_PAN:
    case RYN_MUSIC_EXPRESSION:
        return true;
    default:
        return false;
    }
}

// The 14-bit music kind whose most significant controller is c, 0 for another controller.
uint32_t FourteenBitKindOf(int controller)
{
    CVrxTraceScope trace(kFileId, 8);
    switch (controller) {
    case 0:
        return RYN_MUSIC_VOICE_BANK;
    case 1:
        return RYN_MUSIC_MOD_WHEEL;
    case 5:
        return RYN_MUSIC_PORTA_TIME;
    case 7:
        return RYN_MUSIC_CHAN_VOLUME;
    case 8:
        return RYN_MUSIC_BALANCE;
    case 10:
        return RYN_MUSIC_PAN;
    case 11:
        return RYN_MUSIC_EXPRESSION;
    default:
        return 0;
    }
}

// Accepts null, so the scan over following records stops at a missing entry without a check of its
// own.
bool IsController(const CKepEventKernel* record)
{
    CVrxTraceScope trace(kFileId, 9);
    return record != nullptr && record->GetType() == KEP_MIDI_CONTROLLER;
}

// In a raw controller record byte 0 is the channel, byte 1 the controller number and byte 2 its
// value. The record must already have passed IsController.
int Controller(const CKepEventKernel* record)
{
    CVrxTraceScope trace(kFileId, 10);
    return record->GetByte(1);
}

int ControllerValue(const CKepEventKernel* record)
{
    CVrxTraceScope trace(kFileId, 11);
    return record->GetByte(2) & 0x7F;
}

// Four controllers in the order 100, 101, 6, 38.
int WriteParameter(const RynMidiOut& out, int first, int second, int dataMsb, int dataLsb)
{
    CVrxTraceScope trace(kFileId, 12);
    const int controllers[4] = { 100, 101, 6, 38 };
    const int values[4] = { first, second, dataMsb, dataLsb };
    // WriteMidi has turned away negative numbers, so 0 to 3 index the tables and 4 ends the
    // sequence.
    if (out.message > 3)
        return 0;
    // The mask lets callers pass a whole 14-bit number as its low half: 300 is sent as 300 >> 7 =
    // 2 and 300 & 0x7F = 44.
    out.target->SetController(out.channel, uint8_t(controllers[out.message]), uint8_t(values[out.message] & 0x7F));
    return 1;
}
} // namespace

// Answers 1 when `out.target` has been filled with message `out.message`. A missing record or
// target gives 0, the same answer as the end of the sequence; a negative message number is a
// caller's error and asserts.
int CRynMusicEvent::WriteMidi(const RynMidiOut& out) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (out.message < 0) {
        AssertFail(407);
        return 0;
    }
    const CKepEventKernel* record = GetKernel();
    if (record == nullptr || out.target == nullptr)
        return 0;
    uint32_t kind = record->GetType();
    int n = out.message;
    CKepMidiEvent& midi = *out.target;
    if (IsFourteenBitController(kind)) {
        int controller = int(kind & 0xFF);
        uint16_t value = record->GetWord(0);
        // Message 0 carries the high 7 bits and message 1 the low 7 on the controller 32 above. A
        // pan of 9000 goes out as controller 10 with 70, then controller 42 with 40.
        if (n == 0)
            midi.SetController(out.channel, uint8_t(controller), uint8_t(value >> 7 & 0x7F));
        else if (n == 1)
            midi.SetController(out.channel, uint8_t(controller + 32), uint8_t(value & 0x7F));
        return n <= 1 ? 1 : 0;
    }
    // The remaining kinds are a single message, except the two sent through WriteParameter. A new
    // kind with several messages has to be named here, or its later ones are never written.
    if (n > 0 && kind != RYN_MUSIC_RPN && kind != RYN_MUSIC_BEND_LIMITS)
        return 0;
    switch (kind) {
    case RYN_MUSIC_SUSTAIN:
    case RYN_MUSIC_PORTAMENTO:
    case RYN_MUSIC_SOSTENUTO:
    case RYN_MUSIC_SOFT_PEDAL:
        // 64 and 0x40 cancel out, so the controller number is the low byte of the kind.
        midi.SetController(out.channel, uint8_t(64 + (kind & 0xFF) - 0x40), record->GetByte(0) != 0 ? 127 : 0);
        return 1;
    case RYN_MUSIC_REVERB:
    case RYN_MUSIC_CHORUS:
        midi.SetController(out.channel, uint8_t(kind & 0xFF), record->GetByte(0) & 0x7F);
        return 1;
    case RYN_MUSIC_ALL_CTLR_OFF:
    case RYN_MUSIC_ALL_NOTE_OFF:
        midi.SetController(out.channel, uint8_t(kind & 0xFF), 0);
        return 1;
    case RYN_MUSIC_RPN: {
        // The parameter number is controller 100's value x 128 + controller 101's, as it is read.
        uint16_t parameter = record->GetWord(0);
        uint16_t value = record->GetWord(1);
        return WriteParameter(out, parameter >> 7, parameter, value >> 7, value);
    }
    case RYN_MUSIC_BEND_LIMITS:
        // Parameter number 0 is the MIDI pitch bend range, with semitones in the first data byte
        // and cents in the second.
        return WriteParameter(out, 0, 0, record->GetByte(0), record->GetByte(1));
    case RYN_MUSIC_VOICE:
        midi.SetProgram(out.channel, record->GetByte(0) & 0x7F);
        return 1;
    case RYN_MUSIC_CHAN_PRESSURE:
        midi.SetChannelPressure(out.channel, record->GetByte(0) & 0x7F);
        return 1;
    case RYN_MUSIC_PITCH_BEND:
        midi.SetPitchBend(out.channel, record->GetShort(0));
        return 1;
    case RYN_MUSIC_KEY_PRESSURE:
        midi.SetKeyPressure(out.channel, record->GetByte(0) & 0x7F, record->GetByte(1) & 0x7F);
        return 1;
    case RYN_MUSIC_TIME_SIG: {
        uint16_t meter = record->GetWord(0);
        // The denominator is passed as it is, not as the power of two that the file format stores.
        midi.SetTimeSignature(uint8_t(meter >> 8), uint8_t(meter & 0xFF), 24, 8);
        return 1;
    }
    case RYN_MUSIC_KEY_SIG:
        midi.SetKeySignature(GetKeySignature(record->GetWord(0)), false);
        return 1;
    case RYN_MUSIC_COMMENT:
        midi.SetText(record->GetDataString());
        return 1;
    case RYN_MUSIC_COPYRIGHT:
        midi.SetCopyright(record->GetDataString());
        return 1;
    case RYN_MUSIC_TRACK_NAME:
        midi.SetTrackName(record->GetDataString());
        return 1;
    case RYN_MUSIC_LYRIC:
        midi.SetLyric(record->GetDataString());
        return 1;
    case RYN_MUSIC_MARKER:
        midi.SetMarker(record->GetDataString());
        return 1;
    case RYN_MUSIC_MASTER_VOLUME:
        // The file message has room for one value, so the base is dropped; the other modes send
        // both.
        if (out.mode == RYN_MIDI_MODE_FILE)
            // Held at full: a volume change above it (a song written elsewhere) is not wrapped
            // to silence, and the 14-bit message never receives more than it holds.
            midi.SetMasterVolume(std::min<uint16_t>(record->GetWord(0), 0x3FFF));
        else {
            uint16_t value = record->GetWord(0);
            uint16_t base = record->GetWord(1);
            FitPlayedPair(value, base, 0);
            midi.SetStreamVolume(value, base);
        }
        return 1;
    case RYN_MUSIC_TEMPO:
        if (out.mode == RYN_MIDI_MODE_FILE)
            midi.SetTempo(record->GetWord(0));
        else {
            uint16_t value = record->GetWord(0);
            uint16_t base = record->GetWord(1);
            // The lowest value of 1 keeps a nonzero tempo from being scaled down to 0; a volume
            // may reach 0.
            FitPlayedPair(value, base, 1);
            midi.SetStreamTempo(value, base);
        }
        return 1;
    case RYN_MUSIC_SONG_POS:
        // Position, end count and stream control mean something to a stream only; the other modes
        // answer 0 and leave the target untouched.
        if (out.mode != RYN_MIDI_MODE_STREAM)
            return 0;
        // The bar fills the high 16 bits and the offset the low ones: bar 2, offset 96 give
        // 131168. Reading the bar as an unsigned word keeps a negative one within its own half.
        midi.SetStreamPosition(record->GetWord(0), uint32_t(record->GetWord(1)) << 16 | record->GetWord(2));
        return 1;
    case RYN_MUSIC_END_COUNT:
        if (out.mode != RYN_MIDI_MODE_STREAM)
            return 0;
        midi.SetStreamSignal(1, 0);
        return 1;
    case RYN_MUSIC_STREAM_CONTROL:
        if (out.mode != RYN_MIDI_MODE_STREAM)
            return 0;
        midi.SetStreamSignal(2, record->GetDword(0));
        return 1;
    // Notes end up here too, as do the sustain, change and repeat modes: they have no message in
    // this conversion.
    default:
        return 0;
    }
}

int CRynMusicEvent::ReadMidi(const CKepEventKernel* first, int count, const CKepEventKernel* const* following)
{
    CVrxTraceScope trace(kFileId, 2);
    if (first == nullptr)
        return 0;
    // Without the array the first record is judged alone, and ReadControllers never indexes it.
    if (following == nullptr)
        count = 0;
    uint32_t kind = first->GetType();
    switch (kind) {
    case KEP_MIDI_PROGRAM:
        SetVoice(first->GetByte(1) & 0x7F);
        return 1;
    case KEP_MIDI_CHANNEL_PRESSURE:
        SetChanPress(first->GetByte(1) & 0x7F);
        return 1;
    case KEP_MIDI_KEY_PRESSURE:
        SetKeyPress(first->GetByte(1) & 0x7F, first->GetByte(2) & 0x7F);
        return 1;
    case KEP_MIDI_PITCH_BEND:
        // The low half comes first in the record. 64 and 0 give 0, 127 and 127 give 8191, 0 and 0
        // give -8192.
        SetPitchBend(int16_t((first->GetByte(2) & 0x7F) * 128 + (first->GetByte(1) & 0x7F) - 8192));
        return 1;
    case KEP_MIDI_CONTROLLER:
        return ReadControllers(first, count, following);
    case KEP_MIDI_NOTE_ON:
    case KEP_MIDI_NOTE_OFF:
        // A note event needs a length, which one raw message does not have, so callers must take
        // note messages out before calling.
        AssertFail(803);
        return 0;
    case KEP_MIDI_SYSEX:
        // Only the universal master volume message to all devices is read. The size check
        // guarantees bytes 4 and 5, low half first; the base is 0 because the message has none.
        if (KepGetSysExHeader(first) == 0x7F7F0401u && first->GetDataSize() > 6) {
            SetMasterVolume(uint16_t((first->GetDataByte(5) & 0x7F) * 128 + (first->GetDataByte(4) & 0x7F)), 0);
            return 1;
        }
        return 0;
    case KEP_MIDI_META | 1:
        SetComment(first->GetDataString());
        return 1;
    case KEP_MIDI_META | 2:
        SetCopyright(first->GetDataString());
        return 1;
    case KEP_MIDI_META | 3:
        SetTrackName(first->GetDataString());
        return 1;
    case KEP_MIDI_META | 5:
        // A lyric message carries no length, so KEP_NONE marks it as not given.
        SetLyric(KEP_NONE, first->GetDataString());
        return 1;
    case KEP_MIDI_META | 6:
        SetMarker(first->GetDataString());
        return 1;
    case KEP_MIDI_META_TEMPO: {
        // A tempo of 0 microseconds is unreadable input: it counts as the default tempo,
        // and a tempo too fast for the 16-bit value is held at its largest.
        uint32_t micros = KepGetTempo(first);
        if (micros == 0)
            micros = kDefaultTempoMicros;
        // Tenths of a beat per minute, rounded to nearest by adding half the divisor: 500000
        // microseconds give 1200. The sum fits 32 bits for any input.
        uint32_t tempo = (600000000u + micros / 2) / micros;
        SetTempo(uint16_t(tempo > 0xFFFFu ? 0xFFFFu : tempo), 0);
        return 1;
    }
    case kMetaTimeSig: {
        uint16_t meter = RynTimeSigFromMeta(first);
        if (meter == 0)
            return 0;
        SetTimeSig(meter);
        return 1;
    }
    case kMetaKeySig: {
        uint16_t key = RynKeySigFromMeta(first);
        if (key == 0)
            return 0;
        SetKeySig(key);
        return 1;
    }
    default:
        return 0;
    }
}

// Joins controllers that belong together. The two halves of a 14-bit value are accepted in either
// order, but only when they are direct neighbours on one channel.
int CRynMusicEvent::ReadControllers(const CKepEventKernel* first, int count, const CKepEventKernel* const* following)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!IsController(first)) {
        AssertFail(1653);
        return 0;
    }
    uint8_t channel = first->GetByte(0);
    int k = 0;
    // Counts the unbroken run of controllers on the same channel; anything behind another message
    // is not considered part of this event.
    while (k < count && IsController(following[k]) && following[k]->GetByte(0) == channel)
        ++k;
    int controller = Controller(first);
    int v = ControllerValue(first);
    // -1 equals no controller number, so the partner tests below fail when nothing follows.
    int partner = k >= 1 ? Controller(following[0]) : -1;
    int w = k >= 1 ? ControllerValue(following[0]) : 0;

    if (uint32_t msbKind = FourteenBitKindOf(controller)) {
        CKepEventKernel* record = nullptr;
        int used = 1;
        if (partner == controller + 32) {
            record = Build(msbKind);
            record->SetWord(0, uint16_t(v * 128 + w));
            used = 2;
        } else if (controller == 0) {
            return 0; // a bank select needs both halves
        } else {
            record = Build(msbKind);
            // A high half alone is a complete coarse value with 0 as its low half: channel volume
            // 100 is stored as 12800.
            record->SetWord(0, uint16_t(v * 128));
        }
        return used;
    }
    if (controller >= 32 && controller < 64) {
        uint32_t msbKind = FourteenBitKindOf(controller - 32);
        // A low half alone says too little and is left unread. With the high half next, controller
        // 42 with 40 and then controller 10 with 70 give a pan of 9000.
        if (msbKind == 0 || partner != controller - 32)
            return 0;
        Build(msbKind)->SetWord(0, uint16_t(w * 128 + v));
        return 2;
    }
    switch (controller) {
    case 64:
        SetSustain(v != 0);
        return 1;
    case 65:
        SetPortamento(v != 0 ? 1 : 0);
        return 1;
    case 66:
        SetSustenuto(v != 0 ? 1 : 0);
        return 1;
    case 67:
        SetSoftPedal(v != 0 ? 1 : 0);
        return 1;
    case 91:
        SetReverb(uint8_t(v));
        return 1;
    case 93:
        SetChorus(uint8_t(v));
        return 1;
    case 100:
    case 101:
        // The shortest parameter sequence is three messages: both number halves and the first data
        // byte. Passing k instead of count keeps other channels out of ReadRpn.
        return k >= 2 ? ReadRpn(first, k, following) : 0;
    case 121:
        SetAllCtlrOff();
        return 1;
    case 123:
        SetAllNoteOff();
        return 1;
    default:
        return 0;
    }
}

// Collects the halves of a parameter number and its data into four slots, then builds one event if
// all are filled. Controllers 100 and 101 may come in either order.
int CRynMusicEvent::ReadRpn(const CKepEventKernel* first, int count, const CKepEventKernel* const* following)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!IsController(first) || count < 2) {
        AssertFail(1855);
        return 0;
    }
    int controller = Controller(first);
    if (controller != 100 && controller != 101) {
        AssertFail(1867);
        return 0;
    }
    uint8_t p100 = kEmptySlot, p101 = kEmptySlot, d6 = kEmptySlot, d38 = kEmptySlot;
    (controller == 100 ? p100 : p101) = uint8_t(ControllerValue(first));
    int taken = 0;
    for (; taken < count; ++taken) {
        const CKepEventKernel* record = following[taken];
        if (!IsController(record)) {
            AssertFail(1873);
            break;
        }
        int value = ControllerValue(record);
        int number = Controller(record);
        if (number == 100) {
            // A second 100 or 101 belongs to the next parameter, so it ends this one and is not
            // counted in `taken`.
            if (p100 != kEmptySlot)
                break;
            p100 = uint8_t(value);
        } else if (number == 101) {
            if (p101 != kEmptySlot)
                break;
            p101 = uint8_t(value);
        } else if (number == 6) {
            if (p100 == kEmptySlot)
                return 0;
            d6 = uint8_t(value);
            // The second data byte is optional: 0 stands in for it until a controller 38 supplies
            // the real value.
            if (p101 != kEmptySlot && d38 == kEmptySlot)
                d38 = 0;
        } else if (number == 38) {
            if (p101 == kEmptySlot)
                break;
            d38 = uint8_t(value);
        } else {
            break;
        }
    }
    if (p100 == kEmptySlot || p101 == kEmptySlot || d6 == kEmptySlot || d38 == kEmptySlot)
        return 0;
    // Bend limits are held to 1 to 12 semitones and the cents are stored as 0, so a range of 24
    // read here becomes 12.
    if (p100 == 0 && p101 == 0)
        SetBendLimits(uint8_t(d6 < 1 ? 1 : d6 > 12 ? 12 : d6), 0);
    else
        SetRpn(uint16_t(p100 * 128 + p101), uint16_t(d6 * 128 + d38));
    // Counts the first record too: 100, 101, 6 followed by a new 100 leaves `taken` at 2 and
    // answers 3.
    return 1 + taken;
}

uint16_t RynTimeSigFromMeta(const CKepEventKernel* meta)
{
    CVrxTraceScope trace(kFileId, 5);
    if (meta == nullptr || meta->GetType() != kMetaTimeSig) {
        AssertFail(235);
        return 0;
    }
    // The second byte is the denominator's power of two. Above 7 it would overflow the low byte of
    // the meter and change the numerator.
    if (meta->GetDataSize() != 4 || meta->GetDataByte(1) > 7)
        return 0;
    // Bytes 6 and 3 give 6 << 8 | 8, which is 6/8. The last two bytes of the message are not used.
    uint16_t meter = uint16_t(meta->GetDataByte(0) << 8 | (1 << meta->GetDataByte(1)));
    return meter != 0 && FindTimeSig(meter) != KEP_NONE ? meter : 0;
}

uint16_t RynKeySigFromMeta(const CKepEventKernel* meta)
{
    CVrxTraceScope trace(kFileId, 6);
    if (meta == nullptr || meta->GetType() != kMetaKeySig) {
        AssertFail(263);
        return 0;
    }
    if (meta->GetDataSize() != 2)
        return 0;
    // The first byte is a signed count, sharps positive and flats negative, so the cast is needed
    // to read 0xFD as three flats. The second byte, major or minor, is not used.
    return KeyOfSignature(int8_t(meta->GetDataByte(0)));
}
