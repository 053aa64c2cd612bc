/*
 * Fills a combo box or list widget with device names and attaches each id as item data, so a
 * selection can be read back as an id.
 */
#include "framework/windows/KepDeviceList.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/Cp1252.h"

#include <QComboBox>
#include <QListWidget>

namespace {
// The MIDI device lists and sound helpers share one file number.
constexpr uint16_t kFileId = 1061;
} // namespace

void KepFillDeviceList(QWidget* window, bool combo, const std::vector<uint32_t>& ids,
                       const std::vector<std::string>& names, bool firstOnly)
{
    CVrxTraceScope trace(kFileId, 41);
    if (ids.size() != names.size()) {
        AssertFail(1);
        return;
    }
    // With no devices this stays 0 even for firstOnly, so names[0] is not touched.
    const size_t count = firstOnly ? std::min<size_t>(1, ids.size()) : ids.size();
    if (combo) {
        auto* box = qobject_cast<QComboBox*>(window);
        if (box == nullptr)
            return;
        box->clear();
        for (size_t i = 0; i < count; ++i)
            box->addItem(QString::fromStdString(" " + Cp1252ToUtf8(names[i])), QVariant::fromValue(ids[i]));
        return;
    }
    auto* list = qobject_cast<QListWidget*>(window);
    if (list == nullptr)
        return;
    for (size_t i = 0; i < count; ++i) {
        // Passing the list as parent appends the item and gives the list ownership; rows already
        // there stay.
        auto* item = new QListWidgetItem(QString::fromStdString(" " + Cp1252ToUtf8(names[i])), list);
        item->setData(Qt::UserRole, QVariant::fromValue(ids[i]));
    }
}
