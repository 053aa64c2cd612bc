/*
 * Builds a row of lists and buttons for the staff's display settings and turns their use into
 * application commands. Create fills order_, and the layout, separators and tool tips all walk
 * that list, so its order is the order on screen. A user's choice goes through OnCommand to
 * CommandFor, which works out the command to post. In the other direction OnUpdateControls asks
 * the main frame for the command states and writes them into the controls. The flag fixedBars_
 * decides what the kerning list and its three buttons mean, so it has to change together with that
 * list's contents.
 */
#include "music/views/RynStaffBar.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "platform/gdi/KepSysColors.h"
#include "music/events/RynCellDrawing.h"
#include "music/notation/RynStaffSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"

#include <QToolTip>

#include <array>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 3163;
constexpr int kButtonSize = 24;
constexpr int kListWidth = 64;
constexpr int kBarHeight = 30;
constexpr int kGap = 6;
constexpr int kSelectionChanged = 1;
constexpr int kWorkspaceColorsItem = 108;

// The fixed data of one button. Create reads the text, image and style by row, while CommandFor
// and OnUpdateControls find the command by id.
struct ButtonDef {
    int id;
    const char* text;
    uint32_t image;
    int command; // 0: decided by the bar's lists
    bool pushLike;
};

// The row order matters, because Create takes rows by position: 0 to 2 follow the stave size list,
// 3 to 6 the kerning list and 7 to 15 the resolution list. A row added in between needs new loop
// bounds there. Rows with an empty text get their tip from RefreshToolTips, as it depends on the
// mode.
constexpr std::array<ButtonDef, 16> kButtons {{
    {11776, "Reset Stave Size", 9505, 59856, false},
    {11777, "Larger Stave Size", 9482, 0, false},
    {11778, "Smaller Stave Size", 9483, 0, false},
    {11779, "", 9518, 0, false},
    {11780, "", 9482, 0, false},
    {11781, "", 9483, 0, false},
    {11782, "Auto Resolution", 9576, 59873, true},
    {11784, "Higher Resolution", 5422, 0, false},
    {11785, "Lower Resolution", 5421, 0, false},
    {11438, "Part Setup", 5391, 59936, false},
    {11871, "Part Mute", 9688, 59937, true},
    {11786, "Wrap Staves", 9577, 59901, true},
    {11787, "Fixed #Bar#s", 9578, 59902, true},
    {11484, "Play #Bar#", 9510, 59916, true},
    {11483, "Play #Bar# Solo", 9509, 59946, true},
    {11788, "Auto Clef", 9579, 59884, true},
}};

std::vector<int32_t> ZoomStepList()
{
    CVrxTraceScope trace(kFileId, 20);
    int count = 0;
    const int32_t* steps = GetZoomSteps(count);
    return std::vector<int32_t>(steps, steps + count);
}

// Turns KEP_NONE into -1, so that callers can test for a missing step by sign alone.
int ZoomIndex(int32_t value)
{
    CVrxTraceScope trace(kFileId, 2);
    const int step = FindZoomStep(value, true);
    return step == KEP_NONE ? -1 : step;
}

// Without an application the text comes back unchanged, marks such as #Bar# included.
std::string Expand(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 3);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->ExpandPlaceholders(text) : text;
}

// The value the song has for a list's setting, as the frame's command state gives it to the
// bar's update (stave size, kerning or bars per line, resolution divisor, clef).
int32_t SongValue(int command)
{
    CVrxTraceScope trace(kFileId, 21);
    CKepFrame* frame = KepGetMainFrame();
    if (frame == nullptr)
        return KEP_NONE;
    // The frame fills the command state in, and the check field then carries a number, such as a
    // percentage or a divisor, instead of a plain on or off.
    CKepCmdUI ui(command);
    ui.DoUpdate(*frame, true);
    return ui.GetCheck();
}
} // namespace

CRynStaffBar::CRynStaffBar(QWidget* parent)
    : CKepDialogBar(parent)
{
    CVrxTraceScope trace(kFileId, 4);
    SetHelp(8524, 0);
}

CRynStaffBar::~CRynStaffBar() = default;

