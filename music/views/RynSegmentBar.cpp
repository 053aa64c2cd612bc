/*
 * Builds a bar of zoom, grid, playback, part and tool controls, and turns clicks and list picks
 * into application commands. Create makes the child controls and must run before the other methods
 * use them. A user action arrives in OnCommand, which works out a command number and posts it
 * through Send. In the other direction, an idle message runs OnUpdateControls, which asks the main
 * frame for the state of each command and copies it into the controls. Two fields keep these
 * directions apart: updating_ mutes list notices during a refresh, and shownTool_ holds the last
 * tool position both sides agreed on.
 */
#include "music/views/RynSegmentBar.h"

#include "common/VrxUtility.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/controls/KepToolComboCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/frame/KepCmdUI.h"
#include "music/events/RynCellDrawing.h"
#include "music/settings/RynSegmentSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTraceScope.h"

#include <QToolTip>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <array>
#include <string>

namespace {
constexpr uint16_t kFileId = 2009;
}  // namespace

namespace {
constexpr int kButtonSize = 24;
constexpr int kListWidth = 64;
constexpr int kToolWidth = 140;
constexpr int kBarHeight = 30;
constexpr int kGap = 8;
// The indicator ids are not sent as commands here. OnUpdateControls asks the frame about them and
// reads the zoom or grid value from the text it gets back.
constexpr int kHZoomIndicator = 59170;
constexpr int kVZoomIndicator = 59171;
constexpr int kGridIndicator = 59175;
constexpr int kZoomToWidth = 59840;
// A block of consecutive commands, one for each of the 13 zoom steps: step 0 is 59842 and step 12
// is 59854. The vertical block starts at 59858 in the same way.
constexpr int kFirstHZoom = 59842;
constexpr int kZoomToHeight = 59856;
constexpr int kFirstVZoom = 59858;
constexpr int kSnap = 59872;
// Seven consecutive commands for grid indexes 0 to 6, so 59874 to 59880.
constexpr int kFirstGrid = 59874;
constexpr int kPlayBar = 59916;
constexpr int kPlayBarSolo = 59946;
constexpr int kTrackSetup = 59936;
constexpr int kMute = 59937;
constexpr int kProperties = 60005;
constexpr int kSelectAll = 60000;
constexpr int kFirstTool = 60016;
// The tool commands run from 60016 to 60023, and the offset in this block is the tool's position
// in the tool box.
constexpr int kToolCommands = 8;
// Tools past this slot wait in the tool box's drop-down list.
constexpr int kLastToolSlot = 5;
constexpr int kWorkspaceColorsItem = 108;

// One row of the button table. A pushLike button is made as an auto radio button and shows a check
// state, the others are plain push buttons.
struct ButtonDef {
    int id;
    const char* text;
    uint32_t image;
    bool pushLike;
};

// In the order they stand on the bar, lists between them.
constexpr std::array<ButtonDef, 15> kButtons{{
    {CRynSegmentBar::kZoomToWidthId, "Zoom To Width", 9518, false},
    {CRynSegmentBar::kHZoomInId, "Zoom In", 9482, false},
    {CRynSegmentBar::kHZoomOutId, "Zoom Out", 9483, false},
    {CRynSegmentBar::kZoomToHeightId, "Zoom To Height", 9505, false},
    {CRynSegmentBar::kVZoomInId, "Zoom In", 9482, false},
    {CRynSegmentBar::kVZoomOutId, "Zoom Out", 9483, false},
    {CRynSegmentBar::kSnapId, "Snap To Grid", 9517, true},
    {CRynSegmentBar::kMoreGridId, "More Grid Lines", 5422, false},
    {CRynSegmentBar::kLessGridId, "Less Grid Lines", 5421, false},
    {CRynSegmentBar::kPlayBarId, "Play #Bar#", 9510, true},
    {CRynSegmentBar::kPlayBarSoloId, "Play #Bar# Solo", 9509, true},
    {CRynSegmentBar::kPartSetupId, "Part Setup", 5391, false},
    {CRynSegmentBar::kPartMuteId, "Part Mute", 9688, true},
    {CRynSegmentBar::kPropertiesId, "Properties", 9507, true},
    {CRynSegmentBar::kSelectAllId, "Select All Events", 9508, false},
}};

// Covers the buttons whose command is fixed. The zoom in, zoom out and grid line buttons yield 0
// here, because their command depends on the value now shown, and CommandOf works it out.
int ButtonCommand(int id)
{
    CVrxTraceScope trace(kFileId, 1);
    switch (id) {
    case CRynSegmentBar::kZoomToWidthId: return kZoomToWidth;
    case CRynSegmentBar::kZoomToHeightId: return kZoomToHeight;
    case CRynSegmentBar::kSnapId: return kSnap;
    case CRynSegmentBar::kPlayBarId: return kPlayBar;
    case CRynSegmentBar::kPlayBarSoloId: return kPlayBarSolo;
    case CRynSegmentBar::kPartSetupId: return kTrackSetup;
    case CRynSegmentBar::kPartMuteId: return kMute;
    case CRynSegmentBar::kPropertiesId: return kProperties;
    case CRynSegmentBar::kSelectAllId: return kSelectAll;
    default: return 0;
    }
}

std::string LoadOr(uint32_t id, const char* fallback)
{
    CVrxTraceScope trace(kFileId, 21);
    const std::string text = KepLoadString(id);
    return text.empty() ? std::string(fallback) : text;
}

// A "Setup %s"-style tip with the part's name.
std::string NamedTip(uint32_t id, const char* fallback, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 23);
    const std::string form = LoadOr(id, fallback);
    const size_t at = form.find("%s");
    // Only the first %s is replaced, and a form without one is returned whole. For "Setup %s" and
    // the name "Bass", the mark is at 6, so the parts are "Setup ", "Bass" and an empty rest.
    return at == std::string::npos ? form : form.substr(0, at) + name + form.substr(at + 2);
}

