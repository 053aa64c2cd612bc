#include "music/songdialogs/RynSectionGotoDlg.h"

#include "framework/controls/KepComboBox.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songedits/BarSpanChooser.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>

namespace {
constexpr uint16_t kFileId = 2178;
}  // namespace

namespace {
constexpr uint16_t kMarkerText = 225;
} // namespace

CRynSectionGotoDlg::CRynSectionGotoDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

void CRynSectionGotoDlg::Setup(
    int32_t pickups, int32_t bars, const std::string& markers, int32_t bar, bool preferBar, bool preferMarker)
{
    CVrxTraceScope trace(kFileId, 1);
    m_pickups = pickups;
    m_bars = bars;
    if (!m_markers.FromText(markers))
        m_markers.RemoveAll();
    m_location = std::clamp(bar, 0, std::max(bars - 1, 0));
    m_preferBar = preferBar;
    m_preferMarker = preferMarker;
}

bool CRynSectionGotoDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    RynExpandItemText(this, kBar);
    m_barList = new CRynBarComboBox(this);
    m_barList->CreateFromItem(kBarList, this, dialogFont_);
    m_barList->SetBars(m_bars, m_pickups);
    // Marker labels in their display colour; greyed in the system's colours while disabled.
    QComboBox* markers
        = RynOwnComboBox(this, kMarkerList, rynpart::DisplayColor(kMarkerText, KepGetSysColor(COLOR_WINDOWTEXT)));
    for (int i = 0; i < m_markers.GetCount(); ++i)
        markers->addItem(RynQText(" " + m_markers.GetLabel(i)), m_markers.GetTick(i));
    const int mode = RynGotoOpeningMode(m_markers, m_location, m_preferBar, m_preferMarker);
    CheckDlgButton(mode == 2 ? kMarker : kBar, true);
    UpdateControls();
    // The focus stays where the update put it.
    return false;
}

int CRynSectionGotoDlg::Mode() const
{
    CVrxTraceScope trace(kFileId, 3);
    const int ids[] = { kStart, kBar, kMarker, kEnd };
    for (int i = 0; i < 4; ++i)
        if (IsDlgButtonChecked(ids[i]))
            return i;
    return 1;
}

void CRynSectionGotoDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 4);
    auto* markers = qobject_cast<QComboBox*>(GetDlgItem(kMarkerList));
    const int mode = Mode();
    {
        const QSignalBlocker blockBars(m_barList);
        const QSignalBlocker blockMarkers(markers);
        m_barList->setCurrentIndex(mode == 1 ? m_location : -1);
        if (mode != 1)
            m_barList->GetEdit()->clear();
        const int marker = mode == 2 ? m_markers.FindAtOrBefore(std::max(m_location, 0)) : -1;
        markers->setCurrentIndex(std::max(marker, -1));
    }
    for (QComboBox* box : { static_cast<QComboBox*>(m_barList), markers }) {
        const bool selected = box->currentIndex() >= 0;
        box->setEnabled(selected);
        if (selected)
            box->setFocus();
    }
}

bool CRynSectionGotoDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 5);
    if ((id == kStart || id == kBar || id == kMarker || id == kEnd) && code == BN_CLICKED) {
        if (id == kStart)
            m_location = 0;
        else if (id == kEnd)
            m_location = m_bars - 1;
        UpdateControls();
        return true;
    }
    if (id == kBarList && code == CBN_SELCHANGE && m_barList->currentIndex() >= 0) {
        m_location = m_barList->currentIndex();
        return true;
    }
    if (id == kMarkerList && code == CBN_SELCHANGE) {
        const auto* markers = qobject_cast<QComboBox*>(GetDlgItem(kMarkerList));
        if (markers->currentIndex() >= 0)
            m_location = markers->currentData().toInt();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynSectionGotoDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 6);
    // A label still being typed counts (or falls back) before the bar is read.
    m_barList->ConfirmTyped();
    const auto* markers = qobject_cast<QComboBox*>(GetDlgItem(kMarkerList));
    switch (Mode()) {
    case 0:
        m_location = 0;
        break;
    case 1:
        if (m_barList->currentIndex() >= 0)
            m_location = m_barList->currentIndex();
        break;
    case 2:
        if (markers->currentIndex() >= 0)
            m_location = markers->currentData().toInt();
        break;
    default:
        m_location = m_bars - 1;
        break;
    }
    EndDialog(IDOK);
}
