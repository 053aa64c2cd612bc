/*
 * Runs a set of pages as one sheet or wizard and looks after what they share: font, placement,
 * buttons and help. DoModal selects the starting page, and OnInitDialog then sets fonts, position
 * and the Help button from the pages already added, so pages belong in the sheet before it is run.
 * Page activation comes back through OnMessage to the virtual hooks, and wizard buttons take the
 * same route as a posted message. Pages not derived from CKepPropertyPage are tolerated but
 * skipped by these services.
 */
#include "framework/windows/KepPropertySheet.h"

#include "framework/windows/KepPropertyPage.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
constexpr uint16_t kFileId = 1153;
}  // namespace

CKepPropertySheet::CKepPropertySheet(const std::string& caption, QWidget* parent, int firstPage)
    : KepSheetWnd(caption, parent), font_(VrxGetAppFont(false, false)), firstPage_(firstPage) {}

CKepPropertySheet::CKepPropertySheet(uint32_t captionId, QWidget* parent, int firstPage)
    : CKepPropertySheet(KepLoadStringOr(captionId, ""), parent, firstPage) {}

void CKepPropertySheet::EnableOK(bool enable) {
    CVrxTraceScope trace(kFileId, 1);
    QPushButton* ok = GetButton(IDOK);
    if (ok == nullptr)
        return;
    if (enable)
        ok->setEnabled(true);
    else
        DisableButton(ok);
}

void CKepPropertySheet::ApplyAllPages(bool callOK) {
    CVrxTraceScope trace(kFileId, 2);
    // The count is read again after each page: a page's OK may change the sheet.
    for (int i = 0; i < GetPageCount(); ++i) {
        auto* page = dynamic_cast<CKepPropertyPage*>(GetPage(i));
        if (page == nullptr)
            continue;
        // A page whose window was not created has no controls to read, so its OnOK is skipped, but
        // its modified mark is still cleared below.
        if (page->HasWindow() && callOK)
            page->OnOK();
        page->SetModified(false);
    }
}

void CKepPropertySheet::PadPageTitles(size_t minimum) {
    CVrxTraceScope trace(kFileId, 3);
    for (int i = 0; i < GetPageCount(); ++i) {
        if (auto* page = dynamic_cast<CKepPropertyPage*>(GetPage(i)))
            page->PadTitle(minimum);
    }
}

void CKepPropertySheet::FitWidth(int width) {
    CVrxTraceScope trace(kFileId, 4);
    // Called from the sheet's initialisation too, before a page is shown: the page to be shown
    // first stands in for the active one.
    KepPageWnd* page = GetActivePage();
    // A starting page outside the valid range falls back to page 0, as DoModal also ignores such a
    // value. If no page is found, the sheet is only centred.
    if (page == nullptr)
        page = GetPage(firstPage_ > 0 && firstPage_ < GetPageCount() ? firstPage_ : 0);
    QWidget* area = page != nullptr ? page->parentWidget() : nullptr;
    if (area != nullptr) {
        // Not yet shown: the sheet takes its natural size first, so that the page area is measured.
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        // Carries out any pending layout now; otherwise the page area could still report its old
        // width.
        if (layout() != nullptr)
            layout()->activate();
        // A horizontal dialog unit is a quarter of the font's base width: 200 units at a base
        // width of 8 are 400 pixels. If the area is 450 wide, amount is 50 and the sheet loses 50;
        // a negative amount widens it.
        const int pixels = MulDiv(width, KepGetDialogBaseUnits(page->font()).cx, 4);
        const int amount = area->contentsRect().width() - pixels;
        if (amount != 0)
            ResizeSheet(QSize(this->width() - amount, height()));
    }
    // The first page is laid out only as the sheet is shown, which may still change its size.
    centreWhenShown_ = !isVisible();
    CentreOnOwner();
}

void CKepPropertySheet::CentreOnOwner() {
    CVrxTraceScope trace(kFileId, 10);
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect bounds = parentWidget() != nullptr ? parentWidget()->window()->geometry()
                                                   : (screen != nullptr ? screen->availableGeometry() : QRect());
    // The frame's size is used because move() places the frame, not the client area. A frame 600
    // wide over an owner at 100 and 800 wide goes to 200.
    move(bounds.left() + (bounds.width() - frameGeometry().width()) / 2,
         bounds.top() + (bounds.height() - frameGeometry().height()) / 2);
}

