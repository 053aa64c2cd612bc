/*
 * Wraps a CKepEventKernel record as a typed music segment event: notes, chord hits, drums, text,
 * tempo and layout marks. A record's kind fixes its layout, so named attributes are looked up as
 * bits and turned into a slot for that kind, with integer slots first and other value types after
 * them. The Make methods start a fresh record through Build and fill its slots in that fixed
 * order. ConvertTo and Upgrade rebuild a record as another kind from a copy of its old content.
 * Bend kinds also carry a curve in the data block, which has to be resampled when Precision
 * changes.
 */
#include "music/events/RynSegmentEvent.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/basics/MusicTime.h"
#include "music/events/SegmentEventNames.h"
#include "music/theory/RynPitchArray.h"
#include "music/theory/RynPitchBend.h"
#include "platform/core/MulDiv.h"

namespace {
// Goes into the trace scope of each function here together with a number that no other function in
// the file uses. A new function needs a number that is still free.
constexpr uint16_t kFileId = 2020;

// Spelled note codes keep the note in the low byte; chord and scale symbols store them
// with the two bytes exchanged.
uint16_t SwapBytes(int32_t code)
{
    // Keeps the low 16 bits and exchanges their two bytes: 0x0102 becomes 0x0201. Anything above
    // bit 15 is dropped.
    CVrxTraceScope trace(kFileId, 61);
    return uint16_t((uint32_t(code) & 0xFF) << 8 | (uint32_t(code) >> 8 & 0xFF));
}

bool KindHas(uint32_t kind, uint32_t bit)
{
    CVrxTraceScope trace(kFileId, 62);
    return (GetKindAttributes(kind) & bit) != 0;
}

// Reads a value at any position of its record as a signed 32-bit word.
int32_t ReadValue(const CKepEventKernel& kernel, int32_t slot)
{
    CVrxTraceScope trace(kFileId, 63);
    // Slots below the kind's integer count are integers and must go through GetInt; the rest are
    // read as a long, whatever width they were written with.
    if (slot < KepEventIntCount(kernel.GetType()))
        return kernel.GetInt(slot);
    return kernel.GetLong(slot);
}

// Counterpart of ReadValue. Both have to split the slots at the same integer count, because
// ConvertTo reads from one kind's layout and writes into another's.
void WriteValue(CKepEventKernel& kernel, int32_t slot, int32_t value)
{
    CVrxTraceScope trace(kFileId, 64);
    if (slot < KepEventIntCount(kernel.GetType()))
        kernel.SetInt(slot, value);
    else
        kernel.SetLong(slot, value);
}

// Makes a flat curve of two bytes per point, so 5 points give 10 zero bytes. The count must not be
// negative, since the cast to size_t would turn it into a huge size.
std::vector<uint8_t> ZeroCurve(int32_t points)
{
    CVrxTraceScope trace(kFileId, 65);
    return std::vector<uint8_t>(size_t(points) * 2, 0);
}
} // namespace

CKepEventShell* CRynSegmentEvent::CreateObject()
{
    CVrxTraceScope trace(kFileId, 99);
    return new CRynSegmentEvent;
}

// False both when there is no record and when the record's kind is not a current segment kind; the
// old kinds that Upgrade accepts are among the latter.
bool CRynSegmentEvent::IsKnownKind() const
{
    CVrxTraceScope trace(kFileId, 1);
    const CKepEventKernel* kernel = GetKernel();
    return kernel != nullptr && IsSegmentEventKind(kernel->GetType());
}

std::string CRynSegmentEvent::GetKindName(uint32_t kind) const
{
    CVrxTraceScope trace(kFileId, 2);
    // Zero stands for "this event's own kind", so a caller can also ask for the name of some other
    // kind without having a record of it.
    if (kind == 0)
        kind = GetType();
    return GetSegmentKindName(kind);
}

// Returns the mask of attributes that the record's kind has. Without a record the mask is 0, which
// makes bit tests such as HasInterval come out false.
uint32_t CRynSegmentEvent::GetAttributes() const
{
    CVrxTraceScope trace(kFileId, 3);
    const CKepEventKernel* kernel = GetKernel();
    return kernel != nullptr ? GetKindAttributes(kernel->GetType()) : 0;
}

bool CRynSegmentEvent::HasInterval() const
{
    CVrxTraceScope trace(kFileId, 4);
    return (GetAttributes() & RYN_ATTR_INTERVAL) != 0;
}

bool CRynSegmentEvent::HasToneRange() const
{
    CVrxTraceScope trace(kFileId, 5);
    const CKepEventKernel* kernel = GetKernel();
    return kernel != nullptr && KindHasToneRange(kernel->GetType());
}

// Shared by the named getters below, which differ only in the bit they pass. The bit is resolved
// against the record's kind, so callers need not know the layout.
int32_t CRynSegmentEvent::GetAttribute(uint32_t bit) const
{
    CVrxTraceScope trace(kFileId, 6);
    return GetKernelAttribute(GetKernel(), bit);
}

