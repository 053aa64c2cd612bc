/*
 * Connects the mixer panel to the shown section in both directions. Notifications arrive in
 * OnControlCommand, which offers them to the base zone first; OnPanelNotify then makes its song
 * changes inside undo transactions and passes new values to the view or the playing stream
 * afterwards. In the other direction, the play callbacks hand levels and interpolated factors to
 * the panel. Layout values are read from the stored settings with fallbacks, and a moved divider
 * is written back there. The panel is used throughout, so it must be non-null and outlive the
 * zone.
 */
#include "music/views/RynSectionMixerZone.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/foundation/KepValueArray.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/frame/KepViewLayout.h"
#include "framework/settings/KepLayoutSettings.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/events/RynTimeSigArray.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/settings/RynConfigManager.h"
#include "music/song/RynSection.h"
#include "music/song/RynUndoManager.h"
#include "music/views/RynMixerPanel.h"
#include "music/views/RynSongCommands.h"
#include "music/views/RynSongView.h"
#include "music/views/RynTransportBar.h"

#include <algorithm>

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 2334;
constexpr uint16_t kItemTransport = 20100;
constexpr uint16_t kItemPanelSide = 20101;
constexpr uint16_t kItemPanelWidth = 20102;
constexpr uint32_t kPlaceTop = 0x40000;
constexpr uint32_t kPlaceBottom = 0x10000;
constexpr uint32_t kPlaceRight = 0x20000;
constexpr int kItemFlatFrames = 107;
constexpr int kStrMixer = 10567;

CRynConfigManager* Store()
{
    CVrxTraceScope trace(kFileId, 3);
    CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetMusicConfig() : nullptr;
}

// The fallback is returned only when the store or its layout settings are missing. A stored value
// comes back unchecked, so callers test it themselves.
uint32_t LayoutItem(uint16_t id, uint32_t fallback)
{
    CVrxTraceScope trace(kFileId, 4);
    CRynConfigManager* store = Store();
    return store != nullptr && store->GetLayoutSettings() != nullptr ? store->GetLayoutSettings()->GetItem(id) : fallback;
}
} // namespace

CRynSectionMixerZone::CRynSectionMixerZone(CRynSongView* view, CRynTransportBar* transportBar, CRynSectionCtrl* grid,
                                           CRynMixerPanel* panel)
    : CRynSectionZone(view, transportBar, grid)
    , panel_(panel)
{
}

CRynSectionMixerZone::~CRynSectionMixerZone() = default;

void CRynSectionMixerZone::CreateLayouts()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepApp* app = KepGetApp();
    // A missing app counts as item value 0, so the layout is then wide, just as with a stored 0.
    const bool wide = (app != nullptr ? app->GetGeneralItem(kItemFlatFrames, 0) : 0) == 0;
    auto* layout = new CKepViewLayout(wide);
    const uint32_t transport = LayoutItem(kItemTransport, kPlaceTop);
    // Only the top and bottom values place the transport bar; with another stored value it gets no
    // item in this layout.
    if (GetTransportBar() != nullptr && (transport == kPlaceTop || transport == kPlaceBottom))
        layout->AddItem(GetTransportBar(), transport == kPlaceTop ? 2 : 4, 0, 0);
    // Zero, or a value that turns negative as an int, would give the panel no usable width, so
    // AddItem gets 20 instead. A stored 35 is passed on as 35.
    const int width = int(LayoutItem(kItemPanelWidth, 20));
    layout->AddItem(panel_, LayoutItem(kItemPanelSide, 0) == kPlaceRight ? 3 : 1, 1, width > 0 ? width : 20);
    layout->AddItem(GetGrid(), 0, 2, 0);
    GetView()->SetLayout(kLayoutId, layout);
}

void CRynSectionMixerZone::Initialize(bool focus)
{
    CVrxTraceScope trace(kFileId, 1);
    // The layout is built before the panel refresh, and the focus moves last. Without a section
    // the grid is neither refreshed nor focused, even when focus is true.
    CreateLayouts();
    UpdateCommandIcons();
    panel_->Refresh();
    if (focus && GetGrid()->HasSection()) {
        GetGrid()->Refresh(false, true, 0, 0);
        GetGrid()->setFocus();
    }
}

