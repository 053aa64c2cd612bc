/*
 * Shows the progress of an upload while the main window is disabled. Open fills and shows the
 * window, SetProgress moves the bar, and Close hides it and enables the main window again; the
 * same object can then be opened anew. Cancelling only notifies the owner, which has to call Close
 * itself. open_ records whether the main window is currently held disabled.
 */
#include "music/network/KepUploadDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepFrame.h"
#include "music/network/RynNetworkIcon.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1115;
constexpr int kDialogId = 4365;
constexpr int kProgress = 7289;
constexpr int kFileText = 7291;
constexpr int kLocation = 7292;
constexpr int kCaption = 7294;
constexpr int kIcon = 7295;
constexpr uint32_t kIconImage = 5405;

void EnableMainWindow(bool enable)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepApp* app = KepGetApp();
    if (app != nullptr && app->GetFrame() != nullptr)
        app->GetFrame()->setEnabled(enable);
}
} // namespace

CKepUploadDlg::CKepUploadDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

CKepUploadDlg::~CKepUploadDlg()
{
    CVrxTraceScope trace(kFileId, 5);
    // Destroying the window while it is open would otherwise leave the main window disabled.
    if (open_)
        EnableMainWindow(true);
}

bool CKepUploadDlg::Open(const std::string& caption, const std::string& file, const std::string& location,
                         int splitIn, int splitOut, QWidget* owner)
{
    CVrxTraceScope trace(kFileId, 1);
    if (open_)
        AssertFail(98);
    if (splitIn < 1 || splitIn > 99)
        AssertFail(106);
    if (splitOut < 1 || splitOut > 99)
        AssertFail(107);
    caption_ = caption;
    file_ = file;
    location_ = location;
    // Kept within 1 to 99 even after a failed check, because ScalePercent divides by splitIn_ and
    // by 100 - splitIn_.
    splitIn_ = std::clamp(splitIn, 1, 99);
    splitOut_ = std::clamp(splitOut, 1, 99);
    lastPosition_ = 0;
    owner_ = owner;
    // The window flags are passed on because setParent without them would turn the dialog into a
    // plain child widget.
    if (owner != nullptr && parentWidget() != owner)
        setParent(owner, windowFlags());
    EnableMainWindow(false);
    // Must be asked before Create. On first creation OnInitDialog does the refresh; a window that
    // already exists needs it here to show the new texts.
    const bool again = IsCreated();
    open_ = Create();
    if (open_ && again)
        Refresh();
    if (!open_)
        EnableMainWindow(true);
    // A window of the main window is disabled with it; this one must stay usable, or the
    // upload could not be cancelled.
    if (open_)
        setEnabled(true);
    return open_;
}

bool CKepUploadDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    iconRect_ = RynTakePlaceholder(this, kIcon);
    icon_ = RynNetworkIcon(kIconImage);
    Refresh();
    return true;
}

void CKepUploadDlg::Refresh()
{
    CVrxTraceScope trace(kFileId, 6);
    // Centres on the parent: with its centre at (400, 300) on screen, a 200 by 100 window moves to
    // (301, 251).
    if (QWidget* parent = parentWidget())
        move(parent->mapToGlobal(parent->rect().center()) - rect().center());
    SetDlgItemText(kCaption, caption_ + " :");
    for (const auto& [id, text] : {std::pair{kFileText, file_}, std::pair{kLocation, location_}}) {
        if (auto* label = qobject_cast<QLabel*>(GetDlgItem(id))) {
            label->setFont(VrxGetAppFont(false, true));
            label->setText(QString::fromStdString(Cp1252ToUtf8(text)));
        }
    }
    if (auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(kProgress))) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
}

// Maps the plain percentage onto two straight stretches that meet at splitIn_. With splits of 20
// and 60, 10 percent shows as 30, 20 as 60, and 60 as 60 + 40 * 40 / 80 = 80. Equal splits leave
// the percentage unchanged.
int CKepUploadDlg::ScalePercent(int amount, int total) const
{
    CVrxTraceScope trace(kFileId, 7);
    const int p = std::clamp(MulDiv(amount, 100, total), 0, 100);
    if (splitIn_ == splitOut_)
        return p;
    if (p > splitIn_)
        return splitOut_ + MulDiv(p - splitIn_, 100 - splitOut_, 100 - splitIn_);
    return MulDiv(p, splitOut_, splitIn_);
}

void CKepUploadDlg::SetProgress(int amount, int total)
{
    CVrxTraceScope trace(kFileId, 8);
    auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(kProgress));
    if (bar == nullptr)
        return;
    const int position = ScalePercent(amount, total);
    // Repainting is immediate, so it is done only when the visible position changes. lastPosition_
    // starts at 0 to match the bar that Refresh resets.
    if (position == lastPosition_)
        return;
    lastPosition_ = position;
    bar->setValue(position);
    // Draws at once, without waiting for control to return to the event loop.
    bar->repaint();
    ++repaints_;
}

void CKepUploadDlg::Close()
{
    CVrxTraceScope trace(kFileId, 3);
    if (!open_)
        return;
    // Cleared first, so a second Close or the destructor does nothing more. The main window is
    // enabled before this one is hidden, so that it can take the focus back.
    open_ = false;
    EnableMainWindow(true);
    EndDialog(IDCANCEL);
    hide();
}

void CKepUploadDlg::OnCancel()
{
    CVrxTraceScope trace(kFileId, 9);
    // The owner stops the post and closes the window.
    QWidget* owner = owner_ != nullptr ? owner_ : parentWidget();
    // Posted, so the owner acts after this handler has returned. The low word is 1, the high word
    // is the cancel code, and lParam carries this dialog as a QWidget pointer, the type the
    // receiver must cast it back to.
    KepPostMessage(owner, WM_COMMAND, static_cast<WPARAM>(1 | (kNotifyCancel << 16)),
                   reinterpret_cast<LPARAM>(static_cast<QWidget*>(this)));
}

void CKepUploadDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 10);
    CKepDialog::paintEvent(event);
    if (icon_.isNull() || iconRect_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(iconRect_.topLeft(), icon_);
}