int32_t CRynSegmentEvent::GetPitch() const {
    CVrxTraceScope trace(kFileId, 66);
    return GetAttribute(RYN_ATTR_PITCH);
}
int32_t CRynSegmentEvent::GetDuration() const {
    CVrxTraceScope trace(kFileId, 67);
    return GetAttribute(RYN_ATTR_DURATION);
}
int32_t CRynSegmentEvent::GetTiming() const {
    CVrxTraceScope trace(kFileId, 68);
    return GetAttribute(RYN_ATTR_TIMING);
}
int32_t CRynSegmentEvent::GetVelocity() const {
    CVrxTraceScope trace(kFileId, 69);
    return GetAttribute(RYN_ATTR_VELOCITY);
}
int32_t CRynSegmentEvent::GetDynamic() const {
    CVrxTraceScope trace(kFileId, 70);
    return GetAttribute(RYN_ATTR_DYNAMIC);
}
int32_t CRynSegmentEvent::GetRollDynamic() const {
    CVrxTraceScope trace(kFileId, 71);
    return GetAttribute(RYN_ATTR_ROLL_DYNAMIC);
}
int32_t CRynSegmentEvent::GetDynDepth() const {
    CVrxTraceScope trace(kFileId, 72);
    return GetAttribute(RYN_ATTR_DYN_DEPTH);
}
int32_t CRynSegmentEvent::GetEqualize() const {
    CVrxTraceScope trace(kFileId, 73);
    return GetAttribute(RYN_ATTR_EQUALIZE);
}
int32_t CRynSegmentEvent::GetEqDepth() const {
    CVrxTraceScope trace(kFileId, 74);
    return GetAttribute(RYN_ATTR_EQ_DEPTH);
}
int32_t CRynSegmentEvent::GetInterval() const {
    CVrxTraceScope trace(kFileId, 75);
    return GetAttribute(RYN_ATTR_INTERVAL);
}
int32_t CRynSegmentEvent::GetSlideRate() const {
    CVrxTraceScope trace(kFileId, 76);
    return GetAttribute(RYN_ATTR_SLIDE_RATE);
}
int32_t CRynSegmentEvent::GetLowTone() const {
    CVrxTraceScope trace(kFileId, 77);
    return GetAttribute(RYN_ATTR_LOW_TONE);
}
int32_t CRynSegmentEvent::GetHighTone() const {
    CVrxTraceScope trace(kFileId, 78);
    return GetAttribute(RYN_ATTR_HIGH_TONE);
}
int32_t CRynSegmentEvent::GetBendLimit() const {
    CVrxTraceScope trace(kFileId, 79);
    return GetAttribute(RYN_ATTR_BEND_LIMIT);
}
int32_t CRynSegmentEvent::GetPrecision() const {
    CVrxTraceScope trace(kFileId, 80);
    return GetAttribute(RYN_ATTR_PRECISION);
}
int32_t CRynSegmentEvent::GetSustain() const {
    CVrxTraceScope trace(kFileId, 81);
    return GetAttribute(RYN_ATTR_SUSTAIN);
}

// Does nothing when there is no record or the kind lacks the attribute, so a caller gets no sign
// that the value was not stored.
void CRynSegmentEvent::SetAttribute(uint32_t bit, int32_t value)
{
    CVrxTraceScope trace(kFileId, 7);
    CKepEventKernel* kernel = GetOwnedKernel();
    if (kernel == nullptr)
        return;
    // The same attribute sits in different slots by kind: Velocity is slot 2 in a plain note but
    // slot 3 in a note roll, where Timing takes a slot ahead of it.
    const int32_t slot = GetAttributeSlot(kernel->GetType(), bit);
    if (slot == KEP_NONE)
        return;
    // Has to run before the slot is written: ResampleBendCurve reads the old Precision from the
    // record to know how many points the present curve has.
    if (bit == RYN_ATTR_PRECISION)
        ResampleBendCurve(value);
    if (slot < KepEventIntCount(kernel->GetType()))
        kernel->SetInt(slot, value);
    else
        kernel->SetDword(slot, uint32_t(value));
}