// Fills in marks such as #Bar# through the application. Without an application the text keeps its
// marks.
std::string Expanded(const char* text)
{
    CVrxTraceScope trace(kFileId, 2);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->ExpandPlaceholders(text) : std::string(text);
}
} // namespace

CRynSegmentBar::CRynSegmentBar(QWidget* parent)
    : CKepDialogBar(parent)
{
    CVrxTraceScope trace(kFileId, 3);
    SetHelp(8464, 0);
}

// Makes the child controls, then sets their tips and positions. RefreshToolTips and OnSize come
// last because they work on the finished lists and buttons.
bool CRynSegmentBar::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 4);
    setParent(parent);
    KepSetControlId(this, id);
    const std::string tips = LoadOr(10317, "H-Zoom|V-Zoom|Grid Lines");
    // Gives a list its control id, its tip from the field tipIndex of the bar-separated string,
    // and the event filter. The lists take no keyboard focus.
    const auto placeList = [this, &tips](CKepDropComboCtrl* list, int listId, int tipIndex) {
        KepSetControlId(list, listId);
        list->setToolTip(QString::fromStdString(Cp1252ToUtf8(VrxListField(tips, tipIndex))));
        list->setFocusPolicy(Qt::NoFocus);
        list->installEventFilter(this);
        return list;
    };
    std::vector<int32_t> steps;
    for (int i = 0; i < 13; ++i)
        steps.push_back(GetZoomStep(i));
    for (CKepDropValueCtrl** zoom : {&hzoom_, &vzoom_}) {
        *zoom = new CKepDropValueCtrl(this);
        (*zoom)->FillValues(steps, " %d%%");
    }
    placeList(hzoom_, kHZoomListId, 0);
    placeList(vzoom_, kVZoomListId, 1);
    grid_ = placeList(new CKepDropComboCtrl(this), kGridListId, 2);
    const std::string gridForm = " " + LoadOr(10487, "Qtn/%d");
    for (int i = 0; i < 7; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, gridForm.c_str(), GridDivisions(i));
        // The grid index is stored as item data, so the list is read and selected by index and
        // never by its text.
        grid_->SetItemData(grid_->AddString(text), i);
    }
    toolTipFont_ = font();
    // The tool box is given the address of the member font. RefreshToolTips later assigns to that
    // same member, so it must live as long as the tool box.
    toolBox_ = new CKepToolComboCtrl(&toolTipFont_, this);
    KepSetControlId(toolBox_, kToolBoxId);
    for (const ButtonDef& def : kButtons) {
        auto* button = new CKepButton(this);
        button->Create(def.text, def.pushLike ? BS_AUTORADIOBUTTON : BS_PUSHBUTTON, def.id);
        button->SetImage(def.image, 16, 16);
        button->installEventFilter(this);
        // Buttons are added in table order, so buttons_[i] belongs to kButtons[i]. GetButton and
        // RefreshToolTips depend on this pairing.
        buttons_.push_back(button);
    }
    RefreshToolTips();
    OnSize();
    return true;
}

