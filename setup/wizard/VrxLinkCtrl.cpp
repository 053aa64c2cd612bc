/*
 * Turns a QLabel into a link without subclassing it, through an event filter that sees the label's
 * mouse events first. A move compares the pointer with the text's rectangle and sets or clears the
 * link cursor; a left press hands the target to the desktop to open. The object is a child of the
 * label and is deleted with it.
 */
#include "setup/wizard/VrxLinkCtrl.h"

#include "common/VrxTraceScope.h"
#include "platform/core/Cp1252.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

namespace {
constexpr int kFileId = 7;
}

CVrxLinkCtrl::CVrxLinkCtrl(QLabel* label) : QObject(label), label_(label)
{
    CVrxTraceScope trace(kFileId, 1);
    ApplyLinkColours();
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change on hovering.
    label->setMouseTracking(true);
    label->installEventFilter(this);
}

CVrxLinkCtrl::~CVrxLinkCtrl()
{
    CVrxTraceScope trace(kFileId, 2);
}

void CVrxLinkCtrl::SetLinkTarget(const std::string& target)
{
    CVrxTraceScope trace(kFileId, 3);
    target_ = target;
}

void CVrxLinkCtrl::SetLinkCursor(const QCursor& cursor)
{
    CVrxTraceScope trace(kFileId, 5);
    cursor_ = cursor;
}

void CVrxLinkCtrl::ApplyLinkColours()
{
    CVrxTraceScope trace(kFileId, 7);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label_->setPalette(palette);
    label_->setAutoFillBackground(false);
}

QRect CVrxLinkCtrl::GetLinkTextRect() const
{
    CVrxTraceScope trace(kFileId, 6);
    QRect rect = label_->contentsRect();
    const QFontMetrics metrics(label_->font());
    const QSize text = metrics.size(Qt::TextSingleLine, label_->text());
    const Qt::Alignment align = label_->alignment();
    // Spare width is divided by alignment: with contents 200 wide starting at 0 and text 80 wide,
    // centring trims 60 from each side and right alignment starts the text at 120. Text that fills
    // or exceeds the contents keeps the full width.
    if (rect.width() > text.width()) {
        if (align & Qt::AlignHCenter)
            rect.adjust((rect.width() - text.width()) / 2, 0, -(rect.width() - text.width()) / 2, 0);
        else if (align & Qt::AlignRight)
            rect.setLeft(rect.right() + 1 - text.width());
        else
            rect.setWidth(text.width());
    }
    if (rect.height() > text.height()) {
        if (align & Qt::AlignVCenter)
            rect.adjust(0, (rect.height() - text.height()) / 2, 0, -(rect.height() - text.height()) / 2);
        else
            rect.setHeight(text.height());
    }
    return rect;
}

std::string CVrxLinkCtrl::ClickTarget() const
{
    return target_.empty() ? Utf8ToCp1252(label_->text().toStdString()) : target_;
}

bool CVrxLinkCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != label_)
        return false;
    if (event->type() == QEvent::MouseMove) {
        CVrxTraceScope trace(kFileId, 8);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (GetLinkTextRect().contains(mouse->position().toPoint()))
            label_->setCursor(cursor_);
        else
            label_->unsetCursor();
    } else if (event->type() == QEvent::MouseButtonPress) {
        CVrxTraceScope trace(kFileId, 9);
        // The target is held in Windows-1252 and becomes UTF-8 for the URL. Other buttons open
        // nothing, but their press is consumed as well.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            QDesktopServices::openUrl(QUrl(QString::fromStdString(Cp1252ToUtf8(ClickTarget()))));
        return true;
    }
    return false;
}
