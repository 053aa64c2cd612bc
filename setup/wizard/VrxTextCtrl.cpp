/*
 * Lets the user read, select and copy the text of a QPlainTextEdit but not type into it, and keeps
 * the reading place across focus changes. An event filter passes only navigation, copy and
 * select-all keys; it stores the caret when the focus leaves and restores it when the focus
 * returns. The textChanged signal keeps length_ current, and the restore checks the stored place
 * against it.
 */
#include "setup/wizard/VrxTextCtrl.h"

#include "common/VrxTraceScope.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {
constexpr int kFileId = 10;
}

CVrxTextCtrl::CVrxTextCtrl(QPlainTextEdit* edit) : QObject(edit), edit_(edit)
{
    CVrxTraceScope trace(kFileId, 1);
    edit->installEventFilter(this);
    // Read-only with keyboard selection: pasting by the mouse or a menu cannot change it
    // either, and the caret still moves.
    edit->setReadOnly(true);
    // This has to follow setReadOnly, which itself resets these flags to mouse selection only.
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    connect(edit, &QPlainTextEdit::textChanged, this, &CVrxTextCtrl::OnTextSet);
    OnTextSet();
}

CVrxTextCtrl::~CVrxTextCtrl()
{
    CVrxTraceScope trace(kFileId, 2);
}

void CVrxTextCtrl::OnTextSet()
{
    CVrxTraceScope trace(kFileId, 4);
    length_ = static_cast<int>(edit_->toPlainText().size());
}

bool CVrxTextCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        CVrxTraceScope trace(kFileId, 3);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tested before the key switch, whose default would swallow the letters of these
        // shortcuts.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll))
            return false;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            return false;
        // Enter and Escape are swallowed too, so they do not reach the dialog from this control.
        default:
            return true;
        }
    }
    case QEvent::FocusOut: {
        CVrxTraceScope trace(kFileId, 6);
        // A selection is remembered by its start: one from 10 to 20 stores 10.
        caret_ = edit_->textCursor().selectionStart();
        return false;
    }
    case QEvent::FocusIn: {
        CVrxTraceScope trace(kFileId, 5);
        // A place at or past the end of the text, as after a new text, starts at the top.
        if (caret_ >= length_)
            caret_ = 0;
        QTextCursor cursor = edit_->textCursor();
        cursor.setPosition(caret_);
        edit_->setTextCursor(cursor);
        edit_->ensureCursorVisible();
        return false;
    }
    default:
        return false;
    }
}
