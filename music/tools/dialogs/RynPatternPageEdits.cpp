// The pattern page's edits of the cell: type and root, the root's spelling, repeat, a chord's
// bass and voicing, through the buttons and the two drop-down lists; and what it plays.
#include "music/tools/dialogs/RynPatternPage.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynSegment.h"
#include "music/song/RynSegmentFactory.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPattern.h"
#include "music/tools/dialogs/RynCustomInversionDlg.h"
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/ui/UiDefs.h"

#include <QApplication>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2241;
// One past the top MIDI pitch, 127, so "< kNoPitch" tests for a real pitch. The value stands both
// for an empty voice in a voicing and for a chord whose bass is free.
constexpr uint8_t kNoPitch = 128;
// These two limits hold for the raise and lower buttons; the drop-down bass list is filled over
// its own range, 9 to 87.
constexpr int kHighestBass = 84;
constexpr int kLowestBass = 12;
// Track id that PlayPattern links a scale under when the page was given 0 as its scale track.
constexpr uint16_t kScaleTrack = 0x300;

bool InClasses(int pitch, uint16_t classes)
{
    CVrxTraceScope trace(kFileId, 15);
    // Pitch class 0 is the top bit of the mask and class 11 is 0x0010. Pitch 64 has class 4, so it
    // is tested against 0x0800. The range test comes first, so kNoPitch and negative values are
    // never members, and callers can pass them unchecked.
    return pitch >= 0 && pitch < 128 && (classes & (0x8000u >> (pitch % 12))) != 0;
}

// A voicing the chord can take: every voice empty or one of its tones.
bool FitsChord(const CRynPitchArray& pitches, uint32_t pattern)
{
    CVrxTraceScope trace(kFileId, 16);
    const uint16_t classes = CRynPattern(pattern).GetPitchClasses();
    for (int i = 0; i < pitches.GetCount(); ++i) {
        const uint8_t pitch = pitches.GetAt(i);
        // Pattern 0 sets no tones to check against, so it accepts each pitch from 0 to 127. Values
        // above 128 are refused whatever the pattern, and a voicing with no voices fits.
        if (pitch > kNoPitch || (pitch != kNoPitch && pattern != 0 && !InClasses(pitch, classes)))
            return false;
    }
    return true;
}

// A voicing with its lowest voice as the fixed bass; one with empty or unordered voices can
// only be kept with a free bass (a stored chord with a bass must rise strictly from it).
void SetVoicingWithBass(CRynChordSegment& chord, const CRynPitchArray& voicing)
{
    CVrxTraceScope trace(kFileId, 17);
    // The lowest voice must itself be a chord tone; an empty first voice (128) already fails here.
    bool rising = !voicing.IsEmpty() && InClasses(voicing.GetAt(0), chord.GetPitchClasses());
    // The loop stops at the first voice that is empty or not above the one before it. With a C-E-G
    // chord, 48 52 55 gets bass 48, while 48 128 55 or 48 55 52 is stored with a free bass.
    for (int i = 1; rising && i < voicing.GetCount(); ++i)
        rising = voicing.GetAt(i) < kNoPitch && voicing.GetAt(i) > voicing.GetAt(i - 1);
    chord.SetBass(rising ? voicing.GetAt(0) : kNoPitch);
    chord.SetVoicing(&voicing);
}

// Drops the empty voices and keeps the order of the rest, in the form the play services take.
std::vector<int> Sounding(const CRynPitchArray& pitches)
{
    CVrxTraceScope trace(kFileId, 18);
    std::vector<int> notes;
    for (int i = 0; i < pitches.GetCount(); ++i)
        if (pitches.GetAt(i) < kNoPitch)
            notes.push_back(pitches.GetAt(i));
    return notes;
}
} // namespace

// Fills the cell in place, so a chord pointer cast from cell_ before the call still points at the
// same object. What was read from the cell earlier may be outdated, which is why callers test for
// emptiness and read the bass and voicing afterwards.
void CRynPatternPage::MakeOwnCopy()
{
    CVrxTraceScope trace(kFileId, 19);
    if (IsRepeating())
        cell_->FillFrom(repeatSource_, true);
}

void CRynPatternPage::OnMatrixSelect()
{
    CVrxTraceScope trace(kFileId, 1);
    cell_->SetPattern(matrix_->GetSelectedPattern());
    // False leaves the sound subject to the user's sound setting, and 0 means no override, so the
    // pattern just stored is what is heard.
    PlayPattern(false, 0);
    Changed();
}

