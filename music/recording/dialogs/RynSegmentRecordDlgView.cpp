// The record dialog's view controls (zooms, grid, snap), its anchored layout, Part Setup and
// the maps that follow the harmony under the cell.
#include "music/recording/dialogs/RynSegmentRecordDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/app/RynApp.h"
#include "music/app/RynUiText.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegment.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynViewLists.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/songdialogs/RynPartSetupSheet.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynPattern.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepTipFont.h"
#include "platform/ui/UiDefs.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2253;
constexpr int kGridModes = 7;
constexpr uint32_t kStrGridItem = 10487;
constexpr uint32_t kStrListTips = 10317;
constexpr uint32_t kStrSetupPart = 10290;
constexpr uint32_t kStrTempoTip = 10410;
constexpr int kWorkspaceColorsItem = 108;

// The buttons' pictures. Check buttons show pressed while their state is on; the dialog sets
// that state itself. The transport and view buttons show their picture alone, as transport
// symbols do; the capture buttons, whose pictures are less familiar, keep their text beside it.
struct ButtonDef {
    int id;
    uint32_t image;
    bool check = false;
    bool text = false;
};

using Dlg = CRynSegmentRecordDlg;
// Rows that leave out the last fields get a plain button without text. A plain button with text,
// such as kStoreCapture, has to spell out the false for check to reach the text field.
constexpr ButtonDef kImageButtons[] = {
    {Dlg::kZoomToWidth, 9518},
    {Dlg::kHZoomIn, 9482},
    {Dlg::kHZoomOut, 9483},
    {Dlg::kZoomToHeight, 9505},
    {Dlg::kVZoomIn, 9482},
    {Dlg::kVZoomOut, 9483},
    {Dlg::kSnap, 9517, true},
    {Dlg::kMoreGrid, 5422},
    {Dlg::kLessGrid, 5421},
    {Dlg::kResetTempo, 9551},
    {Dlg::kTempoUp, 5422},
    {Dlg::kTempoDown, 5421},
    {Dlg::kGoToStart, 9499},
    {Dlg::kPriorBar, 9501},
    {Dlg::kNextBar, 9502},
    {Dlg::kRecord, 9500, true},
    {Dlg::kRecordLoop, 9540, true},
    {Dlg::kPlay, 9486, true},
    {Dlg::kPlaySolo, 9526, true},
    {Dlg::kClearCapture, 5420, false, true},
    {Dlg::kStoreCapture, 5412, false, true},
    {Dlg::kRecordOptions, 5403, false, true},
    {Dlg::kKeepOriginal, 9539, true, true},
    {Dlg::kPartSetup, 5391, false, true},
};
constexpr int kImageLeftOfText = 3;

} // namespace

// Puts a CKepButton in the place of each listed dialog item and files it in buttons_ under the
// item's id. An id whose button could not be created is missing from the map, which is why the
// later code looks buttons up with find and accepts a miss.
void CRynSegmentRecordDlg::SetupButtons()
{
    CVrxTraceScope trace(kFileId, 58);
    for (const ButtonDef& def : kImageButtons) {
        // The caption is read before CreateFromItem works on the item. It becomes tool tip and
        // accessible name, so a button that shows its picture alone still tells what it does. A
        // missing item gives an empty caption.
        QWidget* item = GetDlgItem(def.id);
        const QString tip = item != nullptr ? item->property("text").toString() : QString();
        auto* button = new CKepButton(this);
        if (!button->CreateFromItem(def.id, this)) {
            delete button;
            continue;
        }
        // A check button is created a second time, now with the check box style, under the same
        // text and id. The text is copied out first because Create acts on the very button that
        // holds it. The picture and layout follow afterwards, so they are set on the final button.
        if (def.check) {
            const std::string text = button->GetText();
            button->Create(text, BS_CHECKBOX, def.id);
        }
        button->SetImage(def.image, 16, 16);
        button->SetLayout(def.text ? kImageLeftOfText : 0);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        buttons_[def.id] = button;
    }
    // Part Setup shows the part's own picture when the caller knows it.
    if (auto setup = buttons_.find(kPartSetup); setup != buttons_.end() && request_.partImage != 0)
        setup->second->SetImage(request_.partImage, 16, 16);
    // The two bar buttons repeat while held down, so that the user can run through the bars.
    for (int id : {kPriorBar, kNextBar})
        if (auto bar = buttons_.find(id); bar != buttons_.end())
            bar->second->SetAutoRepeat(500, 100);
}

