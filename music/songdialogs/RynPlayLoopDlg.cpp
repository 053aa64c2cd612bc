/*
 * Collects a bar span, the tracks to play, a loop choice and a transposition. Setup stores the
 * starting values and has to run before the dialog opens, because OnInitDialog turns them into
 * list rows. OnCommand then keeps the members in step with the controls, and OnOK takes the span a
 * last time.
 */
#include "music/songdialogs/RynPlayLoopDlg.h"

#include "common/VrxFormat.h"
#include "music/basics/NoteNames.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "music/songdialogs/RynSectionRangeDlg.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2175;
}  // namespace

namespace {
constexpr int kLoopTexts = 10452;
constexpr int kLoopRows = 11;
constexpr int kMaxTranspose = 12;
} // namespace

CRynPlayLoopDlg::CRynPlayLoopDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , m_range(new CRynRangeCtrl)
{
}

CRynPlayLoopDlg::~CRynPlayLoopDlg()
{
    CVrxTraceScope trace(kFileId, 1);
    // A range control that was never placed in the dialog has no parent to delete it.
    if (m_range->parent() == nullptr)
        delete m_range;
}

void CRynPlayLoopDlg::Setup(const RynBarSpanSetup& span, const std::string& trackName, bool soloAllowed,
    bool allTracks, int32_t loopChoice, int32_t transpose)
{
    CVrxTraceScope trace(kFileId, 2);
    m_range->SetRange(span, RynExpandBarWord("#Bar#"));
    m_trackName = trackName;
    m_soloAllowed = soloAllowed;
    // If solo is not allowed, all tracks are chosen whatever the caller asked for, so the disabled
    // button is never the checked one.
    m_allTracks = allTracks || !soloAllowed;
    // Stored choices from an older or edited settings file are held to the lists.
    m_loop = std::clamp(loopChoice, 0, kLoopRows - 1);
    m_transpose = std::clamp(transpose, -kMaxTranspose, kMaxTranspose);
}

bool CRynPlayLoopDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepDialog::OnInitDialog();
    std::string caption = GetDlgItemText(kTrackSolo);
    // The search resumes after the inserted name, so a track name that itself contains "%s" cannot
    // make this loop endless.
    for (size_t at = caption.find("%s"); at != std::string::npos; at = caption.find("%s", at + m_trackName.size()))
        caption.replace(at, 2, m_trackName);
    SetDlgItemText(kTrackSolo, caption);
    EnableDlgItem(kTrackSolo, m_soloAllowed);
    m_range->CreateFromItem(this, kSpan);
    m_first = m_range->GetBound(true);
    m_last = m_range->GetBound(false);
    const std::string texts = RynDialogText(kLoopTexts);
    auto* loops = qobject_cast<QComboBox*>(GetDlgItem(kLoop));
    for (int i = 0; i < kLoopRows; ++i) {
        // Rows 0 to 2 have texts of their own. The rest share the fourth text with a number put
        // in: row 3 gets 2 and row 10 gets 9.
        const std::string text = i < 3 ? RynTextField(texts, i) : VrxFormatText(RynTextField(texts, 3), { i - 1 });
        loops->addItem(RynQText(" " + text));
    }
    auto* transposes = qobject_cast<QComboBox*>(GetDlgItem(kTranspose));
    // Transpositions run downwards, so the row is 12 minus the value: +12 is row 0, 0 is row 12
    // and -12 is row 24.
    for (int n = kMaxTranspose; n >= -kMaxTranspose; --n)
        transposes->addItem(RynQText(FormatInterval(n)));
    CheckDlgButton(kAllTracks, m_allTracks);
    CheckDlgButton(kTrackSolo, !m_allTracks);
    loops->setCurrentIndex(m_loop);
    transposes->setCurrentIndex(kMaxTranspose - m_transpose);
    return true;
}

bool CRynPlayLoopDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if (id == kAllTracks && code == BN_CLICKED) {
        m_allTracks = true;
        return true;
    }
    if (id == kTrackSolo && code == BN_CLICKED) {
        m_allTracks = false;
        return true;
    }
    if (id == kLoop && code == CBN_SELCHANGE) {
        m_loop = qobject_cast<QComboBox*>(GetDlgItem(kLoop))->currentIndex();
        return true;
    }
    if (id == kTranspose && code == CBN_SELCHANGE) {
        // Reverses the row order of the list: row 5 gives +7.
        m_transpose = kMaxTranspose - qobject_cast<QComboBox*>(GetDlgItem(kTranspose))->currentIndex();
        return true;
    }
    if (id == kSpan && RynHandleRangeNotify(m_range, code, m_first, m_last))
        return true;
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynPlayLoopDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 5);
    // The span is taken before the base class handles OK.
    RynTakeRange(m_range, m_first, m_last);
    CKepDialog::OnOK();
}