void CRynPatternPage::OnRepeat()
{
    CVrxTraceScope trace(kFileId, 2);
    // Tests the fill mode itself, and the branch copes with a null source, so a cell set to repeat
    // with nothing before it can still be switched back.
    if (cell_->GetFillMode() == CRynSegment::kFillRepeat) {
        if (repeatSource_ != nullptr) {
            cell_->FillFrom(repeatSource_, true);
        } else {
            // With nothing to take over, the cell becomes one with its own events and holds none.
            cell_->SetFillMode(CRynSegment::kFillEvents);
            cell_->RemoveAll();
        }
    } else {
        cell_->SetFillMode(CRynSegment::kFillRepeat);
    }
    Changed();
}

void CRynPatternPage::OnSetRootName()
{
    CVrxTraceScope trace(kFileId, 3);
    MakeOwnCopy();
    const int root = CRynPattern(GetPattern()).GetRoot();
    // Without an event or a root there is nothing to spell. The test follows MakeOwnCopy because a
    // repeating cell gets its events from that call.
    if (cell_->IsEmpty() || root == 0)
        return;
    // A toggle: 0 means the root is named automatically, so a root without a fixed spelling gets
    // one that follows the flats setting, and a fixed one goes back to 0.
    cell_->SetRoot(GetRootNote() == 0 ? SpellNote(root, ryntools::Flats()) : 0);
    Changed();
}

void CRynPatternPage::OnRootNameClick()
{
    CVrxTraceScope trace(kFileId, 4);
    MakeOwnCopy();
    const uint16_t code = GetRootNote();
    if (cell_->IsEmpty() || code == 0)
        return;
    // The direction of the respelling comes from the present spelling: the flag is true when its
    // accidental count is negative.
    cell_->SetRoot(RespellNote(code, GetAccidentals(code) < 0));
    Changed();
}

void CRynPatternPage::OnSetBassPitch()
{
    CVrxTraceScope trace(kFileId, 5);
    if (!IsChordPage()) {
        AssertFail(977);
        return;
    }
    MakeOwnCopy();
    auto* chord = dynamic_cast<CRynChordSegment*>(cell_);
    if (chord == nullptr || chord->IsEmpty())
        return;
    const uint8_t old = chord->GetBass();
    const uint16_t classes = chord->GetPitchClasses();
    bool play = false;
    // A free bass becomes fixed at the lowest pitch the voicing context gives the chord. If the
    // context gives no voicing, or its lowest pitch is not a chord tone, the bass stays free.
    if (old == kNoPitch) {
        CRynInverter voiced;
        VoiceWithContext(voiced);
        const uint8_t lowest = voiced.GetVoicing().IsEmpty() ? kNoPitch : voiced.GetVoicing().GetLowest();
        if (InClasses(lowest, classes))
            chord->SetBass(lowest);
    } else {
        // The fixed bass is cleared before voicing, so the result shows what the chord becomes
        // without it. It is played only if that is audible at the bottom: old bass 48 and a new
        // lowest pitch of 48 stay silent, a new lowest of 52 is played.
        chord->SetBass(kNoPitch);
        CRynInverter voiced;
        VoiceWithContext(voiced);
        play = voiced.GetVoicing().IsEmpty() || voiced.GetVoicing().GetLowest() != old;
    }
    Changed();
    if (play)
        PlayPattern(false, 0);
}

bool CRynPatternPage::OnShiftInversion(bool raise)
{
    CVrxTraceScope trace(kFileId, 6);
    if (!IsChordPage()) {
        AssertFail(841);
        return false;
    }
    MakeOwnCopy();
    auto* chord = dynamic_cast<CRynChordSegment*>(cell_);
    // The shift starts from the fixed bass, or from the lowest pitch the context voices when the
    // bass is free. So the first shift of a free bass also fixes it.
    int from = chord != nullptr ? chord->GetBass() : kNoPitch;
    if (chord != nullptr && from == kNoPitch) {
        CRynInverter voiced;
        VoiceWithContext(voiced);
        from = voiced.GetVoicing().IsEmpty() ? kNoPitch : voiced.GetVoicing().GetLowest();
    }
    int to = kNoPitch;
    // A null chord leaves from at kNoPitch, so the first test also guards the chord pointer. For a
    // C-E-G chord with bass 48, raising gives 52 and lowering gives 43.
    if (from < kNoPitch && chord->GetPattern() != 0)
        to = CRynPattern(chord->GetPattern()).FindNextPitch(from, raise, kLowestBass, kHighestBass);
    if (to == kNoPitch) {
        QApplication::beep();
        // The bass did not move, but MakeOwnCopy may already have turned a repeating cell into a
        // copy, so the change is still announced.
        Changed();
        return false;
    }
    chord->SetBass(uint8_t(to));
    Changed();
    PlayPattern(false, 0);
    return true;
}