// SetAttribute writes slots past the integers as whole dwords, so the value is cut to a byte here,
// as the uint8_t casts do in the builders: 300 is stored as 44.
void CRynSegmentEvent::SetPitch(int32_t value) {
    CVrxTraceScope trace(kFileId, 82);
    SetAttribute(RYN_ATTR_PITCH, value & 0xFF);
}
void CRynSegmentEvent::SetDuration(int32_t value) {
    CVrxTraceScope trace(kFileId, 83);
    SetAttribute(RYN_ATTR_DURATION, value);
}
void CRynSegmentEvent::SetVelocity(int32_t value) {
    CVrxTraceScope trace(kFileId, 84);
    SetAttribute(RYN_ATTR_VELOCITY, value & 0xFF);
}
// The tones are full 32-bit values in the chord hit layout, so they are passed on without a mask,
// unlike pitch and velocity.
void CRynSegmentEvent::SetLowTone(int32_t value) {
    CVrxTraceScope trace(kFileId, 85);
    SetAttribute(RYN_ATTR_LOW_TONE, value);
}
void CRynSegmentEvent::SetHighTone(int32_t value) {
    CVrxTraceScope trace(kFileId, 86);
    SetAttribute(RYN_ATTR_HIGH_TONE, value);
}
// Stored as given. In strum and human chords it is compared with the duration by GetSpread, while
// in a tool defaults record the same attribute is a packed fraction.
void CRynSegmentEvent::SetTiming(int32_t value) {
    CVrxTraceScope trace(kFileId, 87);
    SetAttribute(RYN_ATTR_TIMING, value);
}
// Sustain is a 16-bit field in the builders, so the upper half is cut off: 70000 is stored as
// 4464.
void CRynSegmentEvent::SetSustain(int32_t value) {
    CVrxTraceScope trace(kFileId, 88);
    SetAttribute(RYN_ATTR_SUSTAIN, value & 0xFFFF);
}

// Gives 0 for kinds without a Bend Limit. A bend chord ignores its limit and uses half the height
// less one, so height 20 gives 9; other kinds multiply, so height 4 with limit 300 gives 1200.
int32_t CRynSegmentEvent::GetBendScale(int32_t height) const
{
    CVrxTraceScope trace(kFileId, 8);
    const uint32_t kind = GetType();
    if (!KindHas(kind, RYN_ATTR_BEND_LIMIT))
        return 0;
    if (kind == RYN_SEG_BEND_CHORD)
        return height / 2 - 1;
    return height * GetBendLimit();
}

// First step of the builders. The type is set before any slot is written because it determines
// which slots are integers. The new record stays with this object, which is why Upgrade can ignore
// the pointer a builder returns.
CKepEventKernel* CRynSegmentEvent::Build(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 9);
    CKepEventKernel* kernel = CreateKernel();
    kernel->SetType(kind);
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeTimeSig(int32_t timeSig)
{
    CVrxTraceScope trace(kFileId, 10);
    CKepEventKernel* kernel = Build(RYN_SEG_TIME_SIG);
    kernel->SetWord(0, uint16_t(timeSig));
    return kernel;
}

