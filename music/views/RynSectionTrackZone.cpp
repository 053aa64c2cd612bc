/*
 * Shows the section grid together with controls that fit the kind of the cursor's track: a segment
 * editor for kinds 2, 4, 5 and 6, or a chooser with pattern bar and relation panel for the harmony
 * kinds 1 and 3. currentTrack_ decides which; after it changes, CreateLayouts has to run and then
 * UpdateEditors, which hands the controls their cell. Notifications come back through
 * OnControlCommand, and edits are made on a copied segment that is stored inside an undo
 * transaction. While playback is followed, shownHarmonyCell_ takes the place of the cursor's cell
 * for harmony tracks.
 */
#include "music/views/RynSectionTrackZone.h"

#include "music/views/RynCellPlacement.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/frame/KepViewLayout.h"
#include "framework/settings/KepLayoutSettings.h"
#include "music/app/RynApp.h"
#include "music/basics/PartKindTraits.h"
#include "music/document/RynSong.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentClipboard.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/segment/controls/RynPatrelPanel.h"
#include "music/segment/controls/RynPatternBar.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSegmentFactory.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "framework/foundation/KepValueMap.h"
#include "music/grid/controls/RynPartnerPatterns.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynSegmentArray.h"
#include "music/views/RynSongCommands.h"
#include "music/views/RynSegmentBar.h"
#include "music/views/RynSongView.h"
#include "music/views/RynTransportBar.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepMenuUtility.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxMessageBox.h"

#include <algorithm>
#include <tuple>
#include <cstdio>

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 3157;
constexpr uint16_t kItemTransport = 20200;
constexpr uint16_t kItemGridSide = 20201;
constexpr uint16_t kItemGridSize = 20202;
constexpr uint16_t kItemSegmentBar = 20203;
// As the value of kItemSegmentBar this leaves out the segment bar and the pattern bar alike, since
// CreateLayouts reads the one setting for both.
constexpr uint32_t kBarHidden = 0x800000;
constexpr uint32_t kPlaceTop = 0x40000;
constexpr uint32_t kPlaceBottom = 0x10000;
constexpr int kItemFlatFrames = 107;
constexpr uint32_t kProtectEdit = 4;
constexpr uint16_t kOpEditorEdit = 129;
constexpr uint16_t kOpPickPattern = 130;
constexpr uint16_t kChooserPicked = 0x508;
constexpr uint16_t kOpPatternBarEdit = 128;
// These two control ids are how OnControlCommand recognises notifications from the bar and the
// panel, so they must differ from each other and from the editors' and choosers' ids.
constexpr int kPatternBarId = 12;
constexpr int kRelationPanelId = 11;
constexpr uint16_t kItemPanelSide = 20204;
constexpr uint16_t kItemPanelSize = 20205;
constexpr uint32_t kPlaceRight = 0x20000;
constexpr int kCopyWarningItem = 237;
constexpr uint32_t kStrTrack = 10565;
constexpr uint32_t kStrSelectedEvents = 10566;
constexpr int kZoomToWidth = 59840;
// The command ranges are consecutive: horizontal zoom has 13 steps, 59842 to 59854, vertical zoom
// 13 steps, 59858 to 59870, and the grid 7 entries, 59874 to 59880. The menu, UpdateCommand and
// ExecuteCommand all turn an id into a step by subtracting the first one, so the counts must agree
// in all three places.
constexpr int kFirstHZoom = 59842;
constexpr int kZoomToHeight = 59856;
constexpr int kFirstVZoom = 59858;
constexpr int kSnap = 59872;
constexpr int kFirstGrid = 59874;
constexpr int kHZoomIndicator = 59170;
constexpr int kVZoomIndicator = 59171;
constexpr int kGridIndicator = 59175;
constexpr int kFirstEditorCommand = 60000;
constexpr int kViewPlaceholder = 60145;
constexpr int kSegmentPlaceholder = 60146;
constexpr uint32_t kStrToolsMenu = 10535;
constexpr uint32_t kStrEventsMenu = 10536;
constexpr uint32_t kStrHZoomMenu = 10526;
constexpr uint32_t kStrVZoomMenu = 10527;
constexpr uint32_t kStrGridMenu = 10528;
constexpr int kLastEditorCommand = 60031;
// The comparison in UpdateCommand is strict, so 60024 itself is not a change command; the range is
// 60025 to 60031.
constexpr int kFirstChangeCommand = 60024;

CRynConfigManager* Store()
{
    CVrxTraceScope trace(kFileId, 62);
    CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetMusicConfig() : nullptr;
}

uint32_t LayoutItem(uint16_t id, uint32_t fallback)
{
    CVrxTraceScope trace(kFileId, 63);
    CRynConfigManager* store = Store();
    return store != nullptr && store->GetLayoutSettings() != nullptr ? store->GetLayoutSettings()->GetItem(id)
                                                                      : fallback;
}

// Only the first %s is replaced. A string without the placeholder is returned as it is, and the
// text is then dropped.
std::string Format(uint32_t id, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 64);
    std::string format = KepLoadString(id);
    const size_t at = format.find("%s");
    return at == std::string::npos ? format : format.replace(at, 2, text);
}

std::string FormatNumber(uint32_t id, int value)
{
    CVrxTraceScope trace(kFileId, 65);
    std::string format = KepLoadString(id);
    const size_t at = format.find("%d");
    return at == std::string::npos ? format : format.replace(at, 2, std::to_string(value));
}

// The cell whose harmony a chord or scale cell shows: the cell itself, or for a repeat cell the
// one the repeat plays, the last cell before it that is no repeat (a run of repeat cells all
// play the chord the run follows).
int32_t HarmonySourceCell(const CRynSection& section, int track, int32_t cell)
{
    CVrxTraceScope trace(kFileId, 105);
    const CRynSegment* segment = section.GetSegment(track, cell);
    const CRynSegmentArray* array = section.GetTrackArray(track);
    // Cell 0 has nothing before it, so it counts as its own source even when it is a repeat. With
    // a chord in cell 2 and repeats in 3 and 4, asking for cell 4 gives 2.
    if (segment == nullptr || array == nullptr || segment->GetFillMode() != CRynSegment::kFillRepeat || cell <= 0)
        return cell;
    return array->FindRepeatSource(cell);
}
} // namespace

CRynSectionTrackZone::CRynSectionTrackZone(CRynSongView* view, CRynTransportBar* transportBar, CRynSectionCtrl* grid,
                                           CRynMatrixCtrl* chordChooser, CRynMatrixCtrl* scaleChooser,
                                           CRynSegmentCtrl* lyricEditor, CRynSegmentCtrl* melodyEditor,
                                           CRynSegmentCtrl* rhythmEditor, CRynSegmentCtrl* drumEditor)
    : CRynSectionZone(view, transportBar, grid)
    , chordChooser_(chordChooser)
    , scaleChooser_(scaleChooser)
    , lyricEditor_(lyricEditor)
    , melodyEditor_(melodyEditor)
    , rhythmEditor_(rhythmEditor)
    , drumEditor_(drumEditor)
{
}

CRynSectionTrackZone::~CRynSectionTrackZone() = default;

// A value or syllable being typed in the current editor becomes part of the song before a
// song command or Undo changes it.
void CRynSectionTrackZone::CommitEdits()
{
    CVrxTraceScope trace(kFileId, 66);
    if (CRynSegmentCtrl* editor = GetCurrentEditor())
        editor->CommitPendingEdit();
}

// Track id 0 means that no track is taken. It gives -1, which matches no case in the two lookups
// below, so there is neither an editor nor a chooser.
int CRynSectionTrackZone::CurrentKind() const
{
    CVrxTraceScope trace(kFileId, 67);
    return currentTrack_ == 0 ? -1 : RynTrackKind(currentTrack_);
}

// The kinds handled here and in GetCurrentChooser don't overlap, so at most one of the two returns
// a control. Other code relies on this when it takes a missing editor to mean a harmony track. The
// result can also be null for a listed kind if the constructor was given no such editor.
CRynSegmentCtrl* CRynSectionTrackZone::GetCurrentEditor() const
{
    CVrxTraceScope trace(kFileId, 68);
    switch (CurrentKind()) {
    case 2:
        return rhythmEditor_;
    case 4:
        return melodyEditor_;
    case 5:
        return drumEditor_;
    case 6:
        return lyricEditor_;
    default:
        return nullptr;
    }
}

CRynMatrixCtrl* CRynSectionTrackZone::GetCurrentChooser() const
{
    CVrxTraceScope trace(kFileId, 69);
    switch (CurrentKind()) {
    case 1:
        return chordChooser_;
    case 3:
        return scaleChooser_;
    default:
        return nullptr;
    }
}