void CRynSectionMixerZone::OnActivate(int group, int entry)
{
    CVrxTraceScope trace(kFileId, 6);
    CRynSectionZone::OnActivate(group, entry);
    panel_->Refresh();
    UpdateFactors();
    // While a song plays the levels are left as they are, since OnPlayLevels supplies them;
    // otherwise both are set to zero.
    if (!IsPlaying())
        panel_->SetLevels(0, 0);
}

void CRynSectionMixerZone::UpdateFactors()
{
    CVrxTraceScope trace(kFileId, 7);
    const CRynSongView* view = GetSongView();
    const CRynSection* section = Section();
    // The curves are read only when the play position lies in the section shown and its bar is
    // within 0 to GetBarCount() - 1. In every other case, including no section, both factors are
    // set to 1000000.
    if (IsPlaying() && section != nullptr && view->GetPositionSection() == GetCurrentSection() &&
        view->GetPositionBar() >= 0 && view->GetPositionBar() < section->GetBarCount()) {
        // The position is a bar and a tick inside it, while the curves are read by section tick.
        // If the bar starts at tick 3840 and the position tick is 240, the curves are read at
        // 4080.
        const int32_t tick = section->GetTimeline().GetBarStart(view->GetPositionBar()) + view->GetPositionTick();
        panel_->SetFactor(0, section->GetFactorCurve(false).GetInterpolated(tick));
        panel_->SetFactor(1, section->GetFactorCurve(true).GetInterpolated(tick));
    } else {
        panel_->SetFactor(0, 1000000);
        panel_->SetFactor(1, 1000000);
    }
}

bool CRynSectionMixerZone::GetDividerLimits(uint32_t& limits, uint16_t layoutId, int item)
{
    CVrxTraceScope trace(kFileId, 8);
    if (layoutId != kLayoutId)
        return CRynSectionZone::GetDividerLimits(limits, layoutId, item);
    const KepLayoutItemDef* def = CKepLayoutSettings::GetItemDef(kItemPanelWidth);
    limits = def != nullptr ? def->maskOrRange : kKepDefaultDividerLimits;
    return true;
}

void CRynSectionMixerZone::OnDividerMoved(uint16_t layoutId, int item, int percent)
{
    CVrxTraceScope trace(kFileId, 9);
    // Only this zone's own layout stores the percentage, as the panel width that CreateLayouts
    // reads back. The base is told of the move in either case.
    if (layoutId == kLayoutId) {
        if (CRynConfigManager* store = Store())
            store->SetLayoutItem(kItemPanelWidth, uint32_t(percent));
    }
    CRynSectionZone::OnDividerMoved(layoutId, item, percent);
}

void CRynSectionMixerZone::GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids)
{
    CVrxTraceScope trace(kFileId, 10);
    std::vector<std::string> songTexts;
    std::vector<uint32_t> songIds;
    CRynSectionZone::GetStatusPanes(songTexts, songIds);
    CKepApp* app = KepGetApp();
    std::string pane;
    // The first pane shows the play status while playing, else the selection, else the mixer
    // string. Without an app the selection stays unexpanded and a fixed word replaces the string.
    if (IsPlaying())
        pane = GetSongView()->GetStatusText();
    else if (const std::string selection = SelectionStatus(); !selection.empty())
        pane = app != nullptr ? app->ExpandPlaceholders(selection) : selection;
    else
        pane = app != nullptr ? app->LoadExpandedString(kStrMixer) : std::string("Mixer");
    // Both vectors are replaced, not extended: this zone's pane comes first with id 0, then the
    // base's panes. They are filled in parallel, so an id belongs to the text at the same index.
    texts.assign(1, pane);
    ids.assign(1, 0);
    texts.insert(texts.end(), songTexts.begin(), songTexts.end());
    ids.insert(ids.end(), songIds.begin(), songIds.end());
}

void CRynSectionMixerZone::OnPlayPosition()
{
    CVrxTraceScope trace(kFileId, 11);
    CRynSectionZone::OnPlayPosition();
    UpdateFactors();
}

void CRynSectionMixerZone::OnPlayLevels(int left, int right)
{
    CVrxTraceScope trace(kFileId, 12);
    panel_->SetLevels(left, right);
}

