/*
 * Builds and runs a one-row bar with a style list, eleven buttons and a position display, driven
 * by the kButtons table. Create makes the buttons in table order, so buttons_[i] belongs to
 * kButtons[i] in the lookup, layout and update loops. A button click posts the table's command,
 * and a style pick is kept in pickedStyle_ and reported to the parent. State comes back the other
 * way: the idle message runs OnUpdateControls, which asks the main frame about each command and
 * writes the answers into the buttons, the display and the list.
 */
#include "music/views/RynTransportBar.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/controls/KepPositionCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/frame/KepCmdUI.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "music/views/RynSongCommands.h"
#include "platform/ui/KepDispatch.h"

#include <QToolTip>

#include <algorithm>
#include <array>

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 3158;
constexpr int kButtonSize = 24;
constexpr int kBarHeight = 30;
constexpr int kDisplayWidth = 118;
constexpr int kGap = 8;
constexpr int kStyleWidth = 150;
constexpr int kStyleRows = 25;
constexpr uint16_t kListPicked = 1;
constexpr uint32_t kStrNone = 6144;
constexpr uint32_t kStrTips = 10297;
constexpr int kWorkspaceColorsItem = 108;

// Cuts one entry out of a string whose entries are separated by '|'. With "A|B", index 0 gives "A"
// and index 1 gives "B"; an index past the last entry gives an empty string.
std::string TipEntry(int index)
{
    CVrxTraceScope trace(kFileId, 2);
    const std::string all = KepLoadString(kStrTips);
    size_t start = 0;
    for (int i = 0; i < index && start != std::string::npos; ++i) {
        start = all.find('|', start);
        if (start != std::string::npos)
            ++start;
    }
    if (start == std::string::npos)
        return {};
    // For the last entry find returns npos, and npos - start is still at least as long as what is
    // left, so substr stops at the end of the string.
    return all.substr(start, all.find('|', start) - start);
}

// Separators stand before the buttons that open a group, and before the location display.
bool OpensGroup(int id)
{
    CVrxTraceScope trace(kFileId, 3);
    return id == CRynTransportBar::kGoToStartId || id == CRynTransportBar::kPlayId ||
           id == CRynTransportBar::kRecordId || id == CRynTransportBar::kPriorCellId ||
           id == CRynTransportBar::kLocationId;
}

// One row ties a button to its command. pushLike marks the buttons that show a checked state;
// gapBefore adds kGap in front, and CalcFixedLayout and OnSize must both honour it.
struct ButtonDef {
    int id;
    const char* text;
    uint32_t image;
    int command;
    bool pushLike;
    bool gapBefore;
};

// In the order they stand on the bar; the location display sits before the last two.
constexpr std::array<ButtonDef, 11> kButtons{{
    {CRynTransportBar::kGoToStartId, "Go To Start", 9499, kGoToStart, false, false},
    {CRynTransportBar::kPlayId, "Play", 9486, kPlay, true, true},
    {CRynTransportBar::kPlaySpecialId, "Play Special", 9504, kPlaySpecial, true, false},
    {CRynTransportBar::kPlaySoloId, "Play Solo", 9526, kPlaySolo, true, false},
    {CRynTransportBar::kPauseId, "Pause", 9487, kPause, true, false},
    {CRynTransportBar::kStopId, "Stop", 9488, kStop, false, false},
    {CRynTransportBar::kRecordId, "Record", 9500, kRecordSegment, false, true},
    {CRynTransportBar::kPriorCellId, "Prior Cell", 9501, kPriorCell, false, true},
    {CRynTransportBar::kNextCellId, "Next Cell", 9502, kNextCell, false, false},
    {CRynTransportBar::kTimeLocationId, "Time Location", 9503, kTimeLocation, true, false},
    {CRynTransportBar::kMetronomeId, "Metronome", 9538, kMetronome, true, false},
}};
} // namespace

CRynTransportBar::CRynTransportBar(QWidget* parent)
    : CKepDialogBar(parent)
{
    CVrxTraceScope trace(kFileId, 4);
    SetHelp(8468, 0);
}