void CRynSegmentBar::RefreshToolTips()
{
    CVrxTraceScope trace(kFileId, 5);
    toolTipFont_ = font();
    for (size_t i = 0; i < kButtons.size() && i < buttons_.size(); ++i) {
        // Each tip starts from the table text, and the part setup and part mute tips are replaced
        // once a part name is known.
        std::string tip = Expanded(kButtons[i].text);
        if (!name_.empty() && kButtons[i].id == kPartSetupId)
            tip = NamedTip(10290, "Setup %s", name_);
        else if (!name_.empty() && kButtons[i].id == kPartMuteId)
            tip = NamedTip(10330, "Mute %s", name_);
        // The texts are in Windows-1252 and have to be converted to UTF-8 before Qt takes them, or
        // accented letters would come out wrong.
        buttons_[i]->setToolTip(QString::fromStdString(Cp1252ToUtf8(tip)));
    }
}

// Create installs this filter on the three lists and the buttons. The event is then passed on, so
// the tip itself is still shown in the usual way.
bool CRynSegmentBar::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 26);
    // The tips are written in the bar's own font.
    if (event->type() == QEvent::ToolTip)
        QToolTip::setFont(font());
    return CKepDialogBar::eventFilter(watched, event);
}

CKepButton* CRynSegmentBar::GetButton(int id) const
{
    CVrxTraceScope trace(kFileId, 6);
    for (size_t i = 0; i < kButtons.size() && i < buttons_.size(); ++i) {
        if (kButtons[i].id == id)
            return buttons_[i];
    }
    return nullptr;
}

CKepDropComboCtrl* CRynSegmentBar::GetList(int id) const
{
    CVrxTraceScope trace(kFileId, 7);
    switch (id) {
    case kHZoomListId: return hzoom_;
    case kVZoomListId: return vzoom_;
    case kGridListId: return grid_;
    default: return nullptr;
    }
}

// Switches the bar to another part: its tools, setup image and name. A track id of 0 or the id
// already shown is ignored, so a new name or tool list for the same track has no effect here.
void CRynSegmentBar::SetPart(uint16_t trackId, const std::string& name, uint32_t imageId,
                             const CKepToolList& tools)
{
    CVrxTraceScope trace(kFileId, 8);
    if (trackId == 0 || trackId == trackId_)
        return;
    tools_ = tools;
    toolBox_->SetTools(tools_, kLastToolSlot);
    shownTool_ = toolBox_->GetCurrentIndex();
    if (CKepButton* setup = GetButton(kPartSetupId))
        setup->SetImage(imageId != 0 ? imageId : 5391, 16, 16);
    ApplyPartLook();
    name_ = name;
    trackId_ = trackId;
    // The tips are built from name_, so it has to be assigned before this call.
    RefreshToolTips();
    update();
}

void CRynSegmentBar::RefreshColors()
{
    CVrxTraceScope trace(kFileId, 24);
    // A hidden bar is skipped.
    if (isVisible())
        ApplyPartLook();
}

void CRynSegmentBar::ApplyPartLook()
{
    CVrxTraceScope trace(kFileId, 25);
    // The tool in use stays chosen.
    const uint32_t tool = toolBox_->GetToolId(toolBox_->GetCurrentIndex());
    toolBox_->SetTools(tools_, kLastToolSlot);
    if (tool != 0)
        toolBox_->SelectTool(tool);
    // Recording the position here lets OnUpdateControls see that the box and the bar agree, so the
    // frame's tool may be shown.
    shownTool_ = toolBox_->GetCurrentIndex();
    toolBox_->update();
    for (int id : {kSelectAllId, kPropertiesId, kPartSetupId, kPartMuteId}) {
        if (CKepButton* button = GetButton(id))
            button->update();
    }
}

