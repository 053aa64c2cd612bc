#include "platform/ui/VrxMessageBox.h"
#include "platform/ui/KepModal.h"

#include "platform/core/Cp1252.h"
#include "platform/ui/KepKeyboardCues.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct ButtonSet {
    int count;
    std::array<int, 3> results;
    bool hasCancel;
};

ButtonSet SetOf(uint32_t style) {
    switch (style & 0xF) {
    case 1: return {2, {1, 2, 0}, true};
    case 2: return {3, {3, 4, 5}, false};
    case 3: return {3, {6, 7, 2}, true};
    case 4: return {2, {6, 7, 0}, false};
    case 5: return {2, {4, 2, 0}, true};
    case 8: return {3, {16, 17, 2}, true};
    default: return {1, {1, 0, 0}, false};
    }
}

int DefaultPosition(uint32_t style, int count) {
    const uint32_t bits = style & 0xF00;
    if (bits == MB_DEFBUTTON2)
        return count >= 2 ? 1 : count - 1;
    if (bits == MB_DEFBUTTON3)
        return count >= 3 ? 2 : count - 1;
    return 0;
}

const char* TextOf(int result) {
    switch (result) {
    case 1: return "OK";
    case 2: return "Cancel";
    case 3: return "Abort";
    case 4: return "Retry";
    case 5: return "Ignore";
    case 6: return "Yes";
    case 7: return "No";
    case 16: return "Merge";
    case 17: return "Replace";
    default: return "";
    }
}

bool g_busy = false;

QString FromCp(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

// Break chances after each character of a piece wider than the line, never between a mnemonic
// mark and its letter nor inside a surrogate pair.
QString BreakAnywhere(const QString& piece) {
    QString broken;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        broken += piece.at(i);
        if (piece.at(i) != QLatin1Char('&') && !piece.at(i).isHighSurrogate() && i + 1 < piece.size())
            broken += QChar(0x200B);
    }
    return broken;
}

// A word wider than the line (a long path) gets a break chance after each path separator, so that
// word wrap breaks it between folders and keeps the file name whole; only a part between
// separators that is itself wider than the line is broken after each character, instead of being
// cut at the box's edge.
QString BreakLongWords(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QString broken;
    broken.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString word = text.mid(start, end - start);
        if (metrics.horizontalAdvance(word) <= width) {
            broken += word;
        } else {
            qsizetype from = 0;
            while (from < word.size()) {
                qsizetype to = from;
                while (to < word.size() && word.at(to) != QLatin1Char('/') && word.at(to) != QLatin1Char('\\'))
                    ++to;
                if (to < word.size())
                    ++to;  // the separator stays at the end of its line
                const QString piece = word.mid(from, to - from);
                broken += metrics.horizontalAdvance(piece) <= width ? piece : BreakAnywhere(piece);
                if (to < word.size())
                    broken += QChar(0x200B);
                from = to;
            }
        }
        if (end < text.size())
            broken += text.at(end++);
        start = end;
    }
    return broken;
}

// Whether the heading has a mnemonic mark: an '&' followed by another character.
bool HasMnemonic(const std::string& heading) {
    for (size_t i = 0; i + 1 < heading.size(); ++i) {
        if (heading[i] == '&')
            return true;
    }
    return false;
}

class MessageBoxDlg : public QDialog {
public:
    MessageBoxDlg(const VrxMessageBoxRequest& request, const VrxMessageParts& parts, bool mnemonic)
        : QDialog(request.owner), set_(SetOf(request.style)), icon_(request.icon) {
        setWindowTitle(FromCp(request.caption.empty() ? "Message Box" : request.caption));
        const QString face = FromCp(request.face.empty() ? "MS Sans Serif" : request.face);
        // The box itself (its buttons, check box and dialog units) writes in 8 points of the
        // face; heading and body in 8.5 points, whole pixels of the screen.
        dialog_.setFamily(face);
        dialog_.setPointSize(8);
        setFont(dialog_);
        body_.setFamily(face);
        body_.setPixelSize(std::max(1, logicalDpiY() * 85 / 720));
        body_.setWeight(QFont::Normal);
        heading_ = body_;
        heading_.setWeight(QFont::Bold);
        const QFontMetrics metrics(dialog_);
        baseX_ = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        baseY_ = metrics.height();
        headingText_ = FromCp(parts.heading);
        bodyText_ = FromCp(parts.body);
        hasHeading_ = parts.hasHeading;
        mnemonic_ = mnemonic;
        // A caption with a close box only where the set has Cancel, and never the minimise and
        // maximise buttons: the window manager honours the hints only as a customised set.
        Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (set_.hasCancel)
            frame |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        setWindowFlags(frame);
        Layout(request);
        installEventFilter(this);
    }