// Only the id is stored. The layout and the editors still belong to the track before until the
// caller runs CreateLayouts and UpdateEditors, in that order.
void CRynSectionTrackZone::SetCurrentTrack(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 70);
    currentTrack_ = trackId;
}

// Builds a new layout from the stored settings, the current track's kind and the play state, then
// hands it to the view. It has to run again whenever one of these changes, and it gives no control
// its contents; that is left to UpdateEditors.
void CRynSectionTrackZone::CreateLayouts()
{
    CVrxTraceScope trace(kFileId, 71);
    CKepApp* app = KepGetApp();
    const bool wide = (app != nullptr ? app->GetGeneralItem(kItemFlatFrames, 0) : 0) == 0;
    auto* layout = new CKepViewLayout(wide);
    const uint32_t transport = LayoutItem(kItemTransport, kPlaceTop);
    if (GetTransportBar() != nullptr && (transport == kPlaceTop || transport == kPlaceBottom))
        layout->AddItem(GetTransportBar(), transport == kPlaceTop ? 2 : 4, 0, 0);
    const int size = int(LayoutItem(kItemGridSize, 40));
    const bool gridTop = LayoutItem(kItemGridSide, kPlaceTop) == kPlaceTop;
    QWidget* editor = GetCurrentEditor();
    if (editor == nullptr)
        editor = GetCurrentChooser();
    if (editor != nullptr) {
        // Beside an editor or chooser the grid gets a stored size, with 40 in place of zero or a
        // negative value. Without either control it is added below with no size of its own.
        layout->AddItem(GetGrid(), gridTop ? 2 : 4, 2, size > 0 ? size : 40);
        const uint32_t barPlace = LayoutItem(kItemSegmentBar, kPlaceTop);
        if (segmentBar_ != nullptr && GetCurrentEditor() != nullptr && barPlace != kBarHidden)
            layout->AddItem(segmentBar_, barPlace == kPlaceBottom ? 4 : 2, 0, 0);
        // The relation panel belongs to choosers only. It is created here on first need, and
        // hidden when a segment editor takes over, because leaving it out of the new layout is not
        // relied on to hide it.
        if (GetCurrentEditor() == nullptr) {
            const int panelSize = int(LayoutItem(kItemPanelSize, 30));
            layout->AddItem(GetRelationPanel(), LayoutItem(kItemPanelSide, 0x80000) == kPlaceRight ? 3 : 1, 1,
                            panelSize > 0 ? panelSize : 30);
        } else if (relationPanel_ != nullptr) {
            relationPanel_->hide();
        }
        // The pattern bar gets a place only beside a chooser and while nothing plays. This makes
        // the layout depend on IsPlaying, which is why OnPlayStarted and OnPlayStopped build it
        // again.
        if (GetCurrentEditor() == nullptr && barPlace != kBarHidden && !IsPlaying())
            layout->AddItem(GetPatternBar(), barPlace == kPlaceBottom ? 4 : 2, 0, 0);
        else if (patternBar_ != nullptr && GetCurrentEditor() == nullptr)
            patternBar_->hide();
        layout->AddItem(editor, 0, 2, 0);
    } else {
        layout->AddItem(GetGrid(), 0, 2, 0);
    }
    GetView()->SetLayout(kLayoutId, layout);
}

bool CRynSectionTrackZone::CanActivate(int group, int entry)
{
    CVrxTraceScope trace(kFileId, 72);
    // The track and the followed cell are dropped even if the base then refuses the activation.
    // OnActivate takes the track from the grid again.
    currentTrack_ = 0;
    shownHarmonyCell_ = KEP_NONE;
    return CRynSectionZone::CanActivate(group, entry);
}

void CRynSectionTrackZone::OnActivate(int group, int entry)
{
    CVrxTraceScope trace(kFileId, 1);
    // The song may have changed while another zone was shown: the segment an editor still holds
    // may be gone, so none is laid out again before UpdateEditors hands it the cursor's cell.
    ClearEditors();
    // The track must be known before CreateLayouts, which picks the controls by its kind. The
    // harmony controls let go of their cell before they are laid out.
    SetCurrentTrack(GetGrid()->HasSection() ? GetGrid()->GetCursorTrack() : 0);
    ForgetHarmonyCell();
    CreateLayouts();
    CRynSectionZone::OnActivate(group, entry);
    // Coming to the view while the song plays, a harmony track shows what is playing at once.
    if (IsPlaying())
        shownHarmonyCell_ = PlayedCell();
    // This comes last, when the layout stands and the followed cell is known. If PlayedCell found
    // none, shownHarmonyCell_ is KEP_NONE and the cursor's cell is shown.
    UpdateEditors(true, nullptr);
}

void CRynSectionTrackZone::ClearEditors()
{
    CVrxTraceScope trace(kFileId, 73);
    for (CRynSegmentCtrl* editor : {lyricEditor_, melodyEditor_, rhythmEditor_, drumEditor_})
        if (editor != nullptr)
            editor->ClearSegment();
}

// Looks up which window the layout item holds and returns the setting that stores its size. The
// result 0 means that the divider is not this zone's, and both callers then leave it to the base.
uint16_t CRynSectionTrackZone::DividerSetting(int item) const
{
    CVrxTraceScope trace(kFileId, 74);
    // The grid's divider keeps its height, the relation panel's its width.
    const CKepViewLayout* layout = GetView()->GetLayout(kLayoutId);
    const KepLayoutItem* entry = layout != nullptr ? layout->GetItem(item) : nullptr;
    if (entry == nullptr)
        return 0;
    if (entry->window == GetGrid())
        return kItemGridSize;
    // The test for null keeps an item without a window from matching a panel that has not been
    // created.
    if (relationPanel_ != nullptr && entry->window == relationPanel_)
        return kItemPanelSize;
    return 0;
}

bool CRynSectionTrackZone::GetDividerLimits(uint32_t& limits, uint16_t layoutId, int item)
{
    CVrxTraceScope trace(kFileId, 75);
    const uint16_t setting = layoutId == kLayoutId ? DividerSetting(item) : 0;
    if (setting == 0)
        return CRynSectionZone::GetDividerLimits(limits, layoutId, item);
    const KepLayoutItemDef* def = CKepLayoutSettings::GetItemDef(setting);
    limits = def != nullptr ? def->maskOrRange : kKepDefaultDividerLimits;
    return true;
}

void CRynSectionTrackZone::OnDividerMoved(uint16_t layoutId, int item, int percent)
{
    CVrxTraceScope trace(kFileId, 76);
    const uint16_t setting = layoutId == kLayoutId ? DividerSetting(item) : 0;
    // Unlike the zone's own dividers, which are only stored, foreign ones go to the base and leave
    // the settings alone.
    if (setting == 0) {
        CRynSectionZone::OnDividerMoved(layoutId, item, percent);
        return;
    }
    if (CRynConfigManager* store = Store())
        store->SetLayoutItem(setting, uint32_t(percent));
}

// Gives the current editor its view settings, colours and tool, each from the stored settings
// where they exist and from built-in values otherwise. The editor must already hold a segment, so
// UpdateEditors calls this after SetSegment. A null tool selects tool 0; callers that want to keep
// the tool in use pass it in.
void CRynSectionTrackZone::ApplySegmentView(const uint32_t* tool)
{
    CVrxTraceScope trace(kFileId, 77);
    CRynSegmentCtrl* editor = GetCurrentEditor();
    if (editor == nullptr || !editor->HasSegment())
        return;
    RynSegmentView view = DefaultSegmentView();
    const CKepEventKernel* defaults = nullptr;
    if (CRynConfigManager* store = Store())
        if (const CRynSegmentSettings* settings = store->GetSegmentSettings()) {
            view = settings->GetView(currentTrack_);
            defaults = settings->GetToolDefaults(currentTrack_);
        }
    // This covers both a missing settings object and settings that have no defaults for this
    // track.
    if (defaults == nullptr)
        defaults = BuiltInToolDefaults(CurrentKind());
    CRynSong* song = Song();
    // Only the local copy of the view loses its properties, so the stored settings are unchanged
    // when the protection is lifted.
    if (song != nullptr && song->GetSongSettings().HasProtection(kProtectEdit, false))
        view.properties = 0;
    // The grid's look of the track: its colour element over its background element.
    KepColor fore = 0x404040;
    KepColor back = 0xFFFFFF;
    uint16_t foreElement = 0;
    const CRynSection* section = Section();
    if (song != nullptr && section != nullptr) {
        std::vector<uint16_t> colours;
        std::vector<uint16_t> shades;
        song->GetSongSettings().ListPartDisplayIds(colours, shades);
        // Both lists are read at the track's index in the section. They may be shorter than the
        // track list, and the track may not be found, so the index is checked against each; on
        // failure the dark grey and white set above remain.
        const int index = section->FindTrack(currentTrack_);
        if (index >= 0 && size_t(index) < colours.size() && size_t(index) < shades.size()) {
            foreElement = colours[size_t(index)];
            fore = SegmentElementColour(foreElement, fore);
            back = SegmentElementColour(shades[size_t(index)], back);
        }
    }
    editor->ApplyViewSettings(view, fore, back, foreElement);
    const uint32_t none = 0;
    editor->SetToolState(tool != nullptr ? tool : &none, defaults);
}

