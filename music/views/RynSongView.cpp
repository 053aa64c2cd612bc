#include "music/views/RynSongView.h"

#include "framework/devices/KepRecordGateway.h"
#include "music/recording/dialogs/RynLiveInputRoute.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/frame/KepCmdUI.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/song/RynUndoTransact.h"
#include "music/views/RynSongCommands.h"
#include "music/views/RynSongZone.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/KepDispatch.h"

#include <QElapsedTimer>
#include <QKeyEvent>

#include <climits>

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 3151;
// The Tools commands the view enables when the current zone gives them no state.
constexpr int kLastEnabledTool = 60040;

CRynSongView::PlaySpecialChooser& Chooser()
{
    CVrxTraceScope trace(kFileId, 4);
    static CRynSongView::PlaySpecialChooser chooser;
    return chooser;
}

// Operations that carry no selection: song-level values.
bool CarriesNoSelection(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 5);
    return (code >= 111 && code <= 117) || code == 139;
}

// Operations that change bars, markers or the track structure.
bool ChangesBars(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 6);
    return (code >= 104 && code <= 108) || code == 141;
}
} // namespace

CRynSongView::CRynSongView(CKepDoc* document, QWidget* parent)
    : CKepView(document, parent)
    , song_(dynamic_cast<CRynSong*>(document))
    , loopStream_(std::make_unique<CKepMidiStream>())
{
    CVrxTraceScope trace(kFileId, 1);
    ResetPlayState();
}

CRynSongView::~CRynSongView()
{
    CVrxTraceScope trace(kFileId, 7);
    if (CKepApp* app = KepGetApp())
        app->ReleaseStream(loopStream_.get());
}

CRynSection* CRynSongView::GetSection(uint16_t sectionId) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (song_ == nullptr) {
        AssertFail(205);
        return nullptr;
    }
    return song_->FindSection(sectionId);
}

CRynUndoManager* CRynSongView::GetUndoManager() const
{
    CVrxTraceScope trace(kFileId, 8);
    return song_ != nullptr ? &song_->GetUndoManager() : nullptr;
}

CRynSongZone* CRynSongView::GetSongZone() const
{
    CVrxTraceScope trace(kFileId, 9);
    return dynamic_cast<CRynSongZone*>(GetCurrentZoneObject());
}

bool CRynSongView::ShowSection(uint16_t)
{
    CVrxTraceScope trace(kFileId, 10);
    return false;
}

void CRynSongView::OnSongChanged(bool) {}

void CRynSongView::OnPlayStarted(bool restart)
{
    CVrxTraceScope trace(kFileId, 11);
    if (CRynSongZone* zone = GetSongZone())
        zone->OnPlayStarted(restart);
}

void CRynSongView::OnPlayPosition()
{
    CVrxTraceScope trace(kFileId, 12);
    if (CRynSongZone* zone = GetSongZone())
        zone->OnPlayPosition();
}

void CRynSongView::OnPlayLevels(int left, int right)
{
    CVrxTraceScope trace(kFileId, 13);
    if (CRynSongZone* zone = GetSongZone())
        zone->OnPlayLevels(left, right);
}

void CRynSongView::OnPlayStopped(int reason, int command)
{
    CVrxTraceScope trace(kFileId, 14);
    if (CRynSongZone* zone = GetSongZone())
        zone->OnPlayStopped(reason, command);
}

void CRynSongView::ResetPlayState()
{
    CVrxTraceScope trace(kFileId, 15);
    loopStream_->Reset();
    renderedTrack_.reset();
    renderedTrackId_ = 0;
    soloTrack_ = 0;
    positionSection_ = 0;
    playCommand_ = 0;
    playing_ = false;
    paused_ = false;
    elapsed_ = 0;
    resumeTime_ = 0;
    plays_ = 0;
    loopChoice_ = 0;
    firstBar_ = kNone;
    lastBar_ = kNone;
    loopRestartBar_ = kNone;
    positionBar_ = kNone;
    positionTick_ = kNone;
}

void CRynSongView::SetPlaySpecialChooser(PlaySpecialChooser chooser)
{
    CVrxTraceScope trace(kFileId, 16);
    Chooser() = std::move(chooser);
}

bool CRynSongView::HasPlaySpecialChooser()
{
    CVrxTraceScope trace(kFileId, 17);
    return static_cast<bool>(Chooser());
}