    QCheckBox* check() const { return check_; }

protected:
    void showEvent(QShowEvent* event) override {
        KepKeyboardCues::ShowFor(this);
        QDialog::showEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (!icon_.isNull())
            painter.drawPixmap(DuX(8), DuY(8), icon_.pixmap(32, 32));
        if (hasHeading_) {
            painter.setFont(heading_);
            // In mnemonic mode '&' marks the underlined letter on one line from the heading's corner;
            // otherwise it is a plain '&' in wrapped text.
            painter.drawText(headingRect_, mnemonic_ ? int(Qt::TextShowMnemonic) : int(Qt::TextWordWrap), headingText_);
        }
        painter.setFont(body_);
        painter.drawText(bodyRect_, Qt::TextWordWrap, bodyText_);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            // The button key procedure: the first button whose letter is the key ends the box.
            const int key = static_cast<QKeyEvent*>(event)->key();
            for (int i = 0; i < set_.count; ++i) {
                const char* text = TextOf(set_.results[static_cast<size_t>(i)]);
                const int letter = text[0];
                if (key == letter) {
                    done(set_.results[static_cast<size_t>(i)]);
                    return true;
                }
            }
        }
        return QDialog::eventFilter(watched, event);
    }

    void reject() override {
        // Escape and the close box cancel where the set has Cancel (in Yes/No/Cancel it is not
        // the second button, and No there would discard what the question was about); without
        // Cancel they answer the second button, and nothing in a one-button box.
        if (set_.hasCancel)
            done(2);
        else
            done(set_.count >= 2 ? set_.results[1] : 0);
    }

private:
    int DuX(int du) const { return du * baseX_ / 4; }
    int DuY(int du) const { return du * baseY_ / 8; }

    void Layout(const VrxMessageBoxRequest& request) {
        const int left = DuX(icon_.isNull() ? 8 : 40);
        const int right = DuX(246);
        headingText_ = BreakLongWords(headingText_, heading_, right - left);
        bodyText_ = BreakLongWords(bodyText_, body_, right - left);
        int bodyTop = DuY(12);
        if (hasHeading_) {
            const QFontMetrics metrics(heading_);
            const int flags = Qt::TextWordWrap | (mnemonic_ ? Qt::TextShowMnemonic : 0);
            // A heading with mnemonic marks is one line, 8 dialog units high; others are measured.
            const int height = mnemonic_ ? DuY(8)
                                         : metrics.boundingRect(QRect(left, DuY(8), right - left, 10000), flags,
                                                                headingText_).height();
            headingRect_ = QRect(left, DuY(8), right - left, height);
            bodyTop = DuY(8) + height + DuY(8);
        }
        const QRect measured =
            QFontMetrics(body_).boundingRect(QRect(left, bodyTop, right - left, 10000), Qt::TextWordWrap, bodyText_);
        bodyRect_ = QRect(left, bodyTop, right - left, measured.height());
        const bool hasCheck = !request.checkText.empty();
        const int clientHeight = bodyRect_.bottom() + 1 + DuY(hasCheck ? 56 : 38);
        const int clientWidth = DuX(250);
        setFixedSize(clientWidth, clientHeight);

        if (hasCheck) {
            check_ = new QCheckBox(FromCp(" " + request.checkText + " "), this);
            check_->setObjectName("4");
            check_->setChecked(request.checkState != nullptr && *request.checkState);
            // 12 dialog units for the box, widened by the text; 44 to 34 units above the bottom.
            const int textWidth = QFontMetrics(dialog_).horizontalAdvance(check_->text());
            check_->setGeometry(left, clientHeight - DuY(44), DuX(12) + textWidth, DuY(44) - DuY(34));
            check_->installEventFilter(this);
        }
        const int w = DuX(52);
        const int h = DuY(15);
        const int total = set_.count == 1 ? w : set_.count == 2 ? w * 21 / 10 : w * 32 / 10;
        const int start = (clientWidth - total) / 2;
        const int def = DefaultPosition(request.style, set_.count);
        for (int i = 0; i < set_.count; ++i) {
            const int result = set_.results[static_cast<size_t>(i)];
            auto* button = new QPushButton(QString::fromLatin1(TextOf(result)), this);
            button->setObjectName(QString::number(i + 1));
            button->setGeometry(start + i * w * 11 / 10, clientHeight - 3 * h / 2, w, h);
            // A button with the focus is the one Enter presses; the chosen default takes the
            // look back when the focus leaves the buttons.
            button->setAutoDefault(true);
            button->setDefault(i == def);
            button->installEventFilter(this);
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
            if (i == def)
                focus_ = button;
        }
        // Centred on the owner, or on the whole screen without one.
        QRect reference = screen() != nullptr ? screen()->geometry() : QRect(0, 0, 1024, 768);
        if (request.owner != nullptr && !request.owner->isMinimized())
            reference = QRect(request.owner->mapToGlobal(QPoint(0, 0)), request.owner->size());
        move(reference.left() + (reference.width() - width()) / 2, reference.top() + (reference.height() - height()) / 2);
    }

