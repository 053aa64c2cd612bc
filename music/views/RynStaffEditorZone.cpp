/*
 * Runs the staff view of the song window with a transport bar and a staff bar docked around it.
 * CreateLayouts reads the place of each bar from the stored layout settings and hands the finished
 * layout to the view. Control notifications go to the base zone first and then to the transport
 * bar, while commands are checked here for the chord tools and Escape before the base zone sees
 * them. A change of the current track flows the other way, from the staff control through the base
 * zone into the staff bar. Both bars may be null, but the staff control must exist.
 */
#include "music/views/RynStaffZone.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepView.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/frame/KepViewLayout.h"
#include "framework/settings/KepLayoutSettings.h"
#include "music/app/RynApp.h"
#include "music/settings/RynConfigManager.h"
#include "music/document/RynSong.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/tools/dialogs/RynGuitarChordDlg.h"
#include "music/tools/dialogs/RynNextChordDlg.h"
#include "music/views/RynSongView.h"
#include "music/views/RynStaffBar.h"
#include "music/views/RynStaffCtrl.h"
#include "music/views/RynTransportBar.h"

namespace {
constexpr uint16_t kFileId = 2015;
}  // namespace

namespace {
constexpr uint16_t kLayoutId = 203;
constexpr uint16_t kItemTransport = 20300;
constexpr uint16_t kItemStaffBar = 20301;
constexpr int kEscape = 59107;
constexpr int kGuitarChord = 60037;
constexpr int kNextChord = 60040;
constexpr uint32_t kPlaceTop = 0x40000;
constexpr uint32_t kPlaceBottom = 0x10000;
constexpr int kItemFlatFrames = 107;

// Falls back only when the app, its music configuration or the layout settings are not there. Once
// settings exist, whatever value they hold for the id is returned, even one that CreateLayouts
// does not accept as a place.
uint32_t LayoutItem(uint16_t id, uint32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynApp* app = GetRynApp();
    CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr && store->GetLayoutSettings() != nullptr ? store->GetLayoutSettings()->GetItem(id) : fallback;
}
} // namespace

CRynStaffEditorZone::CRynStaffEditorZone(CRynSongView* view, CRynTransportBar* transportBar, CRynStaffCtrl* staff,
                                         CRynStaffBar* staffBar)
    : CRynStaffZone(view, staff)
    , transportBar_(transportBar)
    , staffBar_(staffBar)
{
}

CRynStaffEditorZone::~CRynStaffEditorZone() = default;

void CRynStaffEditorZone::CreateLayouts()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepApp* app = KepGetApp();
    // A flat-frames item of 0, which is also the answer without an app, gives the wide layout;
    // another value turns it off.
    const bool wide = (app != nullptr ? app->GetGeneralItem(kItemFlatFrames, 0) : 0) == 0;
    auto* layout = new CKepViewLayout(wide);
    const uint32_t transport = LayoutItem(kItemTransport, kPlaceTop);
    // A stored value that is neither the top nor the bottom place keeps the bar out of the layout.
    // The top place becomes side 2 and the bottom place side 4, for this bar and the staff bar
    // alike.
    if (transportBar_ != nullptr && (transport == kPlaceTop || transport == kPlaceBottom))
        layout->AddItem(transportBar_, transport == kPlaceTop ? 2 : 4, 0, 0);
    const uint32_t bar = LayoutItem(kItemStaffBar, kPlaceTop);
    if (staffBar_ != nullptr && (bar == kPlaceTop || bar == kPlaceBottom))
        layout->AddItem(staffBar_, bar == kPlaceTop ? 2 : 4, 0, 0);
    layout->AddItem(GetStaffCtrl(), 0, 2, 0);
    // The layout is handed over by raw pointer and registered under the layout id; the zone keeps
    // no pointer to it.
    GetView()->SetLayout(kLayoutId, layout);
}

// The layout is built in either case. Only with focus is the staff set to the stopped state, with
// no solo track, and given the keyboard.
void CRynStaffEditorZone::Initialize(bool focus)
{
    CVrxTraceScope trace(kFileId, 3);
    CreateLayouts();
    if (focus) {
        GetStaffCtrl()->SetPlayState(0, 0);
        GetStaffCtrl()->setFocus();
    }
}

