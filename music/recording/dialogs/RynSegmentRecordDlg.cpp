/*
 * Runs the dialog that records live notes into one cell: it takes over the MIDI input, maps each
 * key to a row of the grid and gathers the notes in a take beside a working copy of the cell.
 * SetSegment has to come first, because OnInitDialog builds the grid, the piano and the key maps
 * from what it stored. Buttons and lists arrive in OnCommand, while stream, input and capture
 * messages arrive in WindowProc. After a change to the take, the maps or the running command,
 * ShowSegment, RefreshMaps and UpdateControls bring the screen in line. done stops what runs and
 * gives the input back, and GetSegment builds the result from the copy and the take.
 */
#include "music/recording/dialogs/RynSegmentRecordDlg.h"

#include "common/VrxTrace.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/devices/KepRecordGateway.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/app/RynApp.h"
#include "music/app/RynUiText.h"
#include "music/events/RynSegment.h"
#include "music/exchange/RynQwertyMap.h"
#include "music/tools/dialogs/RynQwertyKeyRelay.h"
#include "music/recording/dialogs/RynLiveInputRoute.h"
#include "music/recording/dialogs/RynRecordOptionsDlg.h"
#include "music/segment/controls/RynLyricDataCtrl.h"
#include "music/segment/controls/RynMelodyDataCtrl.h"
#include "music/segment/controls/RynRhythmDataCtrl.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/song/RynSegmentFactory.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2253;
}  // namespace

namespace {

// MIDI note-on and note-off status bytes. The list is handed over without a length, so the closing
// 0 marks its end.
constexpr uint8_t kHookStatuses[] = {0x90, 0x80, 0};
// Command ids that WindowProc looks for in WM_COMMAND to take or give up the input as the program
// gains or loses activation.
constexpr int kAppActivated = 59105;
constexpr int kAppDeactivated = 59106;

// Null when there is no application object or when its settings store is of another type, so each
// caller tests the result and otherwise keeps its present values.
CRynConfigManager* Store()
{
    CVrxTraceScope trace(kFileId, 1);
    CRynApp* app = GetRynApp();
    return app != nullptr ? dynamic_cast<CRynConfigManager*>(app->GetSettingsStore()) : nullptr;
}

} // namespace

// The piano is created without a parent and belongs to the dialog until OnInitDialog places it.
// The settings start from defaults so that they are valid even if SetSegment finds no stored ones.
CRynSegmentRecordDlg::CRynSegmentRecordDlg(QWidget* parent) : CKepDialog(kDialogId, parent), piano_(new CRynPianoCtrl)
{
    CVrxTraceScope trace(kFileId, 2);
    settings_.ResetDefaults();
}

CRynSegmentRecordDlg::~CRynSegmentRecordDlg()
{
    CVrxTraceScope trace(kFileId, 3);
    // Does nothing if done has already given the input back. A virtual call in a destructor runs
    // this class's version, not an override in a derived class.
    TakeInput(false);
    // The service may still hold a pass this dialog lent it.
    FreeLoop();
    // With a parent, Qt deletes the piano as a child widget. Without one the dialog was never
    // initialised, and the piano must be deleted here.
    if (piano_->parent() == nullptr)
        delete piano_;
}