void CRynPatternPage::OnSetInversion()
{
    CVrxTraceScope trace(kFileId, 7);
    if (!IsChordPage()) {
        AssertFail(1162);
        return;
    }
    MakeOwnCopy();
    auto* chord = dynamic_cast<CRynChordSegment*>(cell_);
    if (chord == nullptr || chord->IsEmpty())
        return;
    CRynInverter voiced;
    // A toggle: a chord with a custom voicing loses it, and one without gets the context's present
    // voicing stored as its own.
    if (const std::vector<uint8_t>* custom = chord->GetVoicing()) {
        CRynPitchArray removed;
        // The bytes belong to the chord, so they are copied before SetVoicing(nullptr) clears
        // them; the copy is then compared with what the context voices instead, and the chord is
        // played only if the two differ.
        removed.SetBytes(*custom);
        chord->SetVoicing(nullptr);
        VoiceWithContext(voiced);
        Changed();
        if (voiced.GetVoicing().IsNotEqual(removed))
            PlayPattern(false, 0);
        return;
    }
    VoiceWithContext(voiced);
    const CRynPitchArray& voicing = voiced.GetVoicing();
    // Nothing is played on this path, since the stored pitches are the ones the context already
    // gave.
    if (!voicing.IsEmpty() && FitsChord(voicing, chord->GetPattern()))
        SetVoicingWithBass(*chord, voicing);
    Changed();
}

void CRynPatternPage::ApplyCustomInversion(const CRynPitchArray& voicing, bool freeBass)
{
    CVrxTraceScope trace(kFileId, 8);
    auto* chord = dynamic_cast<CRynChordSegment*>(cell_);
    if (chord == nullptr || !FitsChord(voicing, chord->GetPattern()))
        return;
    MakeOwnCopy();
    // Pitches given by hand need a cell that holds its own events, so another fill mode is
    // replaced.
    if (chord->GetFillMode() != CRynSegment::kFillEvents)
        chord->SetFillMode(CRynSegment::kFillEvents);
    if (!freeBass && !chord->IsEmpty()) {
        SetVoicingWithBass(*chord, voicing);
    } else {
        // A cell without a chord has no bass to clear, but still stores the voicing.
        if (!chord->IsEmpty())
            chord->SetBass(kNoPitch);
        chord->SetVoicing(&voicing);
    }
    Changed();
    PlayPattern(false, 0);
}

void CRynPatternPage::OnCustomInversion()
{
    CVrxTraceScope trace(kFileId, 9);
    const CRynSegment* effective = GetEffective();
    CRynCustomInversionDlg dialog(this);
    // The dialog starts from the chord shown, which for a repeating cell is the one it repeats, or
    // from null when there is none.
    dialog.Setup(effective != nullptr && !effective->IsEmpty() ? effective->GetEvent(0) : nullptr, voicing_, text_,
        back_, Types());
    if (dialog.DoModal() != IDOK)
        return;
    CRynPitchArray voicing;
    const bool freeBass = dialog.GetResult(voicing);
    ApplyCustomInversion(voicing, freeBass);
}

