/*
 * Captures played notes and turns them into a chord or scale event. MIDI input arrives as a hook
 * message, mouse input as piano notifications, and computer keys pass through an event filter to
 * the application; capture_ collects the notes from the first two. When a capture is made, the
 * candidates are recognised again, which settles selected_, and then the staff and buttons are
 * redrawn from it. Setup has to run before the dialog initialises, because OnInitDialog builds its
 * controls from the kind, colours and key map chosen there. Input is started and stopped in
 * matched pairs guarded by inputStarted_, and GetPatternEvent builds the result on request.
 */
#include "music/tools/dialogs/RynPatternRecordDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepButton.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiMap.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynRecordSettings.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "music/tools/dialogs/RynTabbedItemDelegate.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/basics/NoteSpelling.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>

#include <algorithm>

namespace {
using ryntools::DisplayColour;
constexpr uint16_t kFileId = 2236;
constexpr uint32_t kMsgMidiHook = 0x1410;
constexpr int kAppActivated = 59105;
constexpr int kAppDeactivated = 59106;
constexpr int kStringInversions = 10463;
constexpr int kStringMissingLead = 10268;
constexpr uint16_t kChordData = 203, kChordBack = 202, kScaleData = 207, kScaleBack = 206;
constexpr int kStaffLineLabels = 206;
constexpr int kStaffToneLabels = 207;
// Note-on and note-off status bytes. The array is handed over without a length, so the zero marks
// its end.
constexpr uint8_t kHookStatuses[] = {0x90, 0x80, 0};

CRynApp* App() {
    CVrxTraceScope trace(kFileId, 12);
    return GetRynApp();
}

// Null when there is no application or no settings store; callers then fall back to their own
// defaults.
const CRynRecordSettings* RecordSettings()
{
    CVrxTraceScope trace(kFileId, 13);
    CRynApp* app = App();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr ? store->GetRecordSettings() : nullptr;
}

const CRynMidiSettings* MidiSettings()
{
    CVrxTraceScope trace(kFileId, 14);
    CRynApp* app = App();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr ? store->GetMidiSettings() : nullptr;
}

// Luminance sits in bits 16 to 23, and the other two components in the low 16 bits are kept.
// Adding 40 turns 100 into 140, while 230 would give 270 and is held at 240; uncapped, it would
// spill into bit 24.
KepColor RaiseLuminance(KepColor colour, int by)
{
    CVrxTraceScope trace(kFileId, 15);
    const uint32_t hls = ColorToHls(colour);
    const int l = std::min(240, int((hls >> 16) & 0xFF) + by);
    return HlsToColor((hls & 0xFFFF) | (uint32_t(l) << 16));
}
} // namespace

CRynPatternRecordDlg::CRynPatternRecordDlg(QWidget* parent) : CKepDialog(kDialogId, parent)
{
    CVrxTraceScope trace(kFileId, 16);
    clock_.start();
}

// Covers a dialog destroyed without done(): the application would otherwise keep a pointer to it
// as input sink. After done() this call does nothing, as inputStarted_ is already false.
CRynPatternRecordDlg::~CRynPatternRecordDlg()
{
    CVrxTraceScope trace(kFileId, 17);
    StopInput();
}

// Only a high byte of 3 makes a scale: 0x0302 is one, 0x0105 a chord, and so is a track of 0.
// Voice count and inversion mode are clamped, so later code can use the mode directly as a combo
// index.
void CRynPatternRecordDlg::Setup(uint16_t track, int voiceCount, int inversionMode)
{
    CVrxTraceScope trace(kFileId, 1);
    track_ = track;
    chords_ = (track >> 8) != 3;
    SetHelpContext(chords_ ? 1 : 0);
    voiceCount_ = std::clamp(voiceCount, 1, 12);
    inversionMode_ = std::clamp(inversionMode, 0, 2);
    CRynApp* app = App();
    // The map's presence is the switch for computer-keyboard input: the piano's range, the event
    // filter and TranslateKey all test this pointer.
    if (app != nullptr && app->IsQwertyInput())
        qwerty_ = std::make_unique<CRynQwertyMap>();
    patternColour_ = DisplayColour(chords_ ? kChordData : kScaleData, 0);
    listBackground_ = DisplayColour(chords_ ? kChordBack : kScaleBack, 0xFFFFFF);
    pressedColour_ = RaiseLuminance(patternColour_, 40);
    const CRynMidiSettings* midi = MidiSettings();
    // Without MIDI settings, all 16 channel bits are set, so no channel is filtered out.
    channelMask_ = midi != nullptr ? midi->GetInputChannelMask() : 0xFFFF;
    recordingThru_ = midi != nullptr && midi->recordingThru;
    SetupCapture();
}