// Creates the controls from left to right and enters each one in order_. The controls are children
// of the bar, so Qt deletes them with it and the vectors merely point to them. The lists are null
// until this has run.
bool CRynStaffBar::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 1);
    setParent(parent);
    KepSetControlId(this, id);
    auto button = [&](const ButtonDef& def) {
        auto* b = new CKepButton(this);
        b->Create(Expand(def.text), def.pushLike ? BS_AUTORADIOBUTTON : BS_PUSHBUTTON, def.id);
        b->SetImage(def.image, 16, 16);
        buttons_.push_back(b);
        order_.push_back(b);
    };
    std::vector<int32_t> steps = ZoomStepList();
    staveSize_ = new CKepDropValueCtrl(this);
    KepSetControlId(staveSize_, kStaveSizeId);
    staveSize_->FillValues(steps, " %d%%");
    order_.push_back(staveSize_);
    for (int i = 0; i < 3; ++i) button(kButtons[size_t(i)]);
    kerning_ = new CKepDropValueCtrl(this);
    KepSetControlId(kerning_, kKerningId);
    // Starts in percent mode, which matches the initial value of fixedBars_; the first update
    // switches over if the song uses fixed bars.
    FillKerning(false);
    order_.push_back(kerning_);
    for (int i = 3; i < 7; ++i) button(kButtons[size_t(i)]);
    resolution_ = new CKepDropComboCtrl(this);
    KepSetControlId(resolution_, kResolutionId);
    // The position in this list counts as well as the item data: CommandFor adds the selected
    // index to 59874, so the divisors must stay in the order of StaffQuantDivisor.
    for (int i = 0; i < 7; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, " Qtn/%d", StaffQuantDivisor(i));
        resolution_->SetItemData(resolution_->AddString(text), StaffQuantDivisor(i));
    }
    order_.push_back(resolution_);
    for (int i = 7; i < 16; ++i) button(kButtons[size_t(i)]);
    clef_ = new CKepDropComboCtrl(this);
    KepSetControlId(clef_, kClefId);
    const char* clefs[4] = {" (auto)", " Grand", " Treble", " Bass"};
    // The item data 0 to 3 is what CommandFor switches on and what the song's clef state is
    // compared with, so the texts must keep this order.
    for (int i = 0; i < 4; ++i) clef_->SetItemData(clef_->AddString(clefs[i]), i);
    order_.push_back(clef_);
    // Tips and positions are set last because both walk order_, which is complete only now.
    RefreshToolTips();
    OnSize();
    return true;
}

// Replaces the list's items and the flag in one step, since CommandFor reads the same number as
// bars per line or as a percentage depending on the flag. It selects no value and leaves the tips
// alone; OnUpdateControls does both after a change of mode.
void CRynStaffBar::FillKerning(bool fixedBars)
{
    CVrxTraceScope trace(kFileId, 5);
    if (fixedBars)
        kerning_->FillRange(1, 8, "%d/Line");
    else
        kerning_->FillValues(ZoomStepList(), " %d%%");
    fixedBars_ = fixedBars;
}

void CRynStaffBar::SetPart(uint16_t trackId, const std::string& name, uint32_t image, uint16_t colourElement)
{
    CVrxTraceScope trace(kFileId, 6);
    // Just a change of track takes effect. Track 0, or the id already shown, leaves the name,
    // image and colour as they are.
    if (trackId == 0 || trackId == trackId_) return;
    colourElement_ = colourElement;
    for (CKepButton* b : buttons_)
        if (b->GetDlgCtrlID() == 11438 && image != 0) b->SetImage(image, 16, 16);
    partName_ = name;
    trackId_ = trackId;
    RefreshColors();
    RefreshToolTips();
}

// Falls back to the system's window text colour when the display settings can't be reached or no
// colour element has been set.
KepColor CRynStaffBar::GetTrackColour() const
{
    CVrxTraceScope trace(kFileId, 7);
    CKepApp* app = KepGetApp();
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    return display != nullptr && colourElement_ != 0 ? display->GetColor(colourElement_) : KepGetSysColor(COLOR_WINDOWTEXT);
}

void CRynStaffBar::RefreshColors()
{
    CVrxTraceScope trace(kFileId, 8);
    // The clef list doesn't exist before Create, so an early call has nothing to colour.
    if (clef_ == nullptr) return;
    // The clef list reads in the current part's colour.
    clef_->SetColors(false, GetTrackColour(), KepGetSysColor(COLOR_WINDOW), KepGetSysColor(COLOR_HIGHLIGHTTEXT),
                     KepGetSysColor(COLOR_HIGHLIGHT));
    for (CKepButton* b : buttons_) {
        const int id = b->GetDlgCtrlID();
        if (id == 11438 || id == 11871 || id == 11788) b->update();
    }
}

