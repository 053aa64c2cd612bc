/*
 * Edits a private copy of the recording settings for one kind of track and shows their effect on a
 * piano. Setup supplies the copy and the kind before the dialog opens; the kind then decides which
 * lists are filled, enabled and stored. A list change goes from the controls to settings_ through
 * StoreControls, and the piano is redrawn from settings_. While the dialog is open it sits on the
 * live input route, so held keys arrive as messages in WindowProc. With a computer-keyboard map
 * set, key events are caught for the whole application and relayed as notes.
 */
#include "music/recording/dialogs/RynRecordOptionsDlg.h"

#include "framework/app/KepApp.h"
#include "framework/devices/KepRecordGateway.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "music/app/RynUiText.h"
#include "music/basics/NoteNames.h"
#include "music/basics/PartKindTraits.h"
#include "music/exchange/RynQwertyMap.h"
#include "music/tools/dialogs/RynQwertyKeyRelay.h"
#include "music/recording/dialogs/RynLiveInputRoute.h"
#include "music/recording/model/RynRecordOptionRules.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "platform/gdi/KepSysColors.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2252;
}  // namespace

namespace {

constexpr int kStrNone = 6144;
constexpr int kStrBars = 10334;
constexpr int kStrMelodyMaps = 10401;
constexpr int kStrRhythmMaps = 10402;
constexpr int kStrDrumMaps = 10403;
constexpr int kStrScaleRules = 10408;
constexpr int kStrEnforceScale = 10409;
constexpr int kStrMetronome = 10411;
constexpr int kStrDirectMidi = 10412;
constexpr int kStrCapture = 10413;
constexpr int kStrTransport = 10414;
constexpr int kStrAuto = 10313;
// MIDI note-on and note-off status bytes, closed by a zero.
constexpr uint8_t kHookStatuses[] = {0x90, 0x80, 0};

// True for the rhythm, melody and drum kinds, the ones recorded through a key map; chord and scale
// tracks use the capture delay instead.
bool KeyKinds(int kind)
{
    CVrxTraceScope trace(kFileId, 1);
    return kind == 2 || kind == 4 || kind == 5;
}

// Each item's data is its field position in the string, and that number is what ends up in the
// settings. The order of the fields therefore has to match the setting's values.
void AddFields(QComboBox* combo, int stringId, int count)
{
    CVrxTraceScope trace(kFileId, 2);
    for (int i = 0; i < count; ++i)
        RynUiAddItem(combo, " " + RynUiField(unsigned(stringId), size_t(i)), i);
}

std::string KeyName(int key)
{
    CVrxTraceScope trace(kFileId, 3);
    CKepDocHost* host = KepGetDocHost();
    const uint16_t naming = uint16_t(host != nullptr ? host->GetGeneralItem(202, 0) : 0);
    const bool lower = host != nullptr && host->GetGeneralItem(212, 0) != 0;
    return FormatPitch(key, naming, lower);
}

} // namespace

CRynRecordOptionsDlg::CRynRecordOptionsDlg(QWidget* parent) : CKepDialog(kDialogId, parent), piano_(new CRynPianoCtrl)
{
    CVrxTraceScope trace(kFileId, 4);
    rowMap_.Fill(CKepMidiMap::kUnmapped);
}

// Unhooks again in case done() never ran. After done() this changes nothing, since the dialog is
// no longer on the route. The piano is deleted here only while it has no parent; once it has one,
// Qt deletes it along with that parent.
CRynRecordOptionsDlg::~CRynRecordOptionsDlg()
{
    CVrxTraceScope trace(kFileId, 5);
    HookInput(false);
    if (piano_->parent() == nullptr)
        delete piano_;
}