// Slots are mode, start factor, end factor. A factor that does not apply is passed as KEP_NONE, as
// Upgrade does for the side an old record did not have.
CKepEventKernel* CRynSegmentEvent::MakeTempoChange(int32_t mode, int32_t startFactor, int32_t endFactor)
{
    CVrxTraceScope trace(kFileId, 11);
    CKepEventKernel* kernel = Build(RYN_SEG_TEMPO_CHANGE);
    kernel->SetByte(0, uint8_t(mode));
    kernel->SetDword(1, uint32_t(startFactor));
    kernel->SetDword(2, uint32_t(endFactor));
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeVolumeChange(int32_t mode, int32_t startFactor, int32_t endFactor)
{
    CVrxTraceScope trace(kFileId, 12);
    CKepEventKernel* kernel = Build(RYN_SEG_VOLUME_CHANGE);
    kernel->SetByte(0, uint8_t(mode));
    kernel->SetDword(1, uint32_t(startFactor));
    kernel->SetDword(2, uint32_t(endFactor));
    return kernel;
}

// The label is kept in the record's data block, not in a slot, so its length does not affect the
// three values before it.
CKepEventKernel* CRynSegmentEvent::MakeSectionMarker(int32_t substyle, int32_t keySignature, int32_t newLine,
    std::string_view label)
{
    CVrxTraceScope trace(kFileId, 13);
    CKepEventKernel* kernel = Build(RYN_SEG_SECTION_MARKER);
    kernel->SetByte(0, uint8_t(substyle));
    kernel->SetWord(1, uint16_t(keySignature));
    kernel->SetDword(2, uint32_t(newLine));
    kernel->SetDataString(label);
    return kernel;
}

// The order of the array is the slot order of the record, and ConvertTo later finds these values
// by attribute bit. Narrow fields keep just their low bits. Timing is a fraction here, not a
// length, and becomes one when ConvertTo scales it by a reference length.
CKepEventKernel* CRynSegmentEvent::MakeToolDefaults(const int32_t (&values)[12])
{
    CVrxTraceScope trace(kFileId, 14);
    CKepEventKernel* kernel = Build(RYN_SEG_TOOL_DEFAULTS);
    kernel->SetByte(0, uint8_t(values[0]));    // Velocity
    kernel->SetWord(1, uint16_t(values[1]));   // Dynamic
    kernel->SetWord(2, uint16_t(values[2]));   // Dynamic (roll)
    kernel->SetByte(3, uint8_t(values[3]));    // Dyn Depth
    kernel->SetLong(4, values[4]);             // Timing, a packed fraction
    kernel->SetWord(5, uint16_t(values[5]));   // Equalize
    kernel->SetByte(6, uint8_t(values[6]));    // EQ Depth
    kernel->SetDword(7, uint32_t(values[7]));  // Interval
    kernel->SetWord(8, uint16_t(values[8]));   // Slide Rate
    kernel->SetWord(9, uint16_t(values[9]));   // Bend Limit
    kernel->SetDword(10, uint32_t(values[10])); // Precision
    kernel->SetWord(11, uint16_t(values[11])); // Sustain
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeChordRange(int32_t voices, int32_t bassPitch, int32_t spacing,
    int32_t continuity, int32_t option)
{
    CVrxTraceScope trace(kFileId, 15);
    CKepEventKernel* kernel = Build(RYN_SEG_CHORD_RANGE);
    kernel->SetDword(0, uint32_t(voices));
    kernel->SetByte(1, uint8_t(bassPitch));
    kernel->SetByte(2, uint8_t(spacing));
    kernel->SetDword(3, uint32_t(continuity));
    kernel->SetWord(4, uint16_t(option));
    return kernel;
}

// The root is stored with its bytes exchanged, but the bass pitch is a single byte and is written
// as is. Without a voicing the data block is not set.
CKepEventKernel* CRynSegmentEvent::MakeChord(int32_t pattern, int32_t root, int32_t bassPitch,
    const CRynPitchArray* voicing)
{
    CVrxTraceScope trace(kFileId, 16);
    CKepEventKernel* kernel = Build(RYN_SEG_CHORD);
    kernel->SetLong(0, pattern);
    kernel->SetWord(1, SwapBytes(root));
    kernel->SetByte(2, uint8_t(bassPitch));
    if (voicing != nullptr)
        kernel->SetDataArray(voicing->GetByteArray());
    return kernel;
}

// Writes the fields that the chord hit kinds share. Kinds with Timing must set slot 1 themselves
// afterwards, and kinds with extra fields add them after EQ Depth.
CKepEventKernel* CRynSegmentEvent::BuildChordHit(uint32_t kind, int32_t duration, int32_t lowTone,
    int32_t highTone, int32_t velocity, int32_t equalize, int32_t eqDepth)
{
    CVrxTraceScope trace(kFileId, 17);
    // Every hit kind starts Duration[, Timing], Low Tone, High Tone, Velocity, Equalize, EQ Depth.
    CKepEventKernel* kernel = Build(kind);
    // Equals the slot of Low Tone. With Duration as the one integer it is 1, so the shared fields
    // fill slots 1 to 5 and extras start at 6. With Timing as a second integer it is 2, and they
    // fill slots 2 to 6.
    const int first = KepEventIntCount(kind);
    kernel->SetInt(0, duration);
    kernel->SetDword(first, uint32_t(lowTone));
    kernel->SetDword(first + 1, uint32_t(highTone));
    kernel->SetByte(first + 2, uint8_t(velocity));
    kernel->SetWord(first + 3, uint16_t(equalize));
    kernel->SetByte(first + 4, uint8_t(eqDepth));
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeChordHit(int32_t duration, int32_t lowTone, int32_t highTone,
    int32_t velocity, int32_t equalize, int32_t eqDepth)
{
    CVrxTraceScope trace(kFileId, 18);
    return BuildChordHit(RYN_SEG_CHORD_HIT, duration, lowTone, highTone, velocity, equalize, eqDepth);
}

CKepEventKernel* CRynSegmentEvent::MakeStrumChord(int32_t duration, int32_t timing, int32_t lowTone,
    int32_t highTone, int32_t velocity, int32_t equalize, int32_t eqDepth)
{
    CVrxTraceScope trace(kFileId, 19);
    CKepEventKernel* kernel
        = BuildChordHit(RYN_SEG_STRUM_CHORD, duration, lowTone, highTone, velocity, equalize, eqDepth);
    // BuildChordHit leaves this slot alone; it only moves the shared fields up by one to make room
    // for it.
    kernel->SetInt(1, timing);
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeSlideChord(int32_t duration, int32_t lowTone, int32_t highTone,
    int32_t velocity, int32_t equalize, int32_t eqDepth, int32_t interval, int32_t slideRate)
{
    CVrxTraceScope trace(kFileId, 20);
    CKepEventKernel* kernel
        = BuildChordHit(RYN_SEG_SLIDE_CHORD, duration, lowTone, highTone, velocity, equalize, eqDepth);
    // Slot 6 is the first after EQ Depth in a kind with a single integer. Interval is written as a
    // signed long, so a downward slide keeps its negative value.
    kernel->SetLong(6, interval);
    kernel->SetWord(7, uint16_t(slideRate));
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeVibratoChord(int32_t duration, int32_t lowTone, int32_t highTone,
    int32_t velocity, int32_t equalize, int32_t eqDepth, int32_t dynamic, int32_t depth)
{
    CVrxTraceScope trace(kFileId, 21);
    CKepEventKernel* kernel
        = BuildChordHit(RYN_SEG_VIBRATO_CHORD, duration, lowTone, highTone, velocity, equalize, eqDepth);
    kernel->SetWord(6, uint16_t(dynamic));
    kernel->SetByte(7, uint8_t(depth));
    return kernel;
}

// Packs the points into the data block in the same form that ResampleBendCurve writes.
// Reinterpreting the pointer changes just the sign reading, so 0xFFFF is passed on as -1 with its
// bits intact.
void CRynSegmentEvent::SetBendCurve(CKepEventKernel* kernel, int32_t precision, const uint16_t* points)
{
    CVrxTraceScope trace(kFileId, 22);
    std::vector<uint8_t> data;
    // Points are written as their 16-bit patterns, high byte first.
    RynPackBendValues(data, precision, reinterpret_cast<const int16_t*>(points));
    kernel->SetDataArray(data);
}

CKepEventKernel* CRynSegmentEvent::MakeBendChord(int32_t duration, int32_t lowTone, int32_t highTone,
    int32_t velocity, int32_t equalize, int32_t eqDepth, int32_t bendLimit, int32_t precision,
    const uint16_t* points)
{
    CVrxTraceScope trace(kFileId, 23);
    CKepEventKernel* kernel
        = BuildChordHit(RYN_SEG_BEND_CHORD, duration, lowTone, highTone, velocity, equalize, eqDepth);
    // Clamped before both uses so that the stored Precision matches the number of points packed.
    // The points array must hold the clamped number: a request for 1 uses 3 points, one for 100
    // uses 48.
    precision = std::clamp(precision, kRynMinBendPoints, kRynMaxBendPoints);
    kernel->SetWord(6, uint16_t(bendLimit));
    kernel->SetDword(7, uint32_t(precision));
    SetBendCurve(kernel, precision, points);
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeHumanChord(int32_t duration, int32_t timing, int32_t lowTone,
    int32_t highTone, int32_t velocity, int32_t equalize, int32_t eqDepth)
{
    CVrxTraceScope trace(kFileId, 24);
    CKepEventKernel* kernel
        = BuildChordHit(RYN_SEG_HUMAN_CHORD, duration, lowTone, highTone, velocity, equalize, eqDepth);
    kernel->SetInt(1, timing);
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeSustainChord(int32_t duration, int32_t lowTone, int32_t highTone,
    int32_t velocity, int32_t equalize, int32_t eqDepth, int32_t sustain)
{
    CVrxTraceScope trace(kFileId, 25);
    CKepEventKernel* kernel
        = BuildChordHit(RYN_SEG_SUSTAIN_CHORD, duration, lowTone, highTone, velocity, equalize, eqDepth);
    kernel->SetWord(6, uint16_t(sustain));
    return kernel;
}

// Same first two slots as a chord: the pattern, then the root with its bytes exchanged.
CKepEventKernel* CRynSegmentEvent::MakeScale(int32_t pattern, int32_t root)
{
    CVrxTraceScope trace(kFileId, 26);
    CKepEventKernel* kernel = Build(RYN_SEG_SCALE);
    kernel->SetLong(0, pattern);
    kernel->SetWord(1, SwapBytes(root));
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeNoteRange(int32_t lowestPitch, int32_t highestPitch)
{
    CVrxTraceScope trace(kFileId, 27);
    CKepEventKernel* kernel = Build(RYN_SEG_NOTE_RANGE);
    kernel->SetByte(0, uint8_t(lowestPitch));
    kernel->SetByte(1, uint8_t(highestPitch));
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeNote(int32_t duration, int32_t note, int32_t velocity)
{
    CVrxTraceScope trace(kFileId, 28);
    CKepEventKernel* kernel = Build(RYN_SEG_NOTE);
    kernel->SetInt(0, duration);
    kernel->SetByte(1, uint8_t(note));
    kernel->SetByte(2, uint8_t(velocity));
    return kernel;
}

// Timing is a second integer, which moves note and velocity to slots 2 and 3. The dynamic here is
// the roll dynamic, for which a tool defaults record has a slot separate from the ordinary one.
CKepEventKernel* CRynSegmentEvent::MakeNoteRoll(int32_t duration, int32_t timing, int32_t note, int32_t velocity,
    int32_t rollDynamic, int32_t depth)
{
    CVrxTraceScope trace(kFileId, 29);
    CKepEventKernel* kernel = Build(RYN_SEG_NOTE_ROLL);
    kernel->SetInt(0, duration);
    kernel->SetInt(1, timing);
    kernel->SetByte(2, uint8_t(note));
    kernel->SetByte(3, uint8_t(velocity));
    kernel->SetWord(4, uint16_t(rollDynamic));
    kernel->SetByte(5, uint8_t(depth));
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeDynamicNote(int32_t duration, int32_t note, int32_t velocity,
    int32_t dynamic, int32_t depth)
{
    CVrxTraceScope trace(kFileId, 30);
    CKepEventKernel* kernel = Build(RYN_SEG_DYNAMIC_NOTE);
    kernel->SetInt(0, duration);
    kernel->SetByte(1, uint8_t(note));
    kernel->SetByte(2, uint8_t(velocity));
    kernel->SetWord(3, uint16_t(dynamic));
    kernel->SetByte(4, uint8_t(depth));
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeSlideNote(int32_t duration, int32_t note, int32_t velocity,
    int32_t interval, int32_t slideRate)
{
    CVrxTraceScope trace(kFileId, 31);
    CKepEventKernel* kernel = Build(RYN_SEG_SLIDE_NOTE);
    kernel->SetInt(0, duration);
    kernel->SetByte(1, uint8_t(note));
    kernel->SetByte(2, uint8_t(velocity));
    kernel->SetLong(3, interval);
    kernel->SetWord(4, uint16_t(slideRate));
    return kernel;
}

// Uses the same layout as MakeDynamicNote; the kind alone tells the two apart.
CKepEventKernel* CRynSegmentEvent::MakeVibratoNote(int32_t duration, int32_t note, int32_t velocity,
    int32_t dynamic, int32_t depth)
{
    CVrxTraceScope trace(kFileId, 32);
    CKepEventKernel* kernel = Build(RYN_SEG_VIBRATO_NOTE);
    kernel->SetInt(0, duration);
    kernel->SetByte(1, uint8_t(note));
    kernel->SetByte(2, uint8_t(velocity));
    kernel->SetWord(3, uint16_t(dynamic));
    kernel->SetByte(4, uint8_t(depth));
    return kernel;
}

// Precision is clamped first, as in MakeBendChord, and the points array must be long enough for
// the clamped number.
CKepEventKernel* CRynSegmentEvent::MakeBendNote(int32_t duration, int32_t note, int32_t velocity,
    int32_t bendLimit, int32_t precision, const uint16_t* points)
{
    CVrxTraceScope trace(kFileId, 33);
    CKepEventKernel* kernel = Build(RYN_SEG_BEND_NOTE);
    precision = std::clamp(precision, kRynMinBendPoints, kRynMaxBendPoints);
    kernel->SetInt(0, duration);
    kernel->SetByte(1, uint8_t(note));
    kernel->SetByte(2, uint8_t(velocity));
    kernel->SetWord(3, uint16_t(bendLimit));
    kernel->SetDword(4, uint32_t(precision));
    SetBendCurve(kernel, precision, points);
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeSustainNote(int32_t duration, int32_t note, int32_t velocity,
    int32_t sustain)
{
    CVrxTraceScope trace(kFileId, 34);
    CKepEventKernel* kernel = Build(RYN_SEG_SUSTAIN_NOTE);
    kernel->SetInt(0, duration);
    kernel->SetByte(1, uint8_t(note));
    kernel->SetByte(2, uint8_t(velocity));
    kernel->SetWord(3, uint16_t(sustain));
    return kernel;
}

// The drum list is the data block itself, one byte per drum. A count of zero or less gives a kit
// without data. A positive count with a null pointer reports an assertion and also returns a kit
// without data, so the result does not show the failure.
CKepEventKernel* CRynSegmentEvent::MakeDrumKit(int32_t count, const uint8_t* drums)
{
    CVrxTraceScope trace(kFileId, 35);
    CKepEventKernel* kernel = Build(RYN_SEG_DRUM_KIT);
    if (count > 0 && drums == nullptr) {
        AssertFail(1);
        return kernel;
    }
    if (count > 0)
        kernel->SetData(count, drums);
    return kernel;
}

// Same slots as MakeNote, with the drum in the place of the note. MakeDrumRoll follows
// MakeNoteRoll in the same way.
CKepEventKernel* CRynSegmentEvent::MakeDrumBeat(int32_t duration, int32_t drum, int32_t velocity)
{
    CVrxTraceScope trace(kFileId, 36);
    CKepEventKernel* kernel = Build(RYN_SEG_DRUM_BEAT);
    kernel->SetInt(0, duration);
    kernel->SetByte(1, uint8_t(drum));
    kernel->SetByte(2, uint8_t(velocity));
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeDrumRoll(int32_t duration, int32_t timing, int32_t drum, int32_t velocity,
    int32_t rollDynamic, int32_t depth)
{
    CVrxTraceScope trace(kFileId, 37);
    CKepEventKernel* kernel = Build(RYN_SEG_DRUM_ROLL);
    kernel->SetInt(0, duration);
    kernel->SetInt(1, timing);
    kernel->SetByte(2, uint8_t(drum));
    kernel->SetByte(3, uint8_t(velocity));
    kernel->SetWord(4, uint16_t(rollDynamic));
    kernel->SetByte(5, uint8_t(depth));
    return kernel;
}

CKepEventKernel* CRynSegmentEvent::MakeLyricLayout(int32_t characterWidth, int32_t minimumDuration,
    int32_t sectionNewlines, int32_t lineEndMarks)
{
    CVrxTraceScope trace(kFileId, 38);
    CKepEventKernel* kernel = Build(RYN_SEG_LYRIC_LAYOUT);
    kernel->SetDword(0, uint32_t(characterWidth));
    kernel->SetLong(1, minimumDuration);
    kernel->SetDword(2, uint32_t(sectionNewlines));
    kernel->SetDword(3, uint32_t(lineEndMarks));
    return kernel;
}

// The text lives in the data block, from where ConvertTo copies it to another kind that has text.
CKepEventKernel* CRynSegmentEvent::MakeText(int32_t duration, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 39);
    CKepEventKernel* kernel = Build(RYN_SEG_TEXT);
    kernel->SetInt(0, duration);
    kernel->SetDataString(text);
    return kernel;
}

// Changes the kind in place, keeping what both kinds share and filling gaps from the tool
// defaults. It returns false, before any value is changed, for a missing record, a defaults record
// of the wrong kind, an unchanged or unknown kind, or a kind of another family.
bool CRynSegmentEvent::ConvertTo(uint32_t newKind, const CKepEventKernel* toolDefaults, int32_t referenceLength)
{
    CVrxTraceScope trace(kFileId, 40);
    CKepEventKernel* kernel = GetOwnedKernel();
    if (kernel == nullptr || toolDefaults == nullptr || toolDefaults->GetType() != RYN_SEG_TOOL_DEFAULTS)
        return false;
    const uint32_t oldKind = kernel->GetType();
    if (oldKind == newKind || !IsSegmentEventKind(oldKind) || !IsSegmentEventKind(newKind)
        || KepEventFamily(oldKind) != KepEventFamily(newKind))
        return false;

    // The values are read from this copy because the record itself is given its new type and
    // rewritten below.
    const CKepEventKernel old = *kernel;
    const uint32_t oldMask = GetKindAttributes(oldKind);
    kernel->SetType(newKind);
    kernel->CopyFlags(old);
    const uint32_t newMask = GetKindAttributes(newKind);
    for (int shift = 31; shift >= 0; --shift) {
        const uint32_t bit = 1u << shift;
        if ((newMask & bit) == 0)
            continue;
        // Text and curve occupy the data block and have no slot to copy, so they are handled apart
        // from the numeric attributes.
        if (bit == RYN_ATTR_TEXT || bit == RYN_ATTR_BEND_CURVE) {
            if ((oldMask & bit) != 0)
                kernel->SetDataArray(old.GetDataArray());
            else if (bit == RYN_ATTR_BEND_CURVE) {
                // A kind that gains a curve starts with a flat one sized by the default Precision.
                // The lower bound of 0 keeps a negative value away from ZeroCurve, the upper one
                // limits the size of the record.
                const int32_t points
                    = std::clamp(int32_t(GetKernelAttribute(toolDefaults, RYN_ATTR_PRECISION)), 0, kRynMaxBendPoints);
                kernel->SetDataArray(ZeroCurve(points));
            }
            continue;
        }
        const int32_t newSlot = GetAttributeSlot(newKind, bit);
        if (newSlot == KEP_NONE)
            continue;
        const int32_t oldSlot = GetAttributeSlot(oldKind, bit);
        // The old value wins over the default. An attribute that neither the old kind nor the tool
        // defaults supply is left as it was after SetType.
        if (oldSlot != KEP_NONE) {
            WriteValue(*kernel, newSlot, ReadValue(old, oldSlot));
        } else if ((bit & RYN_TOOL_DEFAULT_ATTRIBUTES) != 0) {
            // Each bit in RYN_TOOL_DEFAULT_ATTRIBUTES needs a slot in the tool defaults layout,
            // because the looked-up slot is used directly.
            int32_t value = ReadValue(*toolDefaults, GetAttributeSlot(RYN_SEG_TOOL_DEFAULTS, bit));
            // The default is a fraction of referenceLength, and the result is held between 1 and
            // that length. With a length of 480, a scaled 700 becomes 480 and a scaled 0 becomes
            // 1; a length of 0 or less also ends at 1.
            if (bit == RYN_ATTR_TIMING) {
                value = std::min(ScaleByFraction(value, referenceLength), referenceLength);
                if (value <= 0)
                    value = 1;
            }
            WriteValue(*kernel, newSlot, value);
        }
    }
    return true;
}

// Rebuilds a record of an old kind as the current kind, leaving the result in this object. It
// returns false and builds nothing for null, for a kind that is already current, and for a kind it
// does not know.
bool CRynSegmentEvent::Upgrade(const CKepEventKernel* legacy)
{
    CVrxTraceScope trace(kFileId, 41);
    if (legacy == nullptr)
        return false;
    const uint32_t kind = legacy->GetType();
    // The old kinds must stay outside IsSegmentEventKind, or their records would be turned away
    // here.
    if (IsSegmentEventKind(kind))
        return false;
    // The legacy record may be this facade's own, which the builders reset.
    const CKepEventKernel old = *legacy;
    switch (kind) {
    case RYN_SEG_OLD_TEMPO_CHANGE:
    case RYN_SEG_OLD_VOLUME_CHANGE: {
        // The old record has a single factor, and its mode decides which side that belongs to.
        // Mode 1 makes it the end factor with no start; any other mode is stored as 0 and makes it
        // the start factor with no end.
        const int32_t factor = old.GetLong(1);
        const bool ramp = old.GetByte(0) == 1;
        const int32_t mode = ramp ? 1 : 0;
        const int32_t start = ramp ? KEP_NONE : factor;
        const int32_t end = ramp ? factor : KEP_NONE;
        if (kind == RYN_SEG_OLD_TEMPO_CHANGE)
            MakeTempoChange(mode, start, end);
        else
            MakeVolumeChange(mode, start, end);
        return true;
    }
    case RYN_SEG_OLD_TOOL_DEFAULTS: {
        int32_t v[11];
        for (int i = 0; i < 11; ++i)
            v[i] = old.GetLong(i);
        // The old layout had one dynamic, so v[1] fills both the ordinary and the roll dynamic.
        // Everything after it moves up one place: v[2] lands in slot 3 and v[10] in slot 11.
        const int32_t values[12] = {v[0], v[1], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
        MakeToolDefaults(values);
        return true;
    }
    case RYN_SEG_OLD_SECTION_MARKER: {
        // The old marker supplies no key signature, so 0 is stored; its second value is the
        // new-line setting, now in slot 2.
        MakeSectionMarker(old.GetByte(0), 0, old.GetLong(1), old.GetDataString());
        return true;
    }
    case RYN_SEG_OLD_LYRIC_LAYOUT: {
        MakeLyricLayout(old.GetLong(0), old.GetLong(1), 0, 15);
        return true;
    }
    default:
        return false;
    }
}

// Reports how far the event reaches before and after its position. Most kinds give 0 and the
// duration; strum and human chords can widen this by their timing. Both results are 0 for an
// unknown kind.
void CRynSegmentEvent::GetSpread(int32_t& before, int32_t& after) const
{
    CVrxTraceScope trace(kFileId, 42);
    before = 0;
    after = 0;
    const uint32_t kind = GetType();
    if (!IsSegmentEventKind(kind))
        return;
    const int32_t duration = GetDuration();
    after = duration;
    if (kind != RYN_SEG_STRUM_CHORD && kind != RYN_SEG_HUMAN_CHORD)
        return;
    // Tones and timing of a record read from a file may hold any 32-bit values: the tone
    // count wraps as 32-bit arithmetic does, and the covered span saturates.
    const int32_t count = int32_t(uint32_t(GetHighTone()) - uint32_t(GetLowTone()) + 1u);
    // One tone has nothing to spread over, and a high tone below the low one, or a count that
    // wrapped negative, is treated the same way.
    if (count <= 1)
        return;
    // MulDiv(|timing|, count - 1, 2) in 64 bits, held to the largest tick.
    const int64_t product = std::abs(int64_t {GetTiming()}) * (count - 1);
    const int32_t spread = int32_t(std::min<int64_t>((product + 1) / 2, INT32_MAX));
    if (kind == RYN_SEG_STRUM_CHORD) {
        before = spread;
        // With duration 60 and a spread of 75 the reach after becomes 135; with a spread of 40 it
        // stays 60.
        if (before >= duration)
            after = int32_t(std::min<int64_t>(int64_t {duration} + before, INT32_MAX));
    } else {
        // A human chord reaches back by at most half its duration: duration 60 with a spread of 75
        // gives 30.
        before = std::min(duration / 2, spread);
    }
}

// Replaces the curve with one of count points that follows the old shape. Precision itself is not
// written here; SetAttribute does that afterwards.
void CRynSegmentEvent::ResampleBendCurve(int32_t count)
{
    CVrxTraceScope trace(kFileId, 43);
    CKepEventKernel* kernel = GetOwnedKernel();
    if (kernel == nullptr || !KindHas(kernel->GetType(), RYN_ATTR_PRECISION)) {
        AssertFail(2);
        return;
    }
    // Precision is kept to 3..48 everywhere a curve is built, so a larger count cannot
    // blow up the record; a record read from a file may hold fewer points than its
    // Precision says, and only the points it holds are resampled.
    count = std::min(count, kRynMaxBendPoints);
    const int32_t precision = std::min(GetKernelAttribute(kernel, RYN_ATTR_PRECISION), kernel->GetDataSize() / 2);
    // With fewer than three points on either side there is no shape to carry over, so a flat curve
    // replaces it, itself never shorter than three points.
    if (precision < kRynMinBendPoints || count < kRynMinBendPoints) {
        kernel->SetDataArray(ZeroCurve(std::max(count, kRynMinBendPoints)));
        return;
    }
    const int32_t step = precision - 1;
    CRynPitchBend curve;
    // A length of step * (count - 1) puts all sample positions on whole numbers. Going from 5
    // points to 9, step is 4 and the length 32, so the samples fall at 0, 4, 8 and so on, with the
    // last exactly at 32.
    curve.SetFromData(step * (count - 1), precision, kernel->GetData());
    std::vector<int16_t> points;
    points.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        points.push_back(int16_t(curve.GetValue(i * step)));
    std::vector<uint8_t> data;
    RynPackBendValues(data, count, points.data());
    kernel->SetDataArray(data);
}
