/*
 * Lets the user choose the tracks and the bars that an adjustment covers, and tells the sheet
 * whenever that scope changes. Init prepares the range control and the preselection, and
 * OnInitDialog shows them and sends the first notice. Later notices come from clicks, from range
 * changes and from bars still being typed when the page is left or applied.
 */
#include "music/songdialogs/RynAdjustSelectPage.h"

#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "music/songdialogs/RynSectionRangeDlg.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2078;
}  // namespace

CRynAdjustSelectPage::CRynAdjustSelectPage()
    : CKepPropertyPage(kDialogId, 0)
    , m_range(new CRynRangeCtrl)
{
}

CRynAdjustSelectPage::~CRynAdjustSelectPage()
{
    CVrxTraceScope trace(kFileId, 1);
    // The control is made without a parent. Once it has one, Qt deletes it with that parent, so
    // only a control that was never placed is deleted here.
    if (m_range->parent() == nullptr)
        delete m_range;
}

void CRynAdjustSelectPage::Init(
    const RynBarSpanSetup& span, const std::string& trackName, bool takesOperation, bool allPreselected)
{
    CVrxTraceScope trace(kFileId, 2);
    m_range->SetRange(span, RynExpandBarWord("#Bar#"));
    m_trackName = trackName;
    m_takes = takesOperation;
    // When the current track cannot take the operation, all tracks are chosen whatever the caller
    // preselected, because the track's own button is disabled.
    m_allTracks = allPreselected || !takesOperation;
}

bool CRynAdjustSelectPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepPropertyPage::OnInitDialog();
    QWidget* trackOnly = GetDlgItem(kTrackOnly);
    std::string caption = RynCpText(trackOnly->property("text").toString());
    // The caption is a template: its first %s gives way to the track name, and a caption without
    // one stays as it is.
    if (const size_t at = caption.find("%s"); at != std::string::npos)
        caption.replace(at, 2, m_trackName);
    RynSetWidgetText(trackOnly, caption);
    trackOnly->setEnabled(m_takes);
    m_range->CreateFromItem(this, kSpan);
    // The bounds are read back from the control, so the members match what it shows before the
    // sheet hears of them.
    m_first = m_range->GetBound(true);
    m_last = m_range->GetBound(false);
    RynCheck(GetDlgItem(kAllTracks), m_allTracks);
    RynCheck(trackOnly, !m_allTracks);
    SendToSheet(kRynAdjustScopeChanged, 0);
    return true;
}

bool CRynAdjustSelectPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if ((id == kAllTracks || id == kTrackOnly) && code == BN_CLICKED) {
        m_allTracks = id == kAllTracks;
        SendToSheet(kRynAdjustScopeChanged, 0);
        return true;
    }
    if (id == kSpan && RynHandleRangeNotify(m_range, code, m_first, m_last)) {
        // Other range notices that were handled end here too, but they leave the sheet's scope
        // alone.
        if (code == kRynRangeChanged)
            SendToSheet(kRynAdjustScopeChanged, 0);
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

// A bar typed into the span counts when the page is left or the sheet closes with Enter,
// even though the focus never left the box.
void CRynAdjustSelectPage::TakeTypedSpan()
{
    CVrxTraceScope trace(kFileId, 5);
    if (!HasWindow())
        return;
    // The old bounds are kept for comparison, so the sheet recalculates only when the typing
    // really changed the span.
    const int32_t first = m_first;
    const int32_t last = m_last;
    RynTakeRange(m_range, m_first, m_last);
    if (m_first != first || m_last != last)
        SendToSheet(kRynAdjustScopeChanged, 0);
}

bool CRynAdjustSelectPage::OnKillActive()
{
    CVrxTraceScope trace(kFileId, 6);
    TakeTypedSpan();
    return CKepPropertyPage::OnKillActive();
}

bool CRynAdjustSelectPage::OnApply()
{
    CVrxTraceScope trace(kFileId, 7);
    TakeTypedSpan();
    return CKepPropertyPage::OnApply();
}
