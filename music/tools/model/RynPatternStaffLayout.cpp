/*
 * Works out where the notes, accidentals and labels of several patterns stand on a staff, in
 * columns and half-space steps instead of pixels. SetStaffMode sizes the rows, SetPattern fills
 * one with sorted and spelled notes, and Layout derives the items and labels, so it has to run
 * again after either. A row may name another as its reference, whose notes then decide what is
 * marked as mismatched or unsounded. CalcStaffCentre uses the laid-out items to keep them in view.
 */
#include "music/tools/model/RynPatternStaffLayout.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynPitchArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 2232;

int Letter(uint16_t code) {
    CVrxTraceScope trace(kFileId, 6);
    return code & 0xFF;
}

// The degree number 1..7 of a spelled degree's chromatic position (1, 3, 5, 6, 8, 10, 12, 13 ...).
int FoldedDegreeNumber(uint16_t degreeCode)
{
    CVrxTraceScope trace(kFileId, 7);
    const int position = degreeCode & 0xFF;
    // Positions that are not diatonic fall back to 1 and so share the place of the root.
    return IsDiatonicDegree(position) ? DegreeNumber(position, true) : 1;
}

// Half steps round as the control draws them, half a pixel away from the middle line.
int MulDivHalf(int spacing, int step) {
    CVrxTraceScope trace(kFileId, 8);
    return MulDiv(spacing, step, 2);
}
} // namespace

int CRynPatternStaffLayout::StaffStep(uint16_t code, int octave)
{
    CVrxTraceScope trace(kFileId, 9);
    const int letter = Letter(code);
    const int degree = IsNaturalNote(letter) ? NaturalNoteToDegree(letter) : 1;
    // Steps grow downwards and an octave spans seven of them. Degree 1 in octave 5 gives 36 - 35 -
    // 1 = 0, the middle line; degree 2 above it gives -1.
    return 36 - 7 * octave - degree;
}

int CRynPatternStaffLayout::SignCount(int accidental)
{
    CVrxTraceScope trace(kFileId, 10);
    // kNatural is a marker and not an amount, so it is answered before the absolute value is
    // taken: a natural is drawn as one sign.
    if (accidental == kNatural)
        return 1;
    return std::abs(accidental);
}

const CRynPatternStaffLayout::Row& CRynPatternStaffLayout::GetRow(int index) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (index < 0 || index >= GetRowCount()) {
        AssertFail(449);
        // The shared empty row gives the returned reference something lasting to point to after a
        // bad index.
        static const Row kNone;
        return kNone;
    }
    return rows_[size_t(index)];
}

bool CRynPatternStaffLayout::SetStaffMode(int count, bool lineLabels)
{
    CVrxTraceScope trace(kFileId, 1);
    // Clearing comes before the count check, so a refused count leaves no rows at all.
    rows_.clear();
    lineLabels_ = lineLabels;
    if (count < 0 || count > kMaxRows) {
        AssertFail(242);
        return false;
    }
    rows_.resize(size_t(count));
    return true;
}

bool CRynPatternStaffLayout::SetPattern(int row, int kind, int labelMode, const CRynPitchArray& pitches,
    uint16_t root, const CRynFormula* formula, uint32_t colour, int reference, uint32_t mismatchColour,
    uint16_t flats, int namingStyle)
{
    CVrxTraceScope trace(kFileId, 2);
    if (row < 0 || row >= GetRowCount()) {
        AssertFail(285);
        return false;
    }
    if (reference != kNoRow && (reference < 0 || reference >= GetRowCount())) {
        AssertFail(299);
        return false;
    }
    // The row is built aside and stored at the end, so a refused row or reference index leaves the
    // old one untouched. A pitch outside the formula is only left out: the remaining notes are
    // still stored, though the result is false.
    Row fresh;
    fresh.kind = kind;
    fresh.labelMode = labelMode;
    fresh.root = root;
    if (formula != nullptr)
        fresh.formula = *formula;
    fresh.colour = colour;
    fresh.mismatchColour = mismatchColour;
    fresh.reference = reference;
    CRynPitchArray sorted;
    sorted.Copy(pitches);
    sorted.RemoveEmpty();
    // Ascending order is relied on later: LayoutRow looks for clashes among earlier notes, and
    // CalcStaffCentre takes the first and last items as the extremes.
    sorted.Sort();
    const bool spelled = root != 0 && fresh.formula.has_value();
    bool ok = true;
    for (int i = 0; i < sorted.GetCount(); ++i) {
        Note note;
        note.pitch = sorted.GetAt(i);
        if (!spelled) {
            note.code = SpellNote(PitchToNote(note.pitch), flats);
            note.octave = note.pitch / 12;
        } else {
            if (!fresh.formula->ContainsNote(PlainNote(root), PitchToNote(note.pitch))) {
                AssertFail(788);
                ok = false;
                continue;
            }
            const uint32_t packed = fresh.formula->GetPitchSpelling(root, note.pitch, flats, namingStyle);
            note.code = uint16_t(packed >> 8);
            // The low byte is a signed octave, so 0xFF has to become -1 and not 255; the spelling
            // code sits above it.
            note.octave = int(int8_t(packed & 0xFF));
            note.degreeName = fresh.formula->GetPitchDegreeName(root, note.pitch);
        }
        fresh.notes.push_back(note);
    }
    rows_[size_t(row)] = std::move(fresh);
    return ok;
}

