/*
 * Runs a row of text panes, lets a click on a pane post a command, and lends the first pane to a
 * progress bar for a while. panes_, texts_ and commands_ run in parallel: SetPaneCount gives them
 * one length, SetPane fills one slot, and the mouse handlers find the slot by the pane's geometry.
 * The pane widgets hold the text as drawn, texts_ the text as set. While a progress bar exists,
 * new text for the first pane is parked in savedText_, and EndProgress puts it back.
 */
#include "framework/app/KepStatusBar.h"

#include "common/VrxFaceText.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepFrame.h"
#include "framework/frame/KepCmdUI.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1090;

KepLogFont LogFontOf(const QFont& font)
{
    CVrxTraceScope trace(kFileId, 3);
    KepLogFont logFont;
    logFont.faceName = font.family().toStdString();
    // As in a Windows LOGFONT, a negative height means the character height, not the cell height.
    logFont.height = -QFontInfo(font).pixelSize();
    return logFont;
}
} // namespace

// One pane: its text drawn at its top-left corner with mnemonic underlines.
class CKepStatusBar::Pane : public QWidget {
public:
    explicit Pane(QWidget* parent) : QWidget(parent) {
        CVrxTraceScope trace(kFileId, 4);
        setMinimumHeight(QFontMetrics(font()).height() + 2);
    }
    void SetShown(const std::string& text, int width, bool fixed)
    {
        CVrxTraceScope trace(kFileId, 5);
        shown_ = text;
        // The stretching first pane passes false here, so its width argument is ignored.
        if (fixed)
            setFixedWidth(width);
        // Paints at once, so a label shows even if the caller then works without returning to the
        // event loop.
        repaint();
    }
    const std::string& Shown() const {
        CVrxTraceScope trace(kFileId, 6);
        return shown_;
    }

protected:
    void changeEvent(QEvent* event) override
    {
        CVrxTraceScope trace(kFileId, 7);
        if (event->type() == QEvent::FontChange)
            setMinimumHeight(QFontMetrics(font()).height() + 2);
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        CVrxTraceScope trace(kFileId, 8);
        QImage image(size(), QImage::Format_RGB32);
        {
            // The inner block destroys the DC before the finished image is drawn on the widget.
            KepPainterDC dc(image);
            const KepRect all{0, 0, width(), height()};
            dc.FillSolidRect(all, KepGetSysColor(COLOR_BTNFACE));
            const KepLogFont old = dc.SelectFont(LogFontOf(font()));
            dc.SetTextColor(KepGetSysColor(COLOR_BTNTEXT));
            dc.SetBkMode(TRANSPARENT);
            VrxDrawMnemonicText(dc, 0, (height() - QFontMetrics(font()).height()) / 2, all, shown_, false);
            dc.SelectFont(old);
        }
        QPainter(this).drawImage(0, 0, image);
    }

private:
    std::string shown_;
};

CKepStatusBar::CKepStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    CVrxTraceScope trace(kFileId, 9);
    setSizeGripEnabled(true);
    setMouseTracking(true);
    // The first pane must exist from here on: BeginProgress and EndProgress use panes_[0]
    // unchecked.
    SetPaneCount(1);
}

CKepStatusBar::~CKepStatusBar() = default;

void CKepStatusBar::SetPaneCount(int count)
{
    CVrxTraceScope trace(kFileId, 10);
    count = std::clamp(count, 1, kMaxPanes);
    while (GetPaneCount() > count) {
        removeWidget(panes_.back());
        delete panes_.back();
        panes_.pop_back();
        texts_.pop_back();
    }
    while (GetPaneCount() < count) {
        auto* pane = new Pane(this);
        pane->setMouseTracking(true);
        // The mouse events go through to the bar, whose handlers do the hit testing.
        pane->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (panes_.empty())
            addWidget(pane, 1);
        else
            addPermanentWidget(pane);
        panes_.push_back(pane);
        texts_.emplace_back();
    }
    // Clears the commands even when the count stays the same, while remaining panes keep their
    // texts. Panes are therefore filled after this call.
    commands_.assign(static_cast<size_t>(count), 0);
}

void CKepStatusBar::SetPane(int index, uint32_t commandId, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 11);
    if (index < 0 || index >= GetPaneCount())
        return;
    const auto i = static_cast<size_t>(index);
    commands_[i] = commandId;
    texts_[i] = text;
    const std::string shown = " " + text + " ";
    // The command is already stored, but the label stays on show. Only the text waits in
    // savedText_.
    if (index == 0 && InProgress()) {
        savedText_ = text;
        return;
    }
    if (panes_[i]->Shown() == shown)
        return;
    panes_[i]->SetShown(shown, GetTextWidth(shown, true), index != 0);
}

std::string CKepStatusBar::GetPaneText(int pane) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (pane < 0 || pane >= GetPaneCount())
        return {};
    if (pane == 0 && InProgress())
        return savedText_;
    return texts_[static_cast<size_t>(pane)];
}

