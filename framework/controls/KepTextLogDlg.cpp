/*
 * Shows a long read-only text under a painted heading, in a dialog sized from a wanted number of
 * columns and rows. SetContent only stores the texts, font and colours and works out the size;
 * OnInitDialog later hands them to the controls and shifts the layout, so the content has to be
 * set before the dialog is initialised. The heading is no widget: its rectangle is taken from a
 * placeholder of the form and paintEvent draws into it. Button clicks and the Return key are
 * caught on their way to the base class and the editor.
 */
#include "framework/controls/KepTextLogDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>

#include <vector>

namespace {
constexpr uint16_t kFileId = 1092;
// Only the three colour channels survive, so the marker 0xFFFFFFFF would come out as a real
// colour; callers that may hold it must test for it first, as paintEvent does.
QColor Q(KepColor c) {
    CVrxTraceScope trace(kFileId, 9);
    return QColor(static_cast<int>(KepRed(c)), static_cast<int>(KepGreen(c)), static_cast<int>(KepBlue(c)));
}
}  // namespace

CKepTextLogDlg::CKepTextLogDlg(QWidget* parent, uint16_t helpContext) : CKepDialog(4364, parent, helpContext) {}

// Looked up afresh on each call. The result is null when the control is absent or is no
// QPlainTextEdit, so callers check it.
QPlainTextEdit* CKepTextLogDlg::Editor() const {
    CVrxTraceScope trace(kFileId, 4);
    return qobject_cast<QPlainTextEdit*>(GetDlgItem(7282));
}

void CKepTextLogDlg::SetContent(const char* caption, const std::string& heading, const std::string& body,
                                const QFont& font, KepColor text, KepColor background, int columns, int rows) {
    CVrxTraceScope trace(kFileId, 1);
    // Kept apart from the text because an empty caption is still a caption: it blanks the title,
    // while null leaves the form's title alone.
    hasCaption_ = caption != nullptr;
    caption_ = caption != nullptr ? caption : "";
    headingText_ = heading;
    body_ = body;
    font_ = font;
    text_ = text;
    background_ = background;
    const QFontMetrics metrics(font);
    const int w0 = metrics.horizontalAdvance('0');
    const int h0 = metrics.height();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize desk = screen != nullptr ? screen->size() : QSize(1024, 768);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a '0' 8 pixels wide, a line height of 16 and a scroll bar of 17, 80 columns by 25 rows
    // give 80 * 8 + 17 = 657 by 400. The screen size caps the text part before the bar is added.
    wanted_ = QSize(std::min(desk.width(), columns * w0) + bar, std::min(desk.height(), rows * h0));
}

bool CKepTextLogDlg::OnInitDialog() {
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    if (hasCaption_)
        setWindowTitle(QString::fromStdString(Cp1252ToUtf8(caption_)));
    if (QWidget* placeholder = GetDlgItem(7279)) {
        // The position is mapped to dialog coordinates because paintEvent paints on the dialog
        // itself. The placeholder then has to go, or as a child widget it would lie over the
        // painted heading.
        heading_ = QRect(placeholder->mapTo(this, QPoint(0, 0)), placeholder->size());
        delete placeholder;
    }
    QPlainTextEdit* edit = Editor();
    if (edit != nullptr) {
        edit->setFont(font_);
        QPalette colors = edit->palette();
        colors.setColor(QPalette::Text, Q(text_));
        colors.setColor(QPalette::Base, Q(background_));
        edit->setPalette(colors);
        edit->setPlainText(QString::fromStdString(Cp1252ToUtf8(body_)).replace("\r\n", "\n"));
        // The wanted width counts the scroll bar in, so it is always there; Return belongs to
        // the text, not to the Close button.
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Read-only, the text keeps its caret: the keys move it and select what Copy Text copies.
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        edit->installEventFilter(this);
    }
    // A default QSize is invalid, so without a call to SetContent the form keeps its own layout.
    if (!wanted_.isValid())
        return true;
    // Both differences must be taken before resize, which changes width() and height().
    const int dx = wanted_.width() - width();
    const int dy = wanted_.height() - height();
    // The dialog changes by an even number of pixels, rounded towards zero: a dx of 7 gives 6, and
    // -7 gives -6. The controls below use the full difference.
    resize(width() + dx / 2 * 2, height() + dy / 2 * 2);
    heading_.setRight(heading_.right() + dx);
    if (edit != nullptr)
        edit->resize(edit->width() + dx, edit->height() + dy);
    // These two follow the bottom right corner; the Select All and Copy Text buttons after them
    // keep their x and follow only the bottom edge.
    for (int id : {2, 57670}) {
        if (QWidget* button = GetDlgItem(id))
            button->move(button->pos() + QPoint(dx, dy));
    }
    for (int id : {7280, 7281}) {
        if (QWidget* button = GetDlgItem(id))
            button->move(button->pos() + QPoint(0, dy));
    }
    return true;
}

bool CKepTextLogDlg::OnCommand(int id, uint16_t code, LPARAM lParam) {
    CVrxTraceScope trace(kFileId, 5);
    if (code == BN_CLICKED && Editor() != nullptr) {
        if (id == 7280) {
            Editor()->selectAll();
            Editor()->ensureCursorVisible();
            return true;
        }
        if (id == 7281) {
            Editor()->copy();
            return true;
        }
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

bool CKepTextLogDlg::eventFilter(QObject* watched, QEvent* event) {
    CVrxTraceScope trace(kFileId, 10);
    // The type is tested first because the cast to QKeyEvent is valid only for key events.
    // Returning true ends the event here, so neither the editor nor the dialog's key handling gets
    // it.
    if (event->type() == QEvent::KeyPress && watched == Editor()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;  // read-only: the key does nothing
    }
    return CKepDialog::eventFilter(watched, event);
}

void CKepTextLogDlg::paintEvent(QPaintEvent* event) {
    CVrxTraceScope trace(kFileId, 6);
    CKepDialog::paintEvent(event);
    if (heading_.isNull())
        return;
    QPainter painter(this);
    if (const CKepThemeXP* theme = CKepCtrl::Theme()) {
        // Read-only edit frames around the log and its heading.
        std::vector<KepRect> rects;
        if (const QPlainTextEdit* edit = Editor()) {
            const QPoint at = edit->mapTo(this, QPoint(0, 0));
            rects.push_back({at.x(), at.y(), at.x() + edit->width(), at.y() + edit->height()});
        }
        // QRect::right() is the last pixel inside, while KepRect ends one past it: a heading at 10
        // with width 100 has right() 109 and needs 110.
        rects.push_back({heading_.left(), heading_.top(), heading_.right() + 1, heading_.bottom() + 1});
        KepPainterDC dc(painter);
        theme->DrawPanelFrames(dc, 0, this, rects, 1, 1);
    }
    painter.setFont(VrxGetVrxApp() != nullptr ? VrxGetVrxApp()->GetFont(true, true, false) : font());
    // The heading in the colour of the display settings' heading element.
    constexpr uint16_t kHeadingElement = 101;
    const auto& displayColor = KepGetWindowServices().displayColor;
    const uint32_t ink = displayColor ? displayColor(kHeadingElement) : 0xFFFFFFFF;
    // 0xFFFFFFFF means no colour, either because no colour function is installed or because it
    // returned that value; the palette's text colour then steps in.
    painter.setPen(ink != 0xFFFFFFFF ? Q(ink) : palette().color(QPalette::WindowText));
    painter.drawText(heading_, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QString::fromStdString(Cp1252ToUtf8(headingText_)));
}