namespace {

// Keeps the keyboard focus on a control of the harmony bars through a refresh that greys them.
class HarmonyFocusKeeper {
public:
    // Works as a scope guard: the constructor notes the focus and the destructor gives it back. It
    // must therefore be created before the refresh begins, and then covers every early return of
    // the function.
    HarmonyFocusKeeper(QWidget* bar, QWidget* panel)
        : bar_(bar), panel_(panel)
    {
        CVrxTraceScope trace(kFileId, 106);
        QWidget* focus = QApplication::focusWidget();
        // Focus outside the two bars is not noted, so the destructor leaves it alone.
        if (Inside(focus))
            focus_ = focus;
    }
    // The focus is given back only if it went outside the bars and the old widget still exists, is
    // visible and is enabled. A control that the refresh left greyed for good does not get it.
    ~HarmonyFocusKeeper()
    {
        CVrxTraceScope trace(kFileId, 107);
        // A refresh that moved the focus on within the bars (to a list it opened) keeps that.
        QWidget* now = QApplication::focusWidget();
        if (focus_ != nullptr && now != focus_ && !Inside(now) && focus_->isVisible() && focus_->isEnabled())
            focus_->setFocus(Qt::OtherFocusReason);
    }
    HarmonyFocusKeeper(const HarmonyFocusKeeper&) = delete;
    HarmonyFocusKeeper& operator=(const HarmonyFocusKeeper&) = delete;

private:
    // QWidget::isAncestorOf is false for the widget itself, so only the controls within a bar
    // count, not the bar.
    bool Inside(const QWidget* widget) const
    {
        CVrxTraceScope trace(kFileId, 108);
        return widget != nullptr
            && ((bar_ != nullptr && bar_->isAncestorOf(widget)) || (panel_ != nullptr && panel_->isAncestorOf(widget)));
    }
    // A QPointer turns null when its widget is deleted, so the destructor can test the three after
    // a refresh that destroyed one of them.
    QPointer<QWidget> bar_;
    QPointer<QWidget> panel_;
    QPointer<QWidget> focus_;
};

} // namespace

void CRynSectionTrackZone::UpdateEditors(bool reset, const std::vector<int32_t>* events)
{
    CVrxTraceScope trace(kFileId, 2);
    // The pattern bar and the relation panel are greyed for a moment while they are handed the
    // cell anew: a control of theirs that had the focus (the one just clicked) gets it back, so
    // that the keys and F1 still reach it rather than the grid.
    const HarmonyFocusKeeper focusKeeper(patternBar_, relationPanel_);
    // The tool is read before the editor is handed a new segment, so that ApplySegmentView can set
    // it again. With reset it is not used, and the editor starts with tool 0.
    CRynSegmentCtrl* current = GetCurrentEditor();
    const uint32_t tool = current != nullptr && current->HasSegment() ? current->GetCurrentTool() : 0;
    for (CRynSegmentCtrl* editor : {lyricEditor_, melodyEditor_, rhythmEditor_, drumEditor_}) {
        if (editor != nullptr && editor != current)
            editor->ClearSegment();
    }
    // The menus follow the kind of the track now shown: the Segment menu offers the editor's
    // tools and events only beside a segment editor.
    if (reset)
        if (CKepApp* app = KepGetApp())
            app->SyncFrameToZone();
    // What the pattern bar and the relation panel borrowed may be gone after the edit that
    // called here, and the chooser below can repaint them before they are handed the cell anew.
    ForgetHarmonyCell();
    CRynSong* song = Song();
    CRynSection* section = Section();
    const RynCell cell = GetGrid()->HasSection() ? GetGrid()->GetCursor() : kRynNoneCell;
    // These returns come after the other editors were cleared and the harmony controls let go, so
    // they leave none of those with an old segment.
    if (song == nullptr || section == nullptr || !GetGrid()->HasSection())
        return;
    if (cell.track == KEP_NONE || cell.segment == KEP_NONE)
        return;
    // A song or layout just replaced can put the cursor on a track the zone has not taken yet: its
    // editors and chooser still belong to the track before, and show nothing of this one.
    if (section->GetTrackId(cell.track) != currentTrack_) {
        if (current != nullptr)
            current->ClearSegment();
        return;
    }
    const bool isProtected = song->GetSongSettings().HasProtection(kProtectEdit, false);
    if (current != nullptr) {
        // While the track plays, the editor follows it through the whole section: it shows the
        // track's cells rendered into one segment, as it sounds.
        const CRynSongView* view = GetSongView();
        // The rendered copy counts only if it was made for the current track; one for another
        // track would show the wrong events.
        const CRynSegment* rendered =
            view != nullptr && view->GetRenderedTrackId() == currentTrack_ ? view->GetRenderedTrack() : nullptr;
        const CRynSegment* segment = rendered != nullptr ? rendered : section->GetSegment(cell.track, cell.segment);
        const RynPartRecord* part = section->GetParts().Lookup(currentTrack_);
        if (segment == nullptr || part == nullptr) {
            current->ClearSegment();
            return;
        }
        // Describes where the cell stands in the section. The cell's own values are taken first
        // and then overwritten if a rendered track is shown.
        SegmentPlacement placement = RynCellPlacement(*section, cell);
        KepRange span = section->GetSegmentRange(cell.track, cell.segment);
        // The rendered segment covers the whole section and is no cell: it has no cell index and
        // no repeat or style source, and its span starts at tick 0. In a section of 8 bars it goes
        // from bar 0 to bar 7.
        if (rendered != nullptr) {
            placement.segmentKind = uint8_t(rendered->GetKind());
            placement.repeatSource = nullptr;
            placement.autostyleSource = nullptr;
            placement.cellIndex = KEP_NONE;
            placement.firstBar = 0;
            placement.lastBar = section->GetBarCount() - 1;
            span = {0, rendered->GetLength()};
        }
        // The editor's cursor must lie inside what it shows. For a cell over bars 4 to 7, a grid
        // cursor in bar 5 gives 5, and one outside that range gives 4.
        const int32_t cursorBar =
            cell.bar >= placement.firstBar && cell.bar <= placement.lastBar ? cell.bar : placement.firstBar;
        CRynLinkContext harmony;
        // A second link of 0 means no linked track, and LinkTrack is then not called. It can also
        // fail, so the editor gets the harmony only when linked is true.
        const bool linked = part->secondLink != 0 && section->LinkTrack(harmony, part->secondLink, span);
        harmony.SetLinkFlags(uint16_t(part->linkFlags & RYN_LINK2_GROUP));
        // The segment editor draws the linked harmony in that track's own colours.
        SetHarmonyColours(harmony, part->secondLink);
        // The range from a linked track, if there is one, goes before the part's own setting.
        const CKepEventKernel* linkedRange = section->GetParts().GetLinkedRange(currentTrack_);
        const CKepEventKernel* setting = linkedRange != nullptr ? linkedRange : &part->rangeSetting;
        // A rendered copy has no cell to write an edit back to.
        current->SetSegment(segment, part, setting, placement, cursorBar, linked ? &harmony : nullptr,
                            isProtected || rendered != nullptr, 0x8000);
        ApplySegmentView(reset ? nullptr : &tool);
        // The record mode is switched only when it differs from the play state, so a refresh
        // during playback does not start it anew.
        if (current->IsRecording() != IsPlaying())
            current->SetRecordMode(IsPlaying());
        // The indices count events of the segment just handed over, so they can be applied only
        // after SetSegment.
        if (events != nullptr && !events->empty())
            current->ReplaceSegment(nullptr, events);
        // The tool list is built from the editor in its new state, so the bar has to come after
        // SetSegment and ApplySegmentView.
        if (segmentBar_ != nullptr) {
            CKepToolList tools;
            current->BuildToolList(tools, true);
            const uint32_t image = song->GetSongSettings().GetPartIconId(currentTrack_);
            segmentBar_->SetPart(currentTrack_, part->name, image, tools);
            segmentBar_->OnUpdateControls();
        }
        return;
    }
    if (CRynMatrixCtrl* chooser = GetCurrentChooser()) {
        const bool chords = CurrentKind() == 1;
        // The cell being played goes before the cursor's cell. KEP_NONE means that playback is not
        // being followed.
        const int32_t shown = shownHarmonyCell_ != KEP_NONE ? shownHarmonyCell_ : cell.segment;
        const CRynSegment* segment = section->GetSegment(cell.track, shown);
        // A repeat cell has the pattern of its source selected. The cell style below still looks
        // at the shown cell itself, so that a repeat can be told from a cell with the same harmony
        // of its own.
        const CRynSegment* source = section->GetSegment(cell.track, HarmonySourceCell(*section, cell.track, shown));
        CRynApp* app = GetRynApp();
        chooser->SetData(false, false, true, app != nullptr ? app->GetActiveFormulas(chords) : nullptr);
        chooser->SetLabelOptions(false, false);
        chooser->SetCellStyle(true, segment == nullptr || segment->GetFillMode() != CRynSegment::kFillRepeat,
                              IsPlaying() || isProtected);
        MarkPartnerPatterns(*chooser, shown);
        chooser->SelectPattern(source != nullptr ? source->GetPattern() : 0);
        UpdatePatternBar(shown, isProtected);
    }
}

