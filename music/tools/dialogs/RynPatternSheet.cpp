/*
 * Builds a two-page property sheet around a private copy of one chord or scale segment and answers
 * requests for a preview of it. SetPattern makes the copy and gives its pointer to the pattern
 * page, so the cell passed in is only read. It has to run before the sheet opens, because
 * OnInitDialog picks the title by the kind stored there. A preview request arrives in OnMessage,
 * which has FillPreview link the current harmony into the asker's context.
 */
#include "music/tools/dialogs/RynPatternSheet.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/theory/RynInverter.h"
#include "music/tools/dialogs/RynPatrelPage.h"
#include "music/tools/dialogs/RynPatternPage.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tracks/RynLinkContext.h"

#include <QPushButton>

namespace {
constexpr uint16_t kFileId = 2242;
constexpr int kStringEditScale = 10277;
constexpr int kStringEditChord = 10278;
constexpr size_t kTabWidth = 12;
} // namespace

CRynPatternSheet::CRynPatternSheet(QWidget* parent)
    : CKepPropertySheet("", parent)
{
    CVrxTraceScope trace(kFileId, 3);
    // The sheet edits a copy that only OK hands back: there is nothing to apply before that.
    SetHasApply(false);
}

// The pages go before the sheet's own widgets do.
CRynPatternSheet::~CRynPatternSheet()
{
    CVrxTraceScope trace(kFileId, 4);
    patternPage_.reset();
    relationsPage_.reset();
}

void CRynPatternSheet::SetPattern(const RynPatternSheetArgs& args)
{
    CVrxTraceScope trace(kFileId, 1);
    scale_ = args.scale;
    chordTrackId_ = args.chordTrackId;
    scaleTrackId_ = args.scaleTrackId;
    previous_ = args.previous;
    // A scale takes no voicing, so one passed along with it is dropped.
    voicing_ = scale_ ? nullptr : args.voicing;
    if (scale_)
        edited_.reset(new CRynScaleSegment());
    else
        edited_.reset(new CRynChordSegment());
    if (args.cell != nullptr)
        edited_->Copy(*args.cell, false);
    patternPage_ = std::make_unique<CRynPatternPage>(
        scale_, chordTrackId_, scaleTrackId_, edited_.get(), previous_, args.linked, voicing_);
    patternPage_->SetTitle("    " + ryntools::KindWord(!scale_) + "    ");
    AddPage(patternPage_.get());
    relationsPage_ = std::make_unique<CRynPatrelPage>(scale_, args.chordFirst, chordTrackId_, args.linked);
    AddPage(relationsPage_.get());
    PadPageTitles(kTabWidth);
}

bool CRynPatternSheet::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepPropertySheet::OnInitDialog();
    if (QPushButton* apply = GetButton(ID_APPLY_NOW))
        apply->hide();
    SetTitle(ryntools::Text(scale_ ? kStringEditScale : kStringEditChord, scale_ ? "Edit Scale" : "Edit Chord"));
    return true;
}

void CRynPatternSheet::FillPreview(CRynLinkContext& context) const
{
    CVrxTraceScope trace(kFileId, 2);
    context.Reset();
    if (!edited_)
        return;
    // A repeating cell shows the harmony before it; with no previous harmony it falls back to its
    // own content.
    const bool repeating = edited_->GetFillMode() == CRynSegment::kFillRepeat && previous_ != nullptr;
    const CRynSegment* shown = repeating ? previous_ : edited_.get();
    // Nothing is linked for an empty segment, which also guarantees that GetEvent(0) below has an
    // event to return.
    if (shown->IsEmpty())
        return;
    CRynInverter voiced;
    const bool voicedChord = !scale_ && voicing_ != nullptr;
    if (voicedChord) {
        // The voicing is advanced on a local copy, so the caller's stays as it was before the
        // cell. A repeated chord uses it unchanged; a newly chosen chord is voiced from it.
        voiced.Copy(*voicing_);
        if (!repeating)
            voiced.VoiceChord(shown->GetEvent(0));
    }
    // A track id of 0 is replaced by a default: a chord sheet with chordTrackId_ 0 links under
    // 0x100.
    const uint16_t trackId
        = scale_ ? (scaleTrackId_ != 0 ? scaleTrackId_ : 0x300) : (chordTrackId_ != 0 ? chordTrackId_ : 0x100);
    context.LinkSegment(trackId, 0, shown->GetLength(), shown, voicedChord ? &voiced.GetVoicing() : nullptr);
}

LRESULT CRynPatternSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 6);
    if (message == KEP_PAGE_ASK_SHEET) {
        // The context's address travels in lParam. The answer is 1 once the request is accepted,
        // even if FillPreview leaves the context empty.
        if (wParam != kPreviewRequest || lParam == 0)
            return 0;
        FillPreview(*reinterpret_cast<CRynLinkContext*>(lParam));
        return 1;
    }
    return CKepPropertySheet::OnMessage(message, wParam, lParam);
}