bool CRynSongView::ChoosePlaySpecial(const RynPlaySpecialRequest& request, RynPlaySpecialChoice& choice)
{
    CVrxTraceScope trace(kFileId, 18);
    return Chooser() && Chooser()(request, choice);
}

bool CRynSongView::TakeSavedSelection(RynSongSelection& selection)
{
    CVrxTraceScope trace(kFileId, 19);
    selection = savedSelection_;
    savedSelection_.Clear();
    return !selection.IsEmpty();
}

uint32_t CRynSongView::TickCount() const
{
    CVrxTraceScope trace(kFileId, 20);
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return static_cast<uint32_t>(clock.elapsed());
}

bool CRynSongView::CanActivate(int group, int entry)
{
    CVrxTraceScope trace(kFileId, 21);
    if (!CKepView::CanActivate(group, entry))
        return false;
    if (CRynSongZone* zone = GetSongZone())
        zone->GetSelection(savedSelection_);
    const KepViewEntry* target = GetEntry(group, entry);
    const bool songTarget = target != nullptr && dynamic_cast<CRynSongZone*>(target->zone) != nullptr;
    if (!songTarget && (playing_ || playCommand_ != 0))
        StopPlayback();
    return true;
}

void CRynSongView::UndoRedo(bool undo)
{
    CVrxTraceScope trace(kFileId, 3);
    CRynUndoManager* manager = GetUndoManager();
    if (manager == nullptr || manager->GetCount(undo) == 0) {
        AssertFail(966);
        return;
    }
    CKepViewZone* current = GetCurrentZoneObject();
    if (current == nullptr) {
        AssertFail(968);
        return;
    }
    auto* zone = dynamic_cast<CRynSongZone*>(current);
    if (zone == nullptr) {
        AssertFail(969);
        return;
    }
    zone->CommitEdits();
    // What was being typed went in as the newest step: a new edit ends what was left to redo.
    if (manager->GetCount(undo) == 0)
        return;
    const uint16_t zoneSection = zone->GetCurrentSection();
    const CRynUndoTransact* transaction = manager->StartUndoRedo(undo);
    if (transaction == nullptr)
        return;
    // A paste that ran past the end added bars: its undo takes them away, its redo adds them
    // again, and the grid is laid out anew for them whatever the operation was.
    const CRynSection* zoneSectionData = song_->FindSection(zoneSection);
    const int barsBefore = zoneSectionData != nullptr ? zoneSectionData->GetBarCount() : 0;
    song_->ApplyUndo(transaction);
    zoneSectionData = song_->FindSection(zoneSection);
    const bool barsChanged = zoneSectionData != nullptr && zoneSectionData->GetBarCount() != barsBefore;
    RynSongSelection selection;
    selection.cursor = transaction->GetCell(false);
    selection.range = transaction->GetRange(false);
    // The transaction leaves its stack when the step finishes: the event list is kept here.
    std::vector<int32_t> events;
    if (const std::vector<int32_t>* list = transaction->GetEvents(false)) {
        events = *list;
        selection.list = &events;
    }
    const uint16_t code = transaction->GetCode();
    const uint16_t sectionId = transaction->GetZoneId(false);
    manager->FinishUndoRedo();
    song_->SetModifiedFlag(true);
    if (CarriesNoSelection(code)) {
        // Song values have no cells: the grid shows them anew all the same.
        zone->SetSelection(0, kRynNoneCellRange, RynSongSelection{});
        return;
    }
    const uint16_t level = ChangesBars(code) || barsChanged ? 3 : 2;
    if (sectionId == zoneSection) {
        const RynCellRange all{KEP_NONE + 1, KEP_NONE + 1, INT32_MAX, INT32_MAX};
        zone->SetSelection(level, all, selection);
    } else if (ShowSection(sectionId)) {
        if (CRynSongZone* shown = GetSongZone())
            shown->SetSelection(level, kRynNoneCellRange, selection);
    }
}