// Reads the children's present positions, so OnSize must have placed them first. The ids tested
// here have to match those in OnSize, or a line would be drawn where no gap was left.
void CRynStaffBar::GetSeparatorPositions(std::vector<int>& positions) const
{
    CVrxTraceScope trace(kFileId, 9);
    positions.clear();
    // Between the groups: before the kerning, resolution, part, wrap, play and clef groups.
    for (QWidget* child : order_) {
        const int id = KepControlId(child);
        if (id == kKerningId || id == kResolutionId || id == 11438 || id == 11786 || id == 11484 || id == 11788)
            positions.push_back(child->x() - (kGap / 2 + 2) / 2 - 1);
    }
}

void CRynStaffBar::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 10);
    CKepDialogBar::OnDraw(dc);
    // Themed edit frames around the four lists, in the workspace colours.
    CKepApp* app = KepGetApp();
    // Scheme 1 is used when there is no application to ask.
    const uint16_t scheme = uint16_t(app != nullptr ? app->GetGeneralItem(kWorkspaceColorsItem, 1) : 1);
    const CKepThemeXP theme;
    theme.DrawEditFramesAroundItems(dc, scheme, this, {kStaveSizeId, kKerningId, kResolutionId, kClefId}, 1);
}

// Looks for a tip first in the mode-dependent table, then among the two part buttons, and last in
// the button table. It has to run again when fixedBars_ or partName_ changes, because the finished
// text is stored in the widgets.
void CRynStaffBar::RefreshToolTips()
{
    CVrxTraceScope trace(kFileId, 11);
    const char* tips[7] = {"Stave Size", fixedBars_ ? "Stave #Bar#s" : "Kerning",
                           fixedBars_ ? "Reset Stave #Bar#s" : "Reset Kerning",
                           fixedBars_ ? "Less Stave #Bar#s" : "More Kerning",
                           fixedBars_ ? "More Stave #Bar#s" : "Less Kerning", "Resolution", "Track Clef"};
    const int ids[7] = {kStaveSizeId, kKerningId, 11779, 11780, 11781, kResolutionId, kClefId};
    for (QWidget* child : order_) {
        const int id = KepControlId(child);
        std::string tip;
        for (int i = 0; i < 7; ++i)
            if (ids[i] == id) tip = tips[i];
        if (id == 11438) tip = "Setup " + partName_;
        if (id == 11871) tip = "Mute " + partName_;
        if (tip.empty())
            for (const ButtonDef& def : kButtons)
                if (def.id == id) tip = def.text;
        child->setToolTip(QString::fromStdString(Cp1252ToUtf8(Expand(tip))));
        // This method runs repeatedly; taking the filter off first leaves the bar installed once
        // on each child.
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

bool CRynStaffBar::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    // The tips are written in the bar's own font.
    if (event->type() == QEvent::ToolTip)
        QToolTip::setFont(font());
    return CKepDialogBar::eventFilter(watched, event);
}

// Returns 0 when the control has nothing to send. The result depends on what the lists show at the
// time of the call, so the lists must exist.
int CRynStaffBar::CommandFor(int controlId, bool forward) const
{
    CVrxTraceScope trace(kFileId, 13);
    // Zoom commands run in step order from a base: the step with index 3 gives 59858 + 3 = 59861
    // for the stave size and 59842 + 3 = 59845 for the kerning. A value that is no step gives 0.
    auto zoomCommand = [](int base, int32_t value) { return ZoomIndex(value) >= 0 ? base + ZoomIndex(value) : 0; };
    switch (controlId) {
    case kStaveSizeId:
        return zoomCommand(59858, staveSize_->GetValue(0));
    case 11777:
    case 11778:
        // From a size that is no step (its own item in the list) the buttons send nothing.
        if (ZoomIndex(staveSize_->GetValue(0)) < 0)
            return 0;
        return zoomCommand(59858, staveSize_->GetAdjacentItemData(controlId == 11777, 0));
    case kKerningId:
    case 11780:
    case 11781: {
        int32_t value = kerning_->GetValue(0);
        if (controlId != kKerningId) {
            if (!fixedBars_ && ZoomIndex(value) < 0)
                return 0;
            // In bars-per-line mode "more" means fewer bars per line: the previous item.
            const bool next = (controlId == 11780) != fixedBars_;
            value = kerning_->GetAdjacentItemData(next, 0);
        }
        // Example: at 3/Line, button 11780 moves to the item 2, and the command is 59888 + 2 =
        // 59890. Values outside 1 to 8 send nothing.
        if (fixedBars_) return value >= 1 && value <= 8 ? 59888 + value : 0;
        return zoomCommand(59842, value);
    }
    case 11779:
        // The reset command follows the mode. For fixed bars it is the number just below the one
        // for 1/Line, 59889.
        return fixedBars_ ? 59888 : 59840;
    case kResolutionId: {
        const int index = resolution_->GetCurSel();
        return index >= 0 && index < 7 ? 59874 + index : 0;
    }
    case 11784:
    case 11785: {
        const int index = resolution_->GetCurSel() + (controlId == 11784 ? 1 : -1);
        // The second test on the selection is needed for the upward step: with nothing selected,
        // -1 + 1 gives 0, which would pass the range test and send the first resolution.
        return index >= 0 && index < 7 && resolution_->GetCurSel() >= 0 ? 59874 + index : 0;
    }
    case kClefId:
        // The commands don't follow the item order, so they are listed singly: item 1, Grand, is
        // 59887, while Treble and Bass are 59885 and 59886.
        switch (clef_->GetCurItemData(-1)) {
        case 0: return 59884;
        case 1: return 59887;
        case 2: return 59885;
        case 3: return 59886;
        default: return 0;
        }
    default:
        for (const ButtonDef& def : kButtons)
            if (def.id == controlId) return def.command;
        (void)forward;
        return 0;
    }
}

// These commands report a setting's value through their state and differ from the ones CommandFor
// returns to change it. The kerning list has two, chosen by fixedBars_. Any id other than the
// first three lists is treated as the clef.
int CRynStaffBar::ListCommand(int listId) const
{
    CVrxTraceScope trace(kFileId, 22);
    switch (listId) {
    case kStaveSizeId: return 59171;
    case kKerningId: return fixedBars_ ? 59172 : 59170;
    case kResolutionId: return 59173;
    default: return 59174;
    }
}

// Gives the value in the same terms as SongValue does for ListCommand, so that OnCommand can
// compare the two directly.
int32_t CRynStaffBar::ListValue(int listId) const
{
    CVrxTraceScope trace(kFileId, 23);
    switch (listId) {
    case kStaveSizeId: return staveSize_->GetValue(KEP_NONE);
    case kKerningId: return kerning_->GetValue(KEP_NONE);
    case kResolutionId: return resolution_->GetCurItemData(KEP_NONE);
    default: return clef_->GetCurItemData(KEP_NONE);
    }
}

bool CRynStaffBar::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 14);
    const bool list = id == kStaveSizeId || id == kKerningId || id == kResolutionId || id == kClefId;
    // A list is acted on for its selection code and a button for code 0; other notifications go to
    // the base class.
    if ((list && code != kSelectionChanged) || (!list && code != 0)) return CKepDialogBar::OnCommand(id, code, lParam);
    // A list closed on the song's own value (Escape, or the same item picked) changes nothing.
    if (list && ListValue(id) == SongValue(ListCommand(id))) {
        // Refreshing puts the song's value back in the field, along with the states of the other
        // controls.
        OnUpdateControls();
        return true;
    }
    const int command = CommandFor(id);
    // A list choice without a command counts as handled, whereas a button without one is offered
    // to the base class.
    if (command == 0) return list || CKepDialogBar::OnCommand(id, code, lParam);
    if (CKepApp* app = KepGetApp()) app->PostAppCommand(command, false);
    OnUpdateControls();
    return true;
}