// Works on the same formula list that SetData has just given the chooser, so the counts fit its
// cells. Nothing is marked when the section, the formulas or the shown cell are missing, or when
// no partner is found.
void CRynSectionTrackZone::MarkPartnerPatterns(CRynMatrixCtrl& chooser, int32_t shownCell)
{
    CVrxTraceScope trace(kFileId, 78);
    // The chords or scales that fit the linked harmony track over the cell are marked.
    const CRynSection* section = Section();
    CRynApp* app = GetRynApp();
    const bool chords = CurrentKind() == 1;
    const CRynFormulaSettings* types = app != nullptr ? app->GetActiveFormulas(chords) : nullptr;
    if (section == nullptr || types == nullptr || shownCell == KEP_NONE)
        return;
    CKepValueMap counts;
    const RynPartnerMarks marks =
        RynFindPartnerPatterns(*section, GetGrid()->GetCursor().track, shownCell, chords, 0xFFFF, *types, counts);
    if (marks.found)
        chooser.SetCellCounts(&counts, true, marks.reference, marks.colour, 0);
}

CRynPatternBar* CRynSectionTrackZone::GetPatternBar()
{
    CVrxTraceScope trace(kFileId, 79);
    // Created on first use and hidden at once, so it does not appear before CreateLayouts gives it
    // a place. Tracks without harmony may never need it.
    if (patternBar_ == nullptr) {
        // The view owns it through its parent.
        patternBar_ = new CRynPatternBar(GetSongView());
        patternBar_->Create(GetSongView(), kPatternBarId);
        patternBar_->hide();
    }
    return patternBar_;
}

bool CRynSectionTrackZone::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 80);
    switch (id) {
    case 0xD000: // display colours and fonts
    case 0xD004: // staff labels and matrix headings
    case 0xD100: // chord types
    case 0xD101: // scale types
    case 0xD103: // note names
    case 0xD108:
    case 0xD109:
    case 0xD10C:
        // The bar's colours follow the display elements even where no cell is shown in it.
        if (id == 0xD000 && patternBar_ != nullptr)
            patternBar_->OnSettingsChanged();
        // The cell is handed over before the relation panel redraws, because the panel may still
        // hold segments from before the change.
        UpdateEditors(false, nullptr);
        if (relationPanel_ != nullptr) {
            if (id == 0xD000 || id == 0xD004)
                relationPanel_->OnSettingsChanged();
            else
                relationPanel_->RefreshStaff();
        }
        return false;
    case 0xD003: // layout settings
        CreateLayouts();
        // The relation panel moved to the other side puts the chord half next to the chooser
        // there and then, not only when the next cell is shown.
        if (relationPanel_ != nullptr && (CurrentKind() == 1 || CurrentKind() == 3) &&
            relationPanel_->IsPlacementRight() != (LayoutItem(kItemPanelSide, 0x80000) == kPlaceRight))
            UpdateEditors(false, nullptr);
        return false;
    case 0xD106: // song structure changed
    case 0xD107: // song replaced
        // The cursor may now stand on another track, or one of another kind: its editor is laid
        // out and handed the cell, as when the view is first shown.
        SetCurrentTrack(GetGrid()->HasSection() ? GetGrid()->GetCursorTrack() : 0);
        ForgetHarmonyCell();
        CreateLayouts();
        UpdateEditors(true, nullptr);
        return false;
    case 0xD104: // segment view settings
    case 0xD105: // segment definitions
        // The editor keeps the tool in use; the view and defaults are taken again.
        if (CRynSegmentCtrl* editor = GetCurrentEditor(); editor != nullptr && editor->HasSegment()) {
            // The tool is copied first, as applying the view sets the tool state again.
            const uint32_t tool = editor->GetCurrentTool();
            ApplySegmentView(&tool);
        }
        return false;
    case 0xD005: // colour scheme and gradients
        if (relationPanel_ != nullptr)
            relationPanel_->ApplyColorScheme();
        return false;
    default:
        return CRynSectionZone::OnCmdMsg(id);
    }
}

CRynPatrelPanel* CRynSectionTrackZone::GetRelationPanel()
{
    CVrxTraceScope trace(kFileId, 81);
    if (relationPanel_ == nullptr) {
        relationPanel_ = new CRynPatrelPanel(GetSongView());
        relationPanel_->Create(GetSongView(), kRelationPanelId);
        relationPanel_->hide();
    }
    return relationPanel_;
}

// Fills the pattern bar and the relation panel for one harmony cell. The event and the segments
// they get are borrowed from the section, so this must run again after each change to it, or
// ForgetHarmonyCell in its place.
void CRynSectionTrackZone::UpdatePatternBar(int32_t shownCell, bool isProtected)
{
    CVrxTraceScope trace(kFileId, 82);
    CRynSection* section = Section();
    const CRynSong* song = Song();
    const RynCell cell = GetGrid()->GetCursor();
    if (section == nullptr || cell.track == KEP_NONE || shownCell == KEP_NONE) {
        ForgetHarmonyCell();
        return;
    }
    const CRynSegment* segment = section->GetSegment(cell.track, shownCell);
    // Whether the cell repeats is taken from the shown cell, the event from its source. The bar
    // can thus show the harmony that sounds and still know that the cell has none of its own.
    const bool repeats = segment != nullptr && segment->GetFillMode() == CRynSegment::kFillRepeat;
    const CRynSegment* source = section->GetSegment(cell.track, HarmonySourceCell(*section, cell.track, shownCell));
    // A missing or empty source gives a null event; otherwise the first event stands for the cell.
    const CKepEventKernel* event = source != nullptr && !source->IsEmpty() ? source->GetEvent(0) : nullptr;
    CRynInverter inverter;
    const bool chords = CurrentKind() == 1;
    // The inverter is prepared only for chords. If that fails, or for a scale, the bar gets null.
    const bool voiced = chords && section->PrimeInverter(inverter, shownCell);
    GetPatternBar()->SetEvent(event, currentTrack_, repeats, IsPlaying() || isProtected, voiced ? &inverter : nullptr);
    // The chord and the scale in force over the cell's span.
    const KepRange span = section->GetSegmentRange(cell.track, shownCell);
    CRynLinkContext contexts[2];
    bool found[2] = {false, false};
    // Half the kind, rounded down, is the array index: kind 1, the chords, goes to slot 0 and kind
    // 3, the scales, to slot 1. A context without items counts as not found, even if the link
    // itself worked.
    for (int kind : {1, 3}) {
        const int track = section->GetParts().FindKind(kind);
        if (track != KEP_NONE)
            found[kind / 2] = section->LinkTrack(contexts[kind / 2], section->GetTrackId(track), span) &&
                              contexts[kind / 2].GetItemCount() > 0;
    }
    const uint32_t icon = song != nullptr ? song->GetSongSettings().GetPartIconId(currentTrack_) : 0;
    GetRelationPanel()->SetCell(chords, LayoutItem(kItemPanelSide, 0x80000) == kPlaceRight, IsPlaying(),
                                IsPlaying() || isProtected, icon, found[0] ? &contexts[0] : nullptr,
                                found[1] ? &contexts[1] : nullptr);
}

// The pattern bar keeps the shown event and the relation panel the chord and scale segments
// in force, both borrowed from the section. An edit may free them, so whenever the zone does
// not show a harmony cell anew they let go, and nothing reads them while they are hidden.
void CRynSectionTrackZone::ForgetHarmonyCell()
{
    CVrxTraceScope trace(kFileId, 83);
    if (patternBar_ != nullptr)
        patternBar_->SetEvent(nullptr, currentTrack_, false, true, nullptr);
    // The panel is passed its own present side, so letting go of the cell does not move it to the
    // other one.
    if (relationPanel_ != nullptr)
        relationPanel_->SetCell(CurrentKind() == 1, relationPanel_->IsPlacementRight(), IsPlaying(), true, 0,
                                nullptr, nullptr);
}

