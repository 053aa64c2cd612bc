/*
 * Stores and reads the notes, rests, texts and control marks of a staff as typed records with
 * numbered values. The Make methods create a record, set its kind and fill it; from then on the
 * kind decides what an index means, so readers and writers test it first. Readers give a fixed
 * fallback for a null record or a kind without the value, and writers leave such a record alone.
 * Separate functions classify note value codes and turn a percentage into a dynamics mark.
 */
#include "music/notation/RynStaffEvent.h"

#include "common/VrxTraceScope.h"
#include "framework/settings/KepStaticTables.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 3101;

// Zero matches none of the four kinds, so the tests below are false for a null record and the
// readers need no null check of their own.
uint32_t KindOf(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 5);
    return item != nullptr ? item->GetType() : 0;
}
bool IsNote(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 6);
    return KindOf(item) == RYN_STAFF_NOTE;
}
bool IsRest(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 7);
    return KindOf(item) == RYN_STAFF_REST;
}
bool IsText(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 8);
    return KindOf(item) == RYN_STAFF_TEXT;
}
bool IsMark(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 9);
    return KindOf(item) == RYN_STAFF_MARK;
}

// Note item value indexes.
enum NoteIndex { kDuration = 0, kTieIn = 1, kTieOut = 2, kPitch = 3, kHeadUp = 4, kHeadDown = 5, kPosition = 6,
                 // Duration and ties are ints, pitch and accidental bytes, the others longs; a
                 // reader must use the same accessor type as the writer. Rests and marks number
                 // their values differently, so these names hold for notes only, apart from the
                 // duration at 0, which rests and texts share.
                 kOctave = 7, kAccidental = 8, kAccidentalOffset = 9, kNoteValue = 10 };
} // namespace

bool IsStaffKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 10);
    return kind == RYN_STAFF_NOTE || kind == RYN_STAFF_REST || kind == RYN_STAFF_TEXT || kind == RYN_STAFF_MARK;
}

// A dot adds half the length, which makes the numerator 3, or 6 for the dotted whole: 0x30002 is
// 3/2 of a quarter, a dotted quarter.
bool IsDottedValue(int32_t value)
{
    CVrxTraceScope trace(kFileId, 11);
    switch (value) {
    case 0x30001: case 0x30002: case 0x30004: case 0x30008: case 0x30010: case 0x60001:
        return true;
    default:
        return false;
    }
}

// A triplet note lasts two thirds of its plain value, which leaves a factor of 3 in the
// denominator: 0x20003 is 2/3 of a quarter, the quarter triplet, and 0x10018 is 1/24, the
// sixty-fourth triplet.
bool IsTripletValue(int32_t value)
{
    CVrxTraceScope trace(kFileId, 12);
    switch (value) {
    case 0x10003: case 0x10006: case 0x1000C: case 0x10018: case 0x20003: case 0x40003:
        return true;
    default:
        return false;
    }
}

// Lists the values shorter than a whole note. The whole note 0x40001, the dotted whole 0x60001 and
// unknown codes give false.
bool ValueHasStem(int32_t value)
{
    CVrxTraceScope trace(kFileId, 13);
    switch (value) {
    case 0x30001: case 0x20001: case 0x30002: case 0x40003: case 0x10001: case 0x30004: case 0x20003:
    case 0x10002: case 0x30008: case 0x10003: case 0x10004: case 0x30010: case 0x10006: case 0x10008:
    case 0x1000C: case 0x10010: case 0x10018:
        return true;
    default:
        return false;
    }
}

// Flags follow the written shape, not the exact length: the eighth 0x10002, its triplet 0x10003
// and the dotted eighth 0x30004 have one each. Quarters, longer values and unknown codes have
// none.
int ValueFlagCount(int32_t value)
{
    CVrxTraceScope trace(kFileId, 14);
    switch (value) {
    case 0x10002: case 0x10003: case 0x30004: return 1;
    case 0x10004: case 0x10006: case 0x30008: return 2;
    case 0x10008: case 0x1000C: case 0x30010: return 3;
    case 0x10010: case 0x10018: return 4;
    default: return 0;
    }
}

// The table runs from loud to soft: 95 gives index 0, 89 gives (99 - 89) / 10 = 1, 30 gives 6 and
// 29 gives 7. Without the case for 90 and above, 109 would already give index -1.
const char* GetDynamicsMark(int32_t percent)
{
    CVrxTraceScope trace(kFileId, 15);
    if (percent < 0) return "";
    // One mark per ten percent from 90 down to 30, "ppp" below.
    const int32_t step = percent >= 90 ? 0 : percent < 30 ? 7 : (99 - percent) / 10;
    return kKepDynamicsMarks[step];
}