void CRynSegmentRecordDlg::SetSegment(const RynRecordRequest& request)
{
    CVrxTraceScope trace(kFileId, 4);
    // The request is copied, but its pointers to harmony, tempo map and used notes still refer to
    // the caller's objects, which must outlive their use here.
    request_ = request;
    // The dialog works on a copy of the part: Part Setup changes only the copy.
    if (request.part != nullptr) {
        part_ = *request.part;
        // A range setting that lies inside the caller's part must move to the same field of the
        // copy, or a change made in Part Setup would not reach it. A setting held elsewhere, such
        // as a linked range, keeps its own address.
        if (request.partSetting == &request.part->rangeSetting)
            request_.partSetting = &part_.rangeSetting;
        request_.part = &part_;
    }
    hasPartContext_ = request.partContext != nullptr;
    if (hasPartContext_) {
        const RynPartContext& context = *request.partContext;
        // Copied field by field because the context's own part pointer is left out. The request's
        // pointer is cleared below, so only this copy is used from here on.
        partContext_.owner = context.owner;
        partContext_.followerState = context.followerState;
        std::copy(std::begin(context.values), std::end(context.values), std::begin(partContext_.values));
        partContext_.record = context.record;
        partContext_.state.Copy(context.state);
    }
    request_.partContext = nullptr;
    partChanged_ = false;
    keepAllowed_ = true;
    viewChanged_ = false;
    // Read from the copied part, so part_ must be filled by now. A part without the event gets
    // mode 0; mode 2 makes GetThruFlags ask for retriggering.
    const CKepEventKernel* mode = part_.controllerState.Find(RYN_MUSIC_CHANGE_MODE);
    changeMode_ = mode != nullptr ? mode->GetWord(0) : 0;
    cell_ = request.cell != nullptr ? RynCloneSegment(*request.cell) : nullptr;
    // The bar is kept inside the cell's placement: with bars 5 to 8, a request for bar 12 starts
    // at 8. The first bar must not lie after the last, as std::clamp requires.
    currentBar_ = std::clamp(request.currentBar, request.placement.firstBar, request.placement.lastBar);
    barChanged_ = false;
    if (const CRynConfigManager* store = Store()) {
        if (store->GetRecordSettings() != nullptr)
            settings_.CopyFrom(*store->GetRecordSettings(), true);
        if (const CRynMidiSettings* midi = store->GetMidiSettings()) {
            inputChannels_ = midi->GetInputChannelMask();
            recordingThru_ = midi->recordingThru;
        }
    }
    // Whether qwerty_ exists is the test for computer keyboard input from here on: the maps, the
    // piano range, the event filter and ForwardKey all go by it.
    if (IsQwertyInput())
        qwerty_ = std::make_unique<CRynQwertyMap>();
}

bool CRynSegmentRecordDlg::IsQwertyInput() const
{
    CVrxTraceScope trace(kFileId, 5);
    CRynApp* app = GetRynApp();
    return app != nullptr && app->IsQwertyInput();
}

// Builds a new segment each time and leaves the cell and the take unchanged. The previous events
// go in only if keepOriginal_ is set. Without a cell the answer is null.
std::unique_ptr<CRynSegment> CRynSegmentRecordDlg::GetSegment() const
{
    CVrxTraceScope trace(kFileId, 6);
    if (cell_ == nullptr)
        return nullptr;
    return take_.BuildSegment(*cell_, keepOriginal_, request_.partSetting, settings_.joinTones);
}

// The order matters: the view is read before the controls that show it are set up, the grid exists
// before ShowSegment fills it, and the key maps are built before TakeInput hands them to the thru.
bool CRynSegmentRecordDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 7);
    CKepDialog::OnInitDialog();
    setSizeGripEnabled(true);
    // The form's own size becomes the minimum, so the dialog can grow but never shrink below its
    // layout.
    initialSize_ = size();
    setMinimumSize(initialSize_);
    SetSizable(true);
    // The part's name is Windows-1252, as the song holds it.
    setWindowTitle(QString::fromStdString(
        Cp1252ToUtf8(RynUiReplace(Utf8ToCp1252(windowTitle().toStdString()), request_.partName))));
    tempoList_ = PlaceList(new CKepDropComboCtrl(this), kTempoList);
    // Gives 21 entries, each carrying its step from -10 to 10 as item data. The handler reads the
    // step from there and does not have to parse the percentage text.
    for (int step = -10; step <= 10; ++step)
        tempoList_->SetItemData(tempoList_->AddString(" " + std::to_string(TempoAdjustPercent(step)) + "%"), step);
    tempoList_->SelectItemData(settings_.tempoAdj);
    const int kind = cell_ != nullptr ? cell_->GetKind() : 0;
    // Kind 4 needs both its own header and its own grid. The other kinds share the plain header
    // and differ only in the grid.
    CRynSegmentHeaderCtrl* header = kind == 4 ? new CRynMelodyHeaderCtrl() : new CRynSegmentHeaderCtrl();
    CRynSegmentDataCtrl* grid = nullptr;
    switch (kind) {
    case 4: grid = new CRynMelodyDataCtrl(); break;
    case 5: grid = new CRynDrumDataCtrl(); break;
    case 6: grid = new CRynLyricDataCtrl(); break;
    default:
        // Only note kinds reach this dialog; show anything else as hits rather than fail.
        if (kind != 2 && cell_ != nullptr)
            AssertFail(336);
        grid = new CRynRhythmDataCtrl();
        break;
    }
    control_ = new CRynSegmentCtrl(header, grid);
    control_->ReplaceItem(this, kControl);
    piano_->CreateOverItem(this, kKeyboard);
    view_ = DefaultSegmentView();
    if (const CRynConfigManager* store = Store(); store != nullptr && store->GetSegmentSettings() != nullptr)
        view_ = store->GetSegmentSettings()->GetView(request_.trackId);
    view_.properties = 0; // the property lane is never shown here
    SetupViewControls();
    // An empty cell has nothing to keep, so the choice starts unchecked there and checked
    // otherwise.
    keepOriginal_ = cell_ != nullptr && cell_->GetCount() > 0;
    SetButtonCheck(kKeepOriginal, keepOriginal_);
    ShowSegment(true);
    ShowView();
    RecordAnchors();
    // At the size it had when it last closed, centred over the main window.
    if (request_.width > 0 && request_.height > 0) {
        const QRect over = parentWidget() != nullptr ? parentWidget()->window()->geometry() : QRect();
        resize(PlaceCentred(request_.width, request_.height, over));
    }
    size_ = size();
    RefreshMaps();
    TakeInput(true);
    UpdateControls();
    return true;
}