// An id without a button is passed over, so callers need not know which buttons were created.
void CRynSegmentRecordDlg::SetButtonCheck(int id, bool checked)
{
    CVrxTraceScope trace(kFileId, 59);
    if (auto button = buttons_.find(id); button != buttons_.end())
        button->second->SetCheck(checked);
}

// An id without a button reads as unchecked.
bool CRynSegmentRecordDlg::IsButtonChecked(int id) const
{
    CVrxTraceScope trace(kFileId, 60);
    const auto button = buttons_.find(id);
    return button != buttons_.end() && button->second->GetCheck();
}

CKepDropComboCtrl* CRynSegmentRecordDlg::PlaceList(CKepDropComboCtrl* list, int id)
{
    CVrxTraceScope trace(kFileId, 81);
    return RynPlaceDlgList(this, list, id);
}

// Builds the buttons first and the three lists next, so that the tip font loop at the end finds
// them all among the children. Tips set after that loop would miss the dialog's font.
void CRynSegmentRecordDlg::SetupViewControls()
{
    CVrxTraceScope trace(kFileId, 61);
    SetupButtons();
    const RynViewLists lists = RynCreateViewLists(this, kHZoomList, kVZoomList, kGridList,
        {RynUiField(kStrListTips, 0), RynUiField(kStrListTips, 1), RynUiField(kStrListTips, 2)},
        RynUiString(kStrGridItem));
    hzoom_ = lists.hzoom;
    vzoom_ = lists.vzoom;
    grid_ = lists.grid;
    // Only melody and drum rows have a height worth zooming.
    const bool vertical = KindHasVerticalZoom(GetKindTraits(RynTrackKind(request_.trackId))) != 0;
    // The list, the two step buttons and the fit button go on or off together, so no control is
    // left that could change a vertical zoom the part kind does not use.
    for (int id : {kZoomToHeight, kVZoomList, kVZoomIn, kVZoomOut})
        EnableDlgItem(id, vertical);
    // This must follow SetupButtons, which gives each button its bare caption as a tip; here the
    // part's name is put into the text. The strings are in code page 1252 and are turned into
    // UTF-8 for Qt.
    if (QWidget* setup = GetDlgItem(kPartSetup))
        setup->setToolTip(QString::fromStdString(Cp1252ToUtf8(RynUiReplace(RynUiString(kStrSetupPart), part_.name))));
    if (QWidget* tempo = GetDlgItem(kTempoList))
        tempo->setToolTip(QString::fromStdString(Cp1252ToUtf8(RynUiString(kStrTempoTip))));
    // The buttons' and lists' tips show in the dialog's font.
    for (QWidget* child : findChildren<QWidget*>())
        if (!child->toolTip().isEmpty())
            KepTipFont::Apply(child, font());
}

// Copies view_ into the controls, never the other way. A list that reports its new value while
// being set ends up in RunViewControl, which ignores it as long as updatingView_ is true; without
// the flag, showing a value could count as an edit.
void CRynSegmentRecordDlg::ShowView()
{
    CVrxTraceScope trace(kFileId, 62);
    updatingView_ = true;
    if (hzoom_ != nullptr)
        hzoom_->SetValue(view_.horizontalZoom);
    if (vzoom_ != nullptr)
        vzoom_->SetValue(view_.verticalZoom);
    // The clamp is for the display alone: a stored grid of 9 selects item 6, while view_.grid
    // keeps its 9 until the user picks another.
    if (grid_ != nullptr)
        grid_->SelectItemData(std::clamp(view_.grid, 0, kGridModes - 1));
    SetButtonCheck(kSnap, view_.flag2 != 0);
    updatingView_ = false;
}