// Has to run before OnInitDialog, which fills the lists by kind_. With a null row map the old
// rowMap_ contents stay, but hasRowMap_ keeps UpdatePiano from using them.
void CRynRecordOptionsDlg::Setup(const CRynRecordSettings& settings, int kind, int rows, const CKepMidiMap* rowMap,
                                 KepColor pressed, uint16_t scale, const std::vector<uint8_t>& marks,
                                 uint16_t inputChannels)
{
    CVrxTraceScope trace(kFileId, 6);
    settings_.CopyFrom(settings, true);
    kind_ = kind;
    rows_ = rows;
    hasRowMap_ = rowMap != nullptr;
    if (rowMap != nullptr)
        rowMap_ = *rowMap;
    pressed_ = pressed;
    scale_ = scale;
    marks_ = marks;
    inputChannels_ = inputChannels;
}

QComboBox* CRynRecordOptionsDlg::Combo(int id) const
{
    CVrxTraceScope trace(kFileId, 7);
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

bool CRynRecordOptionsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 8);
    CKepDialog::OnInitDialog();
    piano_->CreateOverItem(this, kPiano);
    // The lists must be filled first because LoadControls selects entries by their data. The hook
    // comes last, when the piano is ready to show held keys.
    FillLists();
    loading_ = true;
    LoadControls();
    loading_ = false;
    EnableControls();
    UpdatePiano();
    HookInput(true);
    return true;
}

void CRynRecordOptionsDlg::FillLists()
{
    CVrxTraceScope trace(kFileId, 9);
    for (int id : {kFrom, kTo}) {
        for (int key = 127; key >= 0; --key)
            RynUiAddItem(Combo(id), " " + KeyName(key), key);
    }
    QComboBox* mapping = Combo(kKeyMapping);
    QComboBox* start = Combo(kStartKey);
    switch (kind_) {
    case 2:
        AddFields(mapping, kStrRhythmMaps, 9);
        break;
    case 4:
        AddFields(mapping, kStrMelodyMaps, 13);
        break;
    case 5:
        AddFields(mapping, kStrDrumMaps, 4);
        break;
    default:
        RynUiAddItem(mapping, " " + RynUiString(kStrDirectMidi), 0);
        break;
    }
    // One list serves two settings. For melody it offers the three scale rules under a changed
    // label; for rhythm and drums it offers Auto, stored as 128, which lies just past the highest
    // key, followed by the keys from 127 down. For chord and scale it stays empty.
    if (kind_ == 4) {
        AddFields(start, kStrScaleRules, 3);
        if (auto* label = findChild<QLabel*>(QStringLiteral("label11594")))
            RynUiSetText(label, RynUiString(kStrEnforceScale));
    } else if (kind_ == 2 || kind_ == 5) {
        RynUiAddItem(start, " " + RynUiString(kStrAuto), 128);
        for (int key = 127; key >= 0; --key)
            RynUiAddItem(start, " " + KeyName(key), key);
    }
    if (kind_ != 4)
        start->setFixedWidth(start->width() * 50 / 100);
    // Gives 21 entries: the text shows the percentage, while the data is the step from -10 to 10
    // that is stored.
    for (int step = -10; step <= 10; ++step)
        RynUiAddItem(Combo(kTempo), " " + std::to_string(TempoAdjustPercent(step)) + "%", step);
    AddFields(Combo(kMetronome), kStrMetronome, 4);
    QComboBox* countOff = Combo(kCountOff);
    RynUiAddItem(countOff, " " + RynUiString(kStrNone), 0);
    // Without an application object to expand placeholders, the bar word is put in by hand.
    std::string bars = RynUiString(kStrBars);
    if (CKepApp* app = KepGetApp())
        bars = app->ExpandPlaceholders(bars);
    else if (const size_t word = bars.find("#Bar#"); word != std::string::npos)
        bars.replace(word, 5, "Bar");
    // The singular is made by dropping the last character, so a text such as "%d Bars" gives "1
    // Bar" and "2 Bars". A translated text must form its singular the same way. A text without %d
    // is used without the number.
    for (int count = 1; count <= 2; ++count) {
        const size_t at = bars.find("%d");
        std::string text = at == std::string::npos ? bars : bars.substr(0, at) + std::to_string(count) + bars.substr(at + 2);
        if (count == 1 && !text.empty())
            text.pop_back();
        RynUiAddItem(countOff, " " + text, count);
    }
    AddFields(Combo(kTransport), kStrTransport, 8);
    QComboBox* capture = Combo(kCapture);
    RynUiAddItem(capture, " Immediate", 0);
    const std::string after = RynUiString(kStrCapture);
    for (int step = 1; step <= 8; ++step) {
        const size_t at = after.find("%d");
        const std::string text = at == std::string::npos ? after
                                                         : after.substr(0, at) + std::to_string(CaptureDelayMs(step)) +
                                                               after.substr(at + 2);
        RynUiAddItem(capture, " " + text, step);
    }
    std::string name = kind_ == 5 ? std::string("Drums") : GetPartKindName(kind_);
    RynUiSetText(GetDlgItem(kGroup), RynUiReplace(RynUiControlText(GetDlgItem(kGroup)), name));
}