// Draws the cell together with the take from a freshly built segment. The first call, or one with
// reset, sets up rows, colours and layout and scrolls to the current bar. Later calls replace only
// the events, so the user's scroll position and zoom are left alone.
void CRynSegmentRecordDlg::ShowSegment(bool reset)
{
    CVrxTraceScope trace(kFileId, 8);
    if (control_ == nullptr || cell_ == nullptr)
        return;
    const std::unique_ptr<CRynSegment> shown = BuildShownSegment();
    // Once shown, the events change in place: a running recording keeps its display.
    if (!reset && control_->HasSegment()) {
        control_->ShowRecordedEvents(*shown);
        return;
    }
    control_->SetSegment(shown.get(), request_.part, request_.partSetting, request_.placement, currentBar_,
                         request_.harmony, true, kMarkFlags);
    control_->ApplyViewSettings(view_, SegmentElementColour(request_.colourElement, 0x404040),
                                SegmentElementColour(request_.backgroundElement, 0xFFFFFF), request_.colourElement);
    control_->RecalcLayout();
    control_->ScrollBarIntoView(currentBar_);
}

void CRynSegmentRecordDlg::RefreshMaps()
{
    CVrxTraceScope trace(kFileId, 9);
    RebuildMapsAt(StartOffsetOfCurrentBar());
}

// The one place where the maps are made, from the options, the cell kind, the part's range and the
// harmony at the given tick. The piano and the thru follow at once, so that what is shown, heard
// and recorded agrees. A tick of KEP_NONE keeps the old maps.
void CRynSegmentRecordDlg::RebuildMapsAt(int32_t cellTick)
{
    CVrxTraceScope trace(kFileId, 10);
    if (cellTick == KEP_NONE) {
        AssertFail(832);
        return;
    }
    const int kind = cell_ != nullptr ? cell_->GetKind() : 0;
    maps_ = RynBuildRecordMaps(settings_, kind, request_.partSetting, VoicingAt(cellTick), qwerty_ != nullptr,
                               HarmonyMaskAt(cellTick));
    UpdatePiano();
    ApplyThru();
}

void CRynSegmentRecordDlg::ApplyThru()
{
    CVrxTraceScope trace(kFileId, 11);
    // While the dialog is not listening the thru is not touched. Maps rebuilt in that time are
    // passed on by the ApplyThru call in TakeInput.
    if (!listening_ || !recordingThru_)
        return;
    if (CRynApp* app = GetRynApp()) {
        uint32_t channel = 0;
        app->GetThruSetting(channel, request_.partChannel == 9);
        // Each key sounds the pitch of the row it records into.
        app->SetThruMode(channel, GetThruFlags(), 0, maps_.thruMap.GetData());
    }
}

