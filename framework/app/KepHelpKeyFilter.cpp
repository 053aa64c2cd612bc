#include "framework/app/KepHelpKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

CKepHelpKeyFilter::CKepHelpKeyFilter(QObject* owner, std::function<void()> onHelp)
    : QObject(owner), onHelp_(std::move(onHelp))
{
    QCoreApplication::instance()->installEventFilter(this);
}

CKepHelpKeyFilter::~CKepHelpKeyFilter()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CKepHelpKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!key->isAutoRepeat() && onHelp_)
                onHelp_();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