// Copies the frame's command states into the controls. OnCommand calls it after a choice and
// WindowProc on the idle message, so it must not send commands itself.
void CRynStaffBar::OnUpdateControls()
{
    CVrxTraceScope trace(kFileId, 15);
    CKepFrame* frame = KepGetMainFrame();
    if (frame == nullptr) return;
    struct State {
        bool enabled;
        int check;
    };
    auto state = [&](int command) {
        CKepCmdUI ui(command);
        ui.DoUpdate(*frame, true);
        // Folds the check number and the radio mark into one value: a check of 2 stays 2, a radio
        // mark with check 0 becomes 1, and neither gives 0.
        return State {ui.GetEnabled(), ui.GetCheck() != 0 || ui.GetRadio() ? (ui.GetCheck() != 0 ? ui.GetCheck() : 1) : 0};
    };
    auto value = [&](int command) {
        CKepCmdUI ui(command);
        ui.DoUpdate(*frame, true);
        // Here the check is a setting's value, so it is taken as it is; folding in the radio mark
        // could turn a real 0 into 1.
        return State {ui.GetEnabled(), ui.GetCheck()};
    };
    // The mode is settled before any value is set, because a new mode refills the kerning list and
    // changes which command supplies its value.
    const bool fixedBars = state(59902).check != 0;
    if (fixedBars != fixedBars_) {
        FillKerning(fixedBars);
        RefreshToolTips();
    }
    // An open list is the user's: the item stepped to with the arrow keys stays until the list
    // closes, and only then does the field show the song's value again.
    if (!staveSize_->IsDroppedDown()) staveSize_->SetValue(value(59171).check);
    if (!kerning_->IsDroppedDown()) kerning_->SetValue(value(fixedBars ? 59172 : 59170).check);
    if (!resolution_->IsDroppedDown()) resolution_->SelectItemData(value(59173).check);
    const State clef = value(59174);
    clef_->setEnabled(clef.enabled);
    if (clef.enabled) {
        // The selection is set only when it differs, which spares the list needless changes on
        // idle updates.
        if (clef_->GetCurItemData(-1) != clef.check && !clef_->IsDroppedDown()) clef_->SelectItemData(clef.check);
    } else {
        // A disabled clef list shows no item, and CommandFor then finds no clef to send.
        clef_->SetCurSel(-1);
    }
    for (CKepButton* b : buttons_) {
        const int id = b->GetDlgCtrlID();
        int command = 0;
        for (const ButtonDef& def : kButtons)
            if (def.id == id) command = def.command;
        // The auto clef button mirrors the clef list: it is checked when the clef value is 0, the
        // (auto) item, and not by the state of its own command.
        if (id == 11788) {
            b->setEnabled(clef.enabled);
            b->SetCheck(clef.enabled && clef.check == 0);
            continue;
        }
        // The step and kerning reset buttons have no fixed command to ask about, so their enabled
        // state is left alone.
        if (command == 0) continue;
        const State ui = state(command);
        b->setEnabled(ui.enabled);
        // These are the buttons that show an on or off state. The stave size reset and the part
        // set-up are just enabled or disabled.
        if (id == 11871 || id == 11786 || id == 11787 || id == 11484 || id == 11483 || id == 11782)
            b->SetCheck(ui.check != 0);
    }
}