bool CRynTransportBar::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 1);
    setParent(parent);
    KepSetControlId(this, id);
    styles_ = new CKepDropValueCtrl(this);
    KepSetControlId(styles_, kStyleListId);
    styles_->setFont(VrxGetAppFont(true, false));
    styles_->SetVisibleRows(kStyleRows);
    // The list starts without names; UpdateStyleList fills it once the frame's answer carries a
    // stamp other than 0.
    styles_->FillStrings({}, KepLoadString(kStrNone).c_str(), " ", " ?? ");
    styles_->setToolTip(QString::fromStdString(Cp1252ToUtf8(TipEntry(0))));
    for (const ButtonDef& def : kButtons) {
        auto* button = new CKepButton(this);
        button->Create(def.text, def.pushLike ? BS_AUTORADIOBUTTON : BS_PUSHBUTTON, def.id);
        button->SetImage(def.image, 16, 16);
        button->setToolTip(QString::fromLatin1(def.text));
        button->installEventFilter(this);
        buttons_.push_back(button);
    }
    // These lookups need the filled buttons_, because GetButton returns nullptr before that.
    GetButton(kPriorCellId)->SetAutoRepeat(500, 100);
    GetButton(kNextCellId)->SetAutoRepeat(500, 100);
    display_ = new CKepPositionCtrl(0, this);
    KepSetControlId(display_, kLocationId);
    display_->setToolTip(QString::fromStdString(Cp1252ToUtf8(TipEntry(1))));
    display_->installEventFilter(this);
    styles_->installEventFilter(this);
    display_->SetTextFont(KepLogFontOf(VrxGetAppFont(true, true)));
    display_->SetText("");
    AddToolTips({});
    OnSize();
    return true;
}

bool CRynTransportBar::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 5);
    // The tips are written in the bar's own font.
    if (event->type() == QEvent::ToolTip)
        QToolTip::setFont(font());
    return CKepDialogBar::eventFilter(watched, event);
}

int CRynTransportBar::CommandOf(int buttonId)
{
    CVrxTraceScope trace(kFileId, 6);
    for (const ButtonDef& def : kButtons) {
        if (def.id == buttonId)
            return def.command;
    }
    return 0;
}

CKepButton* CRynTransportBar::GetButton(int buttonId) const
{
    CVrxTraceScope trace(kFileId, 7);
    // Both sizes bound the loop, so a call before Create has made the buttons finds nothing
    // instead of reading past buttons_.
    for (size_t i = 0; i < kButtons.size() && i < buttons_.size(); ++i) {
        if (kButtons[i].id == buttonId)
            return buttons_[i];
    }
    return nullptr;
}

std::string CRynTransportBar::GetStyleText() const
{
    CVrxTraceScope trace(kFileId, 8);
    return styles_ != nullptr ? styles_->GetText() : std::string();
}

bool CRynTransportBar::CloseDropLists()
{
    CVrxTraceScope trace(kFileId, 9);
    if (!isVisible() || styles_ == nullptr || !styles_->IsDroppedDown())
        return false;
    styles_->ShowDropDown(false);
    return true;
}

void CRynTransportBar::SetLocationText(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 10);
    // Updates run at idle time, so an unchanged text returns early and the display isn't set
    // again.
    if (text == location_)
        return;
    location_ = text;
    if (display_ != nullptr)
        display_->SetText(text);
}

// Adds up the same pieces OnSize lays out: 166 for the list and its gaps, 11 * 24 + 3 * 8 = 288
// for the buttons and 134 for the display, 588 in all. A change to one method needs the same
// change in the other.
KepSize CRynTransportBar::CalcFixedLayout(bool stretch, bool horizontal) const
{
    CVrxTraceScope trace(kFileId, 11);
    int width = kGap + kStyleWidth + kGap;
    for (const ButtonDef& def : kButtons)
        width += kButtonSize + (def.gapBefore ? kGap : 0);
    width += kDisplayWidth + 2 * kGap;
    KepSize size{width, kBarHeight};
    // A stretched bar asks for 32767 along its direction, width when horizontal and height
    // otherwise, and keeps the computed size across it.
    if (stretch)
        (horizontal ? size.cx : size.cy) = 32767;
    return size;
}

void CRynTransportBar::OnSize()
{
    CVrxTraceScope trace(kFileId, 12);
    CKepDialogBar::OnSize();
    // Starts at half a gap, 4, so the list covers 4 to 154 and the first button stands at 162. The
    // last button ends at 584, which leaves the other half gap of the 588 wide bar.
    int x = kGap / 2;
    const int y = (height() - kButtonSize) / 2;
    if (styles_ != nullptr) {
        styles_->setGeometry(x, y, kStyleWidth, kButtonSize);
        x += kStyleWidth + kGap;
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // The display goes in front of the Time Location button with a gap on both sides, which
        // puts it at 410 and the button at 536.
        if (kButtons[i].id == kTimeLocationId && display_ != nullptr) {
            x += kGap;
            display_->setGeometry(x, y, kDisplayWidth, kButtonSize);
            x += kDisplayWidth + kGap;
        }
        if (kButtons[i].gapBefore)
            x += kGap;
        buttons_[i]->setGeometry(x, y, kButtonSize, kButtonSize);
        x += kButtonSize;
    }
}

