#include "framework/preview/KepPreviewWindow.h"

#include "framework/controls/KepButton.h"
#include "framework/preview/KepPreviewBar.h"
#include "framework/reports/KepReportSource.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepPreviewName.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr uint16_t kFileId = 1123;
}  // namespace

namespace {

QString Text(uint32_t id, const char* fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    const std::string text = KepLoadString(id);
    return QString::fromStdString(text.empty() ? fallback : text);
}

} // namespace

CKepPreviewWindow::CKepPreviewWindow(QWidget* parent) : QDialog(parent)
{
    CVrxTraceScope trace(kFileId, 2);
    setWindowTitle(tr("Print Preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new CKepPreviewBar(this);
    bar_->SetCommandHandler([this](int id) { Command(id); });
    // The bar's buttons speak in the program's interface font, as its dialogs do.
    VrxSetFontTree(bar_, VrxGetAppFont(false, false));
    layout->addWidget(bar_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    view_ = new CKepPreviewView(scroll_);
    scroll_->setWidget(view_);
    // The scrolling area would take Page Down and Page Up for itself once it or the pages
    // have the focus: they turn the pages there too, as they do from the bar.
    scroll_->installEventFilter(this);
    layout->addWidget(scroll_, 1);
    status_ = new QLabel(this);
    status_->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(status_);
    view_->SetStatusHandler([this](const QString&) {
        status_->setText(GetStatusText());
        UpdateButtons();
    });
    // Options need a handler.
    Button(kCmdOptions)->setEnabled(false);
    setObjectName(QLatin1String(kKepPrintPreviewName));
    PlaceOverMainWindow(parent);
    UpdateButtons();
}

void CKepPreviewWindow::PlaceOverMainWindow(QWidget* parent)
{
    CVrxTraceScope trace(kFileId, 12);
    // The preview takes the main window's place, as large as it is: its bar, its pages and its
    // status line stay on the screen as the window's own did.
    const QWidget* main = parent != nullptr ? parent->window() : nullptr;
    if (main != nullptr && main->isVisible()) {
        setGeometry(main->geometry());
        return;
    }
    QSize size(900, 1000);
    const QScreen* screen = main != nullptr ? main->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr)
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

CKepButton* CKepPreviewWindow::Button(int id) const
{
    CVrxTraceScope trace(kFileId, 3);
    return bar_->GetButton(id);
}

void CKepPreviewWindow::SetPreviewPages(uint32_t pages)
{
    CVrxTraceScope trace(kFileId, 10);
    view_->SetTwoPages(pages == 2);
    view_->SetZoom(pages == 1 ? 1 : 0);
    UpdateButtons();
}

void CKepPreviewWindow::SetOptionsHandler(std::function<bool()> handler)
{
    CVrxTraceScope trace(kFileId, 4);
    options_ = std::move(handler);
    Button(kCmdOptions)->setEnabled(bool(options_));
}

QString CKepPreviewWindow::GetStatusText() const
{
    CVrxTraceScope trace(kFileId, 5);
    QStringList panes {view_->GetStatusText()};
    if (KepReportSource* source = view_->GetSource()) {
        if (const std::string note = source->GetReportNote(); !note.empty())
            panes << QString::fromStdString(Cp1252ToUtf8(note));
        if (const std::string title = source->GetReportTitle(); !title.empty())
            panes << QString::fromStdString(Cp1252ToUtf8(title));
    }
    return panes.join(QStringLiteral("    "));
}

bool CKepPreviewWindow::OnSettingsChanged(int id)
{
    CVrxTraceScope trace(kFileId, 6);
    if (id == kPrinterChanged) {
        if (!rebuild_ || !rebuild_()) {
            reject();
            return true;
        }
    } else if (id == kLayoutChanged) {
        view_->Repaginate();
    } else {
        return false;
    }
    status_->setText(GetStatusText());
    UpdateButtons();
    view_->update();
    return true;
}

void CKepPreviewWindow::Command(int id)
{
    CVrxTraceScope trace(kFileId, 7);
    switch (id) {
    case kCmdPrint:
        OnPreviewPrint();
        return;
    case kCmdOptions:
        if (options_ && options_())
            view_->Repaginate();
        break;
    case kCmdNext:
        view_->NextPage();
        break;
    case kCmdPrior:
        view_->PriorPage();
        break;
    case kCmdPages:
        view_->SetTwoPages(!view_->IsTwoPages());
        pagesChosen_ = true;
        break;
    case kCmdZoomIn:
        view_->SetZoom(view_->GetZoom() + 1);
        break;
    case kCmdZoomOut:
        view_->SetZoom(view_->GetZoom() - 1);
        break;
    case kCmdClose:
        reject();
        return;
    case kCmdHelp:
        // The main window's context help: the preview's own topic while it shows.
        if (const CVrxApp* app = VrxGetVrxApp(); app != nullptr && app->GetMainWindow() != nullptr)
            KepSendMessage(app->GetMainWindow(), WM_COMMAND, MakeWParam(ID_HELP, BN_CLICKED), 0);
        return;
    default:
        break;
    }
    status_->setText(GetStatusText());
    UpdateButtons();
}

// The preview closes asking for the same report to be printed, without the report mode
// dialog and without a second preview.
void CKepPreviewWindow::OnPreviewPrint()
{
    CVrxTraceScope trace(kFileId, 11);
    done(kPrint);
}

void CKepPreviewWindow::UpdateButtons()
{
    CVrxTraceScope trace(kFileId, 8);
    Button(kCmdNext)->setEnabled(view_->CanGoNext());
    Button(kCmdPrior)->setEnabled(view_->CanGoPrior());
    Button(kCmdZoomIn)->setEnabled(view_->GetZoom() < CKepPreviewView::kMaxZoom);
    Button(kCmdZoomOut)->setEnabled(view_->GetZoom() > 0);
    Button(kCmdPrint)->setEnabled(view_->GetPageCount() > 0);
    Button(kCmdPages)->SetText(
        (view_->IsTwoPages() ? Text(61505, "&One Page") : Text(61506, "&Two Page")).toStdString());
    // Two pages showing can always go back to one, also when the report has a single page.
    Button(kCmdPages)->setEnabled(view_->GetZoom() == 0
                                  && (view_->GetPageCount() > 1 || view_->IsTwoPages()));
}

void CKepPreviewWindow::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 9);
    if (event->modifiers() == Qt::AltModifier && !event->text().isEmpty() && bar_->PressMnemonic(event->text().at(0)))
        return;
    if (!TurnPage(*event))
        QDialog::keyPressEvent(event);
}

bool CKepPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 13);
    // Key presses inside the scrolling area pass through it on their way up from the pages.
    if (watched == scroll_ && event->type() == QEvent::KeyPress && TurnPage(static_cast<QKeyEvent&>(*event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool CKepPreviewWindow::TurnPage(const QKeyEvent& event)
{
    CVrxTraceScope trace(kFileId, 14);
    switch (event.key()) {
    case Qt::Key_PageDown:
        Command(kCmdNext);
        return true;
    case Qt::Key_PageUp:
        Command(kCmdPrior);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // With whole pages shown, Home and End go to the first and the last page.
        if (view_->GetZoom() != 0)
            return false;
        view_->ShowPage(event.key() == Qt::Key_Home ? 1 : view_->GetPageCount());
        status_->setText(GetStatusText());
        UpdateButtons();
        return true;
    default:
        return false;
    }
}
