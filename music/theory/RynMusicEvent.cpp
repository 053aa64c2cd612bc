/*
 * Turns typed arguments into music-event records, and checks and names the record an object is
 * bound to. The setters call Build, which makes the record and stamps its kind, then store their
 * arguments as numbered parameters or as data text and return the record. The parameter numbers
 * and widths chosen here are the contract with WriteMidi and Describe, which read the record back
 * by kind, so a change of layout has to be made in all of them. ReadMidi and its helpers create
 * their events through the same functions. Arguments are not range-checked here; masking and
 * scaling wait until the event is written out.
 */
#include "music/theory/RynMusicEvent.h"

#include "common/VrxTraceScope.h"
#include "music/theory/RynMusicEventTypes.h"

namespace {
// Each function but the destructor opens a trace scope with this id and a number of its own; 1 to
// 40 are taken.
constexpr uint16_t kFileId = 2110;
} // namespace

CRynMusicEvent::~CRynMusicEvent() = default;

// Nothing here keeps the pointer, so ownership goes to the caller. The virtual destructor makes
// deletion through the base pointer work.
CKepEventShell* CRynMusicEvent::CreateObject()
{
    CVrxTraceScope trace(kFileId, 1);
    return new CRynMusicEvent;
}

// An object without a record is invalid, and a bound record passes only if its type belongs to the
// music family.
bool CRynMusicEvent::IsValid() const
{
    CVrxTraceScope trace(kFileId, 2);
    const CKepEventKernel* record = GetKernel();
    return record != nullptr && RynIsMusicEventType(record->GetType());
}

// Type 0 stands for the bound record's own type and gives an empty string when none is bound. A
// nonzero type is looked up directly, so kinds can be named without a record.
std::string CRynMusicEvent::GetName(uint32_t type) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (type == 0) {
        const CKepEventKernel* record = GetKernel();
        if (record == nullptr)
            return std::string();
        type = record->GetType();
    }
    return RynMusicKindName(type);
}

// Common first step of the setters, which fill in the parameters through the returned pointer. The
// kind is stored unchecked.
CKepEventKernel* CRynMusicEvent::Build(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepEventKernel* record = CreateKernel();
    record->SetType(kind);
    return record;
}

// The bar is signed and Describe prints it so, while WriteMidi reads the same 16 bits unsigned to
// pack them above the offset.
CKepEventKernel* CRynMusicEvent::SetSongPos(uint16_t section, int16_t bar, uint16_t offset)
{
    CVrxTraceScope trace(kFileId, 5);
    CKepEventKernel* record = Build(RYN_MUSIC_SONG_POS);
    record->SetWord(0, section);
    record->SetShort(1, bar);
    record->SetWord(2, offset);
    return record;
}

// File output writes the volume alone; the other modes send the pair, where the ratio of volume to
// base counts.
CKepEventKernel* CRynMusicEvent::SetMasterVolume(uint16_t volume, uint16_t base)
{
    CVrxTraceScope trace(kFileId, 6);
    CKepEventKernel* record = Build(RYN_MUSIC_MASTER_VOLUME);
    record->SetWord(0, volume);
    record->SetWord(1, base);
    return record;
}

// ReadMidi supplies the tempo in tenths of a beat per minute: 500000 microseconds per quarter note
// become 1200.
CKepEventKernel* CRynMusicEvent::SetTempo(uint16_t tempo, uint16_t base)
{
    CVrxTraceScope trace(kFileId, 7);
    CKepEventKernel* record = Build(RYN_MUSIC_TEMPO);
    record->SetWord(0, tempo);
    record->SetWord(1, base);
    return record;
}

// Numerator in the high byte, denominator in the low one: 6/8 is 0x0608.
CKepEventKernel* CRynMusicEvent::SetTimeSig(uint16_t meter)
{
    CVrxTraceScope trace(kFileId, 8);
    CKepEventKernel* record = Build(RYN_MUSIC_TIME_SIG);
    record->SetWord(0, meter);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetSustMode(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 9);
    CKepEventKernel* record = Build(RYN_MUSIC_SUSTAIN_MODE);
    record->SetWord(0, value);
    return record;
}

