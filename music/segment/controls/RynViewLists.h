#pragma once
#include <array>
#include <string>

class CKepDropComboCtrl;
class CKepDropValueCtrl;
class QWidget;

// The zoom and grid lists of the segment edit and record dialogs.
struct RynViewLists {
    CKepDropValueCtrl* hzoom = nullptr;
    CKepDropValueCtrl* vzoom = nullptr;
    CKepDropComboCtrl* grid = nullptr;
};

// Puts a drop list in place of a dialog's item, with the item's id and the dialog's font.
CKepDropComboCtrl* RynPlaceDlgList(QWidget* dialog, CKepDropComboCtrl* list, int id);

// The program's drop lists in place of the form's three items: the zooms offer every zoom step
// (a zoom that is no step, Zoom To Width, shows as an item of its own), the grid every grid
// mode, its text from gridFormat with "%d" the divisions. The tips are Windows-1252 texts.
RynViewLists RynCreateViewLists(QWidget* dialog, int hzoomId, int vzoomId, int gridId,
                                const std::array<std::string, 3>& tips, const std::string& gridFormat);