CRynStaffEvent::~CRynStaffEvent() = default;

CKepEventShell* CRynStaffEvent::CreateObject()
{
    CVrxTraceScope trace(kFileId, 40);
    return new CRynStaffEvent;
}

bool CRynStaffEvent::IsValid() const
{
    CVrxTraceScope trace(kFileId, 16);
    const CKepEventKernel* kernel = GetKernel();
    return kernel != nullptr && IsStaffKind(kernel->GetType());
}

std::string CRynStaffEvent::GetName(uint32_t) const {
    CVrxTraceScope trace(kFileId, 17);
    return std::string();
}

void CRynStaffEvent::MakeNote(int pitch, int32_t headUp, int32_t headDown, int32_t position, int32_t octaveShift,
                              int32_t accidental, int32_t accidentalOffset, int32_t duration, int32_t tieIn,
                              int32_t tieOut, int32_t value)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepEventKernel* item = CreateKernel();
    item->SetType(RYN_STAFF_NOTE);
    item->SetInt(kDuration, duration);
    item->SetInt(kTieIn, tieIn);
    item->SetInt(kTieOut, tieOut);
    item->SetByte(kPitch, uint8_t(pitch));
    item->SetLong(kHeadUp, headUp);
    item->SetLong(kHeadDown, headDown);
    item->SetLong(kPosition, position);
    item->SetLong(kOctave, octaveShift);
    // This depends on the type set above, since WriteAccidental ignores a record that is not a
    // note.
    WriteAccidental(item, accidental);
    item->SetLong(kAccidentalOffset, accidentalOffset);
    item->SetLong(kNoteValue, value);
}

// Index 0 is the duration, 1 the head offset and 2 the note value; the static readers and writers
// repeat these plain numbers, so a change here must be made there too.
void CRynStaffEvent::MakeRest(int32_t duration, int32_t offset, int32_t value)
{
    CVrxTraceScope trace(kFileId, 2);
    CKepEventKernel* item = CreateKernel();
    item->SetType(RYN_STAFF_REST);
    item->SetInt(0, duration);
    item->SetLong(1, offset);
    item->SetLong(2, value);
}

void CRynStaffEvent::MakeText(int32_t duration, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 3);
    CKepEventKernel* item = CreateKernel();
    item->SetType(RYN_STAFF_TEXT);
    item->SetInt(0, duration);
    item->SetDataString(text);
}

void CRynStaffEvent::MakeControlMark(int32_t volume, int32_t tempo, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepEventKernel* item = CreateKernel();
    item->SetType(RYN_STAFF_MARK);
    item->SetLong(0, volume);
    item->SetLong(1, tempo);
    item->SetDataString(text);
}

void CRynStaffEvent::SetVolume(int32_t volume)
{
    CVrxTraceScope trace(kFileId, 18);
    if (IsMark(GetOwnedKernel())) GetOwnedKernel()->SetLong(0, volume);
}

void CRynStaffEvent::SetTempo(int32_t tempo)
{
    CVrxTraceScope trace(kFileId, 19);
    if (IsMark(GetOwnedKernel())) GetOwnedKernel()->SetLong(1, tempo);
}

int32_t CRynStaffEvent::Duration(const CKepEventKernel* item)
{
    CVrxTraceScope trace(kFileId, 20);
    return IsNote(item) || IsRest(item) || IsText(item) ? item->GetInt(0) : 0;
}

int32_t CRynStaffEvent::NoteValue(const CKepEventKernel* item)
{
    CVrxTraceScope trace(kFileId, 21);
    if (IsNote(item)) return item->GetLong(kNoteValue);
    if (IsRest(item)) return item->GetLong(2);
    return 0;
}

int32_t CRynStaffEvent::HeadOffset(const CKepEventKernel* item)
{
    CVrxTraceScope trace(kFileId, 22);
    if (IsNote(item)) return item->GetLong(kHeadUp);
    if (IsRest(item)) return item->GetLong(1);
    return 0;
}

int32_t CRynStaffEvent::HeadOffsetDown(const CKepEventKernel* item)
{
    CVrxTraceScope trace(kFileId, 23);
    return IsNote(item) ? item->GetLong(kHeadDown) : 0;
}