int CRynSegmentBar::CommandOf(int id) const
{
    CVrxTraceScope trace(kFileId, 9);
    // The neighbouring item's value, when it is a zoom step: from a value shown outside the
    // steps (its own item in the list) the buttons go to the step beside it.
    const auto zoom = [](const CKepDropComboCtrl* list, bool forward, int first) {
        // The step's index is added to the first command of its block. If the neighbour is step 5,
        // the horizontal button sends 59842 + 5 = 59847. With no matching step the result is 0,
        // which Send drops.
        const int index = FindZoomStep(list->GetAdjacentItemData(forward, KEP_NONE), true);
        return index != KEP_NONE ? first + index : 0;
    };
    const auto grid = [this](int delta) {
        const int index = grid_->GetCurItemData(KEP_NONE);
        // Indexes stay within 0 to 6. From index 3, More Grid Lines gives 59874 + 4 = 59878, while
        // from index 6 it gives 0 and nothing is sent.
        return index != KEP_NONE && index + delta >= 0 && index + delta <= 6 ? kFirstGrid + index + delta : 0;
    };
    switch (id) {
    case kHZoomInId: return zoom(hzoom_, true, kFirstHZoom);
    case kHZoomOutId: return zoom(hzoom_, false, kFirstHZoom);
    case kVZoomInId: return zoom(vzoom_, true, kFirstVZoom);
    case kVZoomOutId: return zoom(vzoom_, false, kFirstVZoom);
    case kMoreGridId: return grid(1);
    case kLessGridId: return grid(-1);
    default: return ButtonCommand(id);
    }
}

// Command 0 means that there is nothing to do, so callers can pass on the result of CommandOf
// unchecked. The command is posted to the application and not handled here.
void CRynSegmentBar::Send(int command)
{
    CVrxTraceScope trace(kFileId, 10);
    if (command == 0)
        return;
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(command, false);
}

void CRynSegmentBar::Picked(int listId)
{
    CVrxTraceScope trace(kFileId, 11);
    // Notices that arrive while OnUpdateControls is setting the lists are not user picks. Without
    // this test a refresh could send the shown value back as a command.
    if (updating_)
        return;
    if (listId == kGridListId) {
        const int index = grid_->GetCurItemData(KEP_NONE);
        if (index >= 0 && index <= 6)
            Send(kFirstGrid + index);
        return;
    }
    // A value outside the steps sends nothing.
    const CKepDropValueCtrl* list = listId == kHZoomListId ? hzoom_ : vzoom_;
    const int step = FindZoomStep(list->GetValue(KEP_NONE), true);
    if (step != KEP_NONE)
        Send((listId == kHZoomListId ? kFirstHZoom : kFirstVZoom) + step);
}

// Notices from the lists and the tool box are always consumed here, even the codes that cause no
// action. Ids that belong to none of the bar's controls go to the base class.
bool CRynSegmentBar::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 12);
    if (id == kHZoomListId || id == kVZoomListId || id == kGridListId) {
        if (code == CBN_SELCHANGE)
            Picked(id);
        return true;
    }
    if (id == kToolBoxId) {
        // The position in the whole list, also for a tool picked from the drop-down list.
        const int index = toolBox_->GetCurrentIndex();
        if (code == KEP_TN_TOOL && index >= 0 && index < kToolCommands) {
            // The pick is recorded before it is sent, so that the next refresh finds the box and
            // shownTool_ equal and goes on following the frame.
            shownTool_ = index;
            Send(kFirstTool + index);
        }
        return true;
    }
    const int command = CommandOf(id);
    // Code 0 is a plain click, BN_CLICKED. Other notices from the buttons are left to the base
    // class.
    if (GetButton(id) == nullptr || code != 0)
        return CKepDialogBar::OnCommand(id, code, lParam);
    Send(command);
    // A click can change a button's own check mark, so the controls are read back from the frame
    // at once.
    OnUpdateControls();
    return true;
}

// Closes at most one open list per call and returns true if it closed one. The tool box's own list
// is tried even when the bar is hidden.
bool CRynSegmentBar::CancelDropDown()
{
    CVrxTraceScope trace(kFileId, 13);
    if (isVisible()) {
        for (CKepDropComboCtrl* list : {static_cast<CKepDropComboCtrl*>(hzoom_), static_cast<CKepDropComboCtrl*>(vzoom_), grid_}) {
            if (list != nullptr && list->IsDroppedDown()) {
                list->ShowDropDown(false);
                return true;
            }
        }
    }
    return toolBox_ != nullptr && toolBox_->CloseDropList();
}

