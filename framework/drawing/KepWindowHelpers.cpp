/*
 * Finds and reads list rows by the integer stored with them, fills and selects in font and choice
 * boxes, converts a form's layout to dialog units and draws a dotted focus outline. Selecting and
 * reading by data share one conversion rule: a row whose data is not a number neither matches a
 * search nor yields a value. The box helpers accept a null control and then do nothing or return
 * their fallback. No state is kept between calls.
 */
#include "framework/drawing/KepWindowHelpers.h"

#include "framework/drawing/KepDrawing.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/KepForms.h"
#include "common/VrxTraceScope.h"

#include <QColor>
#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QRect>
#include <QSignalBlocker>

#include <memory>

namespace {
constexpr uint16_t kFileId = 1074;
}  // namespace

namespace {
intptr_t DataOf(const QVariant& data, intptr_t fallback) {
    CVrxTraceScope trace(kFileId, 1);
    bool ok = false;
    const qlonglong value = data.toLongLong(&ok);
    return ok ? static_cast<intptr_t>(value) : fallback;
}

// The ok flag matters for a search for 0: a row without data also converts to 0 and would
// otherwise match.
bool SameData(const QVariant& data, intptr_t value) {
    CVrxTraceScope trace(kFileId, 2);
    bool ok = false;
    const qlonglong stored = data.toLongLong(&ok);
    return ok && static_cast<intptr_t>(stored) == value;
}

// The item texts are Windows-1252 bytes, so they pass through UTF-8 to keep characters above 127
// intact.
QString FromAnsi(const std::string& text) {
    CVrxTraceScope trace(kFileId, 3);
    return QString::fromStdString(Cp1252ToUtf8(text));
}
}  // namespace

bool ListBoxSelectByData(QListWidget* list, intptr_t value) {
    CVrxTraceScope trace(kFileId, 4);
    if (list == nullptr)
        return false;
    // Selecting from code does not notify the owner, as a click would.
    const QSignalBlocker quiet(list);
    for (int row = 0; row < list->count(); ++row) {
        if (SameData(list->item(row)->data(Qt::UserRole), value)) {
            // Makes the row current and selected at once, since ListBoxGetSelData requires both.
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    list->clearSelection();
    list->setCurrentRow(-1);
    return false;
}

bool ComboBoxSelectByData(QComboBox* combo, intptr_t value) {
    CVrxTraceScope trace(kFileId, 5);
    if (combo == nullptr)
        return false;
    for (int row = 0; row < combo->count(); ++row) {
        if (SameData(combo->itemData(row), value)) {
            combo->setCurrentIndex(row);
            return true;
        }
    }
    combo->setCurrentIndex(-1);
    return false;
}

intptr_t ListBoxGetSelData(const QListWidget* list, intptr_t fallback) {
    CVrxTraceScope trace(kFileId, 6);
    if (list == nullptr)
        return fallback;
    const QListWidgetItem* item = list->currentItem();
    // The current row can be unselected, as focus and selection are separate in a list, so being
    // current is not enough.
    if (item == nullptr || !item->isSelected())
        return fallback;
    return DataOf(item->data(Qt::UserRole), fallback);
}

intptr_t ComboBoxGetSelData(const QComboBox* combo, intptr_t fallback) {
    CVrxTraceScope trace(kFileId, 7);
    if (combo == nullptr || combo->currentIndex() < 0)
        return fallback;
    return DataOf(combo->itemData(combo->currentIndex()), fallback);
}

void FillFontCombo(QComboBox* combo, bool clear, int charset) {
    CVrxTraceScope trace(kFileId, 8);
    if (combo == nullptr)
        return;
    if (clear && combo->count() > 0)
        combo->clear();
    for (const std::string& item : GetFontComboItems(charset))
        combo->addItem(FromAnsi(item));
}

void SelectFontComboFace(QComboBox* combo, const QString& face) {
    CVrxTraceScope trace(kFileId, 12);
    if (combo == nullptr)
        return;
    if (face.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    // The entries carry a leading blank, so the face must get one too or the search would miss it.
    const QString entry = QLatin1Char(' ') + face;
    int index = combo->findText(entry, Qt::MatchExactly);
    if (index < 0) {
        // In its place in the sorted list.
        index = 0;
        // Stops at the first entry that does not sort before the new one: " Courier" goes to index
        // 1 between " Arial" and " Times". This relies on the box being sorted already.
        while (index < combo->count() && combo->itemText(index).compare(entry, Qt::CaseInsensitive) < 0)
            ++index;
        combo->insertItem(index, entry);
    }
    combo->setCurrentIndex(index);
}

void FillChoiceCombo(QComboBox* combo, int last, int select) {
    CVrxTraceScope trace(kFileId, 9);
    if (combo == nullptr)
        return;
    combo->clear();
    for (const std::string& item : GetChoiceComboItems(last))
        combo->addItem(FromAnsi(item));
    // A selection outside the items just added becomes -1: with three items, 3 selects nothing.
    combo->setCurrentIndex(select >= 0 && select < combo->count() ? select : -1);
}

bool GetDialogTemplateRect(KepRect& rect, int formId) {
    CVrxTraceScope trace(kFileId, 10);
    // The form is built without a window of its own only to read its geometry.
    std::unique_ptr<QWidget> form(KepForms::Load(formId, nullptr));
    if (form == nullptr)
        return false;
    const KepSize base = KepGetDialogBaseUnits();
    // Guards the divisions below; the caller's rectangle is left untouched on failure.
    if (base.cx <= 0 || base.cy <= 0)
        return false;
    const QRect r = form->geometry();
    const int32_t x = MulDiv(r.x(), 8, base.cx);
    const int32_t y = MulDiv(r.y(), 16, base.cy);
    // The size is converted apart from the position, so rounding of x or y cannot change it. With
    // a base width of 12, 150 pixels become 150 * 8 / 12 = 100 units.
    rect = {x, y, x + MulDiv(r.width(), 8, base.cx), y + MulDiv(r.height(), 16, base.cy)};
    return true;
}

QWidget* GetParentOrOwner(const QWidget* window) {
    CVrxTraceScope trace(kFileId, 11);
    // A child's parent widget is its parent; a top-level window's is its owner.
    return window != nullptr ? window->parentWidget() : nullptr;
}

void DrawFocusDots(QPainter& painter, const QRect& r, const QColor& turn) {
    CVrxTraceScope trace(kFileId, 13);
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const auto dot = [&painter, &turn](int x, int y) {
        // The parity of the absolute coordinates picks the dots, so the pattern runs on evenly
        // around the corners.
        if (((x + y) & 1) == 0)
            painter.fillRect(QRect(x, y, 1, 1), turn);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        // In a rectangle one pixel high both edges are the same row, and a second XOR would erase
        // the dots just drawn. The column test below does the same for width.
        if (r.bottom() != r.top())
            dot(x, r.bottom());
    }
    // The corners belong to the rows above, so the sides leave them out to avoid turning them
    // twice.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        if (r.right() != r.left())
            dot(r.right(), y);
    }
    painter.restore();
}