// The common end of every view edit: callers change view_ first and then call this. Without a
// segment in the editor the new values just stay in view_, and viewChanged_ is set all the same.
void CRynSegmentRecordDlg::ViewEdited()
{
    CVrxTraceScope trace(kFileId, 63);
    viewChanged_ = true;
    if (control_ != nullptr && control_->HasSegment()) {
        control_->ApplyViewSettings(view_, SegmentElementColour(request_.colourElement, 0x404040),
                                    SegmentElementColour(request_.backgroundElement, 0xFFFFFF), request_.colourElement);
        control_->RecalcLayout();
    }
    // A change made by a button has to appear in the lists and on the snap button too, so all of
    // them are set again from view_.
    ShowView();
    UpdateControls();
}

// Works on the chosen zoom field through a reference, so both directions share the code. Only the
// sign of steps counts: 1 asks for the next larger step, and zero or less for the next smaller.
void CRynSegmentRecordDlg::StepZoom(bool horizontal, int steps)
{
    CVrxTraceScope trace(kFileId, 64);
    int32_t& zoom = horizontal ? view_.horizontalZoom : view_.verticalZoom;
    const int32_t next = NextZoomStep(zoom, steps > 0);
    // No further step in this direction: view_ stays as it is and the view is not marked as
    // changed.
    if (next == KEP_NONE)
        return;
    zoom = next;
    ViewEdited();
}

// Returns true when the id belongs to a view control, even if nothing changed, and false for other
// ids or while ShowView is filling the controls. Cases that break have altered view_ and go on to
// ViewEdited. Cases that return true have either changed nothing or called StepZoom, which runs
// ViewEdited itself.
bool CRynSegmentRecordDlg::RunViewControl(int id)
{
    CVrxTraceScope trace(kFileId, 65);
    if (updatingView_)
        return false;
    switch (id) {
    case kHZoomList: view_.horizontalZoom = hzoom_->GetValue(view_.horizontalZoom); break;
    case kVZoomList: view_.verticalZoom = vzoom_->GetValue(view_.verticalZoom); break;
    case kGridList: view_.grid = grid_->GetCurItemData(view_.grid); break;
    case kZoomToWidth:
    case kZoomToHeight:
        // With no segment there is nothing to fit; the command still counts as handled.
        if (control_ == nullptr || !control_->HasSegment())
            return true;
        (id == kZoomToWidth ? view_.horizontalZoom : view_.verticalZoom) = control_->GetBestZoom(id == kZoomToWidth);
        break;
    case kHZoomIn: StepZoom(true, 1); return true;
    case kHZoomOut: StepZoom(true, -1); return true;
    case kVZoomIn: StepZoom(false, 1); return true;
    case kVZoomOut: StepZoom(false, -1); return true;
    // Any nonzero flag counts as on and becomes 0; turning snap on stores 1.
    case kSnap: view_.flag2 = view_.flag2 != 0 ? 0 : 1; break;
    case kMoreGrid:
    case kLessGrid: {
        const int grid = view_.grid + (id == kMoreGrid ? 1 : -1);
        // The grid stops at its ends instead of wrapping: from 6 a further step would give 7, from
        // 0 a step back gives -1, and both leave the view untouched.
        if (grid < 0 || grid >= kGridModes)
            return true;
        view_.grid = grid;
        break;
    }
    default: return false;
    }
    ViewEdited();
    return true;
}

