/*
 * Installs itself on the application object for its own lifetime and turns a plain F1 press into
 * one call of the help callback.
 */
#include "framework/app/KepHelpKeyFilter.h"
#include "common/VrxTraceScope.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {
constexpr uint16_t kFileId = 1033;
}  // namespace

CKepHelpKeyFilter::CKepHelpKeyFilter(QObject* owner, std::function<void()> onHelp)
    : QObject(owner), onHelp_(std::move(onHelp))
{
    CVrxTraceScope trace(kFileId, 1);
    QCoreApplication::instance()->installEventFilter(this);
}

CKepHelpKeyFilter::~CKepHelpKeyFilter()
{
    CVrxTraceScope trace(kFileId, 2);
    // The application object may already be gone when the filter is destroyed; instance() is null
    // then.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool CKepHelpKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 3);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Repeats of a held key are swallowed too, without asking for help again.
            if (!key->isAutoRepeat() && onHelp_)
                onHelp_();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
