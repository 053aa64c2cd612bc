/*
 * Gives the song zones of one view their shared behaviour: command routing, refresh levels, status
 * pane texts, run-time menus and undo framing. A command id passes the IsSongCommand filter in
 * OnCmdMsg or OnUpdateCmdUI and then goes to ExecuteCommand or UpdateCommand. Zones tell each
 * other about changes through refreshLevel_, which SetSelection raises in the other zones and
 * TakeRefreshLevel collects and clears. An edit calls BeginEdit, changes the song and calls
 * EndEdit with the same songLevel. The song and section are looked up through the view on each
 * call and not cached, so either can be null.
 */
#include "music/views/RynSongZone.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepZoneReport.h"
#include "framework/frame/KepCmdUI.h"
#include "music/basics/BarLabel.h"
#include "music/basics/PartKindTraits.h"
#include "music/document/RynSong.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/views/RynSongCommands.h"
#include "music/views/RynSongView.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepMenuUtility.h"

#include <QMenu>

#include <algorithm>
#include <cstdio>

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 3153;
constexpr int kDynamicMenu = 60145;
constexpr int kStrTimeLocation = 10525;
constexpr int kStrCountOff = 10564;
constexpr int kStrBar = 10563;
constexpr int kStrTpq = 10363;
// The song's three sheets, each with a preview and printing options.
constexpr KepZoneReport kSheets[] = {{7, 10510, 9574}, {6, 10453, 9547}, {5, 10626, 9715}};
constexpr uint16_t kSheetFlags = 3;

// Tracks are inclusive at both ends while positions are half-open. With 4 tracks and length 16,
// tracks 0 to 3 with positions 0 to 16 fit, but lastTrack 4 or an empty span such as 5 to 5 does
// not.
bool RangeFits(const CRynSection& section, const RynCellRange& range)
{
    CVrxTraceScope trace(kFileId, 3);
    return range.firstTrack >= 0 && range.firstTrack <= range.lastTrack && range.lastTrack < section.GetTrackCount() &&
           range.firstPosition >= 0 && range.firstPosition < range.lastPosition &&
           range.lastPosition <= section.GetLength();
}
} // namespace

CRynSongZone::CRynSongZone(CRynSongView* view)
    : CKepViewZone(view)
    , songView_(view)
{
    CVrxTraceScope trace(kFileId, 1);
    if (view == nullptr)
        AssertFail(81);
}

CRynSongZone::~CRynSongZone() = default;

// The result points to the static table, so the caller must not free it and has to read it as
// count entries of CKepZoneReport's plain record type, KepZoneReport.
const void* CRynSongZone::GetReportInfo(int& count, uint16_t& flags)
{
    CVrxTraceScope trace(kFileId, 4);
    count = static_cast<int>(std::size(kSheets));
    flags = kSheetFlags;
    return kSheets;
}

void CRynSongZone::OnPlayStarted(bool) {}
void CRynSongZone::OnPlayPosition() {}
void CRynSongZone::OnPlayLevels(int, int) {}
void CRynSongZone::OnPlayStopped(int, int) {}

int32_t CRynSongZone::OnZoneQuery(int32_t, uint32_t)
{
    CVrxTraceScope trace(kFileId, 5);
    return KEP_NONE;
}

bool CRynSongZone::HasTrackWhilePlaying() const
{
    CVrxTraceScope trace(kFileId, 6);
    return false;
}

void CRynSongZone::CommitEdits() {}

// The base uses only the level; the redraw range and the selection are left to an overriding zone.
// This zone's own refreshLevel_ stays as it was, because only the others are raised.
void CRynSongZone::SetSelection(uint16_t level, const RynCellRange&, const RynSongSelection&)
{
    CVrxTraceScope trace(kFileId, 7);
    RaiseOtherRefreshLevels(level);
    UpdateCommandIcons();
}

uint16_t CRynSongZone::TakeRefreshLevel(uint16_t level)
{
    CVrxTraceScope trace(kFileId, 8);
    // With 3 pending and 1 passed in, the caller gets 3, and a second call with 1 gets 1. Reading
    // the level therefore uses it up, and the caller must act on the result.
    const uint16_t joined = std::max(level, refreshLevel_);
    refreshLevel_ = 0;
    return joined;
}