void CRynPatternPage::FillPitchChoices(int low, int high, bool blanks)
{
    CVrxTraceScope trace(kFileId, 20);
    // The three arrays run in parallel: the same index is the same pitch in each. The bass list
    // reads the values and texts, the inversion list the pitches. Both lists use them through
    // pointers, so a refill changes the data behind an open list.
    choicePitches_.RemoveAll();
    choiceValues_.clear();
    choiceTexts_.clear();
    const uint32_t pattern = GetPattern();
    const CRynPattern value(pattern);
    const uint16_t classes = value.GetPitchClasses();
    const CRynFormulaSettings* types = Types();
    // Stays null when the types in force do not include this one; the names then come from the
    // plain pitch formatting below.
    const CRynFormula* type = types != nullptr && value.IsValid() ? types->FindById(value.GetMask()) : nullptr;
    const uint16_t flats = ryntools::Flats();
    const uint16_t root = DisplayedRoot();
    // Runs downward so that the highest pitch is the first row, with the range cut to 0..127. For
    // C-E-G over 9 to 87 the first row is 84 and the last is 12.
    for (int pitch = std::min(high, 127); pitch >= std::max(low, 0); --pitch) {
        if (!InClasses(pitch, classes))
            continue;
        choicePitches_.Add(uint8_t(pitch));
        choiceValues_.push_back(pitch);
        const std::string name = type != nullptr
            ? FormatPitchCode(
                type->GetPitchSpelling(root, pitch, flats, ryntools::NamingStyle()), ryntools::LowerOctaves())
            : FormatPitch(pitch, flats, ryntools::LowerOctaves());
        choiceTexts_.push_back(blanks ? " " + name : name);
    }
}

KepRect CRynPatternPage::DropRect(const CKepDropCtrl* box, int rightEdge, bool& downward) const
{
    CVrxTraceScope trace(kFileId, 21);
    const QRect b = box->geometry();
    // The list is as tall as eleven boxes, unless the page's edge cuts it short.
    const int height = 11 * b.height();
    KepRect rect { b.left() - 3, b.top() + b.height() + 1, rightEdge, b.top() + b.height() + 1 + height };
    downward = true;
    // The local variable height hides the widget's method, hence the this->.
    const int clientBottom = this->height();
    if (rect.bottom > clientBottom) {
        const int above = b.top();
        const int below = clientBottom - (b.top() + b.height());
        // The list opens upward only if there is more room above. With a 20 pixel box at top 300
        // in a page 500 high, the list would end at 541; 300 above beats 180 below, so it spans 79
        // to 299. Otherwise it stays below and ends just inside the page.
        if (above > below) {
            rect.bottom = b.top() - 1;
            rect.top = std::max(1, rect.bottom - height);
            downward = false;
        } else {
            rect.bottom = clientBottom - 1;
        }
    }
    return rect;
}

void CRynPatternPage::OnBassDrop(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 10);
    // Both lists share one holder, so nothing new opens while either is shown. Releasing the mouse
    // on the box that owns the open list moves the focus into the list.
    if (holder_->IsOpen()) {
        if (code == KEP_DC_DROPRELEASE && holder_->GetOwnerId() == kBass)
            holder_->FocusList();
        return;
    }
    CKepDropCtrl* box = Drop(kBass);
    auto* chord = dynamic_cast<CRynChordSegment*>(cell_);
    if (box == nullptr || chord == nullptr)
        return;
    MakeOwnCopy();
    if (chord->IsEmpty())
        return;
    bool downward = true;
    // QRect::right() is the last pixel inside the box, so adding 1 gives the true edge; the list
    // reaches 5 pixels past it.
    const KepRect rect = DropRect(box, box->geometry().right() + 1 + 5, downward);
    FillPitchChoices(9, 87, true);
    // Starts as the present bass, so that closing without a choice compares equal in OnBassClosed
    // and edits nothing.
    chosenBass_ = chord->GetBass();
    // A member rather than a local, because the request carries its address and the list is still
    // open after this method returns.
    bassList_ = { &choiceValues_, &choiceTexts_, nullptr, text_, back_ };
    KepDropOpen request;
    request.rect = QRect(rect.left, rect.top, rect.Width(), rect.Height());
    request.parent = this;
    request.ownerId = kBass;
    request.thickBorder = true;
    request.dropDown = downward;
    request.makeList = [](QWidget* holder, int itemHeight) { return CKepDropList::Make(holder, itemHeight); };
    request.font = &font();
    request.select = true;
    request.value = chosenBass_;
    request.listData = &bassList_;
    holder_->Open(request);
    update(rect.left, rect.top, rect.Width(), rect.Height());
}

void CRynPatternPage::OnBassChoice()
{
    CVrxTraceScope trace(kFileId, 22);
    const int32_t value = holder_->GetValue();
    // A value outside 0..127 counts as no pitch, which PlayNote ignores. The cell is not touched
    // here; OnBassClosed stores the choice.
    chosenBass_ = value >= 0 && value < kNoPitch ? uint8_t(value) : kNoPitch;
    PlayNote(chosenBass_);
    const auto at = std::find(choiceValues_.begin(), choiceValues_.end(), value);
    if (at != choiceValues_.end())
        Drop(kBass)->SetText(choiceTexts_[size_t(at - choiceValues_.begin())]);
}

