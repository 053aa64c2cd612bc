/*
 * Wraps a drop-down holder around a pattern matrix and forwards the dialog's calls to it. The
 * holder is made when Open first needs one and is reused afterwards. The two pattern getters
 * therefore still ask it while it is closed, whereas the owner id and the matrix are handed out
 * only while it is open. The QPointer turns null if Qt destroys the holder, and the methods test
 * for that.
 */
#include "music/tools/dialogs/RynPatternPopup.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepDropHolder.h"
#include "platform/ui/VrxApp.h"

#include <QRect>

namespace {
constexpr uint16_t kFileId = 2281;
}  // namespace

CRynPatternPopup::CRynPatternPopup(QWidget* dialog)
    : dialog_(dialog)
{
    CVrxTraceScope trace(kFileId, 5);
}

CRynPatternPopup::~CRynPatternPopup()
{
    CVrxTraceScope trace(kFileId, 6);
    // Before the dialog's children go: the holder is one of them once it has opened.
    delete holder_.data();
}

bool CRynPatternPopup::Open(const QRect& rect, int ownerId, const CRynFormulaSettings* types, uint16_t fillFlags,
                            bool dropDown, bool fit, bool select, uint32_t value)
{
    CVrxTraceScope trace(kFileId, 1);
    // An open chooser is refused because data_ is rewritten below while its list still holds a
    // pointer to it.
    if (types == nullptr || dialog_ == nullptr || IsOpen())
        return false;
    if (holder_.isNull()) {
        holder_ = new CKepDropHolder();
        holder_->SetOwner(dialog_);
    }
    data_ = RynMatrixDropData {};
    data_.formulas = types;
    // The request keeps only a pointer to this font, so the local has to live through the Open
    // call at the end.
    const QFont font = VrxGetAppFont(false, false);
    KepDropOpen request;
    request.rect = rect;
    request.parent = dialog_;
    request.ownerId = ownerId;
    request.thickBorder = true;
    request.dropDown = dropDown;
    request.fitHeight = fit;
    request.makeList = [](QWidget* holder, int) { return new CRynMatrixCtrl(holder); };
    request.fillFlags = fillFlags;
    request.font = &font;
    request.select = select;
    // The holder works with signed values; the getters cast back, so all 32 bits survive
    // (0xFFFFFFFF travels as -1).
    request.value = int32_t(value);
    // Points at a member, not a local, so it stays valid after Open returns.
    request.listData = &data_;
    return holder_->Open(request);
}

void CRynPatternPopup::Close(bool committed)
{
    CVrxTraceScope trace(kFileId, 2);
    if (IsOpen())
        holder_->Close(committed);
}

bool CRynPatternPopup::IsOpen() const
{
    CVrxTraceScope trace(kFileId, 3);
    return !holder_.isNull() && holder_->IsOpen();
}

int CRynPatternPopup::GetOwnerId() const
{
    CVrxTraceScope trace(kFileId, 7);
    return IsOpen() ? holder_->GetOwnerId() : 0;
}

void CRynPatternPopup::FocusList()
{
    CVrxTraceScope trace(kFileId, 8);
    if (IsOpen())
        holder_->FocusList();
}

uint32_t CRynPatternPopup::GetChosenPattern() const
{
    CVrxTraceScope trace(kFileId, 4);
    return holder_.isNull() ? 0 : uint32_t(holder_->GetValue());
}

uint32_t CRynPatternPopup::GetAuditionPattern() const
{
    CVrxTraceScope trace(kFileId, 9);
    return holder_.isNull() ? 0 : uint32_t(holder_->GetSecondValue());
}

CRynMatrixCtrl* CRynPatternPopup::GetMatrix() const
{
    CVrxTraceScope trace(kFileId, 10);
    return IsOpen() ? dynamic_cast<CRynMatrixCtrl*>(holder_->GetList()) : nullptr;
}

QWidget* CRynPatternPopup::GetFrame() const
{
    CVrxTraceScope trace(kFileId, 11);
    return holder_.data();
}