QMenu* CRynSongZone::AddCommandSubmenu(QMenu* menu, int position, const std::string& text,
                                       const std::vector<int32_t>& values, const std::vector<int>& commands,
                                       int extraCommand)
{
    CVrxTraceScope trace(kFileId, 2);
    // Values and commands are paired by index, so lists of different length are refused before
    // anything is built.
    if (values.size() != commands.size()) {
        AssertFail(1051);
        return nullptr;
    }
    if (menu == nullptr)
        return nullptr;
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == '|')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // Text with fewer than two bars still yields three fields, the absent ones empty, so that
    // fields[1] and fields[2] can be read below.
    fields.resize(std::max<size_t>(fields.size(), 3));
    auto* popup = new QMenu(QString::fromStdString(Cp1252ToUtf8(fields[0])), menu);
    for (size_t i = 0; i < values.size(); ++i) {
        char item[64];
        // The item field is used as a printf format, so it must take exactly one int. A format "%d
        // bars" with value 4 gives "4 bars"; longer results are cut at 63 characters.
        std::snprintf(item, sizeof item, fields[1].c_str(), int(values[i]));
        KepAppendMenuCommand(popup, commands[i], item);
    }
    if (extraCommand != 0) {
        popup->addSeparator();
        KepAppendMenuCommand(popup, extraCommand, fields[2]);
    }
    const QList<QAction*> actions = menu->actions();
    // A position at or past the end of the menu is appended too, just like a negative one.
    if (position >= 0 && position < actions.size())
        menu->insertMenu(actions[position], popup);
    else
        menu->addMenu(popup);
    return popup;
}

void CRynSongZone::RestoreSelection()
{
    CVrxTraceScope trace(kFileId, 9);
    RynSongSelection selection;
    if (!songView_->TakeSavedSelection(selection))
        return;
    // A selection kept while the song was replaced belongs to the song before: it is given up
    // unless its cell is one of this song's, inside its range, and the range lies in this song.
    const CRynSection* section = Section();
    // A selection without a cursor skips all these tests. With a cursor, the section is checked
    // for null first, since the later tests dereference it.
    if (!selection.cursor.IsNone() && (section == nullptr || !section->IsCellValid(selection.cursor.track, selection.cursor.segment,
                                                    selection.cursor.bar) ||
        (!IsNoneRange(selection.range) && (!RangeFits(*section, selection.range) ||
                                           !section->IsCellInRange(selection.cursor, selection.range)))))
        return;
    // Level 0 leaves the other zones' pending levels unchanged, because raising takes the maximum.
    SetSelection(0, kRynNoneCellRange, selection);
}

void CRynSongZone::RaiseOtherRefreshLevels(uint16_t level)
{
    CVrxTraceScope trace(kFileId, 10);
    for (int group = 0; group < songView_->GetGroupCount(); ++group) {
        for (int entry = 0; entry < songView_->GetEntryCount(group); ++entry) {
            // The cast gives null for entries that hold another kind of zone, and these are
            // skipped. Taking the maximum keeps a stronger pending level when a weaker one
            // arrives.
            auto* zone = dynamic_cast<CRynSongZone*>(songView_->GetEntry(group, entry)->zone);
            if (zone != nullptr && zone != this)
                zone->refreshLevel_ = std::max(zone->refreshLevel_, level);
        }
    }
}

bool CRynSongZone::IsSongCommand(int id)
{
    CVrxTraceScope trace(kFileId, 11);
    return (id >= kClear && id <= kSelectAll) || id == kEscape || (id >= kLocation && id <= 59183) ||
           (id >= kSelectNone && id <= kLastTool);
}

CRynSong* CRynSongZone::Song() const
{
    CVrxTraceScope trace(kFileId, 12);
    return songView_->GetSong();
}

CRynSection* CRynSongZone::Section() const
{
    CVrxTraceScope trace(kFileId, 13);
    CRynSong* song = Song();
    return song != nullptr ? song->FindSection(GetCurrentSection()) : nullptr;
}

bool CRynSongZone::IsPlaying() const
{
    CVrxTraceScope trace(kFileId, 14);
    return songView_->IsPlaying();
}

void CRynSongZone::PreviewCell(const RynCell& cell)
{
    CVrxTraceScope trace(kFileId, 26);
    if (!songView_->IsPlaying())
        songView_->PlayBar(GetCurrentSection(), cell.track, cell.segment, cell.bar, false, 0);
}

bool CRynSongZone::LocksStructure() const
{
    CVrxTraceScope trace(kFileId, 25);
    const CRynSong* song = Song();
    return song != nullptr
        && song->GetSongSettings().HasProtection(RYN_PROTECT_LOCK_STRUCTURE | RYN_PROTECT_PREVENT_EDITING, true);
}

uint16_t CRynSongZone::RuleTrack() const
{
    CVrxTraceScope trace(kFileId, 15);
    // 0 stands for no track here.
    return IsPlaying() && !HasTrackWhilePlaying() ? 0 : GetCurrentTrack();
}

bool CRynSongZone::OnSpaceKey()
{
    CVrxTraceScope trace(kFileId, 16);
    CKepApp* app = KepGetApp();
    if (app == nullptr)
        return true;
    if (IsPlaying()) {
        app->PostAppCommand(kPause, false);
    } else {
        // Focus goes to the view before the play command is posted.
        songView_->setFocus();
        app->PostAppCommand(kPlay, false);
    }
    return true;
}

