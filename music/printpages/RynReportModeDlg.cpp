#include "music/printpages/RynReportModeDlg.h"

#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "music/songdialogs/RynSectionRangeDlg.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepScreens.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTraceScope.h"

#include <QGroupBox>

#include <algorithm>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2269;
}  // namespace

namespace {
constexpr int kSpanCaption = 10627;
}

CRynReportModeDlg::CRynReportModeDlg(const RynBarSpanSetup& playRange, QWidget* parent)
    : CKepReportModeDlg(parent)
    , m_range(new CRynRangeCtrl)
{
    CVrxTraceScope trace(kFileId, 1);
    m_range->SetRange(playRange, RynExpandBarWord("#Bar#"));
}

CRynReportModeDlg::~CRynReportModeDlg()
{
    CVrxTraceScope trace(kFileId, 2);
    // Once placed in the form the control belongs to the dialog's widgets.
    if (m_range->parent() == nullptr)
        delete m_range;
}

bool CRynReportModeDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    const bool result = CKepReportModeDlg::OnInitDialog();
    auto* group = qobject_cast<QGroupBox*>(GetDlgItem(kExtraGroup));
    if (group == nullptr)
        return result;
    group->setTitle(RynQText(" " + KepLoadString(kSpanCaption) + " "));
    group->show();
    // The control sits in the group below its caption, half a dialog base unit lower.
    QRect area = group->geometry();
    area.setTop(area.top() + MulDiv(8, KepGetDialogBaseUnits().cy, 16));
    auto* place = new QWidget(group->parentWidget());
    place->setGeometry(area);
    KepSetControlId(place, kSpan);
    place->raise();
    if (m_range->CreateFromItem(this, kSpan)) {
        // Standing in the group, the span lets the group's caption and frame show through.
        m_range->setAutoFillBackground(false);
        m_first = m_range->GetBound(true);
        m_last = m_range->GetBound(false);
        // Made last, the span closes the tab order; the buttons after the group follow it again.
        QWidget* last = nullptr;
        for (QWidget* w = m_range->nextInFocusChain(); m_range->isAncestorOf(w); w = w->nextInFocusChain())
            if (w->focusPolicy() != Qt::NoFocus)
                last = w;
        for (int id : {IDOK, IDCANCEL, ID_HELP})
            if (QWidget* button = GetDlgItem(id); button != nullptr && last != nullptr) {
                QWidget::setTabOrder(last, button);
                last = button;
            }
    }
    return result;
}

bool CRynReportModeDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if (id == kSpan) {
        switch (code) {
        case kRynRangeChanged:
            OnSpanChanged();
            return true;
        case kRynRangeTabOut:
        case kRynRangeUpOut:
        case kRynRangeDownOut:
            OnSpanTab(code);
            return true;
        default:
            break;
        }
    }
    return CKepReportModeDlg::OnCommand(id, code, lParam);
}

void CRynReportModeDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 8);
    // Enter or OK may close the dialog before the box that holds the typed bar is left, and the
    // control's notice of it would come too late: the span is taken here.
    RynTakeRange(m_range, m_first, m_last);
    CKepReportModeDlg::OnOK();
}

void CRynReportModeDlg::OnSpanChanged()
{
    CVrxTraceScope trace(kFileId, 6);
    m_first = m_range->GetBound(true);
    m_last = m_range->GetBound(false);
}

void CRynReportModeDlg::OnSpanTab(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 7);
    FocusPastSpan(code == kRynRangeUpOut || (code == kRynRangeTabOut && m_range->WasShiftOnTab()));
}

void CRynReportModeDlg::FocusPastSpan(bool previous)
{
    CVrxTraceScope trace(kFileId, 5);
    // The dialog's controls in the form's order, the span standing where the Extra group is:
    // the span control is made last, so the focus chain would send it round the dialog.
    std::vector<QWidget*> order;
    for (QWidget* control : findChildren<QWidget*>()) {
        const int id = KepControlId(control);
        if (id == kExtraGroup)
            order.push_back(m_range);
        else if (id > 0 && id != 0xFFFF && id != kSpan && !m_range->isAncestorOf(control))
            order.push_back(control);
    }
    const auto at = std::find(order.begin(), order.end(), m_range);
    if (at == order.end())
        return;
    const int count = static_cast<int>(order.size());
    const int from = static_cast<int>(at - order.begin());
    for (int step = 1; step < count; ++step) {
        QWidget* control = order[static_cast<size_t>((from + (previous ? count - step : step)) % count)];
        if (control->isVisibleTo(this) && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) != 0) {
            control->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}