// Has no MIDI form: WriteMidi answers 0 for this kind, as it does for the sustain mode and the
// repeat mode.
CKepEventKernel* CRynMusicEvent::SetChangeMode(uint16_t mode)
{
    CVrxTraceScope trace(kFileId, 10);
    CKepEventKernel* record = Build(RYN_MUSIC_CHANGE_MODE);
    record->SetWord(0, mode);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetRepeatMode(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 11);
    CKepEventKernel* record = Build(RYN_MUSIC_REPEAT_MODE);
    record->SetWord(0, value);
    return record;
}

// The length is parameter 0, with pitch and velocity after it, unlike the argument order. ReadMidi
// never calls this, and WriteMidi answers 0 for the kind.
CKepEventKernel* CRynMusicEvent::SetNote(uint8_t pitch, uint8_t velocity, int32_t length)
{
    CVrxTraceScope trace(kFileId, 12);
    CKepEventKernel* record = Build(RYN_MUSIC_NOTE);
    record->SetInt(0, length);
    record->SetByte(1, pitch);
    record->SetByte(2, velocity);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetKeyPress(uint8_t pitch, uint8_t pressure)
{
    CVrxTraceScope trace(kFileId, 13);
    CKepEventKernel* record = Build(RYN_MUSIC_KEY_PRESSURE);
    record->SetByte(0, pitch);
    record->SetByte(1, pressure);
    return record;
}

// A 14-bit number that WriteMidi sends as two controllers, high 7 bits first: bank 129 goes out as
// 1 and 1.
CKepEventKernel* CRynMusicEvent::SetVoiceBank(uint16_t bank)
{
    CVrxTraceScope trace(kFileId, 14);
    CKepEventKernel* record = Build(RYN_MUSIC_VOICE_BANK);
    record->SetWord(0, bank);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetModWheel(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 15);
    CKepEventKernel* record = Build(RYN_MUSIC_MOD_WHEEL);
    record->SetWord(0, value);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetPortaTime(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 16);
    CKepEventKernel* record = Build(RYN_MUSIC_PORTA_TIME);
    record->SetWord(0, value);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetChanVolume(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 17);
    CKepEventKernel* record = Build(RYN_MUSIC_CHAN_VOLUME);
    record->SetWord(0, value);
    return record;
}

// The middle is 8192, which Describe shows as 0; the pan position uses the same scale.
CKepEventKernel* CRynMusicEvent::SetBalance(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 18);
    CKepEventKernel* record = Build(RYN_MUSIC_BALANCE);
    record->SetWord(0, value);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetPanPos(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 19);
    CKepEventKernel* record = Build(RYN_MUSIC_PAN);
    record->SetWord(0, value);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetExpression(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 20);
    CKepEventKernel* record = Build(RYN_MUSIC_EXPRESSION);
    record->SetWord(0, value);
    return record;
}

// Stores 1 or 0, which WriteMidi turns into the controller values 127 and 0.
CKepEventKernel* CRynMusicEvent::SetSustain(bool on)
{
    CVrxTraceScope trace(kFileId, 21);
    CKepEventKernel* record = Build(RYN_MUSIC_SUSTAIN);
    record->SetByte(0, on ? 1 : 0);
    return record;
}