void CRynSongZone::FillDynamicMenu(QMenu* menu, int position)
{
    CVrxTraceScope trace(kFileId, 17);
    if (menu == nullptr)
        return;
    const QList<QAction*> actions = menu->actions();
    if (position >= 0 && position < actions.size() && KepMenuCommandId(actions[position]) == kDynamicMenu) {
        CKepApp* app = KepGetApp();
        const std::string text = app != nullptr ? app->LoadExpandedString(kStrTimeLocation) : "Time &Location\tF11";
        // Null when the placeholder is the last entry; Qt then inserts at the end of the menu.
        QAction* before = position + 1 < actions.size() ? actions[position + 1] : nullptr;
        menu->insertSeparator(before);
        // The helper appends, so the item is taken out and put back before the old neighbour. With
        // the placeholder at 2, the separator lands at 3, the item at 4 and the former entry 3 at
        // 5.
        QAction* item = KepAppendMenuCommand(menu, kTimeLocation, text);
        menu->removeAction(item);
        menu->insertAction(before, item);
    }
    // The position still names the placeholder, since everything was inserted after it.
    CKepViewZone::FillDynamicMenu(menu, position);
}

// Texts and ids run in parallel, one id per pane. Both stay empty when there is no section,
// application or bar.
void CRynSongZone::GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids)
{
    CVrxTraceScope trace(kFileId, 18);
    texts.clear();
    ids.clear();
    uint16_t sectionId = GetCurrentSection();
    int bar = KEP_NONE;
    if (IsPlaying()) {
        // During playback the panes follow the playing section and bar, which may differ from the
        // zone's own section and cursor.
        sectionId = songView_->GetPositionSection();
        bar = songView_->GetPositionBar();
    } else {
        RynSongSelection selection;
        GetSelection(selection);
        bar = selection.cursor.bar;
    }
    CRynSong* song = Song();
    const CRynSection* section = song != nullptr ? song->FindSection(sectionId) : nullptr;
    CKepApp* app = KepGetApp();
    if (section == nullptr || app == nullptr || bar == KEP_NONE)
        return;
    // KEP_NONE has already returned above, so the negative bars left here belong to the count-off.
    // The marker below is then looked up at bar 0.
    if (bar < 0) {
        texts.push_back(app->LoadExpandedString(kStrCountOff));
    } else {
        char text[96];
        std::snprintf(text, sizeof text, app->LoadExpandedString(kStrBar).c_str(),
                      GetBarLabel(bar, section->GetDescriptor().pickupBars).c_str());
        texts.push_back(text);
    }
    ids.push_back(kGoToBar);
    // The pane reads "&" as a mnemonic; a marker's name is shown as it stands.
    std::string marker;
    for (const char c : section->GetMarkerLabel(std::max(bar, 0)))
        marker += c == '&' ? std::string("&&") : std::string(1, c);
    texts.push_back(marker);
    ids.push_back(kGoToMarker);
    char tpq[48];
    std::snprintf(tpq, sizeof tpq, app->LoadExpandedString(kStrTpq).c_str(), section->GetTicksPerQuarter());
    texts.push_back(tpq);
    ids.push_back(0);
}

bool CRynSongZone::OnControlCommand(int, uint16_t)
{
    CVrxTraceScope trace(kFileId, 19);
    return false;
}

bool CRynSongZone::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 20);
    // The filter runs first, so ids outside the song ranges never reach ExecuteCommand and are
    // reported as not handled.
    return IsSongCommand(id) && ExecuteCommand(id, false);
}

bool CRynSongZone::OnUpdateCmdUI(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 21);
    if (!IsSongCommand(ui.m_nID))
        return false;
    UpdateCommand(ui);
    return true;
}

bool CRynSongZone::HasCommandHandler(int id)
{
    CVrxTraceScope trace(kFileId, 22);
    return IsSongCommand(id);
}

void CRynSongZone::BeginEdit(uint16_t code, bool songLevel)
{
    CVrxTraceScope trace(kFileId, 23);
    // Must come before the selection is read and the transaction opened, so that what an open
    // editor stores is not mixed into this edit.
    CommitEdits();
    RynSongSelection before;
    if (!songLevel)
        GetSelection(before);
    // A song-level edit is recorded under section 0 with a default selection. The song must exist,
    // as it is not checked here.
    Song()->GetUndoManager().BeginTransaction(code, songLevel ? 0 : GetCurrentSection(), before.cursor, before.range,
                                              nullptr);
}

// Closes the transaction BeginEdit opened; songLevel must match that call, or the two ends would
// name different sections.
void CRynSongZone::EndEdit(bool songLevel, const RynSongSelection& after)
{
    CVrxTraceScope trace(kFileId, 24);
    Song()->GetUndoManager().EndTransaction(songLevel ? 0 : GetCurrentSection(), after.cursor, after.range, nullptr);
}