// Run again after the record options change, so it reads the stored settings afresh each time. The
// kind decides which of the two stored steps applies.
void CRynPatternRecordDlg::SetupCapture()
{
    CVrxTraceScope trace(kFileId, 18);
    const CRynRecordSettings* record = RecordSettings();
    const int step = record != nullptr ? (chords_ ? record->cCap : record->sCap) : (chords_ ? 4 : 1);
    int delay = CaptureDelayMs(step);
    // A stored step that yields no delay is replaced by the default step, 4 for chords and 1 for
    // scales, the same ones used when there are no settings at all.
    if (delay == 0)
        delay = CaptureDelayMs(chords_ ? 4 : 1);
    capture_.Setup(chords_, voiceCount_, delay);
}

void CRynPatternRecordDlg::OnRecordOptions()
{
    CVrxTraceScope trace(kFileId, 9);
    CRynApp* app = App();
    CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    const CRynRecordSettings* record = store != nullptr ? store->GetRecordSettings() : nullptr;
    if (!optionsRunner_ || record == nullptr)
        return;
    // The options dialog shows the held keys itself; this one stops listening meanwhile.
    KillTimer(kCaptureTimer);
    StopInput();
    // The options are edited on a copy, so cancelling leaves the stored settings untouched.
    CRynRecordSettings edited;
    edited.CopyFrom(*record, true);
    if (optionsRunner_(this, edited, chords_ ? 1 : 3, pressedColour_, qwerty_.get())) {
        // Stored first, because SetupPiano and SetupCapture read the settings back from the store
        // and would otherwise apply the old ones.
        store->SetRecordSettings(edited);
        SetupPiano();
        SetupCapture();
    }
    // Outside the condition: listening has to resume after a cancel too.
    StartInput();
}

QListWidget* CRynPatternRecordDlg::Candidates() const
{
    CVrxTraceScope trace(kFileId, 19);
    return qobject_cast<QListWidget*>(GetDlgItem(kCandidates));
}

// Types given through SetTypes take precedence over the application's own for this kind.
const CRynFormulaSettings* CRynPatternRecordDlg::Types() const
{
    CVrxTraceScope trace(kFileId, 20);
    return types_ != nullptr ? types_ : ryntools::Formulas(chords_);
}

// Milliseconds since the dialog was constructed. Capture deadlines are compared with this clock in
// OnTimer, so times passed to OnMidiInput need the same base.
int64_t CRynPatternRecordDlg::Now() const
{
    CVrxTraceScope trace(kFileId, 21);
    return clock_.elapsed();
}

