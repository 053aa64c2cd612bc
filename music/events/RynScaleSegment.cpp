/*
 * Keeps a cell's scale in a single event and reads or replaces its pattern and spelled root there.
 * The two are tied together: a root that is a real note must have the same plain note as the root
 * inside the pattern. SetPattern and SetRoot keep to this rule and Validate checks it. The getters
 * answer 0 for an empty cell, so callers may ask without testing first.
 */
#include "music/events/RynScaleSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynSegmentEvent.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"

namespace {
constexpr uint16_t kFileId = 2047;
}  // namespace

CRynScaleSegment::CRynScaleSegment() {
    CVrxTraceScope trace(kFileId, 1);
    RemoveAll();
}

CRynScaleSegment::~CRynScaleSegment() {
    CVrxTraceScope trace(kFileId, 2);
    RemoveAll();
}

void CRynScaleSegment::GetEventKindAt(int index, uint32_t& kind, int& iconId) const {
    CVrxTraceScope trace(kFileId, 3);
    iconId = 0;
    kind = kScale;
    if (index != 0) {
        AssertFail(1);
        kind = 0;
    }
}

uint32_t CRynScaleSegment::GetPattern() const {
    CVrxTraceScope trace(kFileId, 4);
    return IsEmpty() ? 0 : GetEvent(0)->GetDword(0);
}

uint16_t CRynScaleSegment::GetRoot() const {
    CVrxTraceScope trace(kFileId, 5);
    return IsEmpty() ? 0 : uint16_t(UnpackRootCode(GetEvent(0)->GetWord(1)));
}

uint16_t CRynScaleSegment::GetPitchClasses() const {
    CVrxTraceScope trace(kFileId, 6);
    return RynGetPatternPitchClasses(GetPattern());
}

// An invalid pattern empties the cell but leaves it in event mode.
void CRynScaleSegment::SetPattern(uint32_t pattern) {
    CVrxTraceScope trace(kFileId, 7);
    SetFillMode(kFillEvents);
    const CRynPattern value(pattern);
    if (!value.IsValid()) {
        RemoveAll();
        return;
    }
    // The old root is read before the event is replaced. Its spelling is kept only while it still
    // names the new pattern's root; otherwise it becomes 0.
    uint16_t root = GetRoot();
    if (PlainNote(root) != value.GetRoot())
        root = 0;
    CRynSegmentEvent scale;
    const CKepEventKernel* record = scale.MakeScale(int32_t(pattern), root);
    if (IsEmpty())
        Insert(0, record, false);
    else
        SetAt(0, record);
}

// Needs an existing scale event. A no-note code is accepted for any pattern and clears the
// spelling, while a real note must match the pattern's root.
void CRynScaleSegment::SetRoot(uint16_t noteCode) {
    CVrxTraceScope trace(kFileId, 8);
    if (IsEmpty() || (!IsNoNote(noteCode) && PlainNote(noteCode) != int(RynGetPatternRoot(GetPattern())))) {
        AssertFail(2);
        return;
    }
    GetEvent(0)->SetWord(1, uint16_t(PackRootCode(noteCode)));
}

bool CRynScaleSegment::Validate() const {
    CVrxTraceScope trace(kFileId, 9);
    if (!IsEmpty()) {
        const uint16_t root = GetRoot();
        const uint32_t pattern = GetPattern();
        if (RynGetPatternRoot(pattern) > 12)
            return false;
        // A spelled root is refused when there is no pattern for it to belong to.
        if (!IsNoNote(root) && (pattern == 0 || PlainNote(root) != int(RynGetPatternRoot(pattern))))
            return false;
    }
    return CRynSegment::Validate();
}

// Moves only the root and keeps the pattern's mask. A cell whose pattern has root 0 is left as it
// is and still answers true; going through SetPattern drops a spelling that no longer fits.
bool CRynScaleSegment::Transpose(int32_t, int32_t, int32_t semitones) {
    CVrxTraceScope trace(kFileId, 10);
    if (GetFillMode() != kFillEvents)
        return false;
    const uint32_t pattern = GetPattern();
    const int root = int(RynGetPatternRoot(pattern));
    if (root != 0)
        SetPattern(RynMakePattern(uint8_t(TransposeNote(root, semitones)), RynGetPatternMask(pattern)));
    return true;
}

// Without a spelled root the pattern is written as a chord symbol, where the preference has a say;
// with one it is written as a scale name from that root.
std::string CRynScaleSegment::GetLabelName(const CRynFormulaSettings& formulas, uint16_t preference) const {
    CVrxTraceScope trace(kFileId, 11);
    const uint32_t pattern = GetPattern();
    if (IsEmpty() || pattern == 0)
        return std::string();
    const uint16_t root = GetRoot();
    if (IsNoNote(root))
        return formulas.FormatChordSymbol(pattern, preference, false);
    return formulas.FormatScaleName(pattern, root);
}

CRynSegment* CRynScaleSegment::CreateObject() {
    CVrxTraceScope trace(kFileId, 12);
    return new CRynScaleSegment;
}
