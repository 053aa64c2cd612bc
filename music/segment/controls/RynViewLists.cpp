/*
 * Builds the two zoom lists and the grid list of a dialog and puts them where the form has its
 * placeholder items. The lists are created as children of the dialog, placed by id, and then given
 * their tips and entries. The caller gets plain pointers to them in one struct.
 */
#include "music/segment/controls/RynViewLists.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "music/events/RynCellDrawing.h"
#include "music/settings/RynSegmentSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"

#include <QWidget>

#include <vector>

namespace {
constexpr uint16_t kFileId = 2279;
constexpr int kZoomSteps = 13;
constexpr int kGridModes = 7;
} // namespace

CKepDropComboCtrl* RynPlaceDlgList(QWidget* dialog, CKepDropComboCtrl* list, int id)
{
    CVrxTraceScope trace(kFileId, 1);
    // If the item cannot be replaced, the list takes the id itself and is shown, so it can still
    // be found and used in the dialog.
    if (!KepReplaceDlgItem(dialog, id, list)) {
        KepSetControlId(list, id);
        list->show();
    }
    list->setFont(dialog->font());
    return list;
}

RynViewLists RynCreateViewLists(QWidget* dialog, int hzoomId, int vzoomId, int gridId,
                                const std::array<std::string, 3>& tips, const std::string& gridFormat)
{
    CVrxTraceScope trace(kFileId, 2);
    std::vector<int32_t> steps;
    for (int i = 0; i < kZoomSteps; ++i)
        steps.push_back(GetZoomStep(i));
    RynViewLists lists;
    lists.hzoom = new CKepDropValueCtrl(dialog);
    lists.vzoom = new CKepDropValueCtrl(dialog);
    for (CKepDropValueCtrl* zoom : {lists.hzoom, lists.vzoom})
        zoom->FillValues(steps, " %d%%");
    RynPlaceDlgList(dialog, lists.hzoom, hzoomId);
    RynPlaceDlgList(dialog, lists.vzoom, vzoomId);
    lists.grid = RynPlaceDlgList(dialog, new CKepDropComboCtrl(dialog), gridId);
    size_t tip = 0;
    // The order here must match the order of the tips: horizontal zoom, vertical zoom, grid. The
    // casts give the braced list one common element type.
    for (CKepDropComboCtrl* list : {static_cast<CKepDropComboCtrl*>(lists.hzoom),
                                    static_cast<CKepDropComboCtrl*>(lists.vzoom), lists.grid})
        list->setToolTip(QString::fromStdString(Cp1252ToUtf8(tips[tip++])));
    for (int i = 0; i < kGridModes; ++i) {
        std::string text = gridFormat;
        const size_t d = text.find("%d");
        // A format without the placeholder is used as it stands; otherwise its first "%d" gives
        // way to the number.
        if (d != std::string::npos)
            text.replace(d, 2, std::to_string(GridDivisions(i)));
        // The mode goes in as the item's data, at the index AddString returns, so a choice can be
        // read back without parsing its text.
        lists.grid->SetItemData(lists.grid->AddString(" " + text), i);
    }
    return lists;
}