void CKepPropertySheet::showEvent(QShowEvent* event) {
    CVrxTraceScope trace(kFileId, 11);
    KepSheetWnd::showEvent(event);
    if (centreWhenShown_) {
        // Cleared so that showing the sheet again later leaves it where the user has moved it.
        centreWhenShown_ = false;
        CentreOnOwner();
    }
}

void CKepPropertySheet::SetWizardButtonsFor(CKepPropertyPage* page) {
    CVrxTraceScope trace(kFileId, 5);
    if (!IsWizard())
        return;
    const int index = GetPageIndex(page);
    const int count = GetPageCount();
    uint32_t flags = PSWIZB_NEXT;
    if (index > 0 && index < count - 1)
        flags = PSWIZB_BACK | PSWIZB_NEXT;
    else if (index > 0)
        flags = PSWIZB_BACK | PSWIZB_FINISH;
    // Posted, so that it takes effect after the page's activation has finished.
    KepPostMessage(this, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

void CKepPropertySheet::OnPageActivated(CKepPropertyPage*) {}
void CKepPropertySheet::OnPageDeactivated(CKepPropertyPage*) {}

int CKepPropertySheet::DoModal() {
    CVrxTraceScope trace(kFileId, 6);
    // Page 0 or an index out of range leaves the choice of page to the base class.
    if (firstPage_ > 0 && firstPage_ < GetPageCount())
        SetActivePage(firstPage_);
    return KepSheetWnd::DoModal();
}

bool CKepPropertySheet::OnInitDialog() {
    CVrxTraceScope trace(kFileId, 7);
    // Only direct children are set; Qt passes the font down to their descendants that have none of
    // their own.
    for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->setFont(font_);
    }
    // A sheet opened from one of another sheet's pages belongs to that sheet's window.
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (auto* parentSheet = dynamic_cast<CKepPropertySheet*>(owner)) {
        const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const QRect r = parentSheet->geometry();
        // The sheet takes the other sheet's size as well as its shifted position: with a title bar
        // of 30, one at 100, 50 puts this one at 130, 80. Setting the geometry also marks the
        // sheet as resized, so a later FitWidth starts from this size instead of the natural one.
        setGeometry(r.left() + caption, r.top() + caption, r.width(), r.height());
    }
    // A page with a help topic gives the sheet its Help button.
    bool help = false;
    for (int i = 0; i < GetPageCount() && !help; ++i) {
        if (const auto* page = dynamic_cast<const CKepPropertyPage*>(GetPage(i)))
            help = page->HasHelp();
    }
    ShowHelpButton(help);
    return true;
}

LRESULT CKepPropertySheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 8);
    switch (message) {
    case KEP_PAGE_ACTIVATED:
    case KEP_PAGE_DEACTIVATED: {
        // The pointer travels as a plain integer, so it must be cast back to KepPageWnd, the type
        // the sender is expected to have used, before the checked cast. The page must still be
        // alive at this point.
        auto* page = dynamic_cast<CKepPropertyPage*>(reinterpret_cast<KepPageWnd*>(lParam));
        // A page that is not in this sheet is not reported to the hooks.
        if (page != nullptr && GetPageIndex(page) >= 0) {
            if (message == KEP_PAGE_ACTIVATED)
                OnPageActivated(page);
            else
                OnPageDeactivated(page);
        }
        return 1;
    }
    // The default answer to SendToSheet; a derived sheet answers its pages by handling this
    // message before calling here.
    case KEP_PAGE_ASK_SHEET: return 0;
    case PSM_SETWIZBUTTONS: SetWizardButtons(static_cast<uint32_t>(lParam)); return 0;
    case WM_COMMANDHELP: return OnCommandHelp() ? 1 : 0;
    default: return KepSheetWnd::OnMessage(message, wParam, lParam);
    }
}

bool CKepPropertySheet::OnCommandHelp() {
    CVrxTraceScope trace(kFileId, 9);
    auto* page = dynamic_cast<CKepPropertyPage*>(GetActivePage());
    if (page == nullptr)
        return false;
    const uint32_t topic = page->GetHelpTopic();
    if (topic == 0)
        return false;
    // A page with a topic counts as handled even when no service is installed to show it.
    if (KepGetWindowServices().showHelpTopic)
        KepGetWindowServices().showHelpTopic(topic);
    return true;
}
