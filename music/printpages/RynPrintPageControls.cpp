/*
 * Lets the printing pages fill, set and read Qt controls through plain QWidget pointers, so a
 * dialog item can be passed without checking it. A null widget or one of another kind is skipped
 * when writing, and reads as -1, the fallback or false. Lists can be addressed by row or by the
 * integer stored with each row.
 */
#include "music/printpages/RynPrintPageControls.h"

#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QComboBox>

namespace {
constexpr uint16_t kFileId = 2268;
}  // namespace

namespace RynPrintPageControls {

void FillFromString(QWidget* combo, uint32_t stringId, bool leadingBlank)
{
    CVrxTraceScope trace(kFileId, 1);
    const std::string text = KepLoadString(stringId);
    size_t start = 0;
    // "A|B" gives starts 0 and 2, then 4 ends the loop. Comparing with <= keeps the empty last
    // entry after a trailing separator, so rows stay aligned with the string's positions.
    for (int index = 0; start <= text.size(); ++index) {
        const size_t end = std::min(text.find('|', start), text.size());
        AddItem(combo, (leadingBlank ? " " : "") + text.substr(start, end - start), index);
        start = end + 1;
    }
}

void AddItem(QWidget* combo, const std::string& text, int data)
{
    CVrxTraceScope trace(kFileId, 2);
    // Program strings are CP1252 while QString expects UTF-8 here; unconverted accented characters
    // would be garbled.
    if (auto* box = qobject_cast<QComboBox*>(combo))
        box->addItem(QString::fromStdString(Cp1252ToUtf8(text)), data);
}

void Select(QWidget* combo, int index)
{
    CVrxTraceScope trace(kFileId, 3);
    // An index out of range clears the selection instead of choosing a neighbouring row.
    if (auto* box = qobject_cast<QComboBox*>(combo))
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

int Selection(QWidget* combo)
{
    CVrxTraceScope trace(kFileId, 4);
    auto* box = qobject_cast<QComboBox*>(combo);
    return box != nullptr ? box->currentIndex() : -1;
}

void SelectData(QWidget* combo, int data)
{
    CVrxTraceScope trace(kFileId, 5);
    // findData answers -1 for data no row carries, which clears the selection.
    if (auto* box = qobject_cast<QComboBox*>(combo))
        box->setCurrentIndex(box->findData(data));
}

int SelectionData(QWidget* combo, int fallback)
{
    CVrxTraceScope trace(kFileId, 6);
    auto* box = qobject_cast<QComboBox*>(combo);
    // Tested apart from the data, since an empty selection would convert to 0, which can be a real
    // row's value.
    if (box == nullptr || box->currentIndex() < 0)
        return fallback;
    return box->currentData().toInt();
}

void Check(QWidget* box, bool on)
{
    CVrxTraceScope trace(kFileId, 7);
    if (auto* button = qobject_cast<QAbstractButton*>(box))
        button->setChecked(on);
}

bool IsChecked(QWidget* box)
{
    CVrxTraceScope trace(kFileId, 8);
    auto* button = qobject_cast<QAbstractButton*>(box);
    return button != nullptr && button->isChecked();
}

void Enable(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 9);
    if (item != nullptr)
        item->setEnabled(on);
}

} // namespace RynPrintPageControls
