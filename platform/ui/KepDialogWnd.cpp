/*
 * Builds dialogs from forms and turns their events into numbered messages. DoModal and Create both
 * go through Build, which loads the form, connects its controls and calls OnInitDialog. Control
 * notifications, the close box and the dialog's timers then reach WindowProc, which hands them to
 * the virtual handlers; EndDialog records the result and closes the dialog. Controls are looked up
 * by numeric id, and their text is converted between Windows-1252 and Qt's strings.
 */
#include "platform/ui/KepDialogWnd.h"
#include "platform/ui/KepModal.h"

#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepFormWiring.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepKeyboardCues.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

KepDialogWnd::KepDialogWnd(int formId, QWidget* parent) : QDialog(parent), formId_(formId) {
    // Started here, so that input arriving before showEvent already counts for the keyboard cues.
    KepKeyboardCues::Watch();
}

bool KepDialogWnd::Build() {
    // A dialog run again keeps its controls as they were left, and OnInitDialog does not run a
    // second time. A failed load leaves created_ false, so the next call tries again.
    if (created_)
        return true;
    QWidget* form = KepForms::Load(formId_, this);
    if (form == nullptr)
        return false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    setWindowTitle(form->windowTitle());
    resize(form->size());
    // Connected before OnInitDialog, so text it puts into an edit with an id already reaches
    // OnCommand as EN_CHANGE.
    KepWireFormNotifications(this);
    created_ = true;
    // Cleared before OnInitDialog, which may itself call EndDialog; clearing it afterwards would
    // lose that result.
    result_ = 0;
    OnInitDialog();
    return true;
}

int KepDialogWnd::DoModal() {
    // Cleared before Build, so that an EndDialog made from OnInitDialog is still seen by the test
    // below.
    ended_ = false;
    if (!Build())
        return -1;
    if (ended_)
        return result_;
    KepExecModal(*this);
    return result_;
}

bool KepDialogWnd::Create() {
    if (!Build())
        return false;
    setModal(false);
    show();
    return true;
}

void KepDialogWnd::SetSizable(bool sizable) {
    sizable_ = sizable;
    // A window on screen changes at once; for a hidden one, showEvent applies the hold later.
    HoldSize(!sizable && isWindow() && isVisible());
}

void KepDialogWnd::HoldSize(bool hold) {
    if (hold) {
        // The limits are saved on the first hold only. SetSizable(false) on a shown dialog holds
        // it again, and saving then would record the fixed size as the old limits, so that
        // releasing would free nothing.
        if (!holding_) {
            heldMinimum_ = minimumSize();
            heldMaximum_ = maximumSize();
            holding_ = true;
        }
        setFixedSize(size());
    } else if (holding_) {
        holding_ = false;
        setMinimumSize(heldMinimum_);
        setMaximumSize(heldMaximum_);
    }
}

void KepDialogWnd::showEvent(QShowEvent* event) {
    // Held before the window is mapped, so the window manager draws its frame without the
    // sizing border and maximise button from the start.
    if (!sizable_ && isWindow())
        HoldSize(true);
    KepKeyboardCues::ShowFor(this);
    QDialog::showEvent(event);
}

void KepDialogWnd::hideEvent(QHideEvent* event) {
    // While hidden the dialog has its own limits back, so code can resize it, and the next show
    // holds the new size.
    HoldSize(false);
    QDialog::hideEvent(event);
}

void KepDialogWnd::EndDialog(int result) {
    // Both fields are set before done, which hides the dialog and emits its finished signals;
    // whoever reacts to those can already read GetResult.
    result_ = result;
    ended_ = true;
    done(result);
}

LRESULT KepDialogWnd::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // The low word carries the control id and the high word the notification code, as MakeWParam
    // packs them. The answer 1 tells the sender that OnCommand handled it.
    if (message == WM_COMMAND)
        return OnCommand(LoWord(wParam), HiWord(wParam), lParam) ? 1 : 0;
    if (message == WM_TIMER) {
        OnTimer(static_cast<int>(wParam));
        return 0;
    }
    return OnMessage(message, wParam, lParam);
}

