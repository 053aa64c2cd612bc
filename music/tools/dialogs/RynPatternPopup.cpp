#include "music/tools/dialogs/RynPatternPopup.h"

#include "music/grid/controls/RynMatrixCtrl.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QRect>

namespace {
constexpr uint16_t kFileId = 2281;
}  // namespace

bool CRynPatternPopup::Open(const QRect& rect, const CRynFormulaSettings* types, bool showSizes)
{
    CVrxTraceScope trace(kFileId, 1);
    if (types == nullptr)
        return false;
    if (matrix_ == nullptr) {
        matrix_ = new CRynMatrixCtrl(dialog_);
        KepSetControlId(matrix_, kPopupId);
        matrix_->SetWantAllKeys(true);
    }
    matrix_->SetData(false, true, false, types);
    matrix_->SetCellStyle(false, true, false);
    matrix_->SetLabelOptions(false, showSizes);
    matrix_->setFont(VrxGetAppFont(false, false));
    matrix_->setGeometry(rect);
    matrix_->raise();
    matrix_->show();
    matrix_->setFocus();
    return true;
}

void CRynPatternPopup::Close()
{
    CVrxTraceScope trace(kFileId, 2);
    if (matrix_ != nullptr)
        matrix_->hide();
}

bool CRynPatternPopup::IsOpen() const
{
    CVrxTraceScope trace(kFileId, 3);
    return matrix_ != nullptr && matrix_->isVisible();
}

uint32_t CRynPatternPopup::GetChosenPattern() const
{
    CVrxTraceScope trace(kFileId, 4);
    return matrix_ != nullptr ? matrix_->GetSelectedPattern() : 0;
}
