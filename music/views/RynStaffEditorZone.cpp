#include "music/views/RynStaffZone.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepView.h"
#include "framework/frame/KepViewLayout.h"
#include "framework/settings/KepLayoutSettings.h"
#include "music/app/RynApp.h"
#include "music/settings/RynConfigManager.h"
#include "music/views/RynStaffCtrl.h"
#include "music/views/RynTransportBar.h"

namespace {
constexpr uint16_t kLayoutId = 203;
constexpr uint16_t kItemTransport = 20300;
constexpr uint32_t kPlaceTop = 0x40000;
constexpr uint32_t kPlaceBottom = 0x10000;
constexpr int kItemFlatFrames = 107;

uint32_t LayoutItem(uint16_t id, uint32_t fallback)
{
    CRynApp* app = GetRynApp();
    CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr && store->GetLayoutSettings() != nullptr ? store->GetLayoutSettings()->GetItem(id) : fallback;
}
} // namespace

CRynStaffEditorZone::CRynStaffEditorZone(CRynSongView* view, CRynTransportBar* transportBar, CRynStaffCtrl* staff)
    : CRynStaffZone(view, staff)
    , transportBar_(transportBar)
{
}

CRynStaffEditorZone::~CRynStaffEditorZone() = default;

void CRynStaffEditorZone::CreateLayouts()
{
    CKepApp* app = KepGetApp();
    const bool wide = (app != nullptr ? app->GetGeneralItem(kItemFlatFrames, 0) : 0) == 0;
    auto* layout = new CKepViewLayout(wide);
    const uint32_t transport = LayoutItem(kItemTransport, kPlaceTop);
    if (transportBar_ != nullptr && (transport == kPlaceTop || transport == kPlaceBottom))
        layout->AddItem(transportBar_, transport == kPlaceTop ? 2 : 4, 0, 0);
    layout->AddItem(GetStaffCtrl(), 0, 2, 0);
    GetView()->SetLayout(kLayoutId, layout);
}

void CRynStaffEditorZone::Initialize(bool focus)
{
    CreateLayouts();
    if (focus) {
        GetStaffCtrl()->SetPlayState(0, 0);
        GetStaffCtrl()->setFocus();
    }
}

bool CRynStaffEditorZone::OnControlCommand(int id, uint16_t code)
{
    // Choosing a style in the transport bar opens Change Style, which this program does not
    // have yet: the transport bar's notifications stay unhandled here.
    return CRynStaffZone::OnControlCommand(id, code);
}