public:
    QPushButton* focus_ = nullptr;

private:
    ButtonSet set_;
    QIcon icon_;
    QFont dialog_;
    QFont body_;
    QFont heading_;
    int baseX_ = 6;
    int baseY_ = 13;
    QString headingText_;
    QString bodyText_;
    bool hasHeading_ = false;
    bool mnemonic_ = false;
    QRect headingRect_;
    QRect bodyRect_;
    QCheckBox* check_ = nullptr;
};

}  // namespace

std::string VrxSplitFirstSentence(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const char a = text[i];
        const char b = text[i + 1];
        if (a == '\n' && b == '\n')
            return text;
        if ((a == '?' || a == '.') && b == ' ')
            return text.substr(0, i + 2) + "\n\n" + text.substr(i + 2);
    }
    return text;
}

VrxMessageParts VrxSplitMessage(const std::string& text) {
    std::string split = VrxSplitFirstSentence(text);
    std::string clean;
    clean.reserve(split.size());
    for (char c : split) {
        if (c != '\r')
            clean.push_back(c);
    }
    VrxMessageParts parts;
    const size_t blank = clean.find("\n\n");
    if (blank == std::string::npos) {
        parts.body = clean;
        return parts;
    }
    parts.hasHeading = true;
    parts.heading = clean.substr(0, blank);
    parts.body = clean.substr(blank + 2);
    return parts;
}

int VrxUnshownAnswer(uint32_t style) {
    const ButtonSet set = SetOf(style);
    if (set.hasCancel)
        return 2;
    return set.results[static_cast<size_t>(DefaultPosition(style, set.count))];
}

bool VrxIsMessageBoxOpen() { return g_busy; }

int VrxMessageBoxEx(const VrxMessageBoxRequest& request) {
    const bool systemModal = (request.style & MB_SYSTEMMODAL) != 0;
    if ((g_busy && !systemModal) || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return 0;
    const bool wasBusy = g_busy;
    g_busy = true;
    const VrxMessageParts parts = VrxSplitMessage(request.text);
    const bool mnemonic = (request.style & MB_HEADINGMNEMONIC) != 0 && HasMnemonic(parts.heading);
    VrxMessageBoxRequest shown = request;
    if (systemModal)
        shown.owner = nullptr;
    MessageBoxDlg box(shown, parts, mnemonic);
    if (box.focus_ != nullptr)
        box.focus_->setFocus();
    const int result = KepExecModal(box);
    if (box.check() != nullptr && request.checkState != nullptr)
        *request.checkState = box.check()->isChecked();
    g_busy = wasBusy;
    return result;
}

int VrxMessageBox(VrxMessageBoxRequest request) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return 0;
    QStyle* style = QApplication::style();
    switch (request.style & 0xF0) {
    case MB_ICONHAND: request.icon = style->standardIcon(QStyle::SP_MessageBoxCritical); break;
    case MB_ICONQUESTION: request.icon = style->standardIcon(QStyle::SP_MessageBoxQuestion); break;
    case MB_ICONEXCLAMATION: request.icon = style->standardIcon(QStyle::SP_MessageBoxWarning); break;
    case MB_ICONASTERISK: request.icon = style->standardIcon(QStyle::SP_MessageBoxInformation); break;
    default: request.icon = QIcon(); break;
    }
    request.style &= ~0xF0u;
    return VrxMessageBoxEx(request);
}