void CRynTransportBar::GetSeparatorPositions(std::vector<int>& positions) const
{
    CVrxTraceScope trace(kFileId, 13);
    positions.clear();
    for (const QObject* object : children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        // Puts the line near the middle of the gap: a button at x 194 gives 194 - 4 - 1 = 189,
        // inside the gap from 186 to 194.
        if (child != nullptr && OpensGroup(KepControlId(child)))
            positions.push_back(child->x() - kGap / 2 - 1);
    }
    // The children come in creation order, where the display follows the buttons although it
    // stands before the last two, so the positions need sorting.
    std::sort(positions.begin(), positions.end());
}

void CRynTransportBar::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 14);
    CKepDialogBar::OnDraw(dc);
    CKepApp* app = KepGetApp();
    const uint16_t scheme = uint16_t(app != nullptr ? app->GetGeneralItem(kWorkspaceColorsItem, 1) : 1);
    CKepThemeXP().DrawEditFramesAroundItems(dc, scheme, this, {kStyleListId, kLocationId}, 2);
}

bool CRynTransportBar::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 15);
    if (id == kStyleListId) {
        // A style the user chose tells the view, also the one it showed (Change Style may give
        // it a wider scope); a list closed with Escape reports a change as well, and tells nothing.
        if (code == kListPicked && (styles_->WasPicked() || GetStyleText() != shownStyle_)) {
            pickedStyle_ = GetStyleText();
            KepPostNotify(this, kStyleChosen);
        }
        return true;
    }
    const int command = CommandOf(id);
    // Only a known button with code 0 counts as a click; everything else goes to the base class.
    if (command == 0 || code != 0)
        return CKepDialogBar::OnCommand(id, code, lParam);
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(command, false);
    // The buttons show the command's state, not their own toggling.
    OnUpdateControls();
    return true;
}

void CRynTransportBar::OnUpdateControls()
{
    CVrxTraceScope trace(kFileId, 16);
    CKepFrame* frame = KepGetMainFrame();
    if (frame == nullptr)
        return;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        CKepCmdUI ui(kButtons[i].command);
        ui.DoUpdate(*frame, true);
        buttons_[i]->setEnabled(ui.GetEnabled());
        // Plain push buttons such as Stop get no check; for the others a check and a radio mark
        // both show as checked.
        if (kButtons[i].pushLike)
            buttons_[i]->SetCheck(ui.GetCheck() != 0 || ui.GetRadio());
    }
    CKepCmdUI location(kLocation, display_);
    // Without an answer the display keeps its last text.
    if (location.DoUpdate(*frame, false))
        SetLocationText(location.GetText());
    UpdateStyleList(*frame);
}

void CRynTransportBar::UpdateStyleList(CKepFrame& frame)
{
    CVrxTraceScope trace(kFileId, 17);
    if (styles_ == nullptr)
        return;
    CKepCmdUI ui(kStyleIndicator);
    // The frame gets the stamp of the names the list already has; a different one in the answer
    // means new names, and only then is the list refilled.
    ui.SetListStamp(styleStamp_);
    ui.DoUpdate(frame, true);
    if (ui.GetListStamp() != styleStamp_) {
        styles_->FillStrings(ui.GetList(), KepLoadString(kStrNone).c_str(), " ", " ?? ");
        styleStamp_ = ui.GetListStamp();
    }
    styles_->setEnabled(ui.GetEnabled());
    // A negative color means that the answer names none, and the window text color is used.
    const KepColor text = ui.GetColor() >= 0 ? KepColor(ui.GetColor()) : KepGetSysColor(COLOR_WINDOWTEXT);
    styles_->SetColors(false, text, KepGetSysColor(COLOR_WINDOW), KepGetSysColor(COLOR_HIGHLIGHTTEXT),
                       KepGetSysColor(COLOR_HIGHLIGHT));
    // The list shows the answer's style, not a pick the zone has not taken up.
    if (!styles_->IsDroppedDown()) {
        styles_->SetText(ui.GetText());
        // Read back from the list rather than from ui, so that OnCommand compares two texts from
        // the same source. An open list leaves it untouched, which keeps the style shown before
        // opening.
        shownStyle_ = styles_->GetText();
    }
}

LRESULT CRynTransportBar::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 18);
    if (message == kKepWmIdleUpdateCmdUI) {
        OnUpdateControls();
        return 0;
    }
    return CKepDialogBar::WindowProc(message, wParam, lParam);
}