// Reads the state of each command from the main frame and copies it into the controls. It needs
// the controls made by Create, and without a main frame it leaves them as they are.
void CRynSegmentBar::OnUpdateControls()
{
    CVrxTraceScope trace(kFileId, 14);
    CKepFrame* frame = KepGetMainFrame();
    if (frame == nullptr)
        return;
    // From here until it is cleared at the end, Picked ignores list notices. An early return added
    // in between would leave the lists dead.
    updating_ = true;
    const auto ask = [frame](int command, CKepCmdUI& ui) { ui.DoUpdate(*frame, true); (void)command; };
    CKepCmdUI horizontal(kHZoomIndicator);
    ask(kHZoomIndicator, horizontal);
    // An open list is the user's: its shown value waits until it closes.
    if (!hzoom_->IsDroppedDown())
        hzoom_->SetValue(horizontal.GetText().empty() ? 100 : std::atoi(horizontal.GetText().c_str()));
    hzoom_->setEnabled(horizontal.GetEnabled());
    CKepCmdUI vertical(kVZoomIndicator);
    ask(kVZoomIndicator, vertical);
    // A disabled vertical zoom shows 100 whatever its text says.
    const int vValue = vertical.GetEnabled() && !vertical.GetText().empty() ? std::atoi(vertical.GetText().c_str()) : 100;
    if (!vzoom_->IsDroppedDown())
        vzoom_->SetValue(vValue);
    vzoom_->setEnabled(vertical.GetEnabled());
    for (int id : {kZoomToHeightId, kVZoomInId, kVZoomOutId})
        GetButton(id)->setEnabled(vertical.GetEnabled());
    for (int id : {kZoomToWidthId, kHZoomInId, kHZoomOutId})
        GetButton(id)->setEnabled(horizontal.GetEnabled());
    CKepCmdUI gridUi(kGridIndicator);
    ask(kGridIndicator, gridUi);
    // The text holds the grid index. An empty text gives 0, and a value out of range is pulled in,
    // so "9" becomes 6.
    const int gridIndex = gridUi.GetText().empty() ? 0 : std::clamp(std::atoi(gridUi.GetText().c_str()), 0, 6);
    // Selecting only on a difference avoids needless changes, and an open list is left alone as
    // with the zooms.
    if (grid_->GetCurItemData(KEP_NONE) != gridIndex && !grid_->IsDroppedDown())
        grid_->SelectItemData(gridIndex);
    grid_->setEnabled(gridUi.GetEnabled());
    for (int id : {kMoreGridId, kLessGridId})
        GetButton(id)->setEnabled(gridUi.GetEnabled());
    for (int id : {kSnapId, kSelectAllId, kPropertiesId, kPartMuteId, kPartSetupId, kPlayBarId, kPlayBarSoloId}) {
        CKepCmdUI ui(ButtonCommand(id));
        ask(ButtonCommand(id), ui);
        CKepButton* button = GetButton(id);
        button->setEnabled(ui.GetEnabled());
        // Select All and Part Setup are plain push buttons and have no check state to set. For the
        // others a radio mark counts as checked.
        if (id != kSelectAllId && id != kPartSetupId)
            button->SetCheck(ui.GetCheck() != 0 || ui.GetRadio());
    }
    for (int i = 0; i < kToolCommands; ++i) {
        CKepCmdUI ui(kFirstTool + i);
        ask(kFirstTool + i, ui);
        // The first tool command decides for the whole box whether it is enabled.
        if (i == 0)
            toolBox_->setEnabled(ui.GetEnabled());
        // If the position in the box differs from shownTool_, the user has picked a tool that
        // OnCommand has not recorded yet, and the refresh must not overwrite it.
        if (ui.GetCheck() != 0 && toolBox_->GetCurrentIndex() == shownTool_) {
            // Only the selection tool has id 0: a 0 past it is a position the list lacks.
            const uint32_t id = toolBox_->GetToolId(i);
            if (toolBox_->GetCurrentIndex() != i && (i == 0 || id != 0))
                toolBox_->SelectTool(id);
            shownTool_ = toolBox_->GetCurrentIndex();
            break;
        }
    }
    updating_ = false;
}