QWidget* KepDialogWnd::GetDlgItem(int id) const { return KepGetDlgItem(this, id); }

std::string KepDialogWnd::GetDlgItemText(int id) const {
    QWidget* item = GetDlgItem(id);
    // Stays empty when no control has the id.
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        text = button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(item))
        text = edit->text();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(item))
        text = plain->toPlainText();
    else if (auto* label = qobject_cast<QLabel*>(item))
        text = label->text();
    else if (auto* combo = qobject_cast<QComboBox*>(item))
        text = combo->currentText();
    else if (auto* group = qobject_cast<QGroupBox*>(item))
        text = group->title();
    else if (item != nullptr)
        text = item->accessibleName();  // a drawn control's window text
    return Utf8ToCp1252(text.toStdString());
}

void KepDialogWnd::SetDlgItemText(int id, const std::string& text) {
    QWidget* item = GetDlgItem(id);
    const QString value = QString::fromStdString(Cp1252ToUtf8(text));
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        button->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(item))
        edit->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(item))
        plain->setPlainText(value);
    else if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(item))
        group->setTitle(value);
    else if (auto* combo = qobject_cast<QComboBox*>(item); combo != nullptr && combo->isEditable())
        combo->setEditText(value);
}

// Buttons the program draws itself keep their check state and answer it by message.
bool KepDialogWnd::IsDlgButtonChecked(int id) const {
    QWidget* item = GetDlgItem(id);
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        return button->isChecked();
    // A control that answers no messages gives 0 here and so reads as unchecked.
    return item != nullptr && KepSendMessage(item, BM_GETCHECK) == 1;
}

void KepDialogWnd::CheckDlgButton(int id, bool checked) {
    QWidget* item = GetDlgItem(id);
    // setChecked emits toggled but not clicked, so OnCommand gets no BN_CLICKED from this call.
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        button->setChecked(checked);
    else if (item != nullptr)
        KepSendMessage(item, BM_SETCHECK, checked ? 1 : 0);
}

void KepDialogWnd::EnableDlgItem(int id, bool enable) {
    if (QWidget* item = GetDlgItem(id))
        item->setEnabled(enable);
}

bool KepDialogWnd::OnInitDialog() { return true; }

void KepDialogWnd::OnOK() { EndDialog(IDOK); }

void KepDialogWnd::OnCancel() { EndDialog(IDCANCEL); }

bool KepDialogWnd::OnCommand(int id, uint16_t code, LPARAM) {
    // Other codes, such as EN_CHANGE, must not close the dialog even when they come from control 1
    // or 2.
    if (code != BN_CLICKED)
        return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void KepDialogWnd::OnTimer(int) {}

LRESULT KepDialogWnd::OnMessage(uint32_t, WPARAM, LPARAM) { return 0; }

// QDialog's own reject is not called, so the dialog stays open until a handler calls EndDialog; an
// override of OnCancel can refuse to close.
void KepDialogWnd::reject() {
    // Escape and the close box arrive as the Cancel command, as from the dialog manager.
    WindowProc(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
}

void KepDialogWnd::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, which is masked out; Enter with Ctrl, Shift or
    // Alt goes to QDialog.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != 0) {
        QDialog::keyPressEvent(event);
        return;
    }
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    // One visible default or auto-default button is enough to leave Enter to QDialog; hidden ones
    // do not count.
    for (QPushButton* button : buttons) {
        if (button->isVisible() && (button->isDefault() || button->autoDefault())) {
            QDialog::keyPressEvent(event);
            return;
        }
    }
    // A form without a default button: as in the dialog manager, Enter presses the button that
    // has the focus, and anywhere else is the OK command, which the dialog may take as it likes.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused != nullptr && focused->isEnabled())
        focused->click();
    else
        WindowProc(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
}

void KepDialogWnd::timerEvent(QTimerEvent* event) {
    // Turns Qt's timer number back into the id given to SetTimer. A negative answer means the
    // timer is not in this set, so the base class gets it.
    const int id = timers_.IdOf(event->timerId());
    if (id < 0) {
        QDialog::timerEvent(event);
        return;
    }
    WindowProc(WM_TIMER, static_cast<WPARAM>(id), 0);
}
