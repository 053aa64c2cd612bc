/*
 * Asks for a span of bars and for all tracks or the current one. Setup has to run before the
 * dialog is shown, because OnInitDialog fills the form from what it stored. From then on the range
 * control's notifications keep m_first and m_last current, and OK reads the control once more
 * before closing.
 */
#include "music/songdialogs/RynSectionRangeDlg.h"

#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>

namespace {
constexpr uint16_t kFileId = 2180;
}  // namespace

// Returns true when the code was handled. The bounds are written on a change notification and stay
// as they were when the focus merely moves on; Shift+Tab and Up pass true to RynFocusPast, plain
// Tab and Down pass false.
bool RynHandleRangeNotify(CRynRangeCtrl* range, uint16_t code, int32_t& first, int32_t& last)
{
    CVrxTraceScope trace(kFileId, 1);
    switch (code) {
    case kRynRangeChanged:
        first = range->GetBound(true);
        last = range->GetBound(false);
        return true;
    case kRynRangeTabOut:
        RynFocusPast(range, range->WasShiftOnTab());
        return true;
    case kRynRangeUpOut:
    case kRynRangeDownOut:
        RynFocusPast(range, code == kRynRangeUpOut);
        return true;
    default:
        return false;
    }
}

void RynTakeRange(CRynRangeCtrl* range, int32_t& first, int32_t& last)
{
    CVrxTraceScope trace(kFileId, 2);
    // Typed text has to be confirmed first, or the bounds read below could still be the old ones.
    range->ConfirmTyped();
    first = range->GetBound(true);
    last = range->GetBound(false);
}

CRynSectionRangeDlg::CRynSectionRangeDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , m_range(new CRynRangeCtrl)
{
}

CRynSectionRangeDlg::~CRynSectionRangeDlg()
{
    CVrxTraceScope trace(kFileId, 3);
    // Once placed in the form the control belongs to the dialog's widgets.
    if (m_range->parent() == nullptr)
        delete m_range;
}

void CRynSectionRangeDlg::Setup(
    const RynBarSpanSetup& span, const std::string& trackName, bool trackOnlyAllowed, bool allTracks)
{
    CVrxTraceScope trace(kFileId, 4);
    m_range->SetRange(span, RynExpandBarWord("#Bar#"));
    m_trackName = trackName;
    m_trackOnlyAllowed = trackOnlyAllowed;
    // Without permission for a single track the choice falls back to all tracks, even when
    // allTracks comes in as false.
    m_allTracks = allTracks || !trackOnlyAllowed;
}

bool CRynSectionRangeDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepDialog::OnInitDialog();
    std::string caption = GetDlgItemText(kTrackOnly);
    // The name replaces the first %s by plain text substitution, so a percent sign within the name
    // does no harm.
    if (const size_t at = caption.find("%s"); at != std::string::npos)
        caption.replace(at, 2, m_trackName);
    SetDlgItemText(kTrackOnly, caption);
    EnableDlgItem(kTrackOnly, m_trackOnlyAllowed);
    m_range->CreateFromItem(this, kSpan);
    // Read at once, so that GetSpanBar is right even if the user never touches the control.
    m_first = m_range->GetBound(true);
    m_last = m_range->GetBound(false);
    CheckDlgButton(kAllTracks, m_allTracks);
    CheckDlgButton(kTrackOnly, !m_allTracks);
    return true;
}

bool CRynSectionRangeDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 6);
    if (id == kAllTracks && code == BN_CLICKED) {
        m_allTracks = true;
        return true;
    }
    if (id == kTrackOnly && code == BN_CLICKED) {
        m_allTracks = false;
        return true;
    }
    if (id == kSpan && RynHandleRangeNotify(m_range, code, m_first, m_last))
        return true;
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynSectionRangeDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 7);
    RynTakeRange(m_range, m_first, m_last);
    CKepDialog::OnOK();
}