void CRynPatternPage::OnBassClosed(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 11);
    if (code == KEP_DH_COMMITTED)
        Drop(kBass)->setFocus();
    auto* chord = dynamic_cast<CRynChordSegment*>(cell_);
    if (chord == nullptr || chord->IsEmpty())
        return;
    // Only a tone of the chord can be its bass.
    if (chosenBass_ != chord->GetBass() && InClasses(chosenBass_, chord->GetPitchClasses())) {
        chord->SetBass(chosenBass_);
        Changed();
        PlayPattern(false, 0);
        return;
    }
    Changed();
}

void CRynPatternPage::OnInversionDrop(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 12);
    if (holder_->IsOpen()) {
        if (code == KEP_DC_DROPRELEASE && holder_->GetOwnerId() == kInversion)
            holder_->FocusList();
        return;
    }
    CKepDropCtrl* box = Drop(kInversion);
    auto* chord = dynamic_cast<CRynChordSegment*>(cell_);
    if (box == nullptr || chord == nullptr)
        return;
    MakeOwnCopy();
    // The list starts at the bass and goes up, so a chord with a free bass has no list to open.
    if (chord->IsEmpty() || chord->GetBass() == kNoPitch)
        return;
    bool downward = true;
    const QRect b = box->geometry();
    // The list ends at half the width of the box.
    const KepRect rect = DropRect(box, b.left() + b.width() * 5 / 10, downward);
    FillPitchChoices(chord->GetBass(), 127, false);
    voicingInProgress_.RemoveAll();
    // A chord without a custom voicing opens the list with nothing ticked.
    if (const std::vector<uint8_t>* custom = chord->GetVoicing())
        voicingInProgress_.SetBytes(*custom);
    openingVoicing_.Copy(voicingInProgress_);
    const CRynFormulaSettings* types = Types();
    const CRynPattern value(GetPattern());
    inversionList_ = {};
    inversionList_.pitches = &choicePitches_;
    inversionList_.root = DisplayedRoot();
    inversionList_.formula = types != nullptr && value.IsValid() ? types->FindById(value.GetMask()) : nullptr;
    inversionList_.insertAtTop = false;
    inversionList_.textColor = text_;
    inversionList_.background = back_;
    inversionList_.lock = true;
    inversionList_.ticked = &voicingInProgress_;
    KepDropOpen request;
    request.rect = QRect(rect.left, rect.top, rect.Width(), rect.Height());
    request.parent = this;
    request.ownerId = kInversion;
    request.thickBorder = true;
    request.dropDown = downward;
    request.makeList = [](QWidget* holder, int itemHeight) { return CRynPitchListBox::Make(holder, itemHeight); };
    request.font = &font();
    request.select = true;
    request.listData = &inversionList_;
    holder_->Open(request);
    update(rect.left, rect.top, rect.Width(), rect.Height());
}

void CRynPatternPage::OnInversionChoice()
{
    CVrxTraceScope trace(kFileId, 23);
    // The holder keeps 32 bits of a value: the ticked pitches are read from the list itself.
    auto* list = dynamic_cast<CRynPitchListBox*>(holder_->GetList());
    if (list == nullptr)
        return;
    CRynPitchArray ticked;
    // Escape reports the voicing the list opened with, whatever was ticked since.
    if (holder_->IsCancelling())
        ticked.Copy(openingVoicing_);
    else
        list->GetChecked(ticked);
    // Sounds the first ticked entry that was not in the previous voicing: going from 48 55 to 48
    // 52 55 plays 52. Unticking adds nothing new and stays silent. This must run before the copy
    // below replaces the previous voicing.
    if (!holder_->IsCancelling() && ryntools::SoundAction())
        for (int i = 0; i < ticked.GetCount(); ++i)
            if (voicingInProgress_.Find(ticked.GetAt(i)) < 0) {
                if (ticked.GetAt(i) != kNoPitch)
                    PlayNote(ticked.GetAt(i));
                break;
            }
    voicingInProgress_.Copy(ticked);
    const CRynFormulaSettings* types = Types();
    const CRynPattern value(GetPattern());
    const CRynFormula* type = types != nullptr && value.IsValid() ? types->FindById(value.GetMask()) : nullptr;
    Drop(kInversion)
        ->SetText(" "
            + voicingInProgress_.GetNoteText(
                type, DisplayedRoot(), ryntools::Flats(), ryntools::NamingStyle(), ryntools::LowerOctaves(), true));
}