void CRynRecordOptionsDlg::LoadControls()
{
    CVrxTraceScope trace(kFileId, 10);
    // With the computer keyboard, From and To show the bounds of its map and the transport list
    // shows entry 0. StoreControls skips these three, so the MIDI keyboard's own range and
    // transport setting survive.
    const bool qwerty = qwerty_ != nullptr;
    ComboBoxSelectByData(Combo(kFrom), qwerty ? QwertyMapNoteBound(1) : settings_.keyLeft);
    ComboBoxSelectByData(Combo(kTo), qwerty ? QwertyMapNoteBound(0) : settings_.keyRight);
    switch (kind_) {
    case 2:
        ComboBoxSelectByData(Combo(kKeyMapping), settings_.rkm);
        ComboBoxSelectByData(Combo(kStartKey), settings_.rKey);
        break;
    case 4:
        ComboBoxSelectByData(Combo(kKeyMapping), settings_.mkm);
        ComboBoxSelectByData(Combo(kStartKey), settings_.esmMel);
        break;
    case 5:
        ComboBoxSelectByData(Combo(kKeyMapping), settings_.dkm);
        ComboBoxSelectByData(Combo(kStartKey), settings_.dKey);
        break;
    default:
        ComboBoxSelectByData(Combo(kKeyMapping), 0);
        break;
    }
    // Lists that don't apply to the kind are left blank with index -1. StoreControls doesn't read
    // them for that kind, so the blanks never reach the settings.
    if (!KeyKinds(kind_)) {
        for (int id : {kTempo, kCountOff, kMetronome, kTransport})
            Combo(id)->setCurrentIndex(-1);
        ComboBoxSelectByData(Combo(kCapture), kind_ == 1 ? settings_.cCap : settings_.sCap);
    } else {
        ComboBoxSelectByData(Combo(kTempo), settings_.tempoAdj);
        ComboBoxSelectByData(Combo(kCountOff), settings_.countOff);
        ComboBoxSelectByData(Combo(kMetronome), settings_.recMet);
        Combo(kCapture)->setCurrentIndex(-1);
        ComboBoxSelectByData(Combo(kTransport), qwerty ? 0 : settings_.rtm);
    }
    CheckDlgButton(kMultitone, kind_ == 2 && settings_.joinTones);
}