uint32_t CKepStatusBar::GetPaneValue(int pane) const
{
    CVrxTraceScope trace(kFileId, 13);
    return pane >= 0 && pane < GetPaneCount() ? commands_[static_cast<size_t>(pane)] : 0;
}

int CKepStatusBar::HitTestPane(const QPoint& point) const
{
    CVrxTraceScope trace(kFileId, 14);
    for (int i = 0; i < GetPaneCount(); ++i) {
        if (panes_[static_cast<size_t>(i)]->geometry().contains(point))
            return i;
    }
    // Callers must test for this value before they index commands_.
    return INT32_MIN;
}

int CKepStatusBar::GetTextWidth(const std::string& text, bool withoutMnemonics) const
{
    CVrxTraceScope trace(kFileId, 15);
    const QFontMetrics metrics(font());
    // Pane texts are Windows-1252, as the model keeps them.
    int width = metrics.horizontalAdvance(QString::fromStdString(Cp1252ToUtf8(text)));
    // An underlined letter's "&" is not drawn, so its width comes off: "&Zoom" with one mnemonic
    // loses one "&".
    if (withoutMnemonics)
        width -= VrxCountMnemonics(text) * metrics.horizontalAdvance(QLatin1Char('&'));
    return width;
}

void CKepStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 16);
    QStatusBar::mouseMoveEvent(event);
    const int pane = HitTestPane(event->position().toPoint());
    if (pane != INT32_MIN && commands_[static_cast<size_t>(pane)] != 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CKepStatusBar::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 1);
    const int pane = HitTestPane(event->position().toPoint());
    const uint32_t command = pane != INT32_MIN ? commands_[static_cast<size_t>(pane)] : 0;
    if (event->button() == Qt::LeftButton && command != 0) {
        CKepFrame* frame = KepGetMainFrame();
        CKepCmdUI ui(static_cast<int>(command));
        // Lets the frame settle the command's state at the moment of the click, as it may have
        // changed since the last update.
        if (frame != nullptr)
            ui.DoUpdate(*frame, true);
        if (frame != nullptr && ui.GetEnabled()) {
            if (CKepApp* app = KepGetApp())
                app->PostAppCommand(static_cast<int>(command), true);
        } else {
            QApplication::beep();
        }
    }
    QStatusBar::mousePressEvent(event);
}

std::string CKepStatusBar::GetShownText(int pane) const
{
    CVrxTraceScope trace(kFileId, 17);
    return pane >= 0 && pane < GetPaneCount() ? panes_[size_t(pane)]->Shown() : std::string();
}

void CKepStatusBar::BeginProgress(const std::string& label, int range)
{
    CVrxTraceScope trace(kFileId, 2);
    // Ends a running progress first, so that texts_[0] holds the pane's real text when it is saved
    // below.
    EndProgress();
    savedText_ = texts_[0];
    // The blank before the label stands for the pane's inset; the bar starts 12 pixels after
    // the label's own width.
    panes_[0]->SetShown(" " + label + " ", 0, false);
    // The bar has no height before its first layout, so the size hint stands in.
    const int h = height() > 0 ? height() : sizeHint().height();
    const int barHeight = MulDiv(h, 7, 10);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int left = GetTextWidth(label, false) + 12;
    const int top = (h - barHeight) / 2;
    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    // The height comes from the margins, which keeps the bar centred: h = 24 gives barHeight 17,
    // top 3 and a height of 18.
    progress_->setGeometry(left, top, (screen != nullptr ? screen->geometry().width() : 1024) / 6, h - 2 * top);
    divisor_ = 1;
    // Halves the scale until at most 1000 steps are left: a range of 5000 goes through 2500 and
    // 1250 to 625, with divisor_ 8.
    while (range / divisor_ > 1000)
        divisor_ *= 2;
    progress_->setRange(0, range / divisor_);
    progress_->setValue(0);
    progress_->show();
    repaint();
}

void CKepStatusBar::SetProgressPos(int position)
{
    CVrxTraceScope trace(kFileId, 18);
    // Takes the caller's unscaled position: with divisor_ 8, position 4000 becomes 500. Positions
    // outside the range stop at its ends.
    if (progress_ != nullptr)
        progress_->setValue(std::clamp(position / divisor_, progress_->minimum(), progress_->maximum()));
}

int CKepStatusBar::GetProgressValue() const
{
    CVrxTraceScope trace(kFileId, 19);
    return progress_ != nullptr ? progress_->value() : -1;
}

int CKepStatusBar::GetProgressMaximum() const
{
    CVrxTraceScope trace(kFileId, 20);
    return progress_ != nullptr ? progress_->maximum() : -1;
}

void CKepStatusBar::EndProgress()
{
    CVrxTraceScope trace(kFileId, 21);
    if (progress_ == nullptr)
        return;
    delete progress_;
    // Must be null before SetPane runs, or SetPane would take progress as still running and park
    // the text again.
    progress_ = nullptr;
    const std::string text = savedText_;
    savedText_.clear();
    // Drops the label, so SetPane sees a difference and draws the restored text, even an empty
    // one.
    panes_[0]->SetShown(std::string(), 0, false);
    SetPane(0, commands_[0], text);
}