// The order matters: the piano and staff must exist before SetupPiano and UpdateStaff use them,
// and the button states are set last, from the finished state.
bool CRynPatternRecordDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    const std::string word = ryntools::KindWord(chords_);
    ryntools::ReplaceInTitle(this, word);
    std::string label = GetDlgItemText(kKindLabel);
    if (const size_t at = label.find("%s"); at != std::string::npos)
        label.replace(at, 2, word);
    SetDlgItemText(kKindLabel, label);

    piano_ = new CRynPianoCtrl;
    piano_->CreateOverItem(this, kKeyboard);
    staff_ = new CRynPatternStaffCtrl(100);
    staff_->CreateOverItem(this, kStaff);
    staff_->SetStaffMode(1, ryntools::GeneralItemOn(kStaffLineLabels));

    if (QListWidget* list = ryntools::OwnList(this, kCandidates, patternColour_, listBackground_)) {
        ryntools::SetInterfaceFont(list, true, false);
        // A candidate's degrees (or a scale's notes) start at one column after its name.
        list->setItemDelegate(new CRynTabbedItemDelegate(chords_ ? 54 : 88, list));
    }
    for (const int id : {kKindLabel, kCaptureLabel})
        ryntools::SetTextColour(GetDlgItem(id), ryntools::GroupTextColour());
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kInversion))) {
        // Splits the text at the bars into three items. In the default text the first bar is at 6,
        // giving "Ignore" and a next start of 7; the second is at 17, giving "Bass Pitch"; the
        // rest is "Exact". A text with fewer parts leaves the remaining items blank. Each item
        // carries its mode as data, which is what the handlers read back.
        const std::string items = ryntools::Text(kStringInversions, "Ignore|Bass Pitch|Exact");
        size_t start = 0;
        for (int value = 0; value < 3; ++value) {
            const size_t bar = items.find('|', start);
            const std::string item = items.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            combo->addItem(QString::fromStdString(" " + Cp1252ToUtf8(item)), value);
            start = bar == std::string::npos ? items.size() : bar + 1;
        }
        combo->setCurrentIndex(inversionMode_);
    }
    // For scales the switch is hidden below but stays checked, so RecognizePatterns goes on
    // reading it as on.
    CheckDlgButton(kEnforce, true);
    if (!chords_) {
        // The list takes the room of the hidden switch.
        if (QWidget* enforce = GetDlgItem(kEnforce))
            enforce->hide();
        // Stretches the list down to the staff's last row. QRect::bottom() is the last row inside
        // the rectangle, hence the + 1: a bottom of 199 and a list top of 100 give a height of
        // 100.
        if (QListWidget* list = Candidates())
            list->resize(list->width(), staff_->geometry().bottom() - list->y() + 1);
    }
    KepSetupButtons(this, buttons_, {kRecordOptions, kCaptureOn, kClearCapture, kPlayCapture, kPlayPattern},
        {5403, 9500, 5420, 5385, 5385}, INT32_MIN, INT32_MIN);
    AddToolTips({kRecordOptions, kCaptureOn, kClearCapture, kPlayCapture, kPlayPattern});
    for (CKepButton* button : buttons_)
        if (button != nullptr)
            button->SetText("");
    // Without a runner the button could do nothing, since OnRecordOptions returns at once.
    EnableDlgItem(kRecordOptions, bool(optionsRunner_));
    SetupPiano();
    StartInput();
    capture_.SetCaptureOn(true);
    CheckDlgButton(kCaptureOn, true);
    UpdateStaff();
    UpdateControls();
    return true;
}

// Also called after the record options change, to take over a new key range or key width.
void CRynPatternRecordDlg::SetupPiano()
{
    CVrxTraceScope trace(kFileId, 11);
    const CRynRecordSettings* record = RecordSettings();
    const bool qwerty = qwerty_ != nullptr;
    // The computer keyboard's own range wins over the stored one; with neither, the piano runs
    // from key 36 to key 95.
    const int lowest = qwerty ? QwertyMapNoteBound(1) : record != nullptr ? record->keyLeft : 36;
    const int highest = qwerty ? QwertyMapNoteBound(0) : record != nullptr ? record->keyRight : 95;
    // Keys as wide as the piano allows, but not wider than 22 % of its height (a little more
    // for the computer keyboard, whose letters need the room).
    const int32_t full = std::max(1, piano_->width() / std::max(1, highest - lowest + 2));
    // With keys 36 to 95 the divisor is 61, so a piano 1220 wide allows 20 per key. A height of 50
    // limits that to 11. Under the computer keyboard 20 % is added, which makes 11 into 13, still
    // bounded by what the width allows. The lower bounds of 1 keep a tiny piano from getting
    // zero-width keys.
    int32_t width = std::min(full, MulDiv(piano_->height(), 22, 100));
    if (qwerty && width < full)
        width = std::min(full, MulDiv(width, 120, 100));
    CKepMidiMap everyKey;
    everyKey.SetIdentity();
    piano_->Setup(uint8_t(lowest), uint8_t(highest), std::max(1, width), pressedColour_,
        KepGetSysColor(COLOR_BTNFACE), everyKey, false, qwerty ? QwertyMapKeys() : std::string());
}