bool CRynStaffEditorZone::OnControlCommand(int id, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 4);
    // The base zone goes first and takes the staff control's own notifications, so only ids it
    // leaves unhandled are compared with the transport bar.
    if (CRynStaffZone::OnControlCommand(id, code))
        return true;
    if (transportBar_ != nullptr && id == transportBar_->GetDlgCtrlID())
        return OnTransportNotify(code);
    return false;
}

// Uses the transport bar without a null test, so a caller must know that it exists, as
// OnControlCommand does. Codes other than a chosen style are reported as unhandled.
bool CRynStaffEditorZone::OnTransportNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 5);
    if (code != CRynTransportBar::kStyleChosen)
        return false;
    ChangeStyleTo(transportBar_->GetPickedStyle());
    // The bar is refreshed after the style change was offered, whatever came of it, so it does not
    // depend on a result.
    transportBar_->OnUpdateControls();
    return true;
}

bool CRynStaffEditorZone::UpdateCommand(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 6);
    // The chord tools are offered in any state, even during playback or without a section, so the
    // base zone is not asked.
    if (ui.m_nID == kGuitarChord || ui.m_nID == kNextChord) {
        ui.Enable(true);
        ui.SetCheck(0);
        return true;
    }
    return CRynStaffZone::UpdateCommand(ui);
}

bool CRynStaffEditorZone::ExecuteCommand(int id, bool skipCheck)
{
    CVrxTraceScope trace(kFileId, 7);
    if (id == kGuitarChord || id == kNextChord) {
        // Pending edits are committed before the modal dialog opens.
        CommitEdits();
        OpenChordTool(id);
        return true;
    }
    // Escape first closes an open list of the staff bar, then of the transport bar.
    if (id == kEscape && ((staffBar_ != nullptr && staffBar_->CancelDropDown()) ||
                          (transportBar_ != nullptr && transportBar_->CancelDropDown())))
        return true;
    // With no list open, Escape arrives here too, and the base zone then uses it to drop the staff
    // selection.
    return CRynStaffZone::ExecuteCommand(id, skipCheck);
}

// Called by the base zone on activation and on each cursor or selection notice of the staff
// control. If the section or the part cannot be found, the bar keeps what it showed before.
void CRynStaffEditorZone::OnCurrentTrackChanged()
{
    CVrxTraceScope trace(kFileId, 8);
    if (staffBar_ == nullptr) return;
    const uint16_t trackId = GetCurrentTrack();
    const CRynSection* section = Section();
    const RynPartRecord* part = section != nullptr ? section->GetParts().Lookup(trackId) : nullptr;
    if (part == nullptr) return;
    // The part's kind picture on "Part Setup" and its colour on the clef list.
    uint32_t image = 0;
    // Picture and colour stay 0 when there are no song settings, and the bar still gets the part's
    // name.
    uint16_t colour = 0;
    if (CRynApp* app = GetRynApp())
        if (const CRynSongSettings* song = app->GetCurrentSongSettings()) {
            image = song->GetPartIconId(trackId);
            colour = song->GetPartColourId(trackId);
        }
    staffBar_->SetPart(trackId, part->name, image, colour);
}

void CRynStaffEditorZone::OpenChordTool(int id)
{
    CVrxTraceScope trace(kFileId, 9);
    if (id == kGuitarChord) {
        // The current staff's part gives the notes their sound.
        CRynGuitarChordDlg dialog(GetSongView());
        dialog.Setup(nullptr, GetCurrentTrack(), 0, 0);
        dialog.DoModal();
        return;
    }
    const CRynSection* section = Section();
    CRynNextChordDlg dialog(GetSongView());
    // Without a section there is no part to look up, so Setup is skipped and the dialog opens as
    // constructed.
    if (section != nullptr)
        dialog.Setup(nullptr, section->GetParts().Lookup(GetCurrentTrack()), nullptr);
    dialog.DoModal();
}