// Turns a change in the pattern bar into a new segment for the cursor's cell. The copy is finished
// before the undo step opens, so the early returns leave neither a transaction nor a half-made
// change.
bool CRynSectionTrackZone::OnPatternBarNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 84);
    CRynSong* song = Song();
    CRynSection* section = Section();
    if (patternBar_ == nullptr || song == nullptr || section == nullptr)
        return false;
    if (code != CRynPatternBar::kRootNameChanged && code != CRynPatternBar::kBassChanged &&
        code != CRynPatternBar::kVoicingChanged && code != CRynPatternBar::kCustomVoicing)
        return false;
    const RynCell cell = GetGrid()->GetCursor();
    const CRynSegment* target = section->GetSegment(cell.track, cell.segment);
    // A repeating cell shows the harmony it plays; an edit gives the cell that harmony of its own.
    const CRynSegment* current = section->GetSegment(cell.track, HarmonySourceCell(*section, cell.track, cell.segment));
    // True means handled without a change. CheckEditAllowed is asked last, so it is not consulted
    // when there is no harmony to edit.
    if (current == nullptr || current->IsEmpty() || !song->CheckEditAllowed(kProtectEdit, true))
        return true;
    std::unique_ptr<CRynSegment> copy = section->GetTrackArray(cell.track)->CreateSegment();
    // The copy comes from the track's own array and must be of the source's kind before it can
    // take its contents.
    if (copy->GetKind() != current->GetKind()) {
        AssertFail(1361);
        return true;
    }
    copy->Copy(*current, false);
    // The contents come from the source but the length from the edited cell: if a chord of four
    // bars is repeated by a cell of one bar, the copy gets one bar. The target can't be null here,
    // since a cell without a segment is its own source and has already returned.
    copy->SetLength(target->GetLength(), section->GetTicksPerQuarter());
    copy->SetFillMode(CRynSegment::kFillEvents);
    auto* chord = dynamic_cast<CRynChordSegment*>(copy.get());
    const CRynPitchArray& voicing = patternBar_->GetVoicing();
    switch (code) {
    case CRynPatternBar::kRootNameChanged:
        copy->SetRoot(patternBar_->GetRootName());
        break;
    case CRynPatternBar::kBassChanged:
        if (chord == nullptr)
            return true;
        chord->SetBass(patternBar_->GetBass());
        break;
    default:
        if (chord == nullptr)
            return true;
        // The bass follows the first pitch of the voicing only for kVoicingChanged with a voicing
        // that is not empty; otherwise it is set to 128. An empty voicing is passed as null.
        chord->SetBass(code == CRynPatternBar::kVoicingChanged && !voicing.IsEmpty() ? voicing.GetAt(0) : 128);
        chord->SetVoicing(voicing.IsEmpty() ? nullptr : &voicing);
        break;
    }
    CommitEdits();
    BeginEdit(kOpPatternBarEdit, false);
    const RynCellRange changed = section->SetSegment(cell.track, cell.segment, *copy);
    // The selection is read after SetSegment, so that the undo step ends with the state the edit
    // left behind.
    RynSongSelection after;
    GetSelection(after);
    EndEdit(false, after);
    song->SetModifiedFlag(true);
    // A new root name is not played; a changed bass or voicing is.
    if (code != CRynPatternBar::kRootNameChanged)
        PreviewCell(cell);
    RaiseOtherRefreshLevels(2);
    // SetSegment may have freed the segment that the bars were borrowing, so they are handed the
    // cell anew here.
    UpdateEditors(false, nullptr);
    GetGrid()->InvalidateRange(changed);
    return true;
}

bool CRynSectionTrackZone::OnGridNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 85);
    // The counterpart of kScrolled in OnEditorNotify: each side scrolls the other to its centre
    // tick.
    if (code == RYN_SCN_HSCROLL) {
        if (CRynSegmentCtrl* editor = GetCurrentEditor())
            editor->ScrollToTick(GetGrid()->GetCentreTick());
    }
    const bool handled = CRynSectionZone::OnGridNotify(code);
    if (code == RYN_SCN_CURSOR) {
        const uint16_t track = GetGrid()->GetCursorTrack();
        // The layout depends on the track's kind, so a new track needs the full rebuild. A move
        // within the track only hands over another cell and keeps the editor's tool.
        if (track != currentTrack_) {
            SetCurrentTrack(track);
            CreateLayouts();
            UpdateEditors(true, nullptr);
        } else {
            UpdateEditors(false, nullptr);
        }
    }
    return handled;
}

bool CRynSectionTrackZone::OnControlCommand(int id, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 86);
    // The base has first choice of every notification. After that, the id decides which control it
    // came from.
    if (CRynSectionZone::OnControlCommand(id, code))
        return true;
    CRynSegmentCtrl* editor = GetCurrentEditor();
    if (editor != nullptr && id == editor->GetDlgCtrlID())
        return OnEditorNotify(code);
    CRynMatrixCtrl* chooser = GetCurrentChooser();
    if (chooser != nullptr && id == chooser->GetDlgCtrlID())
        return OnChooserNotify(code);
    if (patternBar_ != nullptr && id == kPatternBarId)
        return OnPatternBarNotify(code);
    if (relationPanel_ != nullptr && patternBar_ != nullptr && id == kRelationPanelId &&
        (code == CRynPatrelPanel::kRaise || code == CRynPatrelPanel::kLower)) {
        // The inversion buttons belong to chord cells; a step posted just before the cursor
        // moved on to a scale cell has no chord to act on.
        if (patternBar_->IsChord())
            patternBar_->StepBass(code == CRynPatrelPanel::kRaise);
        return true;
    }
    return false;
}

bool CRynSectionTrackZone::OnEditorNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 3);
    CRynSegmentCtrl* editor = GetCurrentEditor();
    CRynSong* song = Song();
    CRynSection* section = Section();
    if (editor == nullptr || song == nullptr || section == nullptr)
        return false;
    // The grid's cursor tells which cell an edit belongs to; the editor does not report a cell of
    // its own.
    const RynCell cell = GetGrid()->GetCursor();
    switch (code) {
    case CRynSegmentCtrl::kScrolled:
        GetGrid()->ScrollToTick(editor->GetCentreTick());
        return true;
    case CRynSegmentCtrl::kViewChanged:
        StoreView(editor->GetViewSettings());
        return true;
    case CRynSegmentCtrl::kDefaultsChanged:
        if (CRynApp* app = GetRynApp())
            app->SetSegmentDefinition(currentTrack_, editor->GetToolEventDefaults());
        return true;
    case CRynSegmentCtrl::kSegmentChanged: {
        const CRynSegment* changed = editor->GetSegment();
        if (changed == nullptr || cell.track == KEP_NONE)
            return true;
        if (!song->CheckEditAllowed(kProtectEdit, true)) {
            // The editor's copy goes back to what the song holds.
            UpdateEditors(false, nullptr);
            return true;
        }
        // The event selections are kept in members because the undo manager is given their
        // addresses. The snapshot selection belongs to the state before the edit, the current one
        // to the state after it.
        eventsBefore_ = editor->GetSnapshotSelection();
        eventsAfter_ = editor->GetSelection();
        RynSongSelection before;
        // The base version is called on purpose: this zone's own GetSelection would also write
        // eventsAfter_ and attach it as the list.
        CRynSectionZone::GetSelection(before);
        song->GetUndoManager().BeginTransaction(kOpEditorEdit, GetCurrentSection(), before.cursor, before.range,
                                                &eventsBefore_);
        // The event flags are cleared on a clone, so the song gets clean events while the editor's
        // segment keeps its flags.
        std::unique_ptr<CRynSegment> copy = RynCloneSegment(*changed);
        for (int i = 0; i < copy->GetCount(); ++i)
            copy->GetEvent(i)->ClearFlags();
        // The start and the number of cells must be read before SetEditedSegment, which can divide
        // the cell. A different count afterwards is how the split is noticed.
        const int32_t oldStart = section->GetSegmentRange(cell.track, cell.segment).first;
        const int cellsBefore = section->GetSegmentCount(cell.track);
        int edited = cell.segment;
        const RynCellRange range = section->SetEditedSegment(cell.track, cell.segment, *copy, edited);
        RynCell after = before.cursor;
        const bool split = section->GetSegmentCount(cell.track) != cellsBefore;
        if (split) {
            // Only the edited bars left the style: the editor goes on with their new cell, its
            // selection counted from that cell's first event.
            const KepRange now = section->GetSegmentRange(cell.track, edited);
            const int skipped = copy->FindTime(now.first - oldStart);
            const int count = section->GetSegment(cell.track, edited)->GetCount();
            std::vector<int32_t> kept;
            // Events before the new cell are subtracted, and indices outside it dropped. With 6
            // events skipped and 4 in the new cell, index 7 becomes 1, while 5 and 10 are left
            // out.
            for (int32_t index : eventsAfter_)
                if (index - skipped >= 0 && index - skipped < count)
                    kept.push_back(index - skipped);
            eventsAfter_ = kept;
            int firstBar = 0;
            int lastBar = 0;
            section->GetSegmentBars(cell.track, edited, firstBar, lastBar);
            // The editor's cursor goes before the grid's, and the result is clamped to the edited
            // cell. If that covers bars 4 to 5, bar 7 becomes 5.
            const int bar = editor->GetCursor() != KEP_NONE ? editor->GetCursor() : cell.bar;
            after = RynCell{cell.track, edited, std::clamp(bar, firstBar, lastBar)};
        }
        RaiseOtherRefreshLevels(2);
        // After a split the old range may name cells that are now numbered differently, so none is
        // recorded.
        song->GetUndoManager().EndTransaction(GetCurrentSection(), after, split ? kRynNoneCellRange : before.range,
                                              &eventsAfter_);
        song->SetModifiedFlag(true);
        GetGrid()->InvalidateRange(range);
        // Without a split the editor already shows the change and only the grid is redrawn. With
        // one, its cell has a new index and extent, so the cursor moves there before the editor is
        // handed the cell.
        if (split) {
            GetGrid()->SetSelection(after, kRynNoneCellRange, false);
            UpdateEditors(false, &eventsAfter_);
        }
        return true;
    }
    case CRynSegmentCtrl::kCursorChanged:
        // The editor may show more than the cell (the whole track while it plays): the cursor
        // goes to whichever cell of the track holds the bar.
        if (cell.track != KEP_NONE && editor->GetCursor() >= 0 && editor->GetCursor() < section->GetBarCount()) {
            // The bar is checked against the section first, and a place without a cell leaves the
            // cursor where it is.
            const RynCell target = section->CellAtBar(cell.track, editor->GetCursor(), false);
            if (!target.IsNone())
                GetGrid()->SetSelection(target, kRynNoneCellRange, false);
        }
        return true;
    case CRynSegmentCtrl::kStripClicked:
        FollowStripClick(*editor);
        return true;
    case CRynSegmentCtrl::kSelectionChanged:
    case CRynSegmentCtrl::kToolChanged:
        UpdateTransport();
        if (segmentBar_ != nullptr)
            segmentBar_->OnUpdateControls();
        return true;
    default:
        return false;
    }
}