// Does nothing when already started. That guard also protects savedThru_: a second run would save
// the dialog's own thru set-up as if it were the workspace's.
void CRynPatternRecordDlg::StartInput()
{
    CVrxTraceScope trace(kFileId, 3);
    CRynApp* app = App();
    if (app == nullptr || inputStarted_)
        return;
    if (recordingThru_) {
        // The keys sound with the part's sound while the dialog listens.
        savedThru_ = std::make_unique<CKepEventState>();
        // Has to be read before SetThruSetupEvents replaces it below; StopInput puts it back.
        app->ReadThruSetupEvents(*savedThru_);
        CKepEventState part;
        app->GetPartChannel(track_, &part);
        app->SetThruSetupEvents(part);
        // Thru is on while the dialog listens, whether or not the workspace keeps it on.
        uint32_t channel = 128;
        const uint32_t flags = app->GetThruSetting(channel, false);
        app->SetThruMode(channel, flags, 0);
    }
    app->SetInputSink(this);
    app->SetMidiHook(app->GetMainWindowHandle(), kHookStatuses);
    inputStarted_ = true;
}

// Undoes StartInput and may be called repeatedly, from done(), the destructor, deactivation and
// the options. The hook and sink go first, so the dialog has stopped listening by the time thru is
// restored.
void CRynPatternRecordDlg::StopInput()
{
    CVrxTraceScope trace(kFileId, 22);
    CRynApp* app = App();
    if (app == nullptr || !inputStarted_)
        return;
    app->SetMidiHook(0, nullptr);
    app->SetInputSink(nullptr);
    // The workspace's own thru again, with the set-up it had before.
    if (recordingThru_ && app->IsThruOwner())
        app->ApplyThru(false);
    // Filled only if thru was taken over, so a dialog that never touched the set-up does not write
    // one back.
    if (savedThru_ != nullptr)
        app->SetThruSetupEvents(*savedThru_);
    savedThru_.reset();
    inputStarted_ = false;
}

// Accepting and rejecting a QDialog both end here. Held computer keys are released before input
// stops, so their release events still go the way their presses went and no note is left sounding.
void CRynPatternRecordDlg::done(int result)
{
    CVrxTraceScope trace(kFileId, 23);
    if (keys_ != nullptr)
        keys_->ReleaseAll();
    StopInput();
    qApp->removeEventFilter(this);
    CKepDialog::done(result);
}

// The filter is needed only for computer-keyboard input. Showing the dialog again does not double
// it, as Qt moves an already installed filter instead of adding it twice.
void CRynPatternRecordDlg::showEvent(QShowEvent* event)
{
    CVrxTraceScope trace(kFileId, 24);
    CKepDialog::showEvent(event);
    if (qwerty_ != nullptr)
        qApp->installEventFilter(this);
}

// The note keys play whichever of the dialog's controls has the focus: a list never takes
// them to pick an item by its letter.
bool CRynPatternRecordDlg::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 25);
    const QEvent::Type type = event->type();
    // An application-wide filter sees events of every object, so the type is checked before the
    // cast to QWidget, and only this dialog and its descendants count. isAncestorOf also requires
    // the same window, which leaves the keys of an open drop-down list to that list. Returning
    // true consumes the key before the focused control sees it.
    if (qwerty_ != nullptr && (type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if ((widget == this || isAncestorOf(widget)) &&
            TranslateKey(static_cast<QKeyEvent*>(event), type == QEvent::KeyPress))
            return true;
    }
    return CKepDialog::eventFilter(watched, event);
}

// The hook message carries a pointer to the key-state words in lParam; they are read during the
// call and not kept. The time is taken on arrival.
LRESULT CRynPatternRecordDlg::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 26);
    if (message == kMsgMidiHook) {
        const auto* words = reinterpret_cast<const uint16_t*>(lParam);
        if (words != nullptr)
            OnMidiInput(words, Now());
        return 0;
    }
    return CKepDialog::OnMessage(message, wParam, lParam);
}

// A capture is noticed by comparing the count before and after, so recognition runs only when
// something new was captured. The held keys are shown in either case, and the timer is set last
// because OnKeyStates may have moved the deadline.
void CRynPatternRecordDlg::OnMidiInput(const uint16_t* words, int64_t now)
{
    CVrxTraceScope trace(kFileId, 4);
    const int before = capture_.GetCaptureCount();
    capture_.OnKeyStates(words, channelMask_, now);
    if (capture_.GetCaptureCount() != before)
        AfterCapture();
    ShowHeldKeys();
    SetCaptureTimer(now);
}

