#include "framework/controls/VrxEditCtrl.h"

#include "common/VrxTraceScope.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cctype>

namespace {
constexpr uint16_t kFileId = 4;

bool Contains(const std::string& list, char c) {
    CVrxTraceScope trace(kFileId, 4);
    return list.find(c) != std::string::npos;
}

// Each letter of the list followed by its other form, so that both typed forms pass.
std::string WithOtherCase(const std::string& list, CVrxEditCtrl::Case letterCase) {
    CVrxTraceScope trace(kFileId, 5);
    std::string result;
    for (char c : list) {
        result.push_back(c);
        const auto u = static_cast<unsigned char>(c);
        if (letterCase == CVrxEditCtrl::Case::Upper && std::isupper(u))
            result.push_back(static_cast<char>(std::tolower(u)));
        else if (letterCase == CVrxEditCtrl::Case::Lower && std::islower(u))
            result.push_back(static_cast<char>(std::toupper(u)));
    }
    return result;
}
}  // namespace

CVrxEditCtrl::CVrxEditCtrl(QWidget* parent) : QLineEdit(parent) {}

void CVrxEditCtrl::SetFilter(bool acceptAll, bool acceptDigits, const std::string& allowed,
                             const std::string& forbidden) {
    CVrxTraceScope trace(kFileId, 1);
    acceptAll_ = acceptAll;
    acceptDigits_ = acceptDigits;
    allowed_ = WithOtherCase(allowed, case_);
    forbidden_ = WithOtherCase(forbidden, case_);
}

bool CVrxEditCtrl::Accepts(char c) const {
    CVrxTraceScope trace(kFileId, 6);
    bool accepted = false;
    if (acceptAll_ || c == '\b' || c == '.')
        accepted = true;
    else if (std::isdigit(static_cast<unsigned char>(c)))
        accepted = acceptDigits_;
    else
        accepted = Contains(allowed_, c);
    return accepted && !Contains(forbidden_, c);
}

bool CVrxEditCtrl::GetInt(int32_t& value) const {
    CVrxTraceScope trace(kFileId, 2);
    const std::string text = GetTextCp();
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    size_t j = i;
    if (j < text.size() && (text[j] == '-' || text[j] == '+'))
        ++j;
    const size_t digits = j;
    int64_t number = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && j - digits < 18)
        number = number * 10 + (text[j++] - '0');
    // A text without a number (blank, letters, a lone sign) is reported as no number: the
    // caller keeps its value instead of taking the text for a valid entry.
    if (j == digits)
        return false;
    if (text[i] == '-')
        number = -number;
    value = static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
    return true;
}

void CVrxEditCtrl::SetInt(int32_t value) {
    CVrxTraceScope trace(kFileId, 7);
    setText(QString::number(value));
}

std::string CVrxEditCtrl::GetTextCp() const {
    CVrxTraceScope trace(kFileId, 8);
    return Utf8ToCp1252(text().toStdString());
}

void CVrxEditCtrl::SetTextCp(const std::string& text) {
    CVrxTraceScope trace(kFileId, 9);
    setText(QString::fromStdString(Cp1252ToUtf8(text)));
}

void CVrxEditCtrl::Notify(uint16_t code) {
    CVrxTraceScope trace(kFileId, 10);
    KepPostNotify(this, code);
}

void CVrxEditCtrl::focusInEvent(QFocusEvent* event) {
    CVrxTraceScope trace(kFileId, 11);
    QLineEdit::focusInEvent(event);
    modified_ = false;
    // A grid's cell editor places its own caret; focus coming back from a menu keeps the
    // selection the user left.
    if (acceptAll_ || navigation_ || event->reason() == Qt::PopupFocusReason)
        return;
    selectAll();
    // The press that gave the focus would put the caret at the pointer. A focus the program
    // gave (a dialog opening, a choice moving it here) has not been met by the user yet: their
    // first click into the box selects its text as a click that brought the focus does.
    const Qt::FocusReason reason = event->reason();
    selectOnPress_ = reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason ||
                     reason == Qt::ActiveWindowFocusReason;
}

void CVrxEditCtrl::mousePressEvent(QMouseEvent* event) {
    CVrxTraceScope trace(kFileId, 12);
    QLineEdit::mousePressEvent(event);
    if (selectOnPress_ && event->button() == Qt::LeftButton)
        selectAll();
    selectOnPress_ = false;
}

bool CVrxEditCtrl::event(QEvent* e) {
    CVrxTraceScope trace(kFileId, 13);
    // In navigation mode Tab belongs to the control, not to the focus chain.
    if (navigation_ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CVrxEditCtrl::keyPressEvent(QKeyEvent* event) {
    CVrxTraceScope trace(kFileId, 3);
    // Once the user types, a click places the caret.
    selectOnPress_ = false;
    // The caret as it was when the key was pressed.
    caretAtStart_ = caretAtEnd_ = false;
    if (!hasSelectedText()) {
        caretAtStart_ = cursorPosition() == 0;
        caretAtEnd_ = cursorPosition() == text().size();
    }
    const int key = event->key();
    if (key == Qt::Key_Delete)
        modified_ = true;
    if (navigation_) {
        switch (key) {
        case Qt::Key_Return: case Qt::Key_Enter: Notify(KEP_EN_ENTER); event->accept(); return;
        case Qt::Key_Escape: Notify(KEP_EN_ESCAPE); event->accept(); return;
        case Qt::Key_Tab: case Qt::Key_Backtab: Notify(KEP_EN_TAB); event->accept(); return;
        case Qt::Key_Up: Notify(KEP_EN_UP); event->accept(); return;
        case Qt::Key_Down: Notify(KEP_EN_DOWN); event->accept(); return;
        case Qt::Key_Left: Notify(KEP_EN_LEFT); break;
        case Qt::Key_Right: Notify(KEP_EN_RIGHT); break;
        case Qt::Key_Delete: Notify(KEP_EN_DELETE); break;
        case Qt::Key_Backspace: Notify(KEP_EN_BACKSPACE); break;
        default: break;
        }
    }
    // Ctrl+A arrives as a control character that the filter would drop.
    if (event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const std::string typed = Utf8ToCp1252(event->text().toStdString());
    if (typed.size() != 1 || key == Qt::Key_Delete || key == Qt::Key_Escape || key == Qt::Key_Return ||
        key == Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);  // not a character: the edit's own handling
        return;
    }
    const char c = typed[0];
    if (Contains(hot_, c)) {
        lastHot_ = c;
        Notify(KEP_EN_HOTCHAR);
    }
    if (!Accepts(c) || c == '\t') {
        event->accept();  // dropped silently
        return;
    }
    modified_ = true;
    const auto u = static_cast<unsigned char>(c);
    if ((case_ == Case::Upper && std::islower(u)) || (case_ == Case::Lower && std::isupper(u))) {
        const char converted = static_cast<char>(case_ == Case::Upper ? std::toupper(u) : std::tolower(u));
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), QString(QChar(converted)));
        QLineEdit::keyPressEvent(&copy);
        return;
    }
    QLineEdit::keyPressEvent(event);
}