// Stores where each control stands together with the edges it follows. It has to run while the
// dialog has the size kept in initialSize_, because resizeEvent shifts these rectangles by the
// difference from that size.
void CRynSegmentRecordDlg::RecordAnchors()
{
    CVrxTraceScope trace(kFileId, 66);
    struct Group {
        const char* edges;
        std::initializer_list<int> ids;
    };
    const Group groups[] = {
        {"LT", {kHZoomList, kZoomToWidth, kHZoomIn, kHZoomOut, kVZoomList, kZoomToHeight, kVZoomIn, kVZoomOut, kSnap,
                kGridList, kMoreGrid, kLessGrid}},
        {"TR", {kResetTempo, kTempoList, kTempoUp, kTempoDown}},
        {"LTRB", {kControl}},
        {"LRB", {kKeyboard}},
        {"LB", {kPartSetup, kGoToStart, kPriorBar, kNextBar, kRecord, kRecordLoop, kClearCapture, kStoreCapture, kPlay,
                kPlaySolo, kRecordOptions, kKeepOriginal}},
        {"RB", {IDOK, IDCANCEL, 57670}},
    };
    for (const Group& group : groups) {
        for (int id : group.ids) {
            // The editor and the keyboard are reached through their members, the rest by id;
            // resizeEvent makes the same choice. An item that does not exist gets no anchor.
            QWidget* item = id == kControl ? control_ : id == kKeyboard ? piano_ : GetDlgItem(id);
            if (item != nullptr)
                anchors_[id] = Anchor{item->geometry(), group.edges};
        }
    }
}

void CRynSegmentRecordDlg::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 67);
    CKepDialog::resizeEvent(event);
    // Sizes that arrive before initialSize_ is known belong to the building of the dialog and are
    // not remembered in size_.
    if (!initialSize_.isEmpty())
        size_ = event->size();
    if (initialSize_.isEmpty() || anchors_.empty())
        return;
    // The offsets count from the initial size, not from the previous one, so repeated resizing
    // cannot add up errors. With an initial width of 600, a width of 700 gives dx 100, and going
    // back to 600 gives 0 and the recorded places.
    const int dx = event->size().width() - initialSize_.width();
    const int dy = event->size().height() - initialSize_.height();
    for (const auto& [id, anchor] : anchors_) {
        QWidget* item = id == kControl ? control_ : id == kKeyboard ? piano_ : GetDlgItem(id);
        if (item == nullptr)
            continue;
        item->setGeometry(anchor.Follow(dx, dy));
    }
    // The keys fill the keyboard's new width.
    UpdatePiano();
    ApplyThru();
}

void CRynSegmentRecordDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 68);
    CKepDialog::paintEvent(event);
    // Edit frames around the editor and the lists, in the workspace colours.
    QPainter painter(this);
    KepPainterDC dc(painter);
    CKepApp* app = KepGetApp();
    // Without an application object, and as the default passed for the setting, the colour scheme
    // is 1.
    const uint16_t scheme = uint16_t(app != nullptr ? app->GetGeneralItem(kWorkspaceColorsItem, 1) : 1);
    CKepThemeXP().DrawEditFramesAroundItems(dc, scheme, this, {kControl, kVZoomList, kHZoomList, kGridList, kTempoList},
                                            1);
}

