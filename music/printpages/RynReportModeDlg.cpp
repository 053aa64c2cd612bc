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
        m_first = m_range->GetBound(true);
        m_last = m_range->GetBound(false);
    }
    return result;
}

bool CRynReportModeDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if (id == kSpan && RynHandleRangeNotify(m_range, code, m_first, m_last))
        return true;
    return CKepReportModeDlg::OnCommand(id, code, lParam);
}