KepColor CRynSegmentRecordDlg::KeyColour() const
{
    CVrxTraceScope trace(kFileId, 12);
    // The part's colour, lighter: held keys show whose notes they play.
    if (request_.colourElement == 0)
        return 0x8080FF;
    const uint32_t hls = ColorToHls(SegmentElementColour(request_.colourElement, 0x404040));
    // Luminance sits in bits 16 to 23 and rises by 40 up to 240: 120 becomes 160, while 220 stops
    // at 240. Without the limit the sum could pass 255 and spill into the bits above. Hue and
    // saturation in the low 16 bits stay as they are.
    const uint32_t luminance = std::min<uint32_t>(((hls >> 16) & 0xFF) + 40, 240);
    return HlsToColor((hls & 0xFFFF) | (luminance << 16));
}

void CRynSegmentRecordDlg::UpdatePiano()
{
    CVrxTraceScope trace(kFileId, 13);
    const bool qwerty = qwerty_ != nullptr;
    const uint8_t lowest = qwerty ? uint8_t(QwertyMapNoteBound(1)) : settings_.keyLeft;
    const uint8_t highest = qwerty ? uint8_t(QwertyMapNoteBound(0)) : settings_.keyRight;
    // The width that lets the whole range fit, with room to spare. For keys 36 to 96 the divisor
    // is 62, so a control 1300 wide gives 20. The inner limit prevents a division by zero if the
    // range is reversed.
    const int32_t full = std::max(1, piano_->width() / std::max(1, highest - lowest + 2));
    // Keys are also held to 22% of the height so that they keep their proportions: at height 50
    // that is 11, not 20. Computer keyboard keys then grow by a fifth to 13, but never beyond the
    // width that fits.
    int32_t width = std::min(full, MulDiv(piano_->height(), 22, 100));
    if (qwerty && width < full)
        width = std::min(full, MulDiv(width, 120, 100));
    piano_->Setup(lowest, highest, std::max(1, width), KeyColour(), KepGetSysColor(COLOR_BTNFACE), maps_.keyMap, false,
                  qwerty ? QwertyMapKeys() : "");
    UpdateKeyMarks();
}

void CRynSegmentRecordDlg::UpdateKeyMarks()
{
    CVrxTraceScope trace(kFileId, 14);
    // Works on a copy, because marks hidden during one command must be there again when it ends.
    CKepMidiMap marks = maps_.functionMap;
    for (int key = 0; key < 128; ++key) {
        const uint8_t code = marks.GetAt(uint8_t(key));
        // While recording, only keys with code 1 stay marked, and while loop recording only those
        // with code 2. During kPlay no mark stays; otherwise all of them do.
        const bool keep = running_ == kRecord ? code == 1 : running_ == kRecordLoop ? code == 2 : running_ != kPlay;
        if (!keep)
            marks.SetAt(uint8_t(key), 0);
    }
    piano_->SetKeyMarks(marks);
}

void CRynSegmentRecordDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 15);
    const int kind = cell_ != nullptr ? cell_->GetKind() : 0;
    const bool makesNotes = kind == 2 || kind == 4 || kind == 5;
    for (int id : {kRecord, kRecordLoop, kPlay, kPlaySolo}) {
        // The button of the running command stays enabled because pressing it again is how the
        // user stops. The others wait until nothing runs, and need a cell kind that holds notes.
        EnableDlgItem(id, running_ == id || (!busy_ && makesNotes));
        SetButtonCheck(id, running_ == id);
    }
    const bool capture = take_.HasUnstored();
    EnableDlgItem(kClearCapture, !busy_ && capture);
    EnableDlgItem(kStoreCapture, !busy_ && capture);
    EnableDlgItem(kSnap, !busy_);
    // Snap To Grid here is the capture snap, not the editor's snap of positions.
    SetButtonCheck(kSnap, view_.flag2 != 0);
    const bool recording = running_ == kRecord || running_ == kRecordLoop;
    // With capture snap on, a recording depends on the grid step, so the grid controls are locked
    // until it ends.
    for (int id : {kGridList, kMoreGrid, kLessGrid})
        EnableDlgItem(id, !(recording && view_.flag2 != 0));
    for (int id : {kResetTempo, kTempoList, kTempoUp, kTempoDown, kRecordOptions, kGoToStart, kPriorBar, kNextBar,
                   kPartSetup})
        EnableDlgItem(id, !busy_);
    EnableDlgItem(kKeepOriginal, !busy_ && cell_ != nullptr && cell_->GetCount() > 0 && keepAllowed_);
    // Update needs something to hand back: a new capture, a stored one or a changed part.
    EnableDlgItem(IDOK, !busy_ && (capture || take_.HasStored() || partChanged_));
}

