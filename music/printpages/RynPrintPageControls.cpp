#include "music/printpages/RynPrintPageControls.h"

#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"

#include <QAbstractButton>
#include <QComboBox>

namespace RynPrintPageControls {

void FillFromString(QWidget* combo, uint32_t stringId, bool leadingBlank)
{
    const std::string text = KepLoadString(stringId);
    size_t start = 0;
    for (int index = 0; start <= text.size(); ++index) {
        const size_t end = std::min(text.find('|', start), text.size());
        AddItem(combo, (leadingBlank ? " " : "") + text.substr(start, end - start), index);
        start = end + 1;
    }
}

void AddItem(QWidget* combo, const std::string& text, int data)
{
    if (auto* box = qobject_cast<QComboBox*>(combo))
        box->addItem(QString::fromStdString(Cp1252ToUtf8(text)), data);
}

void Select(QWidget* combo, int index)
{
    if (auto* box = qobject_cast<QComboBox*>(combo))
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

int Selection(QWidget* combo)
{
    auto* box = qobject_cast<QComboBox*>(combo);
    return box != nullptr ? box->currentIndex() : -1;
}

void SelectData(QWidget* combo, int data)
{
    if (auto* box = qobject_cast<QComboBox*>(combo))
        box->setCurrentIndex(box->findData(data));
}

int SelectionData(QWidget* combo, int fallback)
{
    auto* box = qobject_cast<QComboBox*>(combo);
    if (box == nullptr || box->currentIndex() < 0)
        return fallback;
    return box->currentData().toInt();
}

void Check(QWidget* box, bool on)
{
    if (auto* button = qobject_cast<QAbstractButton*>(box))
        button->setChecked(on);
}

bool IsChecked(QWidget* box)
{
    auto* button = qobject_cast<QAbstractButton*>(box);
    return button != nullptr && button->isChecked();
}

void Enable(QWidget* item, bool on)
{
    if (item != nullptr)
        item->setEnabled(on);
}

} // namespace RynPrintPageControls