bool CRynSongView::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 22);
    if (id == kNoticeSongStructure)
        OnSongChanged(false);
    else if (id == kNoticeContentsReplaced) {
        // The song that played is gone: its play ends with it, once the controls hold the new
        // song (a play not yet started is told it stopped at once, and the zones redraw then).
        OnSongChanged(true);
        if (playing_ || playCommand_ != 0)
            StopPlayback();
    }
    if (CKepView::OnCmdMsg(id))
        return true;
    // The Tools menu's commands that the current zone left: the application runs them.
    if (id >= kFirstTool && id <= kLastTool) {
        CRynApp* app = GetRynApp();
        return app != nullptr && app->RunTool(id);
    }
    switch (id) {
    case kUndo:
    case kRedo: {
        CKepCmdUI ui(id);
        OnUpdateCmdUI(ui);
        if (ui.GetEnabled())
            UndoRedo(id == kUndo);
        return true;
    }
    default:
        return false;
    }
}

void CRynSongView::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 27);
    // Escape is the main window's Escape command (the zone cancels what it can, a play stops),
    // but the focused control has it first: a list closes, the grid drops its range.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        KepSendCommand(window(), kEscape);
        event->accept();
        return;
    }
    CKepView::keyPressEvent(event);
}

bool CRynSongView::OnUpdateCmdUI(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 23);
    if (CKepView::OnUpdateCmdUI(ui))
        return true;
    switch (ui.m_nID) {
    case kUndo:
    case kRedo: {
        const bool undo = ui.m_nID == kUndo;
        CRynUndoManager* manager = GetUndoManager();
        const bool songZone = GetSongZone() != nullptr;
        ui.Enable(songZone && !playing_ && manager != nullptr && manager->GetCount(undo) > 0);
        std::string text;
        if (manager != nullptr && songZone)
            undo ? manager->GetUndoMenuText(&text) : manager->GetRedoMenuText(&text);
        else
            text = undo ? "&Undo\tCtrl+Z" : "&Redo\tCtrl+Y";
        ui.SetText(text);
        return true;
    }
    case kSongSetup:
        ui.Enable(false);
        return true;
    default:
        if (ui.m_nID >= kFirstTool && ui.m_nID <= kLastEnabledTool) {
            ui.Enable(true);
            return true;
        }
        return false;
    }
}

bool CRynSongView::HasCommandHandler(int id)
{
    CVrxTraceScope trace(kFileId, 24);
    // The view runs the Tools commands the zone leaves; those the application takes beyond the
    // ones it enables (Transpose Chords) are available because the view handles them.
    return id == kUndo || id == kRedo || (id >= kFirstTool && id <= kLastEnabledTool) || CRynApp::CanRunTool(id)
        || CKepView::HasCommandHandler(id);
}

LRESULT CRynSongView::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 25);
    switch (message) {
    case kMsgStreamStarted:
        OnStreamStarted();
        return 0;
    case kMsgStreamPosition:
        if (playing_)
            OnStreamPosition(static_cast<uint16_t>(wParam), static_cast<int64_t>(lParam));
        return 0;
    case kMsgStreamNotice:
        OnStreamNotice(static_cast<uint64_t>(wParam));
        return 0;
    case kMsgStreamStopped:
        OnStreamEnded(static_cast<int64_t>(lParam));
        return 0;
    case kMsgAudioLevels:
        if (CRynLiveInputRoute::Forward(message, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam)))
            return 0;
        OnAudioLevels(static_cast<uint64_t>(wParam));
        return 0;
    case kKepMsgMidiHook:
    case kKepMsgRecordData:
        // Live input and captures belong to the recording window that asked for them.
        CRynLiveInputRoute::Forward(message, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam));
        return 0;
    case kMsgZoneQuery: {
        CRynSongZone* zone = GetSongZone();
        return zone != nullptr ? zone->OnZoneQuery(static_cast<int32_t>(wParam), static_cast<uint32_t>(lParam))
                               : KEP_NONE;
    }
    default:
        return CKepView::WindowProc(message, wParam, lParam);
    }
}

std::string CRynSongView::GetStatusText() const
{
    CVrxTraceScope trace(kFileId, 26);
    if (!playing_)
        return {};
    CKepApp* app = KepGetApp();
    if (app == nullptr)
        return {};
    if (plays_ < 2)
        return app->LoadExpandedString(10571);
    char text[128];
    if (loopChoice_ < 1)
        std::snprintf(text, sizeof text, app->LoadExpandedString(10328).c_str(), plays_ - 1);
    else
        std::snprintf(text, sizeof text, app->LoadExpandedString(10327).c_str(), plays_ - 1, loopChoice_ - 1);
    return text;
}