// Writes just the fields that belong to the current kind; those of the other kinds stay as Setup
// copied them.
void CRynRecordOptionsDlg::StoreControls()
{
    CVrxTraceScope trace(kFileId, 11);
    auto value = [this](int id) { return ComboBoxGetSelData(Combo(id), 0); };
    const bool qwerty = qwerty_ != nullptr;
    if (!qwerty) {
        settings_.keyLeft = uint8_t(value(kFrom));
        settings_.keyRight = uint8_t(value(kTo));
    }
    switch (kind_) {
    case 1:
        settings_.cCap = uint16_t(value(kCapture));
        break;
    case 3:
        settings_.sCap = uint16_t(value(kCapture));
        break;
    case 2:
        settings_.rkm = uint16_t(value(kKeyMapping));
        // The 128 passed along is the same value as the Auto entry.
        settings_.rKey = uint8_t(ComboBoxGetSelData(Combo(kStartKey), 128));
        break;
    case 4:
        settings_.mkm = uint16_t(value(kKeyMapping));
        settings_.esmMel = uint16_t(value(kStartKey));
        break;
    case 5:
        settings_.dkm = uint16_t(value(kKeyMapping));
        settings_.dKey = uint8_t(ComboBoxGetSelData(Combo(kStartKey), 128));
        break;
    default:
        break;
    }
    if (KeyKinds(kind_)) {
        settings_.tempoAdj = int32_t(value(kTempo));
        settings_.countOff = uint16_t(value(kCountOff));
        settings_.recMet = uint16_t(value(kMetronome));
        if (!qwerty)
            settings_.rtm = uint16_t(value(kTransport));
        if (kind_ == 2)
            settings_.joinTones = IsDlgButtonChecked(kMultitone);
    }
}

void CRynRecordOptionsDlg::EnableControls()
{
    CVrxTraceScope trace(kFileId, 12);
    const bool keys = KeyKinds(kind_);
    const bool qwerty = qwerty_ != nullptr;
    // Enables a control together with its caption, which is found by its object name: "label"
    // followed by the control id, as in label11594.
    auto enable = [this](int id, bool on) {
        EnableDlgItem(id, on);
        if (auto* label = findChild<QLabel*>(QStringLiteral("label%1").arg(id)))
            label->setEnabled(on);
    };
    for (int id : {kKeyMapping, kTempo, kMetronome, kCountOff})
        enable(id, keys);
    enable(kTransport, keys && !qwerty);
    const bool start = RynStartKeyApplies(kind_, settings_);
    enable(kStartKey, start);
    // A start key that doesn't apply goes back to the first entry, Auto or the first scale rule.
    // This changes the control alone, which is why OnListChange stores a second time. The count
    // test skips the empty list of chord and scale tracks.
    if (!start && Combo(kStartKey)->count() > 0)
        Combo(kStartKey)->setCurrentIndex(0);
    EnableDlgItem(kMultitone, kind_ == 2);
    enable(kCapture, kind_ == 1 || kind_ == 3);
    enable(kFrom, !qwerty);
    enable(kTo, !qwerty);
}

// Builds two maps for the piano, the keys in use and the transport marks, then works out a key
// width that lets the range fit. It reads settings_, so changed controls have to be stored first.
void CRynRecordOptionsDlg::UpdatePiano()
{
    CVrxTraceScope trace(kFileId, 13);
    CKepMidiMap enabled;
    CKepMidiMap marks;
    marks.Fill(0);
    // Chord and scale tracks have no key mapping, so the identity map leaves every key in use and
    // no marks are set.
    if (!KeyKinds(kind_)) {
        enabled.SetIdentity();
    } else {
        // A rhythm, melody or drum track comes with its pitch map and its transport marks.
        if (!hasRowMap_ || marks_.empty())
            AssertFail(369);
        enabled.Fill(CKepMidiMap::kUnmapped);
        if (hasRowMap_ && rows_ > 0)
            settings_.BuildKeyMap(enabled, kind_, rows_, rowMap_, scale_);
        // Marks are shown for a MIDI keyboard only. The list is passed as a bare pointer, so a
        // closing zero is added when the caller's list lacks one; without it the reader would have
        // no end to stop at.
        if (qwerty_ == nullptr && !marks_.empty()) {
            std::vector<uint8_t> codes = marks_;
            if (codes.back() != 0)
                codes.push_back(0);
            settings_.BuildTransportKeyMap(marks, codes.data(), enabled);
        }
    }
    const bool qwerty = qwerty_ != nullptr;
    const uint8_t lowest = qwerty ? uint8_t(QwertyMapNoteBound(1)) : settings_.keyLeft;
    const uint8_t highest = qwerty ? uint8_t(QwertyMapNoteBound(0)) : settings_.keyRight;
    // The width is the smaller of what fits across and 22 percent of the height. For keys 36 to 84
    // on a piano 600 wide and 50 high, 600 / 50 gives 12 and the height gives 11, so 11 is used.
    // With the computer keyboard it may grow by a fifth, here to 13, but is held to 12. The inner
    // max avoids dividing by zero or less if the range is reversed.
    const int32_t full = std::max(1, piano_->width() / std::max(1, highest - lowest + 2));
    int32_t width = std::min(full, piano_->height() * 22 / 100);
    if (qwerty && width < full)
        width = std::min(full, width * 120 / 100);
    piano_->Setup(lowest, highest, std::max(1, width), pressed_, KepGetSysColor(COLOR_BTNFACE), enabled, true,
                  qwerty ? QwertyMapKeys() : "");
    piano_->SetKeyMarks(marks);
}