void CRynSegmentRecordDlg::SetTempoStep(int step)
{
    CVrxTraceScope trace(kFileId, 16);
    // Limits the step to the list's range and saves the settings at once, so the tempo stays even
    // if the dialog is then cancelled.
    settings_.tempoAdj = std::clamp(step, -10, 10);
    if (CRynConfigManager* store = Store())
        store->SetRecordSettings(settings_);
    tempoList_->SelectItemData(settings_.tempoAdj);
}

// Callers may ask for a bar outside the cell, as stepping back from the first bar does; the limit
// brings it back. The bar counts as changed even when it ends up where it was.
void CRynSegmentRecordDlg::MoveBar(int bar)
{
    CVrxTraceScope trace(kFileId, 17);
    currentBar_ = std::clamp(bar, request_.placement.firstBar, request_.placement.lastBar);
    barChanged_ = true;
    if (control_ != nullptr)
        control_->SetCursor(currentBar_);
    // The keys follow the harmony of the bar the recording would start at.
    if (request_.harmony != nullptr)
        RefreshMaps();
}

bool CRynSegmentRecordDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 18);
    if (code == CBN_SELCHANGE && id == kTempoList) {
        SetTempoStep(int(tempoList_->GetCurItemData(0)));
        return true;
    }
    // A bar chosen in the control's ruler or grid is where the recording starts.
    if (id == kControl && code == CRynSegmentCtrl::kCursorChanged && control_ != nullptr) {
        MoveBar(control_->GetCursor());
        UpdateControls();
        return true;
    }
    // Lists report a selection change and buttons a click, so each id is matched with its own
    // code. Whatever RunViewControl declines goes on to the cases below.
    const bool list = id == kHZoomList || id == kVZoomList || id == kGridList;
    if (code == (list ? CBN_SELCHANGE : BN_CLICKED) && RunViewControl(id))
        return true;
    if (code != BN_CLICKED)
        return CKepDialog::OnCommand(id, code, lParam);
    if (id == CRynPianoCtrl::kKeyPressed || id == CRynPianoCtrl::kKeyReleased)
        return true;
    switch (id) {
    case kRecord:
    case kRecordLoop:
    case kPlay:
    case kPlaySolo:
        // The same call starts or stops, depending on busy_. The controls are updated either way,
        // since a start may also fail.
        StartPlayOrRecord(id);
        UpdateControls();
        return true;
    case kClearCapture:
        // Drops only captures not yet stored. Stored ones and the cell's own events remain.
        take_.ClearUnstored();
        ShowSegment();
        UpdateControls();
        return true;
    case kStoreCapture:
        take_.StoreAll();
        ShowSegment();
        UpdateControls();
        return true;
    case kKeepOriginal:
        // Only flips a flag. The previous events stay in cell_, so the choice can be reversed
        // until GetSegment is called.
        keepOriginal_ = !keepOriginal_;
        SetButtonCheck(kKeepOriginal, keepOriginal_);
        ShowSegment();
        return true;
    case kPartSetup:
        OnPartSetup();
        return true;
    case kResetTempo:
        SetTempoStep(0);
        return true;
    case kTempoUp:
        if (settings_.tempoAdj < 10)
            SetTempoStep(settings_.tempoAdj + 1);
        return true;
    case kTempoDown:
        if (settings_.tempoAdj > -10)
            SetTempoStep(settings_.tempoAdj - 1);
        return true;
    case kGoToStart:
    case kPriorBar:
    case kNextBar:
        MoveBar(id == kGoToStart ? request_.placement.firstBar : currentBar_ + (id == kNextBar ? 1 : -1));
        // The cell takes the keys again, as after a click into it.
        if (control_ != nullptr)
            control_->setFocus();
        return true;
    case kRecordOptions:
        OnRecordOptions();
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}

