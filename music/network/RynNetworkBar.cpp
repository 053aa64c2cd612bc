/*
 * Lays out a row of image buttons and turns their clicks into application commands. One table ties
 * each control id to its caption, command, image and position; Create walks it to make the
 * buttons, and OnSize depends on the vector keeping the table's order. A click travels through
 * OnCommand to the application's command queue, while the idle message makes OnUpdateCmdUI ask the
 * main frame which commands are enabled. PostNotify is separate from the buttons and reports to
 * the parent under the bar's own id.
 */
#include "music/network/RynNetworkBar.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/controls/KepButton.h"
#include "framework/frame/KepCmdUI.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"

#include <array>

namespace {
constexpr uint16_t kFileId = 2359;
// The bar's size and its buttons' places in dialog units.
constexpr int kBarWidth = 536;
constexpr int kBarHeight = 16;
constexpr int kButtonWidth = 55;
// One dialog unit stays free above and below a button: 1 + 14 + 1 = 16, the bar's height.
constexpr int kButtonHeight = 14;
constexpr int kImageAndText = 3;

struct ButtonDef {
    int id;
    const char* caption;
    int command;
    uint32_t image;
    int left;  // dialog units
};

constexpr std::array<ButtonDef, 9> kButtons{{
    {11647, " Back", 60065, 9560, 3},
    {11651, " Forward", 60066, 9561, 60},
    {11661, " Refresh", 60070, 9562, 117},
    {11844, " Search", 60073, 9531, 180},
    {11663, " Upload", 60071, 9570, 237},
    {11653, " Home", 60067, 9563, 300},
    {11655, " Songs", 60072, 9583, 357},
    {11656, " Forums", 60068, 9564, 414},
    {11658, " Logout", 60069, 9559, 476},
}};
// Each separator lies in a gap between two buttons: Refresh ends at 117 + 55 = 172, the line is at
// 175 and Search starts at 180.
constexpr std::array<int, 3> kSeparators{175, 295, 471};
} // namespace

CRynNetworkBar::CRynNetworkBar(QWidget* parent)
    : CKepDialogBar(parent)
{
    CVrxTraceScope trace(kFileId, 2);
    SetTemplateSize(kBarWidth, kBarHeight);
    SetHelp(8513, 0);
}

CRynNetworkBar::~CRynNetworkBar() = default;

bool CRynNetworkBar::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 1);
    setParent(parent);
    KepSetControlId(this, id);
    std::vector<int> ids;
    for (const ButtonDef& def : kButtons) {
        // The bar is the parent and owns the button; buttons_ only refers to it.
        auto* button = new CKepButton(this);
        button->Create(def.caption, BS_PUSHBUTTON, def.id);
        button->SetImage(def.image, 16, 16);
        button->SetLayout(kImageAndText);
        buttons_.push_back(button);
        ids.push_back(def.id);
    }
    AddToolTips(ids);
    UpdateColors();
    // Places the new buttons now, without waiting for a size change.
    OnSize();
    return true;
}

// Returns 0 for an id outside the table, which OnCommand takes as not one of its buttons.
int CRynNetworkBar::CommandOf(int controlId)
{
    CVrxTraceScope trace(kFileId, 3);
    for (const ButtonDef& def : kButtons) {
        if (def.id == controlId)
            return def.command;
    }
    return 0;
}

CKepButton* CRynNetworkBar::GetButton(int controlId) const
{
    CVrxTraceScope trace(kFileId, 4);
    for (CKepButton* button : buttons_) {
        if (button->GetDlgCtrlID() == controlId)
            return button;
    }
    return nullptr;
}

void CRynNetworkBar::PostNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 5);
    const int id = KepControlId(this);
    // The id fills the low 16 bits and the code the high ones: bar 19 with code 2 gives
    // 0x00020013.
    KepPostMessage(parentWidget(), WM_COMMAND, static_cast<WPARAM>((id & 0xFFFF) | (code << 16)),
                   reinterpret_cast<LPARAM>(static_cast<QWidget*>(this)));
}

bool CRynNetworkBar::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 6);
    const int command = CommandOf(id);
    if (code != 0 || command == 0)
        return CKepDialogBar::OnCommand(id, code, lParam);
    // Without an application object the click is still reported as handled.
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(command, false);
    return true;
}

void CRynNetworkBar::OnUpdateCmdUI()
{
    CVrxTraceScope trace(kFileId, 7);
    CKepFrame* frame = KepGetMainFrame();
    for (CKepButton* button : buttons_) {
        CKepCmdUI ui(CommandOf(button->GetDlgCtrlID()));
        // A button is enabled only if a frame exists, the update finds a handler and that handler
        // leaves the command enabled.
        const bool enabled = frame != nullptr && ui.DoUpdate(*frame, true) && ui.GetEnabled();
        if (button->isEnabled() != enabled)
            button->setEnabled(enabled);
    }
}

LRESULT CRynNetworkBar::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    if (message == kKepWmIdleUpdateCmdUI) {
        OnUpdateCmdUI();
        return 0;
    }
    return CKepDialogBar::WindowProc(message, wParam, lParam);
}

void CRynNetworkBar::GetSeparatorPositions(std::vector<int>& positions) const
{
    CVrxTraceScope trace(kFileId, 9);
    positions.clear();
    // Converted from dialog units at each call, by the same mapping that places the buttons.
    for (const int units : kSeparators)
        positions.push_back(MapDialogUnits({units, 0}).cx);
}

void CRynNetworkBar::OnSize()
{
    CVrxTraceScope trace(kFileId, 10);
    CKepDialogBar::OnSize();
    const KepSize step = MapDialogUnits({kButtonWidth, kButtonHeight});
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const KepSize left = MapDialogUnits({kButtons[i].left, 1});
        buttons_[i]->setGeometry(left.cx, left.cy, step.cx, step.cy);
    }
}
