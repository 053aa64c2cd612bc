/*
 * Moves text between the program's Windows-1252 strings and Qt widgets, and fetches string-table
 * texts and message boxes for the dialogs. The functions keep no state of their own. Callers pass
 * and receive Windows-1252 only; the conversion happens here, at the widget.
 */
#include "music/app/RynUiText.h"

#include "common/VrxUtility.h"
#include "framework/document/KepDocHost.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

namespace {
constexpr uint16_t kFileId = 2032;
}  // namespace

std::string RynUiString(unsigned id)
{
    CVrxTraceScope trace(kFileId, 1);
    return KepLoadString(id);
}

// Fields count from 0: of "a|b|c", index 1 gives "b". An index past the last field gives an empty
// string.
std::string RynUiField(unsigned id, size_t index)
{
    CVrxTraceScope trace(kFileId, 2);
    std::vector<std::string> fields;
    VrxSplitText(fields, KepLoadString(id), "|");
    return index < fields.size() ? fields[index] : std::string();
}

// The data is stored as a qlonglong in the item's default user role, so currentData().toLongLong()
// reads it back.
void RynUiAddItem(QComboBox* combo, const std::string& text, long long data)
{
    CVrxTraceScope trace(kFileId, 3);
    if (combo != nullptr)
        combo->addItem(QString::fromStdString(Cp1252ToUtf8(text)), QVariant::fromValue<qlonglong>(data));
}

// Tries the control types in turn and falls back to the window title. A null control fails every
// cast and gives an empty string, as does a list without a current item.
std::string RynUiControlText(const QWidget* control)
{
    CVrxTraceScope trace(kFileId, 4);
    QString text;
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        text = combo->currentText();
    else if (const auto* list = qobject_cast<const QListWidget*>(control))
        text = list->currentItem() != nullptr ? list->currentItem()->text() : QString();
    else if (const auto* label = qobject_cast<const QLabel*>(control))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        text = button->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(control))
        text = group->title();
    else if (control != nullptr)
        text = control->windowTitle();
    return Utf8ToCp1252(text.toStdString());
}

// Unlike RynUiControlText, this has no branch for combo boxes and lists: for them only the window
// title is set and the items stay as they are.
void RynUiSetText(QWidget* control, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 5);
    const QString utf8 = QString::fromStdString(Cp1252ToUtf8(text));
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(utf8);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(utf8);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(utf8);
    else if (control != nullptr)
        control->setWindowTitle(utf8);
}

// The search resumes behind the inserted value, so a value that itself contains "%s" is not
// expanded again and the loop ends. With the value "%s!" the first hit at 0 continues at 3.
std::string RynUiReplace(std::string text, const std::string& value)
{
    CVrxTraceScope trace(kFileId, 6);
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + value.size()))
        text.replace(at, 2, value);
    return text;
}

// Without a document host nothing is shown and the answer is 0.
int RynUiMessage(int stringId, const std::vector<std::string>& fields, unsigned style)
{
    CVrxTraceScope trace(kFileId, 7);
    CKepDocHost* host = KepGetDocHost();
    if (host == nullptr)
        return 0;
    std::vector<KepMessageField> texts;
    for (const std::string& field : fields)
        texts.emplace_back(field);
    return host->ShowMessage(stringId, texts, style);
}