void CRynSegmentRecordDlg::OnRecordOptions()
{
    CVrxTraceScope trace(kFileId, 19);
    CRynRecordOptionsDlg options(this);
    // The input is released while the options are open and taken again afterwards, whichever way
    // they close. New maps built after OK reach the thru only with that second call.
    TakeInput(false);
    const int kind = cell_ != nullptr ? cell_->GetKind() : 0;
    // The keyboard there fits the keys to the harmony where a recording would start, as here,
    // and marks every transport key a setting can place: record, record loop, and the two more.
    options.Setup(settings_, kind, maps_.rowCount, &maps_.rowMap, KeyColour(),
                  HarmonyPitchClassesAt(StartOffsetOfCurrentBar()), {1, 2, 4, 3, 0}, inputChannels_);
    options.SetQwertyMap(qwerty_.get());
    if (options.DoModal() == IDOK) {
        // Reached only on OK. A cancel leaves the settings, the store and the maps as they were.
        settings_.CopyFrom(options.GetOptions(), true);
        if (CRynConfigManager* store = Store())
            store->SetRecordSettings(settings_);
        RefreshMaps();
        tempoList_->SelectItemData(settings_.tempoAdj);
    }
    TakeInput(true);
}

// Takes or releases the live input, the MIDI hook and the thru as a pair. Repeated calls with the
// same value do nothing, which matters because initialisation, the options, activation, done and
// the destructor all call it.
void CRynSegmentRecordDlg::TakeInput(bool on)
{
    CVrxTraceScope trace(kFileId, 20);
    CRynApp* app = GetRynApp();
    if (on == listening_)
        return;
    // Has to be set before ApplyThru below, which returns at once while listening_ is false.
    listening_ = on;
    if (on) {
        CRynLiveInputRoute::Push(this);
        if (app != nullptr) {
            app->SetMidiHook(app->GetMainWindowHandle(), kHookStatuses);
            if (recordingThru_) {
                // The thru sounds with the part's voice while the dialog listens.
                app->ReadThruSetupEvents(savedThruSetup_);
                app->SetThruSetupEvents(part_.controllerState);
            }
            ApplyThru();
        }
        return;
    }
    // Removed first, so that the test of Current below sees only other listeners. If one remains,
    // the MIDI hook is left in place for it.
    CRynLiveInputRoute::Remove(this);
    if (app != nullptr) {
        if (recordingThru_) {
            app->SetThruSetupEvents(savedThruSetup_);
            if (app->IsThruOwner())
                app->SetThruMode(128, 0, 0);
        }
        if (CRynLiveInputRoute::Current() == nullptr)
            app->SetMidiHook(0, nullptr);
    }
}

// Every way of closing ends here. The running command stops and held keys are released while the
// input is still taken; only then are the input, the stream sink and the key filter given up, so
// nothing is delivered to a closed dialog.
void CRynSegmentRecordDlg::done(int result)
{
    CVrxTraceScope trace(kFileId, 21);
    if (busy_)
        StopRunning();
    if (keys_ != nullptr)
        keys_->ReleaseAll();
    TakeInput(false);
    if (CRynApp* app = GetRynApp())
        app->SetStreamSink(nullptr);
    qApp->removeEventFilter(this);
    CKepDialog::done(result);
}

// Answers whether the key was used up. Escape is handled for any input device, while other keys
// count only when the computer keyboard is the input.
bool CRynSegmentRecordDlg::ForwardKey(QKeyEvent* event, bool down)
{
    CVrxTraceScope trace(kFileId, 22);
    if (event->key() == Qt::Key_Escape && down) {
        // Escape stops a play or a recording; it never closes the dialog and its captures.
        if (keys_ != nullptr)
            keys_->Flush();
        if (busy_ || running_ != 0)
            StopRunning();
        return true;
    }
    if (qwerty_ == nullptr)
        return false;
    // The relay calls back into this dialog and is built on *qwerty_. As a member declared after
    // the map it is destroyed before it, and it never outlives the dialog.
    if (keys_ == nullptr)
        keys_ = std::make_unique<CRynQwertyKeyRelay>(*qwerty_, [this](uint32_t message) { SendInput(message); });
    return keys_->Offer(*event, down);
}