// Takes the clicked tick from the editor, looks up the track that the part's second link names and
// moves the cursor to its cell there. A missing part or tick is passed over quietly, while a link
// that leads to no track raises an assertion.
void CRynSectionTrackZone::FollowStripClick(CRynSegmentCtrl& editor)
{
    CVrxTraceScope trace(kFileId, 61);
    // The grid's cursor goes to the linked track's cell at the clicked place.
    const CRynSection* section = Section();
    const int32_t tick = editor.TakeClickedTick();
    const RynPartRecord* part = section != nullptr ? section->GetParts().Lookup(currentTrack_) : nullptr;
    if (part == nullptr || tick == KEP_NONE)
        return;
    const int track = part->secondLink != 0 ? section->FindTrack(part->secondLink) : KEP_NONE;
    if (track < 0) {
        AssertFail(1275);
        return;
    }
    const RynCell cell = section->CellAt(track, tick);
    if (!cell.IsNone())
        GetGrid()->SetSelection(cell, kRynNoneCellRange, true);
}

bool CRynSectionTrackZone::OnChooserNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 87);
    CRynMatrixCtrl* chooser = GetCurrentChooser();
    CRynSong* song = Song();
    CRynSection* section = Section();
    // Listening to a pattern changes nothing, so it needs neither a song nor permission to edit.
    if (code == RYN_MXN_AUDITION && chooser != nullptr) {
        PreviewValue(chooser->GetAuditionPattern());
        return true;
    }
    if (code != kChooserPicked || chooser == nullptr || song == nullptr || section == nullptr)
        return false;
    const RynCell cell = GetGrid()->GetCursor();
    const CRynSegment* current = section->GetSegment(cell.track, cell.segment);
    if (current == nullptr || !song->CheckEditAllowed(kProtectEdit, true))
        return true;
    std::unique_ptr<CRynSegment> copy = section->GetTrackArray(cell.track)->CreateSegment();
    // The copy starts from the cursor's cell, not from a repeat's source, and kFillEvents makes
    // the cell hold events of its own. The picked pattern is put in before the undo step opens.
    copy->Copy(*current, false);
    copy->SetFillMode(CRynSegment::kFillEvents);
    copy->SetPattern(chooser->GetSelectedPattern());
    BeginEdit(kOpPickPattern, false);
    const RynCellRange changed = section->SetSegment(cell.track, cell.segment, *copy);
    RynSongSelection after;
    GetSelection(after);
    EndEdit(false, after);
    song->SetModifiedFlag(true);
    RaiseOtherRefreshLevels(2);
    song->UpdateFormulaSets();
    UpdateEditors(false, nullptr);
    GetGrid()->InvalidateRange(changed);
    // The preview comes after the edit, so it plays the new pattern.
    PreviewCell(cell);
    return true;
}

void CRynSectionTrackZone::StoreRecordView(uint16_t trackId, const RynSegmentView& view)
{
    CVrxTraceScope trace(kFileId, 88);
    // The shown track goes through StoreView, which also applies the view to the open editor. For
    // another track there is nothing to redraw here.
    if (trackId == currentTrack_)
        StoreView(view);
    else
        CRynSectionZone::StoreRecordView(trackId, view);
}

// Stores the view through the app, or directly in the settings when there is no app. It then
// applies the stored view to the editor, with the tool kept, and refreshes the segment bar, so
// callers need not do either.
void CRynSectionTrackZone::StoreView(const RynSegmentView& view)
{
    CVrxTraceScope trace(kFileId, 89);
    if (CRynApp* app = GetRynApp())
        app->SetSegmentView(currentTrack_, &view);
    else if (CRynConfigManager* store = Store())
        store->SetSegmentView(currentTrack_, &view);
    CRynSegmentCtrl* editor = GetCurrentEditor();
    const uint32_t tool = editor != nullptr ? editor->GetCurrentTool() : 0;
    ApplySegmentView(&tool);
    if (segmentBar_ != nullptr)
        segmentBar_->OnUpdateControls();
}

// Puts a separator and two popups behind the placeholder item. A null before, when the placeholder
// is the last item, makes Qt append them. The popups start with a single command, and their
// contents are built each time they open.
void CRynSectionTrackZone::FillSegmentMenu(QMenu* menu, int position)
{
    CVrxTraceScope trace(kFileId, 104);
    if (GetCurrentEditor() == nullptr)
        return;
    // The editor's tools and its event menu, refilled each time they open.
    QAction* before = position + 1 < menu->actions().size() ? menu->actions()[position + 1] : nullptr;
    CKepApp* app = KepGetApp();
    // Returns one field of a text divided by bars, or an empty string when there are too few. From
    // "Tools|Pick a tool", index 0 gives "Tools", index 1 gives "Pick a tool" and index 2 gives
    // nothing.
    const auto field = [](const std::string& list, size_t index) {
        size_t start = 0;
        for (size_t i = 0; i < index && start != std::string::npos; ++i)
            start = list.find('|', start) == std::string::npos ? std::string::npos : list.find('|', start) + 1;
        if (start == std::string::npos)
            return std::string();
        const size_t end = list.find('|', start);
        return list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    menu->insertSeparator(before);
    for (const auto& [stringId, command, tools] : {std::tuple{kStrToolsMenu, kFirstEditorCommand + 16, true},
                                                   std::tuple{kStrEventsMenu, kFirstEditorCommand + 5, false}}) {
        const std::string texts = app != nullptr ? app->LoadExpandedString(int(stringId)) : KepLoadString(stringId);
        // The menu owns the popup. The popup is also the context object of both connections, so
        // they end with it; the zone is captured by pointer and must live as long.
        auto* popup = new QMenu(QString::fromStdString(Cp1252ToUtf8(field(texts, 0))), menu);
        KepAppendMenuCommand(popup, command, field(texts, 1));
        menu->insertMenu(before, popup);
        // The menu is built again when the track's kind changes; while a song plays, or while
        // the editor holds no segment, the two popups are greyed.
        QObject::connect(menu, &QMenu::aboutToShow, popup, [this, popup] {
            // The editor is looked up when the menu opens, not when it is built, because the
            // current track may have changed in between.
            CRynSegmentCtrl* editor = GetCurrentEditor();
            popup->menuAction()->setEnabled(editor != nullptr && editor->HasSegment() && !IsPlaying());
        });
        QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup, isTools = tools] {
            CRynSegmentCtrl* editor = GetCurrentEditor();
            if (editor == nullptr || !editor->HasSegment() || IsPlaying()) {
                // Everything but the first command is removed, so no entry from an earlier opening
                // stays behind.
                while (popup->actions().size() > 1)
                    popup->removeAction(popup->actions().back());
                return;
            }
            editor->UpdateToolMenu(popup, isTools);
            KepTakeMenuCommandsFromData(popup);
        });
    }
}