// Runs the sheet on the caller's part and writes to it only after OK; on any other result the part
// is unchanged and the return value is false.
bool CRynSegmentRecordDlg::RunPartSheet(RynPartRecord& part, const CKepMidiMap& usedNotes)
{
    CVrxTraceScope trace(kFileId, 69);
    CRynPartSetupSheet sheet(false, false, this);
    // Test Bar plays the current bar of the section with the cell as recorded so far.
    const std::unique_ptr<CRynSegment> working = GetSegment();
    // The sheet gets a bare pointer, so the working segment has to live until DoModal has
    // returned.
    sheet.SetWorkingSegment(working.get());
    RynPartContext context;
    context.part = &part;
    context.linkedRange = request_.partSetting != &part_.rangeSetting ? request_.partSetting : nullptr;
    if (hasPartContext_) {
        // The sheet shows the part in its colours, and Reset goes back to the part's defaults.
        context.owner = partContext_.owner;
        context.followerState = partContext_.followerState;
        std::copy(std::begin(partContext_.values), std::end(partContext_.values), std::begin(context.values));
        context.record = partContext_.record;
        context.state.Copy(partContext_.state);
    } else if (request_.part != nullptr) {
        // Without the song's context, Reset goes back to the part as the dialog found it.
        context.record = part.rangeSetting;
        context.state.Copy(part.controllerState);
    }
    sheet.Setup(context, usedNotes, nullptr, request_.sectionId, currentBar_, false);
    sheet.DoModal();
    if (sheet.GetResult() != IDOK)
        return false;
    // Only the range setting and the controller state come back from the sheet; the part's other
    // fields are not touched here.
    sheet.GetRangeEvents(part.rangeSetting);
    sheet.GetSetupEvents(part.controllerState);
    return true;
}

// Does nothing during a take, without a cell, or when the request names no part. After OK the
// order matters: the part's new values are stored first, then the cell, the maps and the thru
// set-up are renewed from them.
void CRynSegmentRecordDlg::OnPartSetup()
{
    CVrxTraceScope trace(kFileId, 70);
    if (busy_ || cell_ == nullptr || request_.part == nullptr)
        return;
    CKepMidiMap notes;
    // Starts from an empty map, so that without a list from the caller the sheet sees just the
    // notes of the cell.
    notes.Fill(0);
    // The notes the part plays elsewhere in the song, and those the cell holds now: the kept
    // events and every capture.
    if (request_.usedNotes != nullptr)
        notes = *request_.usedNotes;
    if (const std::unique_ptr<CRynSegment> shown = GetSegment())
        shown->CollectValues(notes, 0, shown->GetLength());
    // The sheet edits a copy, so a cancelled sheet leaves part_ as it was.
    RynPartRecord copy = part_;
    if (!RunPartSheet(copy, notes))
        return;
    part_.rangeSetting = copy.rangeSetting;
    part_.controllerState.Copy(copy.controllerState);
    // The mode is read anew from the accepted events; when they hold no such event it falls back
    // to 0 rather than keeping the old mode.
    const CKepEventKernel* mode = part_.controllerState.Find(RYN_MUSIC_CHANGE_MODE);
    changeMode_ = mode != nullptr ? mode->GetWord(0) : 0;
    ShowSegment(true);
    // The cell, shown anew for the part, takes the keys.
    if (control_ != nullptr)
        control_->setFocus();
    RefreshMaps();
    // The input is being played through with the part's sound, so the new set-up goes to the
    // application at once. Otherwise there is no live thru to update.
    if (listening_ && recordingThru_)
        if (CRynApp* app = GetRynApp())
            app->SetThruSetupEvents(part_.controllerState);
    partChanged_ = true;
    // Events hidden while the part changed no longer fit it: they cannot come back.
    if (!keepOriginal_)
        keepAllowed_ = false;
    UpdateControls();
}

// Ticks from the start of the cell to the start of the current bar. If the cell's first bar starts
// at tick 3840 and the current bar at 5760, the result is 1920; in the first bar it is 0.
int32_t CRynSegmentRecordDlg::StartOffsetOfCurrentBar() const
{
    CVrxTraceScope trace(kFileId, 71);
    return BarStart(currentBar_) - BarStart(request_.placement.firstBar);
}

// The pitch classes the keys are fitted to, or 0 for no fitting. It adds the esmMel switch to
// HarmonyPitchClassesAt, which answers whether or not fitting is on.
uint16_t CRynSegmentRecordDlg::HarmonyMaskAt(int32_t cellTick) const
{
    CVrxTraceScope trace(kFileId, 72);
    // The keys' maps are built for a place in the cell; without one there is nothing to fit.
    if (cellTick == KEP_NONE) {
        AssertFail(783);
        return 0;
    }
    return settings_.esmMel == 0 ? 0 : HarmonyPitchClassesAt(cellTick);
}