void CRynRecordOptionsDlg::OnListChange(int id)
{
    CVrxTraceScope trace(kFileId, 14);
    // Stored first because both the range check and EnableControls decide from settings_, not from
    // the lists.
    StoreControls();
    if (id == kFrom || id == kTo) {
        CheckKeyRange(id == kFrom);
        UpdatePiano();
    } else if (id == kKeyMapping || id == kStartKey || id == kTransport) {
        EnableControls();
        // EnableControls may just have reset the start key, so the controls are stored again
        // before the piano is drawn from the settings.
        StoreControls();
        UpdatePiano();
    }
}

void CRynRecordOptionsDlg::CheckKeyRange(bool fromChanged)
{
    CVrxTraceScope trace(kFileId, 25);
    // A true result means the range was adjusted, so both lists are selected again to match the
    // settings.
    if (RynCheckKeyRange(settings_.keyLeft, settings_.keyRight, fromChanged)) {
        ComboBoxSelectByData(Combo(kFrom), settings_.keyLeft);
        ComboBoxSelectByData(Combo(kTo), settings_.keyRight);
    }
}

void CRynRecordOptionsDlg::OnMidiInput(const uint16_t* masks)
{
    CVrxTraceScope trace(kFileId, 26);
    if (masks == nullptr)
        return;
    // A key is held when one of its channels is one the input device plays on.
    CKepMidiMap states;
    // Each mask has one bit per channel. With inputChannels_ at 0x0001, a key with mask 0x0003
    // shows as held and one with 0x0002 does not.
    for (int key = 0; key < 128; ++key)
        states.SetAt(uint8_t(key), (masks[key] & inputChannels_) != 0 ? 1 : 0);
    piano_->SetKeyStates(states);
}

void CRynRecordOptionsDlg::OnAppActivate(bool active)
{
    CVrxTraceScope trace(kFileId, 27);
    HookInput(active);
}

bool CRynRecordOptionsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 15);
    // The settings are reset first and the controls loaded from them. Storing the controls at this
    // point would undo the reset.
    if (id == kReset && code == BN_CLICKED) {
        settings_.ResetForKind(kind_);
        LoadControls();
        EnableControls();
        UpdatePiano();
        return true;
    }
    if (id == kMultitone && code == BN_CLICKED) {
        StoreControls();
        return true;
    }
    if (code == CBN_SELCHANGE && (id == kFrom || id == kTo || id == kKeyMapping || id == kStartKey || id == kTempo ||
                                  id == kMetronome || id == kCountOff || id == kTransport || id == kCapture)) {
        OnListChange(id);
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

LRESULT CRynRecordOptionsDlg::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 16);
    // The message carries the address of the 128 masks in lParam; they are read before this
    // returns and the pointer isn't kept.
    if (message == kKepMsgMidiHook) {
        OnMidiInput(reinterpret_cast<const uint16_t*>(lParam));
        return 0;
    }
    // Command 59105 hooks the input again and 59106 lets it go, so another window on the route
    // becomes current while the program is inactive.
    if (message == WM_COMMAND && (LoWord(wParam) == 59105 || LoWord(wParam) == 59106)) {
        OnAppActivate(LoWord(wParam) == 59105);
        return 1;
    }
    return CKepDialog::WindowProc(message, wParam, lParam);
}