void CRynPatternStaffLayout::Layout(uint16_t flats, int namingStyle)
{
    CVrxTraceScope trace(kFileId, 3);
    // A row reads only the notes of its reference, never its items, so the rows can be laid out in
    // any order.
    for (Row& row : rows_)
        LayoutRow(row, flats, namingStyle);
}

void CRynPatternStaffLayout::LayoutRow(Row& row, uint16_t flats, int namingStyle) const
{
    CVrxTraceScope trace(kFileId, 4);
    row.items.clear();
    row.labels.clear();
    row.largestColumn = 0;
    row.largestLabelColumn = 0;
    const bool hasRootAndFormula = row.root != 0 && row.formula.has_value();
    const bool chord = row.kind == kChord;
    // Chord labels by name or pitch come from the notes themselves, so they work without a
    // formula. Scale labels walk the degrees of the formula and need it, with the root, in each
    // mode.
    const bool withLabels = chord ? (row.labelMode == kNoteNames || row.labelMode == kPitches ||
                                        (row.labelMode == kDegrees && hasRootAndFormula))
                                  : (row.labelMode != kNoLabels && hasRootAndFormula);
    const Row* reference = row.reference != kNoRow && row.reference < GetRowCount() ? &rows_[size_t(row.reference)]
                                                                                     : nullptr;
    const int rootNote = row.root != 0 ? PlainNote(row.root) : 0;

    // Scale columns: each pitch class of the scale, walked up from the root, leaves room for
    // its accidental signs.
    std::array<int, 13> scaleColumn {};
    std::array<uint16_t, 13> scaleSpelling {};
    const bool withScaleColumns = !chord && hasRootAndFormula;
    if (withScaleColumns) {
        int sum = 0;
        int previousLetter = 0;
        for (int k = 0; k < 12; ++k) {
            const int note = TransposeNote(rootNote, k);
            if (!row.formula->ContainsNote(rootNote, note))
                continue;
            const uint16_t spelled = row.formula->SpellDegreeNote(row.root, note, flats, namingStyle);
            const int accidental = GetAccidentals(spelled);
            // Besides written accidentals and the explicit natural (high byte 0x80), a plain note
            // needs a sign when the previous scale note has the same letter: E after E flat takes
            // a natural.
            int signs = 0;
            if ((spelled >> 8) == 0x80)
                signs = 1;
            else if (accidental != 0)
                signs = std::abs(accidental);
            else if (Letter(spelled) == previousLetter)
                signs = 1;
            // A sign takes 2 columns and a note 4. Three scale notes with 0, 1 and 0 signs stand
            // at 0, 4 + 2 = 6 and 10.
            scaleColumn[size_t(note)] = sum + 2 * signs;
            scaleSpelling[size_t(note)] = spelled;
            sum += 2 * signs + 4;
            previousLetter = Letter(spelled);
        }
    }

    for (size_t i = 0; i < row.notes.size(); ++i) {
        const Note& note = row.notes[i];
        NoteItem item;
        item.step = StaffStep(note.code, note.octave);
        const int accidental = (note.code >> 8) == 0x80 ? kNatural : GetAccidentals(note.code);
        item.accidental = accidental;
        // A plain note right above an altered one of the same letter and octave gets a natural
        // sign, or it would read as altered too. Sorting makes the previous note the one to
        // compare.
        if (accidental == 0 && i > 0 && Letter(row.notes[i - 1].code) == Letter(note.code) &&
            row.notes[i - 1].octave == note.octave)
            item.accidental = kNatural;
        if (reference != nullptr) {
            bool found = false;
            // The full pitch is compared, so the same note in another octave is a mismatch.
            for (const Note& other : reference->notes)
                found = found || other.pitch == note.pitch;
            item.mismatch = !found;
        }
        const int signs = SignCount(item.accidental);
        if (withScaleColumns) {
            // Scale notes an octave apart share the column of their pitch class, which also keeps
            // them in line with the labels.
            item.column = scaleColumn[size_t(PitchToNote(note.pitch))];
        } else if (i == 0) {
            item.column = chord ? 4 : 2;
        } else if (!chord) {
            item.column = row.items[i - 1].column + 2 * signs + 4;
        } else {
            // Chord notes stack in column 4 unless one lies on the same step as, or one step
            // above, a note left of column 8; it then moves right past the previous note and its
            // own signs. Steps 0, -1 and -2 without signs give columns 4, 8 and 4: the third
            // touches only the note already moved aside.
            item.column = 4;
            for (size_t j = 0; j < i; ++j) {
                const int difference = row.items[j].step - item.step;
                if ((difference == 0 || difference == 1) && row.items[j].column < 8) {
                    item.column = row.items[i - 1].column + 2 * signs + 4;
                    break;
                }
            }
        }
        row.largestColumn = std::max(row.largestColumn, item.column);
        row.items.push_back(item);
    }

    // The scale labels are placed from the first note and item, so a row without notes has to stop
    // here.
    if (!withLabels || row.notes.empty())
        return;
    if (!chord) {
        const uint32_t mask = row.formula->GetPresentMask();
        const int count = CountDegrees(mask);
        const int firstPosition = row.notes[0].degreeName & 0xFF;
        // Refers the label line back to the root whichever note is lowest. A root at step 0 gives
        // 0 + 0 + 4 = 4, and a first note on position 5 at step -2 gives 2 - 2 + 4 = 4 as well.
        // From there the labels rise one step per degree number.
        const int base = (firstPosition - 1) / 2 + row.items[0].step + 4;
        for (int n = 1; n <= count; ++n) {
            const int degree = row.formula->GetNthDegree(n);
            if (degree == 0)
                break;
            const uint16_t name = row.formula->GetIntervalName(degree);
            const int note = AddSemitones(rootNote, degree);
            LabelItem label;
            label.column = scaleColumn[size_t(note)];
            label.step = base - FoldedDegreeNumber(name) + 1;
            if (row.labelMode == kDegrees)
                label.degree = name;
            else
                label.note = scaleSpelling[size_t(note)];
            // Unlike the pitch comparison for notes, this one goes by degree, so a tone sounding
            // in any octave counts. Without a reference the row's own notes decide.
            const Row& sounding = reference != nullptr ? *reference : row;
            bool sounded = false;
            for (const Note& other : sounding.notes)
                sounded = sounded || GetChordDegree(rootNote, PitchToNote(other.pitch), mask) == degree;
            label.unsounded = !sounded;
            row.largestLabelColumn = std::max(row.largestLabelColumn, label.column);
            row.labels.push_back(label);
        }
        return;
    }
    for (size_t i = 0; i < row.notes.size(); ++i) {
        LabelItem label;
        label.column = row.items[i].column;
        label.step = row.items[i].step;
        label.unsounded = row.items[i].mismatch;
        if (row.labelMode == kDegrees)
            label.degree = row.notes[i].degreeName;
        else
            label.note = row.notes[i].code;
        // Only this mode sets an octave; in the other modes it keeps its initial value, by which
        // LabelText tells a plain name from a pitch.
        if (row.labelMode == kPitches)
            label.octave = row.notes[i].octave;
        row.largestLabelColumn = std::max(row.largestLabelColumn, label.column);
        row.labels.push_back(label);
    }
}

