/*
 * Screens key presses and input-method commits before the receiving widget sees them, since a
 * filter on the application object runs first. Each such event is checked by Guards, then its text
 * goes through Keepable. A commit is trimmed and still delivered, a paste is redone with the kept
 * part, and a key whose own text would lose a character is swallowed.
 */
#include "platform/ui/KepTextInputGuard.h"

#include "platform/core/Cp1252.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

KepTextInputGuard::KepTextInputGuard(QObject* owner)
    : QObject(owner)
{
    // The application object must already exist, because nothing installs the filter later.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

KepTextInputGuard::~KepTextInputGuard()
{
    // The instance is already null when the guard dies as a child of the application object.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QString KepTextInputGuard::Keepable(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    // Whole code points are tested, so a surrogate pair is kept or dropped as one; "aΩb" gives
    // "ab".
    for (const char32_t codePoint : text.toUcs4()) {
        if (Cp1252Holds(codePoint))
            kept.append(QString::fromUcs4(&codePoint, 1));
    }
    return kept;
}

bool KepTextInputGuard::Guards(const QWidget* widget)
{
    // The walk up the parents exempts a name box deep inside a file dialog as well as the dialog
    // itself.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<const QFileDialog*>(w) != nullptr || w->inherits("QWebEngineView"))
            return false;
    }
    // Null, as for a watched object that is not a widget, skips the loop and is not guarded.
    return widget != nullptr;
}

namespace {

// Pastes the keepable part of the clipboard's text into a text box; false when the box is
// not one, is read-only, or the text needs nothing left out (the box pastes it itself).
bool PasteKeepable(QWidget* widget)
{
    const QString text = QApplication::clipboard()->text();
    const QString kept = KepTextInputGuard::Keepable(text);
    if (kept == text)
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(widget); line != nullptr && !line->isReadOnly()) {
        line->insert(kept);
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget); rich != nullptr && !rich->isReadOnly()) {
        rich->insertPlainText(kept);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget); plain != nullptr && !plain->isReadOnly()) {
        plain->insertPlainText(kept);
    } else {
        return false;
    }
    QApplication::beep();
    return true;
}

} // namespace

bool KepTextInputGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::InputMethod)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!Guards(widget))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        // Only committed text is trimmed; the preedit text of an unfinished composition stays as
        // it is.
        const QString kept = Keepable(input->commitString());
        if (kept != input->commitString()) {
            QApplication::beep();
            // The replacement range is passed on because setCommitString would otherwise reset it
            // to zero.
            input->setCommitString(kept, input->replacementStart(), input->replacementLength());
        }
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste) && PasteKeepable(widget))
        return true;
    // Keys without text, such as the arrows, pass through.
    if (!key->text().isEmpty() && Keepable(key->text()) != key->text()) {
        QApplication::beep();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