// The hook names the main window, and the route decides which window gets the messages. Turning it
// on twice does no harm, since Push keeps a single entry and moves it to the top.
void CRynRecordOptionsDlg::HookInput(bool on)
{
    CVrxTraceScope trace(kFileId, 17);
    CKepApp* app = KepGetApp();
    if (on) {
        CRynLiveInputRoute::Push(this);
        if (app != nullptr)
            app->SetMidiHook(app->GetMainWindowHandle(), kHookStatuses);
    } else {
        // Has to be read before Remove, which changes the current target. The hook is dropped only
        // if this dialog was current and nobody is left below it; with another window still on the
        // route it stays on for that one.
        const bool listening = CRynLiveInputRoute::Current() == this;
        CRynLiveInputRoute::Remove(this);
        if (app != nullptr && listening && CRynLiveInputRoute::Current() == nullptr)
            app->SetMidiHook(0, nullptr);
    }
}

// Accepting and rejecting a QDialog both end here. Notes still held on the computer keyboard are
// released first, while the dialog is still hooked, so that none keeps sounding after it closes.
void CRynRecordOptionsDlg::done(int result)
{
    CVrxTraceScope trace(kFileId, 18);
    if (keys_ != nullptr)
        keys_->ReleaseAll();
    HookInput(false);
    qApp->removeEventFilter(this);
    CKepDialog::done(result);
}

// Returns true when the relay took the key, and the callers then stop normal handling. Without a
// keyboard map it returns false at once. The relay is built once from the map set at that time, so
// a map set after the first key wouldn't reach it.
bool CRynRecordOptionsDlg::ForwardKey(QKeyEvent* event, bool down)
{
    CVrxTraceScope trace(kFileId, 19);
    if (qwerty_ == nullptr)
        return false;
    if (keys_ == nullptr)
        keys_ = std::make_unique<CRynQwertyKeyRelay>(*qwerty_, [this](uint32_t message) { SendQwertyMessage(message); });
    return keys_->Offer(*event, down);
}

void CRynRecordOptionsDlg::SendQwertyMessage(uint32_t message)
{
    CVrxTraceScope trace(kFileId, 24);
    if (CKepApp* app = KepGetApp())
        app->SendQwertyEvent(message);
}

void CRynRecordOptionsDlg::showEvent(QShowEvent* event)
{
    CVrxTraceScope trace(kFileId, 22);
    CKepDialog::showEvent(event);
    // The filter sits on the application so that it sees keys before the focused control does.
    // Showing the dialog again adds no second filter, because Qt keeps one entry per filter
    // object.
    if (qwerty_ != nullptr)
        qApp->installEventFilter(this);
}

// The note keys play whichever of the dialog's controls has the focus: a list never takes
// them to pick an item by its letter.
bool CRynRecordOptionsDlg::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 23);
    const QEvent::Type type = event->type();
    // An application filter also sees events for other windows and for objects that aren't
    // widgets. The type test makes the cast valid, and the ancestor test leaves keys meant for
    // other windows alone. A key the relay refuses goes on to the control as usual.
    if (qwerty_ != nullptr && (type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if ((widget == this || isAncestorOf(widget)) &&
            ForwardKey(static_cast<QKeyEvent*>(event), type == QEvent::KeyPress))
            return true;
    }
    return CKepDialog::eventFilter(watched, event);
}

void CRynRecordOptionsDlg::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 20);
    if (!ForwardKey(event, true))
        CKepDialog::keyPressEvent(event);
}

// Releases take the same path as presses, so the relay learns when a note ends; keys it doesn't
// take get the dialog's normal handling.
void CRynRecordOptionsDlg::keyReleaseEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 21);
    if (!ForwardKey(event, false))
        CKepDialog::keyReleaseEvent(event);
}
