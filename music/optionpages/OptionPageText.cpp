/*
 * Moves text between the string table or Qt controls and the option pages. The pages work with
 * Windows-1252 strings while Qt holds Unicode, so text read from a control is converted on the way
 * out and text added to a combo on the way in.
 */
#include "music/optionpages/OptionPageText.h"

#include "common/VrxUtility.h"
#include "framework/document/KepDocHost.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include <vector>

std::string RynPageString(unsigned id)
{
    return KepLoadString(id);
}

std::string RynPageField(unsigned id, size_t index)
{
    std::vector<std::string> fields;
    VrxSplitText(fields, KepLoadString(id), "|");
    // An index past the last field gives an empty string, so callers need not know how many fields
    // a text has.
    return index < fields.size() ? fields[index] : std::string();
}

std::string RynControlText(const QWidget* control)
{
    QString text;
    // A null control, a list without a current item and a widget of another class all end as an
    // empty string.
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        text = combo->currentText();
    else if (const auto* list = qobject_cast<const QListWidget*>(control))
        text = list->currentItem() != nullptr ? list->currentItem()->text() : QString();
    else if (const auto* label = qobject_cast<const QLabel*>(control))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        text = button->text();
    return Utf8ToCp1252(text.toStdString());
}

void RynAddComboItem(QComboBox* combo, const std::string& text, long long data)
{
    if (combo != nullptr)
        combo->addItem(QString::fromStdString(Cp1252ToUtf8(text)), QVariant::fromValue<qlonglong>(data));
}

int RynPageMessage(int stringId, const std::vector<std::string>& fields, unsigned style)
{
    CKepDocHost* host = KepGetDocHost();
    // Without a document host nothing is shown and the answer is 0.
    if (host == nullptr)
        return 0;
    std::vector<KepMessageField> texts;
    for (const std::string& field : fields)
        texts.emplace_back(field);
    return host->ShowMessage(stringId, texts, style);
}