void CRynPatternPage::OnInversionClosed(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 13);
    if (code == KEP_DH_COMMITTED)
        Drop(kInversion)->setFocus();
    auto* chord = dynamic_cast<CRynChordSegment*>(cell_);
    // A voicing with a pitch outside the chord is dropped, and the chord keeps what it had.
    if (chord == nullptr || chord->IsEmpty() || !FitsChord(voicingInProgress_, chord->GetPattern())) {
        Changed();
        return;
    }
    CRynPitchArray custom;
    if (const std::vector<uint8_t>* bytes = chord->GetVoicing())
        custom.SetBytes(*bytes);
    // An unchanged voicing is neither stored nor played again.
    if (chord->GetVoicing() != nullptr && !custom.IsNotEqual(voicingInProgress_)) {
        Changed();
        return;
    }
    // With nothing ticked the custom voicing is removed.
    chord->SetVoicing(voicingInProgress_.IsEmpty() ? nullptr : &voicingInProgress_);
    // When the number of pitches differs from the context's voice count, say 3 ticked for 4
    // voices, the chord as just stored is voiced again and the result replaces the ticked pitches.
    // If that result is empty or does not fit the chord, the ticked pitches stay.
    if (voicing_ != nullptr && voicingInProgress_.GetCount() != voicing_->GetVoiceCount()) {
        CRynInverter voiced;
        // Voicing works on a copy, since the sheet's inverter is const here and stays as it is.
        voiced.Copy(*voicing_);
        voiced.VoiceChord(chord->GetEvent(0));
        const CRynPitchArray& voicing = voiced.GetVoicing();
        if (!voicing.IsEmpty() && FitsChord(voicing, chord->GetPattern()))
            SetVoicingWithBass(*chord, voicing);
    }
    Changed();
    PlayPattern(false, 0);
}

void CRynPatternPage::PlayPattern(bool explicitRequest, uint32_t overridePattern)
{
    CVrxTraceScope trace(kFileId, 14);
    // An explicit request overrides the user's sound setting, but not the need for an output.
    if (!ryntools::HasOutput(false) || (!explicitRequest && !ryntools::SoundAction()))
        return;
    const CRynSegment* segment = GetEffective();
    std::unique_ptr<CRynSegment> local;
    if (overridePattern != 0 && cell_ != nullptr) {
        // The override is set on a clone, so trying a pattern leaves the cell unchanged. The clone
        // is owned outside this block because segment points at it until the end.
        local = RynCloneSegment(*cell_);
        local->SetPattern(overridePattern);
        segment = local.get();
    }
    if (segment == nullptr || segment->IsEmpty())
        return;
    CRynPitchArray pitches;
    if (scale_) {
        CRynLinkContext alone;
        // A scale has no voicing, so it is linked alone from time 0 over its own length and its
        // pitches are read from there, with the linked harmony passed along when there is any.
        alone.LinkSegment(scaleTrackId_ != 0 ? scaleTrackId_ : kScaleTrack, 0, segment->GetLength(), segment, nullptr);
        alone.GetPitchWindow(pitches, linked_ != nullptr && !linked_->IsEmpty() ? linked_ : nullptr);
        ryntools::PlayPitches(Sounding(pitches), true);
        return;
    }
    const auto* chord = dynamic_cast<const CRynChordSegment*>(segment);
    // Without a voicing context the bare pattern is played instead of a voiced chord.
    if (voicing_ == nullptr || chord == nullptr) {
        ryntools::PlayPattern(segment->GetPattern(), false);
        return;
    }
    CRynInverter voiced;
    voiced.Copy(*voicing_);
    chord->VoiceInto(voiced, false);
    ryntools::PlayChordOnPart(chordTrackId_, Sounding(voiced.GetVoicing()));
}

void CRynPatternPage::PlayNote(int pitch)
{
    CVrxTraceScope trace(kFileId, 24);
    // Single notes belong to the chord page alone. kNoPitch is refused here, so OnBassChoice can
    // pass its result on without a check.
    if (scale_ || pitch < 0 || pitch >= kNoPitch || !ryntools::HasOutput(false) || !ryntools::SoundAction())
        return;
    ryntools::PlayChordOnPart(chordTrackId_, { pitch });
}