void CRynSectionTrackZone::FillDynamicMenu(QMenu* menu, int position)
{
    CVrxTraceScope trace(kFileId, 91);
    // The item is examined before anything is added to the menu. Position and menu are checked
    // here because the base is called in any case.
    const bool placeholder = menu != nullptr && position >= 0 && position < menu->actions().size() &&
                             KepMenuCommandId(menu->actions()[position]) == kViewPlaceholder;
    if (menu != nullptr && position >= 0 && position < menu->actions().size() &&
        KepMenuCommandId(menu->actions()[position]) == kSegmentPlaceholder)
        FillSegmentMenu(menu, position);
    CRynSectionZone::FillDynamicMenu(menu, position);
    if (!placeholder)
        return;
    // The zoom and grid submenus: a title, one item per step, and the extra command.
    CKepApp* app = KepGetApp();
    // Pairs each value with the command at the same offset: for the horizontal zoom, i = 2 belongs
    // to 59844. UpdateCommand and ExecuteCommand work the step out from the id in the same way.
    const auto submenu = [&](uint32_t stringId, int firstCommand, int count, int extra, auto valueOf) {
        const std::string texts = app != nullptr ? app->LoadExpandedString(int(stringId)) : KepLoadString(stringId);
        std::vector<int32_t> values;
        std::vector<int> commands;
        for (int i = 0; i < count; ++i) {
            values.push_back(valueOf(i));
            commands.push_back(firstCommand + i);
        }
        AddCommandSubmenu(menu, -1, texts, values, commands, extra);
    };
    menu->addSeparator();
    submenu(kStrVZoomMenu, kFirstVZoom, 13, kZoomToHeight, [](int i) { return GetZoomStep(i); });
    submenu(kStrHZoomMenu, kFirstHZoom, 13, kZoomToWidth, [](int i) { return GetZoomStep(i); });
    submenu(kStrGridMenu, kFirstGrid, 7, kSnap, [](int i) { return GridDivisions(i); });
}

bool CRynSectionTrackZone::OnSpaceKey()
{
    CVrxTraceScope trace(kFileId, 92);
    // While syllables are typed the space ends a syllable instead of starting playback.
    if (CurrentKind() == 6 && lyricEditor_ != nullptr && lyricEditor_->HasSegment() &&
        lyricEditor_->GetCurrentTool() != 0)
        return false;
    return CRynSectionZone::OnSpaceKey();
}

// Kinds 1 and 3, a missing track and a cursor without a cell all go to the base. Otherwise the
// cell's first and last bar are returned, whatever range is selected in the grid.
bool CRynSectionTrackZone::GetSelectedBars(int& first, int& last, bool special) const
{
    CVrxTraceScope trace(kFileId, 93);
    // Play Special on a track that is not a harmony track plays the bars of the cursor's cell.
    const CRynSection* section = Section();
    const int kind = CurrentKind();
    if (special && section != nullptr && kind >= 0 && kind != 1 && kind != 3 && GetGrid()->HasSection()) {
        const RynCell cursor = GetGrid()->GetCursor();
        if (cursor.track != KEP_NONE && cursor.segment != KEP_NONE) {
            section->GetSegmentBars(cursor.track, cursor.segment, first, last);
            return true;
        }
    }
    return CRynSectionZone::GetSelectedBars(first, last, special);
}

void CRynSectionTrackZone::GetSelection(RynSongSelection& selection) const
{
    CVrxTraceScope trace(kFileId, 94);
    CRynSectionZone::GetSelection(selection);
    CRynSegmentCtrl* editor = GetCurrentEditor();
    if (editor != nullptr && editor->HasSegment()) {
        // The list points at a member that the next call overwrites, so a caller must use or copy
        // it before another selection is read. The cast is needed because the method is const.
        const_cast<CRynSectionTrackZone*>(this)->eventsAfter_ = editor->GetSelection();
        selection.list = &eventsAfter_;
    }
}

void CRynSectionTrackZone::SetSelection(uint16_t level, const RynCellRange& redraw, const RynSongSelection& selection)
{
    CVrxTraceScope trace(kFileId, 95);
    CRynSectionZone::SetSelection(level, redraw, selection);
    // Read after the base call, which may have moved the cursor to another track.
    const uint16_t track = GetGrid()->HasSection() ? GetGrid()->GetCursorTrack() : 0;
    if (track == currentTrack_) {
        UpdateEditors(false, selection.list);
    } else {
        // An undo can lead to a track of another kind, so the same rebuild as for a cursor move
        // follows. The harmony controls let go first, as the segments they borrowed may be gone.
        SetCurrentTrack(track);
        ForgetHarmonyCell();
        CreateLayouts();
        UpdateEditors(true, selection.list);
    }
}

// Finds the cell of the current track at the play position, or KEP_NONE when there is no section,
// track or view, when another section is playing, or when no position has arrived.
int32_t CRynSectionTrackZone::PlayedCell()
{
    CVrxTraceScope trace(kFileId, 96);
    const CRynSection* section = Section();
    const CRynSongView* view = GetSongView();
    // Until the first position arrives the play has no cell yet.
    if (section == nullptr || currentTrack_ == 0 || view == nullptr || view->GetPositionSection() != GetCurrentSection()
        || view->GetPositionBar() == KEP_NONE || section->GetBarCount() <= 0)
        return KEP_NONE;
    const int track = section->FindTrack(currentTrack_);
    if (track == KEP_NONE)
        return KEP_NONE;
    // The position is kept inside the section: with 8 bars, a position bar of 8 is taken as 7.
    const int bar = std::clamp(view->GetPositionBar(), 0, section->GetBarCount() - 1);
    return section->CellAtBar(track, bar, false).segment;
}

void CRynSectionTrackZone::OnPlayStarted(bool restart)
{
    CVrxTraceScope trace(kFileId, 97);
    CRynSectionZone::OnPlayStarted(restart);
    // A restart keeps the layout and the shown cell, which were set when the play began. The
    // record mode below is switched on in both cases.
    if (!restart) {
        // The pattern bar stands aside while the song plays.
        CreateLayouts();
        const CRynSongView* view = GetSongView();
        if (view != nullptr && FollowsPlay(view->GetPlayCommand())) {
            // Without a position yet the shown cell stays as it was, and OnPlayPosition sets it
            // once a cell is known.
            const int32_t played = PlayedCell();
            if (played != KEP_NONE)
                shownHarmonyCell_ = played;
        }
        UpdateEditors(false, nullptr);
    }
    if (CRynSegmentCtrl* editor = GetCurrentEditor())
        editor->SetRecordMode(true);
}

void CRynSectionTrackZone::OnPlayPosition()
{
    CVrxTraceScope trace(kFileId, 98);
    CRynSectionZone::OnPlayPosition();
    CRynSegmentCtrl* editor = GetCurrentEditor();
    const CRynSongView* view = GetSongView();
    // The position is given as a bar of its section, so it means nothing to an editor that shows
    // another one.
    if (editor != nullptr && editor->HasSegment() && view->GetPositionSection() == GetCurrentSection())
        editor->ShowPlayPosition(view->GetPositionBar(), view->GetPositionTick());
    // A harmony track shows the chord or scale being played.
    if (GetCurrentChooser() != nullptr && FollowsPlay(view->GetPlayCommand())) {
        const int32_t played = PlayedCell();
        // Positions arrive far more often than the harmony changes, so the controls are refreshed
        // only when the play enters another cell.
        if (played != KEP_NONE && played != shownHarmonyCell_) {
            shownHarmonyCell_ = played;
            UpdateEditors(false, nullptr);
        }
    }
}

void CRynSectionTrackZone::OnPlayStopped(int reason, int command)
{
    CVrxTraceScope trace(kFileId, 99);
    CRynSectionZone::OnPlayStopped(reason, command);
    // The layout is built again because the pattern bar's place depends on the play state.
    CreateLayouts();
    if (FollowsPlay(command)) {
        // Without a followed cell the chooser returns to the cell under the cursor.
        shownHarmonyCell_ = KEP_NONE;
        UpdateEditors(false, nullptr);
    }
    // A play the user stopped leaves the editor's view where it stopped.
    if (CRynSegmentCtrl* editor = GetCurrentEditor())
        editor->SetRecordMode(false, false, reason != 0);
}

