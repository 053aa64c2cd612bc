#include "music/tools/dialogs/RynPatternPopup.h"

#include "music/grid/controls/RynMatrixCtrl.h"
#include "platform/ui/KepDispatch.h"

#include <QRect>

bool CRynPatternPopup::Open(const QRect& rect, const CRynFormulaSettings* types)
{
    if (types == nullptr)
        return false;
    if (matrix_ == nullptr) {
        matrix_ = new CRynMatrixCtrl(dialog_);
        KepSetControlId(matrix_, kPopupId);
        matrix_->SetWantAllKeys(true);
    }
    matrix_->SetData(false, true, false, types);
    matrix_->SetCellStyle(false, true, false);
    matrix_->setGeometry(rect);
    matrix_->raise();
    matrix_->show();
    matrix_->setFocus();
    return true;
}

void CRynPatternPopup::Close()
{
    if (matrix_ != nullptr)
        matrix_->hide();
}

bool CRynPatternPopup::IsOpen() const
{
    return matrix_ != nullptr && matrix_->isVisible();
}

uint32_t CRynPatternPopup::GetChosenPattern() const
{
    return matrix_ != nullptr ? matrix_->GetSelectedPattern() : 0;
}