// The byte is kept as given, but WriteMidi only asks whether it is zero, so 1 and 100 both go out
// as 127. The sostenuto and soft pedals work the same way.
CKepEventKernel* CRynMusicEvent::SetPortamento(uint8_t value)
{
    CVrxTraceScope trace(kFileId, 22);
    CKepEventKernel* record = Build(RYN_MUSIC_PORTAMENTO);
    record->SetByte(0, value);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetSustenuto(uint8_t value)
{
    CVrxTraceScope trace(kFileId, 23);
    CKepEventKernel* record = Build(RYN_MUSIC_SOSTENUTO);
    record->SetByte(0, value);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetSoftPedal(uint8_t value)
{
    CVrxTraceScope trace(kFileId, 24);
    CKepEventKernel* record = Build(RYN_MUSIC_SOFT_PEDAL);
    record->SetByte(0, value);
    return record;
}

// Unlike the pedals, the amount itself is sent, cut to 7 bits; the same holds for the chorus.
CKepEventKernel* CRynMusicEvent::SetReverb(uint8_t value)
{
    CVrxTraceScope trace(kFileId, 25);
    CKepEventKernel* record = Build(RYN_MUSIC_REVERB);
    record->SetByte(0, value);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetChorus(uint8_t value)
{
    CVrxTraceScope trace(kFileId, 26);
    CKepEventKernel* record = Build(RYN_MUSIC_CHORUS);
    record->SetByte(0, value);
    return record;
}

// WriteMidi splits both numbers into 7-bit halves spread over four controllers. Parameter 0 comes
// back from ReadMidi as bend limits, not as this kind.
CKepEventKernel* CRynMusicEvent::SetRpn(uint16_t parameter, uint16_t value)
{
    CVrxTraceScope trace(kFileId, 27);
    CKepEventKernel* record = Build(RYN_MUSIC_RPN);
    record->SetWord(0, parameter);
    record->SetWord(1, value);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetAllCtlrOff()
{
    CVrxTraceScope trace(kFileId, 28);
    return Build(RYN_MUSIC_ALL_CTLR_OFF);
}

CKepEventKernel* CRynMusicEvent::SetAllNoteOff()
{
    CVrxTraceScope trace(kFileId, 29);
    return Build(RYN_MUSIC_ALL_NOTE_OFF);
}

CKepEventKernel* CRynMusicEvent::SetVoice(uint8_t program)
{
    CVrxTraceScope trace(kFileId, 30);
    CKepEventKernel* record = Build(RYN_MUSIC_VOICE);
    record->SetByte(0, program);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetChanPress(uint8_t value)
{
    CVrxTraceScope trace(kFileId, 31);
    CKepEventKernel* record = Build(RYN_MUSIC_CHAN_PRESSURE);
    record->SetByte(0, value);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetBendLimits(uint8_t semitones, uint8_t cents)
{
    CVrxTraceScope trace(kFileId, 32);
    CKepEventKernel* record = Build(RYN_MUSIC_BEND_LIMITS);
    record->SetByte(0, semitones);
    record->SetByte(1, cents);
    return record;
}

// Signed, with the centre at 0, whereas the raw MIDI value has its centre at 8192.
CKepEventKernel* CRynMusicEvent::SetPitchBend(int16_t value)
{
    CVrxTraceScope trace(kFileId, 33);
    CKepEventKernel* record = Build(RYN_MUSIC_PITCH_BEND);
    record->SetShort(0, value);
    return record;
}

// Text goes into the record's data rather than a numbered parameter, here and in the other text
// kinds.
CKepEventKernel* CRynMusicEvent::SetComment(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 34);
    CKepEventKernel* record = Build(RYN_MUSIC_COMMENT);
    record->SetDataString(text);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetCopyright(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 35);
    CKepEventKernel* record = Build(RYN_MUSIC_COPYRIGHT);
    record->SetDataString(text);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetTrackName(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 36);
    CKepEventKernel* record = Build(RYN_MUSIC_TRACK_NAME);
    record->SetDataString(text);
    return record;
}

// Uses both stores: the length as parameter 0 and the text as data. WriteMidi sends the text
// alone.
CKepEventKernel* CRynMusicEvent::SetLyric(int32_t length, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 37);
    CKepEventKernel* record = Build(RYN_MUSIC_LYRIC);
    record->SetInt(0, length);
    record->SetDataString(text);
    return record;
}

CKepEventKernel* CRynMusicEvent::SetMarker(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 38);
    CKepEventKernel* record = Build(RYN_MUSIC_MARKER);
    record->SetDataString(text);
    return record;
}

// Holds a key value, not a count of sharps or flats; WriteMidi converts it with GetKeySignature.
CKepEventKernel* CRynMusicEvent::SetKeySig(uint16_t key)
{
    CVrxTraceScope trace(kFileId, 39);
    CKepEventKernel* record = Build(RYN_MUSIC_KEY_SIG);
    record->SetWord(0, key);
    return record;
}

// Only stream output writes this; the file and preview modes get no message for it.
CKepEventKernel* CRynMusicEvent::SetEndCount()
{
    CVrxTraceScope trace(kFileId, 40);
    return Build(RYN_MUSIC_END_COUNT);
}