void CRynSectionTrackZone::GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids)
{
    CVrxTraceScope trace(kFileId, 100);
    std::vector<std::string> songTexts;
    std::vector<uint32_t> songIds;
    CRynSectionZone::GetStatusPanes(songTexts, songIds);
    std::string pane;
    CKepApp* app = KepGetApp();
    if (IsPlaying()) {
        pane = GetSongView()->GetStatusText();
    } else if (const std::string selection = SelectionStatus(); !selection.empty()) {
        pane = selection;
    } else if (const CRynSection* section = Section(); section != nullptr && currentTrack_ != 0) {
        // The text is made up in order of priority: play status, selection, then the track name. A
        // track without a part record gets an empty name, and the count of selected events is
        // added only if the editor has a selection.
        const RynPartRecord* part = section->GetParts().Lookup(currentTrack_);
        pane = Format(kStrTrack, part != nullptr ? part->name : std::string());
        CRynSegmentCtrl* editor = GetCurrentEditor();
        if (editor != nullptr && editor->HasSelection())
            pane += FormatNumber(kStrSelectedEvents, int(editor->GetSelection().size()));
    }
    // The placeholders are expanded once for whichever text was chosen. Texts and ids are then
    // filled in parallel, this zone's pane first with id 0.
    texts.assign(1, app != nullptr ? app->ExpandPlaceholders(pane) : pane);
    ids.assign(1, 0);
    texts.insert(texts.end(), songTexts.begin(), songTexts.end());
    ids.insert(ids.end(), songIds.begin(), songIds.end());
}

bool CRynSectionTrackZone::UpdateCommand(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 102);
    const int id = ui.m_nID;
    CRynSegmentCtrl* editor = GetCurrentEditor();
    const bool shown = editor != nullptr && editor->HasSegment();
    const bool idle = !IsPlaying();
    // Without a segment the default view stands in, so the tests below can read view without
    // asking for an editor each time.
    const RynSegmentView& view = shown ? editor->GetViewSettings() : DefaultSegmentView();
    // Only kinds that zoom vertically (melody and drum notes) offer the vertical zoom.
    const bool vertical = KindHasVerticalZoom(GetKindTraits(CurrentKind())) != 0;
    // Copy and cut belong to the editor only while it has a selection. Otherwise they fall through
    // to the base.
    if ((id == kCopy || id == kCut) && shown && editor->HasSelection()) {
        ui.Enable(idle);
        return true;
    }
    if (id == kPaste && shown && RynIsSegmentClipboardText()) {
        ui.Enable(idle);
        return true;
    }
    if (id == kHZoomIndicator || id == kVZoomIndicator || id == kGridIndicator) {
        const bool enabled = shown && (id != kVZoomIndicator || vertical);
        ui.Enable(enabled);
        const int value = id == kHZoomIndicator ? view.horizontalZoom : id == kVZoomIndicator ? view.verticalZoom : view.grid;
        // A disabled indicator shows a neutral number: 100 for the two zooms and 0 for the grid.
        ui.SetText(std::to_string(enabled ? value : (id == kGridIndicator ? 0 : 100)));
        return true;
    }
    if (id == kZoomToWidth || (id >= kFirstHZoom && id < kFirstHZoom + 13)) {
        ui.Enable(shown);
        // The item is checked when its step equals the present zoom: 59844 less 59842 is step 2.
        // The command that fits to the width is no step and is never checked.
        ui.SetCheck(id != kZoomToWidth && shown && GetZoomStep(id - kFirstHZoom) == view.horizontalZoom);
        return true;
    }
    if (id == kZoomToHeight || (id >= kFirstVZoom && id < kFirstVZoom + 13)) {
        ui.Enable(shown && vertical);
        ui.SetCheck(id != kZoomToHeight && shown && vertical && GetZoomStep(id - kFirstVZoom) == view.verticalZoom);
        return true;
    }
    if (id == kSnap) {
        ui.Enable(shown && idle);
        ui.SetCheck(shown && view.snap != 0);
        return true;
    }
    if (id >= kFirstGrid && id < kFirstGrid + 7) {
        ui.Enable(shown);
        ui.SetCheck(shown && view.grid == id - kFirstGrid);
        return true;
    }
    if (id == kEditSegment) {
        ui.Enable(false);
        return true;
    }
    if (id > kFirstChangeCommand && id <= kLastEditorCommand) {
        // The editor leaves its Change To entries to its menu, which lists only kinds it can
        // convert the selection to: they run whenever a selection can be edited.
        ui.Enable(idle && shown && editor->HasSelection());
        return true;
    }
    if (id >= kFirstEditorCommand && id <= kLastEditorCommand) {
        // The check is cleared as well, since the editor that would otherwise set it is not asked.
        if (!idle || !shown) {
            ui.Enable(false);
            ui.SetCheck(0);
        } else {
            editor->UpdateCommand(ui);
        }
        return true;
    }
    return CRynSectionZone::UpdateCommand(ui);
}

bool CRynSectionTrackZone::ExecuteCommand(int id, bool skipCheck)
{
    CVrxTraceScope trace(kFileId, 103);
    CRynSegmentCtrl* editor = GetCurrentEditor();
    const bool shown = editor != nullptr && editor->HasSegment();
    // The command's state is worked out as for the menu, and a disabled command counts as handled.
    // With skipCheck the caller answers for this test.
    if (!skipCheck) {
        CKepCmdUI ui(id);
        UpdateCommand(ui);
        if (!ui.GetEnabled())
            return true;
    }
    CRynSong* song = Song();
    // Needs the same conditions as in UpdateCommand, so that a command is carried out by the side
    // that enabled it.
    if ((id == kCopy || id == kCut) && shown && editor->HasSelection()) {
        // The refusal has been said; the grid's copy would only say it again.
        if (song != nullptr && !song->CheckEditAllowed(id == kCopy ? 256 : 260, true))
            return true;
        CKepApp* app = KepGetApp();
        // The warning's text comes with its option item (10601).
        if (app != nullptr && app->ConfirmOption(kCopyWarningItem, MB_YESNO | MB_ICONEXCLAMATION, IDYES) != IDYES)
            return true;
        editor->CopySelection(id == kCut);
        return true;
    }
    if (id == kPaste && shown && RynIsSegmentClipboardText()) {
        // A refusal still counts as handled, so the text is not offered to the grid's paste
        // instead.
        if (song != nullptr && song->CheckEditAllowed(kProtectEdit, true)) {
            editor->Paste();
            editor->setFocus();
        }
        return true;
    }
    if (id == kEscape && patternBar_ != nullptr && patternBar_->isVisible() && patternBar_->CloseDropLists())
        return true;
    // Escape is offered to one control after another: the pattern bar's lists, the segment bar's
    // list, then an action in the editor. The first with something to close uses it up; if none
    // has, it goes on to the base.
    if (id == kEscape && segmentBar_ != nullptr && segmentBar_->CancelDropDown())
        return true;
    if (id == kEscape && shown && editor->CancelAction())
        return true;
    if (id == kRecordSegment) {
        // The base carries out the command first, and the editors are then handed the cell as it
        // left it.
        CRynSectionZone::ExecuteCommand(id, true);
        UpdateEditors(false, nullptr);
        return true;
    }
    if (shown) {
        // The change is made on a copy of the view, which StoreView then saves and applies. An id
        // that matches none of the commands leaves changed false and goes on below.
        RynSegmentView view = editor->GetViewSettings();
        bool changed = true;
        if (id == kZoomToWidth)
            view.horizontalZoom = editor->GetBestZoom(true);
        else if (id >= kFirstHZoom && id < kFirstHZoom + 13)
            view.horizontalZoom = GetZoomStep(id - kFirstHZoom);
        else if (id == kZoomToHeight)
            view.verticalZoom = editor->GetBestZoom(false);
        else if (id >= kFirstVZoom && id < kFirstVZoom + 13)
            view.verticalZoom = GetZoomStep(id - kFirstVZoom);
        else if (id == kSnap)
            view.snap = view.snap != 0 ? 0 : 1;
        else if (id >= kFirstGrid && id < kFirstGrid + 7)
            view.grid = id - kFirstGrid;
        else
            changed = false;
        if (changed) {
            StoreView(view);
            return true;
        }
        // The editor's own commands reach it only while it holds a segment; without one they go to
        // the base.
        if (id >= kFirstEditorCommand && id <= kLastEditorCommand)
            return editor->ExecuteCommand(id);
    }
    // The check was made or waived above, so the base is told to skip it.
    return CRynSectionZone::ExecuteCommand(id, true);
}
