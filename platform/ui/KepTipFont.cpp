/*
 * Attaches to each widget one child event filter that sets the shared tooltip font just before the
 * widget handles its tooltip event.
 */
#include "platform/ui/KepTipFont.h"

#include <QEvent>
#include <QToolTip>
#include <QWidget>

void KepTipFont::Apply(QWidget* widget, const QFont& font)
{
    if (widget == nullptr)
        return;
    for (QObject* child : widget->children()) {
        // Reusing the existing child keeps two filters from setting competing fonts on one widget.
        if (auto* existing = dynamic_cast<KepTipFont*>(child)) {
            existing->font_ = font;
            return;
        }
    }
    new KepTipFont(widget, font);
}

KepTipFont::KepTipFont(QWidget* widget, const QFont& font)
    : QObject(widget)
    , font_(font)
{
    widget->installEventFilter(this);
}

bool KepTipFont::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        QToolTip::setFont(font_);
    return QObject::eventFilter(watched, event);
}