// The fallback 128 is one past the highest MIDI pitch, so it cannot be mistaken for a real note.
int CRynStaffEvent::Pitch(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 24);
    return IsNote(item) ? item->GetByte(kPitch) : 128;
}

int32_t CRynStaffEvent::Position(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 25);
    return IsNote(item) ? item->GetLong(kPosition) : 0;
}

int32_t CRynStaffEvent::OctaveShift(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 26);
    return IsNote(item) ? item->GetLong(kOctave) : 0;
}

int32_t CRynStaffEvent::Accidental(const CKepEventKernel* item)
{
    CVrxTraceScope trace(kFileId, 27);
    if (!IsNote(item)) return 0;
    const uint8_t code = item->GetByte(kAccidental);
    // Flats are stored in two's complement, so the byte 0xFF reads back as -1. The natural sign
    // 0x80 would become -128 that way and is therefore returned before the signed cast.
    return code == RYN_STAFF_NATURAL ? RYN_STAFF_NATURAL : int32_t(int8_t(code));
}

int32_t CRynStaffEvent::AccidentalOffset(const CKepEventKernel* item)
{
    CVrxTraceScope trace(kFileId, 28);
    return IsNote(item) ? item->GetLong(kAccidentalOffset) : 0;
}

int32_t CRynStaffEvent::Tie(const CKepEventKernel* item, bool tieIn)
{
    CVrxTraceScope trace(kFileId, 29);
    return IsNote(item) ? item->GetInt(tieIn ? kTieIn : kTieOut) : 0;
}

int32_t CRynStaffEvent::Volume(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 30);
    return IsMark(item) ? item->GetLong(0) : KEP_NONE;
}

int32_t CRynStaffEvent::Tempo(const CKepEventKernel* item) {
    CVrxTraceScope trace(kFileId, 31);
    return IsMark(item) ? item->GetLong(1) : KEP_NONE;
}

std::string CRynStaffEvent::Text(const CKepEventKernel* item)
{
    CVrxTraceScope trace(kFileId, 32);
    return IsText(item) || IsMark(item) ? item->GetDataString() : std::string();
}

// Marks must stay excluded: their index 0 holds the volume, which a duration would overwrite.
void CRynStaffEvent::WriteDuration(CKepEventKernel* item, int32_t duration)
{
    CVrxTraceScope trace(kFileId, 33);
    if (IsNote(item) || IsRest(item) || IsText(item)) item->SetInt(0, duration);
}

void CRynStaffEvent::WriteNoteValue(CKepEventKernel* item, int32_t value)
{
    CVrxTraceScope trace(kFileId, 34);
    if (IsNote(item))
        item->SetLong(kNoteValue, value);
    else if (IsRest(item))
        item->SetLong(2, value);
}

void CRynStaffEvent::WriteHeadOffset(CKepEventKernel* item, int32_t offset)
{
    CVrxTraceScope trace(kFileId, 35);
    if (IsNote(item))
        item->SetLong(kHeadUp, offset);
    else if (IsRest(item))
        item->SetLong(1, offset);
}

void CRynStaffEvent::WriteHeadOffsetDown(CKepEventKernel* item, int32_t offset)
{
    CVrxTraceScope trace(kFileId, 36);
    if (IsNote(item)) item->SetLong(kHeadDown, offset);
}

// Only the low byte is kept: -2 is stored as 0xFE and RYN_STAFF_NATURAL as 0x80, the forms that
// Accidental reads back.
void CRynStaffEvent::WriteAccidental(CKepEventKernel* item, int32_t accidental)
{
    CVrxTraceScope trace(kFileId, 37);
    if (IsNote(item)) item->SetByte(kAccidental, uint8_t(accidental));
}

void CRynStaffEvent::WriteAccidentalOffset(CKepEventKernel* item, int32_t offset)
{
    CVrxTraceScope trace(kFileId, 38);
    if (IsNote(item)) item->SetLong(kAccidentalOffset, offset);
}

// Replaces both ties together. In a rest, indexes 1 and 2 hold the head offset and the note value,
// hence the kind test.
void CRynStaffEvent::WriteTies(CKepEventKernel* item, int32_t tieIn, int32_t tieOut)
{
    CVrxTraceScope trace(kFileId, 39);
    if (!IsNote(item)) return;
    item->SetInt(kTieIn, tieIn);
    item->SetInt(kTieOut, tieOut);
}