// The wait is at least 1 ms: a deadline of 1500 seen at 1520 would give -20 and is raised to 1, so
// the capture still comes from the timer.
void CRynPatternRecordDlg::SetCaptureTimer(int64_t now)
{
    CVrxTraceScope trace(kFileId, 39);
    // While keys are held the timer runs to the capture deadline, which each change of the held
    // keys moves on; with no key held it stops.
    if (capture_.IsTimerRunning())
        SetTimer(kCaptureTimer, int(std::max<int64_t>(capture_.GetDeadline() - now, 1)));
    else
        KillTimer(kCaptureTimer);
}

// Stops the timer once the capture has no more to wait for; otherwise it would go on firing.
void CRynPatternRecordDlg::OnCaptureTimer(int64_t now)
{
    CVrxTraceScope trace(kFileId, 27);
    const int before = capture_.GetCaptureCount();
    capture_.Advance(now);
    if (!capture_.IsTimerRunning())
        KillTimer(kCaptureTimer);
    if (capture_.GetCaptureCount() != before)
        AfterCapture();
}

void CRynPatternRecordDlg::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 28);
    // A tick may arrive just before the deadline by this clock. Passing at least the deadline, for
    // example 1500 for a tick at 1498, makes Advance treat the delay as over.
    if (id == kCaptureTimer)
        OnCaptureTimer(std::max(Now(), capture_.GetDeadline()));
    else
        CKepDialog::OnTimer(id);
}

void CRynPatternRecordDlg::ShowHeldKeys()
{
    CVrxTraceScope trace(kFileId, 29);
    // The piano exists only from OnInitDialog on, while input may be fed in earlier.
    if (piano_ == nullptr)
        return;
    CKepMidiMap held;
    for (int key = 0; key < 128; ++key)
        held.SetAt(uint8_t(key), capture_.IsHeld(key) ? 1 : 0);
    piano_->SetKeyStates(held);
}

// Recognition comes first because it sets selected_, from which UpdateStaff takes the root and
// formula.
void CRynPatternRecordDlg::AfterCapture()
{
    CVrxTraceScope trace(kFileId, 30);
    RecognizePatterns();
    UpdateStaff();
}

// The list is refilled even when there are no types or nothing matches, so candidates of an
// earlier capture do not stay behind. FillList receives the former choice and returns the one now
// in force; the button states depend on it and are updated right after.
void CRynPatternRecordDlg::RecognizePatterns()
{
    CVrxTraceScope trace(kFileId, 5);
    const CRynFormulaSettings* types = Types();
    std::vector<RynToolEntry> found;
    if (types != nullptr)
        capture_.Recognize(*types, IsDlgButtonChecked(kEnforce), ryntools::Flats(), ryntools::NamingStyle(), found,
            ryntools::Text(kStringMissingLead, "\tno "));
    selected_ = ryntools::FillList(Candidates(), found, selected_);
    UpdateControls();
}

void CRynPatternRecordDlg::UpdateStaff()
{
    CVrxTraceScope trace(kFileId, 31);
    if (staff_ == nullptr)
        return;
    // Root and formula are passed only for a valid selection whose type is still found and active.
    // Otherwise both stay empty, and the captured notes are drawn without them.
    const CRynFormulaSettings* types = Types();
    const CRynFormula* formula = nullptr;
    uint16_t root = 0;
    if (types != nullptr && CRynPattern(selected_).IsValid()) {
        formula = types->FindById(RynGetPatternMask(selected_));
        if (formula != nullptr && formula->IsActive())
            root = SpellNote(int(RynGetPatternRoot(selected_)), ryntools::Flats());
        else
            formula = nullptr;
    }
    CRynPitchArray pitches;
    for (uint8_t note : capture_.GetCaptured())
        pitches.Add(note);
    const int labels = ryntools::GeneralItem(kStaffToneLabels, 0);
    staff_->SetPattern(0, chords_ ? 0 : 1, labels, pitches, root, formula, patternColour_,
        CRynPatternStaffLayout::kNoRow, 0);
    staff_->Refresh();
}

// Sets the controls from the dialog's state, never the other way round, so it can be called after
// any change.
void CRynPatternRecordDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 32);
    const bool captured = !capture_.GetCaptured().empty();
    CheckDlgButton(kCaptureOn, capture_.IsCaptureOn());
    EnableDlgItem(kPlayCapture, captured);
    EnableDlgItem(kPlayPattern, selected_ != 0);
    for (int id : {kInversionLabel, kInversion})
        if (QWidget* item = GetDlgItem(id))
            item->setVisible(chords_);
    // Item 1 is the OK button. A chord can be confirmed from captured notes alone, even if no type
    // matched; a scale also needs a selected candidate.
    EnableDlgItem(1, captured && (chords_ || selected_ != 0));
}