void CRynSegmentRecordDlg::showEvent(QShowEvent* event)
{
    CVrxTraceScope trace(kFileId, 23);
    CKepDialog::showEvent(event);
    if (qwerty_ != nullptr)
        qApp->installEventFilter(this);
}

bool CRynSegmentRecordDlg::focusNextPrevChild(bool next)
{
    CVrxTraceScope trace(kFileId, 82);
    // The key goes to the control inside the cell that has the focus, not to the dialog's
    // navigation: the cell keeps the keys as it does in the edit dialog. A control of the cell
    // that is hidden or disabled still hands the focus on.
    const QWidget* focus = QApplication::focusWidget();
    if (control_ != nullptr && focus != nullptr && focus->isVisible() && focus->isEnabled() &&
        (focus == control_ || control_->isAncestorOf(focus)))
        return false;
    return CKepDialog::focusNextPrevChild(next);
}

bool CRynSegmentRecordDlg::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 24);
    const QEvent::Type type = event->type();
    // An application filter sees events for every kind of object, so the widget test is what makes
    // the cast below valid.
    if (qwerty_ != nullptr && (type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
        // Only keys meant for this dialog, whichever of its controls has the focus.
        auto* widget = static_cast<QWidget*>(watched);
        if ((widget == this || isAncestorOf(widget)) && isActiveWindow() &&
            ForwardKey(static_cast<QKeyEvent*>(event), type == QEvent::KeyPress))
            return true;
    }
    return CKepDialog::eventFilter(watched, event);
}

void CRynSegmentRecordDlg::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 25);
    // Without computer keyboard input no filter is installed, and Escape is caught here before the
    // base class can close the dialog.
    if (!ForwardKey(event, true))
        CKepDialog::keyPressEvent(event);
}

void CRynSegmentRecordDlg::keyReleaseEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 26);
    if (!ForwardKey(event, false))
        CKepDialog::keyReleaseEvent(event);
}

LRESULT CRynSegmentRecordDlg::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 27);
    switch (message) {
    case 0x140A:
        OnStreamStarted();
        return 0;
    case 0x140B:
        OnStreamPosition(int64_t(lParam));
        return 0;
    case 0x140D:
        OnStreamStopped(int64_t(lParam));
        return 0;
    case kKepMsgMidiHook:
        OnLiveInput(uint32_t(wParam), reinterpret_cast<const uint16_t*>(lParam));
        return 0;
    case kKepMsgRecordData:
        OnCaptureDelivered(uint64_t(wParam), reinterpret_cast<const void*>(lParam));
        return 0;
    case WM_COMMAND:
        if (LoWord(wParam) == kAppActivated || LoWord(wParam) == kAppDeactivated) {
            // The input is given up while another program is active and taken again on return.
            // Calling this twice with the same state has no effect.
            TakeInput(LoWord(wParam) == kAppActivated);
            return 1;
        }
        if (LoWord(wParam) == kKeyboard) {
            // A key pressed with the mouse marks the row it records into and sounds it;
            // released, the mark and the sound go.
            if (control_ == nullptr)
                return 1;
            if (HiWord(wParam) == CRynPianoCtrl::kKeyPressed) {
                const uint8_t key = piano_->GetSelectedKey();
                // The key maps cover keys 0 to 127, so a higher value names no key and is ignored.
                if (key >= 128)
                    return 1;
                const uint8_t row = maps_.keyMap.GetAt(key);
                if (row == CKepMidiMap::kUnmapped) {
                    // The keys follow the harmony under the play position: a key pressed just
                    // before they changed may record into no row by now, and marks none.
                    if (piano_->IsKeyEnabled(key))
                        AssertFail(1980);
                    return 1;
                }
                // The row comes from the same map that recording uses, so the mark shows where the
                // note would land.
                control_->SetHoverRow(row, true);
            } else if (HiWord(wParam) == CRynPianoCtrl::kKeyReleased) {
                control_->SetHoverRow(KEP_NONE, false);
            }
            return 1;
        }
        break;
    default:
        break;
    }
    return CKepDialog::WindowProc(message, wParam, lParam);
}