int CRynPatternStaffLayout::CalcStaffCentre(int height, int spacing) const
{
    CVrxTraceScope trace(kFileId, 5);
    const int y = height / 2;
    bool any = false;
    int lowest = 0;
    int highest = 0;
    for (const Row& row : rows_) {
        if (row.items.empty())
            continue;
        // The y axis points down, so the first and lowest note gives the largest y. One spacing is
        // added on either side as a margin.
        const int low = y + MulDivHalf(spacing, row.items.front().step) + spacing;
        const int high = y + MulDivHalf(spacing, row.items.back().step) - spacing;
        lowest = any ? std::max(lowest, low) : low;
        highest = any ? std::min(highest, high) : high;
        any = true;
    }
    if (!any)
        return y;
    // Shifts the centre just far enough to bring the top edge to 0. With height 100, spacing 10
    // and a top step of -12, the edge is 50 - 60 - 10 = -20 and the centre moves to 70. The top
    // goes first, so when both ends overflow the bottom stays cut off.
    if (highest < 0)
        return y - highest;
    if (lowest > height)
        return y - (lowest - height);
    return y;
}

std::string CRynPatternStaffLayout::LabelText(const LabelItem& label, int labelMode, bool lowerOctaves)
{
    CVrxTraceScope trace(kFileId, 11);
    if (labelMode == kDegrees)
        return label.degree != 0 ? GetDegreeText(label.degree) : std::string();
    if (label.note == 0)
        return {};
    // The octave is appended only where one was set; lowerOctaves affects this form alone.
    if (label.octave != kNoOctave)
        return FormatNoteOctave(label.note, label.octave, lowerOctaves);
    return GetNoteName(label.note);
}