void CRynSectionMixerZone::OnPlayStopped(int reason, int command)
{
    CVrxTraceScope trace(kFileId, 13);
    CRynSectionZone::OnPlayStopped(reason, command);
    // The levels are cleared here because no later OnPlayLevels call can be relied on to bring
    // them down. UpdateFactors comes after the base has dealt with the stop, as it depends on
    // IsPlaying.
    panel_->SetLevels(0, 0);
    UpdateFactors();
}

bool CRynSectionMixerZone::UpdateCommand(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 14);
    // These two ids are the first entries of the events and tools popups that the track zone
    // builds for its segment editors. Returning true keeps the base from enabling them here.
    if (ui.m_nID == 60005 || ui.m_nID == 60016) {
        ui.Enable(false);
        return true;
    }
    return CRynSectionZone::UpdateCommand(ui);
}

bool CRynSectionMixerZone::OnControlCommand(int id, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 15);
    if (CRynSectionZone::OnControlCommand(id, code))
        return true;
    return id == panel_->GetDlgCtrlID() && OnPanelNotify(code);
}

bool CRynSectionMixerZone::OnPanelNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynSong* song = Song();
    CRynSongView* view = GetSongView();
    CKepApp* app = KepGetApp();
    if (song == nullptr)
        return false;
    // Pending edits are committed before the transaction opens, so they don't become part of this
    // undo step. The change runs inside the call, which is why it may capture locals by reference.
    // No cell or range is recorded, since a mixer change has no place in the grid.
    const auto songEdit = [&](uint16_t operation, const auto& change) {
        CommitEdits();
        song->GetUndoManager().BeginTransaction(operation, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
        change();
        song->GetUndoManager().EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    };
    switch (code) {
    case RYN_MXN_MASTER_VOLUME:
        songEdit(116, [&] { song->SetMasterValue(false, panel_->GetMasterVolume()); });
        // The song takes the value whether or not it plays; the stream is told only during
        // playback.
        if (IsPlaying() && app != nullptr)
            app->SetStreamVolume(panel_->GetMasterVolume());
        return true;
    case RYN_MXN_TEMPO:
        songEdit(117, [&] { song->SetMasterValue(true, panel_->GetTempo()); });
        if (IsPlaying() && app != nullptr)
            app->SetStreamTempo(panel_->GetTempo());
        return true;
    case RYN_MXN_SONG_SETUP:
        if (app != nullptr)
            app->PostAppCommand(kSongSetup, false);
        return true;
    case RYN_MXN_LEVEL:
    case RYN_MXN_PAN:
    case RYN_MXN_MUTE: {
        const RynMixerStrip* strip = panel_->GetCurrentStrip();
        // A notification without a current strip counts as handled, so nobody else tries it.
        if (strip == nullptr)
            return true;
        const uint16_t trackId = strip->trackId;
        if (code == RYN_MXN_MUTE)
            songEdit(113, [&] { song->ToggleMute(trackId); });
        else if (code == RYN_MXN_LEVEL)
            songEdit(115, [&] { song->SetPartPanOrLevel(trackId, false, strip->level); });
        else
            songEdit(114, [&] { song->SetPartPanOrLevel(trackId, true, strip->pan); });
        view->SendTrackLevels(trackId, false);
        return true;
    }
    case RYN_MXN_TRACK_SETUP:
        // The sheet's changes are one undo step, as from the Track Setup command; its bar
        // tests play the grid's cursor bar of the section shown.
        if (const RynMixerStrip* strip = panel_->GetCurrentStrip()) {
            const uint16_t trackId = strip->trackId;
            RynSongSelection selection;
            GetSelection(selection);
            const uint16_t section = GetCurrentSection();
            // A negative cursor bar becomes 0, so SetupPart gets a bar it can count from.
            const int bar = std::max(0, selection.cursor.bar);
            songEdit(112, [&] { song->SetupPart(trackId, section, bar, 0); });
        }
        return true;
    case RYN_MXN_CHORDS_SETUP:
        // This passes the fixed track id 0x100 and no bar, so unlike the track setup it needs no
        // current strip.
        songEdit(112, [&] { song->SetupPart(0x100, 0, KEP_NONE, 0); });
        return true;
    default:
        return false;
    }
}