void CRynPatternRecordDlg::PlayNotes(const std::vector<uint8_t>& notes)
{
    CVrxTraceScope trace(kFileId, 33);
    // Sorted on a copy, so the order held by the capture is not disturbed.
    std::vector<int> pitches(notes.begin(), notes.end());
    std::sort(pitches.begin(), pitches.end());
    // A chord sounds on the track's part channel as the part would play it; a scale as the
    // scale preview.
    if (chords_)
        ryntools::PlayChordOnPart(track_, pitches, true);
    else
        ryntools::PlayPitches(pitches, true);
}

void CRynPatternRecordDlg::PlayPattern()
{
    CVrxTraceScope trace(kFileId, 10);
    // Scales, and chords without a track, have no part whose sound could be used, so the general
    // preview plays them.
    if (!chords_ || track_ == 0) {
        ryntools::PlayPattern(selected_, !chords_);
        return;
    }
    // The chosen chord from the chord sound's octave, with the track's part set-up.
    CRynApp* app = App();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    // A store was found only through the application, so app is not null here. Missing sound
    // settings, no MIDI output or an invalid selection end in silence.
    if (store == nullptr || store->GetSoundSettings() == nullptr || !app->HasMidiOut(false)
        || !CRynPattern(selected_).IsValid())
        return;
    // GetPartChannel gives both the channel and the part's set-up events. The chord is compiled
    // with that set-up into a temporary track, which is then played by itself.
    CKepEventState setup;
    const uint8_t channel = app->GetPartChannel(track_, &setup);
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    compiler.CompilePatternChord(&setup, CRynPattern(selected_), 128, *store->GetSoundSettings());
    const CRynMusicTrack* tracks[] = {&track};
    // Channels 0 to 15 pass unchanged; anything higher is replaced by 128, so 9 stays 9 and 200
    // becomes 128.
    const uint8_t channels[] = {channel < 16 ? channel : uint8_t(128)};
    app->PlayEvents(1, tracks, channels, true, 0xFFFF);
}

// Returning true marks the command as handled. Other notices of the list and combo box are
// therefore swallowed here and do not reach the base class.
bool CRynPatternRecordDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 6);
    switch (id) {
    case kKeyboard:
        OnPianoKey(code);
        return true;
    case kRecordOptions:
        OnRecordOptions();
        return true;
    case kCaptureOn:
        OnCaptureToggle();
        return true;
    case kClearCapture:
        OnClearCapture();
        return true;
    case kPlayCapture:
        OnPlayCapture();
        return true;
    case kPlayPattern:
        OnPlayPattern();
        return true;
    case kCandidates:
        if (code == LBN_SELCHANGE)
            OnCandidateChange();
        return true;
    case kEnforce:
        OnEnforceToggle();
        return true;
    case kInversion:
        if (code == CBN_SELCHANGE)
            OnInversionChange();
        return true;
    case kAppActivated:
    case kAppDeactivated:
        OnAppActivate(id == kAppActivated);
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}

void CRynPatternRecordDlg::OnPianoKey(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 40);
    if (code == CRynPianoCtrl::kKeyPressed) {
        // A quick click is let go before its notice arrives: the key it sounded still counts.
        const uint8_t key = piano_->GetPressedKey();
        // Values above 127 are not MIDI keys and mean that there is none to capture.
        if (key > 127)
            return;
        // A clicked key counts at once, without the capture delay, so a timer still running for
        // held keys is stopped first. AfterCapture is called without comparing counts.
        KillTimer(kCaptureTimer);
        capture_.OnMouseKey(key);
        AfterCapture();
        PlayNotes({key});
    } else if (code == CRynPianoCtrl::kKeyReleased) {
        capture_.OnMouseKey(CRynPatternCapture::kNoKey);
    }
}

// capture_ holds the real state; UpdateControls then sets the button's check mark from it, so the
// two cannot drift apart.
void CRynPatternRecordDlg::OnCaptureToggle()
{
    CVrxTraceScope trace(kFileId, 41);
    capture_.SetCaptureOn(!capture_.IsCaptureOn());
    UpdateControls();
}