KepSize CRynSegmentBar::CalcFixedLayout(bool stretch, bool horizontal) const
{
    CVrxTraceScope trace(kFileId, 15);
    // Fifteen buttons at 24, three lists at 64, a tool box of 140 and twelve gaps of 8 give 360 +
    // 192 + 140 + 96 = 788. This has to stay at least as wide as the row OnSize lays out, which
    // ends at 744.
    KepSize size{int32_t(kButtons.size()) * kButtonSize + 3 * kListWidth + kToolWidth + 12 * kGap, kBarHeight};
    // Stretching replaces the size along the chosen direction with 32767, and the other one keeps
    // its fixed value.
    if (stretch)
        (horizontal ? size.cx : size.cy) = 32767;
    return size;
}

// Lays the controls out from left to right. An open tool list is closed first. Until Create has
// made the buttons there is nothing to place.
void CRynSegmentBar::OnSize()
{
    CVrxTraceScope trace(kFileId, 16);
    CKepDialogBar::OnSize();
    if (toolBox_ != nullptr)
        toolBox_->CloseDropList();
    if (buttons_.empty())
        return;
    int x = kGap / 2;
    // Centres the row: a bar 30 high leaves 3 above and below the 24 high controls.
    const int y = (height() - kButtonSize) / 2;
    // Each call moves x on by the width just used, so the order of the calls is the order on the
    // bar. The gaps between groups are added separately.
    const auto place = [&](QWidget* widget, int width) {
        widget->setGeometry(x, y, width, kButtonSize);
        x += width;
    };
    place(hzoom_, kListWidth);
    for (int id : {kZoomToWidthId, kHZoomInId, kHZoomOutId})
        place(GetButton(id), kButtonSize);
    x += kGap;
    place(vzoom_, kListWidth);
    for (int id : {kZoomToHeightId, kVZoomInId, kVZoomOutId})
        place(GetButton(id), kButtonSize);
    x += kGap;
    place(GetButton(kSnapId), kButtonSize);
    place(grid_, kListWidth);
    for (int id : {kMoreGridId, kLessGridId})
        place(GetButton(id), kButtonSize);
    x += kGap;
    for (int id : {kPlayBarId, kPlayBarSoloId})
        place(GetButton(id), kButtonSize);
    x += kGap;
    for (int id : {kPartSetupId, kPartMuteId})
        place(GetButton(id), kButtonSize);
    x += kGap;
    for (int id : {kPropertiesId, kSelectAllId})
        place(GetButton(id), kButtonSize);
    x += kGap;
    place(toolBox_, kToolWidth);
}

void CRynSegmentBar::moveEvent(QMoveEvent* event)
{
    CVrxTraceScope trace(kFileId, 17);
    CKepDialogBar::moveEvent(event);
    // A move can arrive before Create has made the tool box, so the pointer is tested.
    if (toolBox_ != nullptr)
        toolBox_->CloseDropList();
}

void CRynSegmentBar::GetSeparatorPositions(std::vector<int>& positions) const
{
    CVrxTraceScope trace(kFileId, 18);
    positions.clear();
    if (buttons_.empty())
        return;
    // In the gaps before the vertical zoom, snap, play, part, event and tool groups.
    for (const QWidget* first : {static_cast<const QWidget*>(vzoom_), static_cast<const QWidget*>(GetButton(kSnapId)),
                                 static_cast<const QWidget*>(GetButton(kPlayBarId)),
                                 static_cast<const QWidget*>(GetButton(kPartSetupId)),
                                 static_cast<const QWidget*>(GetButton(kPropertiesId)),
                                 static_cast<const QWidget*>(toolBox_)})
        positions.push_back(first->x() - kGap / 2 - 1);
}

void CRynSegmentBar::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 19);
    CKepDialogBar::OnDraw(dc);
    CKepApp* app = KepGetApp();
    // Without an application the colour scheme is 1, the same default that is used for the
    // setting.
    const uint16_t scheme = uint16_t(app != nullptr ? app->GetGeneralItem(kWorkspaceColorsItem, 1) : 1);
    CKepThemeXP().DrawEditFramesAroundItems(dc, scheme, this, {kVZoomListId, kHZoomListId, kGridListId}, 1);
}

LRESULT CRynSegmentBar::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 20);
    // The idle message is what keeps the bar in step with the frame. It is answered here and does
    // not reach the base class.
    if (message == kKepWmIdleUpdateCmdUI) {
        OnUpdateControls();
        return 0;
    }
    return CKepDialogBar::WindowProc(message, wParam, lParam);
}