// Takes a tick counted from the cell's start. The result is 0 unless the cell is of kind 4 and a
// harmony item with a segment and a nonzero pattern lies at that place, so callers must read 0 as
// "no harmony known", not as a chord without notes.
uint16_t CRynSegmentRecordDlg::HarmonyPitchClassesAt(int32_t cellTick) const
{
    CVrxTraceScope trace(kFileId, 77);
    const int kind = cell_ != nullptr ? cell_->GetKind() : 0;
    if (kind != 4 || request_.harmony == nullptr)
        return 0;
    const int item = request_.harmony->FindItem(cellTick);
    if (item == KEP_NONE)
        return 0;
    const CRynSegment* harmony = request_.harmony->GetItem(item).segment;
    return harmony != nullptr && harmony->GetPattern() != 0 ? CRynPattern(harmony->GetPattern()).GetPitchClasses() : 0;
}

// The counterpart for cells of kind 2, giving the harmony item's pitches. The pointer leads to the
// member voicing_, which the next successful call overwrites: use the bytes at once or copy them.
// Null means there is no voicing at that place.
const std::vector<uint8_t>* CRynSegmentRecordDlg::VoicingAt(int32_t cellTick) const
{
    CVrxTraceScope trace(kFileId, 73);
    if (cellTick == KEP_NONE) {
        AssertFail(783);
        return nullptr;
    }
    const int kind = cell_ != nullptr ? cell_->GetKind() : 0;
    if (kind != 2 || request_.harmony == nullptr)
        return nullptr;
    const int item = request_.harmony->FindItem(cellTick);
    if (item == KEP_NONE || request_.harmony->GetItem(item).pitches.IsEmpty())
        return nullptr;
    voicing_ = request_.harmony->GetItem(item).pitches.GetByteArray();
    return &voicing_;
}

// Finds the harmony item under a song position. Both the first and the last bar of the cell count
// as inside; a position without a bar or outside the cell gives KEP_NONE.
int CRynSegmentRecordDlg::HarmonyItemAt(const RynRecordPosition& position) const
{
    CVrxTraceScope trace(kFileId, 74);
    if (request_.harmony == nullptr || position.bar == KEP_NONE || position.bar < request_.placement.firstBar ||
        position.bar > request_.placement.lastBar)
        return KEP_NONE;
    // The harmony is laid out from the start of the cell, so the cell's own start is taken off the
    // song tick.
    return request_.harmony->FindItem(MakeTiming().PositionToTick(position) - BarStart(request_.placement.firstBar));
}

// Follows the play position during a take and acts only when it enters another harmony item. It
// compares with lastPosition_, so it has to be called before that member moves on to the new
// position; afterwards both lookups would give the same item and the maps would stay on the old
// harmony.
void CRynSegmentRecordDlg::OnPositionHarmony(const RynRecordPosition& position)
{
    CVrxTraceScope trace(kFileId, 75);
    if (!busy_ || request_.harmony == nullptr)
        return;
    const int item = HarmonyItemAt(position);
    if (item == KEP_NONE || item == HarmonyItemAt(lastPosition_))
        return;
    // The keys sound and record what fits the harmony now under the play position.
    const int32_t tick = MakeTiming().PositionToTick(position) - BarStart(request_.placement.firstBar);
    // The maps must be rebuilt before ReleaseMissingNotes below, which is given the new key map.
    RebuildMapsAt(tick);
    // A fitted melody note whose key now belongs to another row ends here.
    const int kind = cell_ != nullptr ? cell_->GetKind() : 0;
    if (kind == 4 && settings_.esmMel != 0)
        ReleaseMissingNotes(maps_.keyMap, tick);
}