// AfterCapture runs on the empty capture too, which refreshes the list and staff and disables the
// play button.
void CRynPatternRecordDlg::OnClearCapture()
{
    CVrxTraceScope trace(kFileId, 42);
    capture_.Clear();
    AfterCapture();
}

void CRynPatternRecordDlg::OnPlayCapture()
{
    CVrxTraceScope trace(kFileId, 43);
    if (ryntools::HasOutput(true))
        PlayNotes(capture_.GetCaptured());
}

void CRynPatternRecordDlg::OnPlayPattern()
{
    CVrxTraceScope trace(kFileId, 44);
    if (ryntools::HasOutput(true) && selected_ != 0)
        PlayPattern();
}

// The choice is stored before PlayPattern and UpdateStaff read it. Recognition is not repeated, as
// that would refill the list the user is working in.
void CRynPatternRecordDlg::OnCandidateChange()
{
    CVrxTraceScope trace(kFileId, 45);
    selected_ = ryntools::CurrentData(Candidates());
    if (selected_ != 0 && ryntools::SoundAction())
        PlayPattern();
    UpdateStaff();
    UpdateControls();
}

// Recognises the notes already captured under the new setting; nothing has to be played again.
// RecognizePatterns updates the controls itself, so only the staff is left.
void CRynPatternRecordDlg::OnEnforceToggle()
{
    CVrxTraceScope trace(kFileId, 46);
    RecognizePatterns();
    UpdateStaff();
}

// Nothing is redrawn, because the mode is used only when GetPatternEvent builds the event.
void CRynPatternRecordDlg::OnInversionChange()
{
    CVrxTraceScope trace(kFileId, 47);
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kInversion)))
        inversionMode_ = combo->currentData().toInt();
}

void CRynPatternRecordDlg::OnAppActivate(bool active)
{
    CVrxTraceScope trace(kFileId, 48);
    // The keyboard's notes go to the program that is in front.
    if (active)
        StartInput();
    else
        StopInput();
}

// Returns whether the relay took the key; false leaves it to normal dialog handling, as it does
// without a map or application.
bool CRynPatternRecordDlg::TranslateKey(QKeyEvent* event, bool down)
{
    CVrxTraceScope trace(kFileId, 34);
    CRynApp* app = App();
    if (qwerty_ == nullptr || app == nullptr)
        return false;
    // The relay is built on the map in qwerty_, which is declared before keys_ and so outlives it
    // on destruction. The callback looks the application up for each message and drops the message
    // if there is none.
    if (keys_ == nullptr)
        keys_ = std::make_unique<CRynQwertyKeyRelay>(*qwerty_, [](uint32_t message) {
            if (CRynApp* target = App())
                target->SendQwertyEvent(message);
        });
    return keys_->Offer(*event, down);
}

// Keys consumed by the event filter do not get here. One it passed on is offered again, and the
// base class acts only if it is declined a second time.
void CRynPatternRecordDlg::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 35);
    if (!TranslateKey(event, true))
        CKepDialog::keyPressEvent(event);
}

void CRynPatternRecordDlg::keyReleaseEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 36);
    if (!TranslateKey(event, false))
        CKepDialog::keyReleaseEvent(event);
}

// The combo is read once more, so its current item counts even if no change notice came; with no
// current item, the last known mode stays.
const CKepEventKernel* CRynPatternRecordDlg::GetPatternEvent(int* inversionMode)
{
    CVrxTraceScope trace(kFileId, 37);
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kInversion)); combo != nullptr && combo->currentIndex() >= 0)
        inversionMode_ = combo->currentData().toInt();
    if (inversionMode != nullptr)
        *inversionMode = inversionMode_;
    // result_ takes ownership of the new event and deletes the previous one, so a pointer from an
    // earlier call is invalid after this. The caller must not delete it.
    result_.reset(capture_.MakeEvent(selected_, inversionMode_));
    return result_.get();
}

// The base class paints first, so the frames around the staff and the list are drawn on top of its
// background.
void CRynPatternRecordDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 38);
    CKepDialog::paintEvent(event);
    QPainter painter(this);
    KepPainterDC dc(painter);
    CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, {kStaff, kCandidates}, 1);
}
