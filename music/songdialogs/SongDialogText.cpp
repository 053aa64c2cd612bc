/*
 * Supplies the song dialogs with text: loading strings, splitting them into fields, asking
 * questions and reading or writing widgets. Program strings are in code page 1252 while Qt holds
 * Unicode, so the two widget functions convert through UTF-8 on the way out and in.
 */
#include "music/songdialogs/SongDialogText.h"

#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
constexpr uint16_t kFileId = 2196;
}  // namespace

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched word is
// not replaced again. The searched word must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    CVrxTraceScope trace(kFileId, 1);
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string RynDialogText(int stringId)
{
    CVrxTraceScope trace(kFileId, 2);
    // The host goes first so that its wording wins; the replacements below only touch the
    // placeholders still left.
    std::string text = KepLoadString(uint32_t(stringId));
    // The application words bars as the options say; without it they are bars.
    if (const CKepDocHost* host = KepGetDocHost())
        text = host->ExpandPlaceholders(text);
    ReplaceAll(text, "#Bar#", "Bar");
    ReplaceAll(text, "#bar#", "bar");
    return text;
}

// Fields count from 0 and are split by "|". In "Tempo|Volume", index 1 skips past the bar at
// position 5 and returns "Volume"; index 2 finds no further bar and returns an empty string, just
// as an empty field does.
std::string RynTextField(const std::string& text, int index)
{
    CVrxTraceScope trace(kFileId, 3);
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.find('|', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    const size_t end = text.find('|', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// With no host nothing is shown and the answer is Cancel, so callers must treat Cancel as "do
// nothing".
int RynAsk(int stringId, const std::vector<KepMessageField>& fields, unsigned style)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepDocHost* host = KepGetDocHost();
    return host != nullptr ? host->ShowMessage(stringId, fields, style) : kKepIdCancel;
}

// A null widget or one of another kind fails each cast and gives an empty string.
std::string RynWidgetText(const QWidget* widget)
{
    CVrxTraceScope trace(kFileId, 5);
    QString text;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->text();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        text = plain->toPlainText();
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        text = combo->currentText();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    return Utf8ToCp1252(text.toStdString());
}

// A null widget, or one of a kind not tested here, is left unchanged.
void RynSetWidgetText(QWidget* widget, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 6);
    const QString value = QString::fromStdString(Cp1252ToUtf8(text));
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setPlainText(value);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(value);
}

// Adds a plain "s" unless the count is 1: 0 gives "0 bars" and 1 gives "1 bar". The noun must form
// its plural that way.
std::string RynCountText(int count, const std::string& noun)
{
    CVrxTraceScope trace(kFileId, 7);
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