// Closes the first open list it finds and returns true if there was one. A hidden bar returns
// false, and the null test lets it run before Create.
bool CRynStaffBar::CloseDropLists()
{
    CVrxTraceScope trace(kFileId, 16);
    if (!isVisible()) return false;
    for (CKepDropComboCtrl* list : {static_cast<CKepDropComboCtrl*>(staveSize_), static_cast<CKepDropComboCtrl*>(kerning_),
                                    resolution_, clef_}) {
        if (list != nullptr && list->IsDroppedDown()) {
            list->ShowDropDown(false);
            return true;
        }
    }
    return false;
}

// Adds up the controls in order_ with spare room: 6 + 16 buttons of 24 + 4 lists of 70 + 36 for
// the six group gaps makes 706. OnSize uses 691 of that, as it puts 3 pixels after a list instead
// of 6.
KepSize CRynStaffBar::CalcFixedLayout(bool stretch, bool horizontal) const
{
    CVrxTraceScope trace(kFileId, 17);
    int width = kGap;
    for (QWidget* child : order_) {
        const bool list = dynamic_cast<CKepDropComboCtrl*>(child) != nullptr;
        width += (list ? kListWidth + kGap : kButtonSize);
    }
    KepSize size {width + 6 * kGap, kBarHeight};
    // Stretching replaces the size along the bar's direction and leaves the other one as
    // calculated.
    if (stretch) (horizontal ? size.cx : size.cy) = 32767;
    return size;
}

// Places the controls from left to right, centred in height: in a bar 30 high they start at y = 3.
// The stave size list stands at x = 3, its buttons at 70, 94 and 118, and the kerning list at 142
// + 6 = 148.
void CRynStaffBar::OnSize()
{
    CVrxTraceScope trace(kFileId, 18);
    CKepDialogBar::OnSize();
    int x = kGap / 2;
    const int y = (height() - kButtonSize) / 2;
    for (QWidget* child : order_) {
        const int id = KepControlId(child);
        // The separators stand before the kerning, resolution, part, wrap, play and clef groups.
        if (id == kKerningId || id == kResolutionId || id == 11438 || id == 11786 || id == 11484 || id == 11788)
            x += kGap;
        const bool list = dynamic_cast<CKepDropComboCtrl*>(child) != nullptr;
        const int width = list ? kListWidth : kButtonSize;
        child->setGeometry(x, y, width, kButtonSize);
        x += width + (list ? kGap / 2 : 0);
    }
}

LRESULT CRynStaffBar::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 19);
    // The idle message is answered here and doesn't reach the base class; it keeps the bar in step
    // with changes made elsewhere, such as from a menu.
    if (message == kKepWmIdleUpdateCmdUI) {
        OnUpdateControls();
        return 0;
    }
    return CKepDialogBar::WindowProc(message, wParam, lParam);
}
