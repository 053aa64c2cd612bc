/*
 * Application-level services that other code reaches through CKepApp: what the view currently
 * shows, the refresh of command states, status progress, element pictures, the printer and the
 * report manager. The methods hold little logic of their own and pass calls on to the frame, the
 * picture cache or the printer object. The cache and the printer are created on first use, so they
 * need no start-up step, while calls that need the frame do nothing when there is none.
 */
#include "framework/app/KepApp.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepStatusBar.h"
#include "framework/app/KepAppPrinter.h"
#include "framework/app/KepElementBitmaps.h"
#include "framework/app/KepView.h"
#include "framework/reports/KepReportManager.h"
#include "platform/gdi/KepDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepPreviewName.h"
#include "platform/ui/UiDefs.h"

#include <QApplication>

namespace {
constexpr uint16_t kFileId = 9266;
constexpr uint32_t kMsgIdleUpdateCmdUI = 0x0363;
} // namespace

// Number and object come from the same view, so they match; without a frame or a view the caller
// gets 0 and null.
CKepViewZone* CKepApp::GetActiveZone(uint16_t& zone) const
{
    CVrxTraceScope trace(kFileId, 1);
    const CKepView* view = frame_ ? frame_->GetView() : nullptr;
    zone = view != nullptr ? view->GetCurrentZone() : 0;
    return view != nullptr ? view->GetCurrentZoneObject() : nullptr;
}

bool CKepApp::IsPreviewActive() const
{
    CVrxTraceScope trace(kFileId, 3);
    // The print preview is a window of its own over the main window.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        // topLevelWidgets also lists windows that exist but are hidden, so the name alone would
        // not prove that a preview is on screen.
        if (window->isVisible() && window->objectName() == QLatin1String(kKepPrintPreviewName))
            return true;
    }
    return false;
}

void CKepApp::SyncFrameToZone()
{
    CVrxTraceScope trace(kFileId, 4);
    // A zone's menus can hang on its settings (the Staff menu's Kerning or Bars per Line):
    // the frame builds them again for the zone now shown.
    if (!frame_)
        return;
    if (const CKepView* view = frame_->GetView())
        frame_->ActivateZoneMenu(view->GetCurrentKey());
}

void CKepApp::UpdateAllCommandUI()
{
    CVrxTraceScope trace(kFileId, 2);
    if (!frame_)
        return;
    // Every window of the main window at any depth, not only its direct children.
    for (QWidget* child : frame_->findChildren<QWidget*>())
        KepSendMessage(child, kMsgIdleUpdateCmdUI, 1, 0);
    // Run here as well, so that the button bar and an open hooked menu do not wait for the frame's
    // next timer tick.
    frame_->UpdateBars();
}

void CKepApp::StepStatusProgress(int position)
{
    CVrxTraceScope trace(kFileId, 5);
    if (frame_ && frame_->GetStatusBar() != nullptr)
        frame_->GetStatusBar()->SetProgressPos(position);
}

void CKepApp::DrawElementBackground(KepDC& dc, int xOrigin, int yOrigin, const KepRect& rect,
    const CKepDisplayElement& element, bool turned)
{
    CVrxTraceScope trace(kFileId, 6);
    // FreeElementBitmaps empties this cache but keeps the object, so a later draw simply loads its
    // pictures again.
    if (!elementBitmaps_)
        elementBitmaps_ = std::make_unique<CKepElementBitmaps>();
    elementBitmaps_->DrawBackground(dc, xOrigin, yOrigin, rect, element, turned);
}

// The returned entry belongs to the cache and ends with FreeElementBitmaps, so callers must not
// hold it across that call.
const KepElementBitmap* CKepApp::GetElementBitmap(uint16_t imageId, bool turnedAllowed, bool plainAllowed)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!elementBitmaps_)
        elementBitmaps_ = std::make_unique<CKepElementBitmaps>();
    return elementBitmaps_->Get(imageId, turnedAllowed, plainAllowed);
}

// Asking for a colour loads the picture too, in its plain form if no form of it is cached yet.
uint32_t CKepApp::GetElementImageColor(uint16_t imageId)
{
    CVrxTraceScope trace(kFileId, 8);
    if (!elementBitmaps_)
        elementBitmaps_ = std::make_unique<CKepElementBitmaps>();
    return elementBitmaps_->GetImageColor(imageId);
}

void CKepApp::FreeElementBitmaps()
{
    CVrxTraceScope trace(kFileId, 9);
    if (elementBitmaps_)
        elementBitmaps_->Free();
}

// The printer methods below that need the object come through here, so even a plain query such as
// IsLandscape may be what creates it.
CKepAppPrinter& CKepApp::GetPrinter()
{
    CVrxTraceScope trace(kFileId, 10);
    if (!printer_)
        printer_ = std::make_unique<CKepAppPrinter>();
    return *printer_;
}

std::unique_ptr<KepDC> CKepApp::GetPrinterDC()
{
    CVrxTraceScope trace(kFileId, 11);
    return GetPrinter().CreatePrinterDC();
}

// Taken by value: the caller has to move its pointer in and is left with null, and the context is
// gone before the call returns.
void CKepApp::DeletePrinterDC(std::unique_ptr<KepDC> dc)
{
    CVrxTraceScope trace(kFileId, 12);
    dc.reset();
}

bool CKepApp::ShowPrintSetup(QWidget* parent)
{
    CVrxTraceScope trace(kFileId, 13);
    return GetPrinter().ShowPrintSetup(parent);
}

void CKepApp::SetPrintOrientation(bool landscape)
{
    CVrxTraceScope trace(kFileId, 14);
    GetPrinter().SetPrintOrientation(landscape);
}

bool CKepApp::IsLandscape()
{
    CVrxTraceScope trace(kFileId, 15);
    return GetPrinter().IsLandscape();
}

void CKepApp::GetPaperSettings(int16_t& orientation, int16_t& paperSize, int16_t& paperBin, int16_t& paperLength,
    int16_t& paperWidth)
{
    CVrxTraceScope trace(kFileId, 16);
    GetPrinter().GetPaperSettings(orientation, paperSize, paperBin, paperLength, paperWidth);
}

// Takes ownership; a manager set earlier is destroyed by the assignment, so pointers to it end
// here.
void CKepApp::SetReportManager(std::unique_ptr<CKepReportManager> reports)
{
    CVrxTraceScope trace(kFileId, 17);
    reportManager_ = std::move(reports);
}
