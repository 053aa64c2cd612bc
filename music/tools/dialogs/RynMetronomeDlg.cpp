/*
 * Plays one bar as a MIDI stream and follows it through the messages that reach WindowProc. Play
 * calls StartBar, the started message sets playing_, position messages move the lit beat, and the
 * stopped message either starts the next bar or resets the dialog. The settings live in members
 * that ReadControls and SetTempo fill, and StartBar compiles the bar from them afresh each time.
 * The application is handed plain pointers to the dialog and its stream, so the destructor has to
 * withdraw both.
 */
#include "music/tools/dialogs/RynMetronomeDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepComboBox.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "framework/foundation/KepEventState.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/basics/MusicTime.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/events/RynCellDrawing.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynHiddenSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <utility>

namespace {
constexpr uint16_t kFileId = 2229;
constexpr int kPositionInterval = 6;
constexpr int kStringBeats = 10266;
constexpr uint16_t kTempoColour = 221;
constexpr uint16_t kBeatElement = 201;
constexpr uint16_t kTimeSigElement = 217;

QColor ToQ(KepColor colour)
{
    CVrxTraceScope trace(kFileId, 6);
    return QColor(int(KepRed(colour)), int(KepGreen(colour)), int(KepBlue(colour)));
}
constexpr uint32_t kMsgStarted = 0x140A;
constexpr uint32_t kMsgPosition = 0x140B;
constexpr uint32_t kMsgStopped = 0x140D;

} // namespace

// Takes stored settings and brings them into range. The tempo is in tenths of a beat per minute,
// so 300 to 2400 means 30 to 240. An unlisted time signature becomes 0x0404, and the numerator
// must be known before the accent choice can be checked against it.
CRynMetronomeDlg::CRynMetronomeDlg(const int32_t (&items)[5], QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , tempo_(std::clamp<int>(items[0], 300, 2400))
    , timeSig_(uint16_t(items[1]))
    , beats_(items[2])
    , silent_(items[3] != 0)
    , accents_(items[4] != 0)
    , stream_(std::make_unique<CKepMidiStream>())
    , slider_(new CKepSliderCtrl)
{
    CVrxTraceScope trace(kFileId, 7);
    if (FindTimeSig(timeSig_) < 0)
        timeSig_ = 0x0404;
    numerator_ = TimeSigNumerator(timeSig_);
    // The check works on a local through a reference, and the result is written back to beats_.
    int32_t beats = beats_;
    ValidateAccentPattern(beats, numerator_);
    beats_ = beats;
}

CRynMetronomeDlg::~CRynMetronomeDlg()
{
    CVrxTraceScope trace(kFileId, 8);
    // A slider that never took its place in the form is not the dialog's child.
    if (slider_->parent() == nullptr)
        delete slider_;
    // This has to happen in the destructor's body: stream_ is freed only after it, so the
    // application lets go of the pointer while it is still valid.
    if (CRynApp* app = GetRynApp()) {
        app->SetStreamSink(nullptr);
        app->ReleaseStream(stream_.get());
    }
}

uint16_t CRynMetronomeDlg::MetronomeItemId(int index)
{
    CVrxTraceScope trace(kFileId, 23);
    if (index < 0 || index >= MetronomeItemCount) {
        AssertFail(71);
        return 0;
    }
    // Index 0 gives 201 and index 4 gives 205, the same order in which the constructor reads its
    // items.
    return uint16_t(201 + index);
}

int32_t CRynMetronomeDlg::GetItemValue(int item) const
{
    CVrxTraceScope trace(kFileId, 4);
    switch (item) {
    case 201:
        return tempo_;
    case 202:
        return timeSig_;
    case 203:
        return beats_;
    case 204:
        // Flags are given as 1 or 0, a form the constructor reads back unchanged.
        return silent_ ? 1 : 0;
    case 205:
        return accents_ ? 1 : 0;
    default:
        AssertFail(184);
        return INT32_MIN;
    }
}

void CRynMetronomeDlg::GridShape(int beats, int& rows, int& columns)
{
    CVrxTraceScope trace(kFileId, 9);
    // Up to 9 beats stand in one row; from 10 on there are two rows, with the columns rounded up.
    // 10 beats give 2 by 5, and 11 give 2 by 6 with one cell left over.
    rows = beats < 10 ? 1 : 2;
    columns = beats < 10 ? beats : (beats + 1) / 2;
}

bool CRynMetronomeDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    // The grid and the tempo symbol are only placeholders in the form: their rectangles are kept
    // for paintEvent, which draws there itself, and the items are hidden.
    QWidget* gridItem = GetDlgItem(kGrid);
    grid_ = gridItem->geometry();
    gridItem->hide();
    if (QWidget* symbol = GetDlgItem(kTempoSymbol)) {
        symbol_ = symbol->geometry();
        symbol->hide();
    }
    // The framework's slider in the tempo colour, without hover looks.
    if (slider_->CreateFromItem(this, kSlider)) {
        slider_->SetLook(80, 620, ryntools::DisplayColour(kTempoColour, 0xA00000), 20, 100, 0xFFFFFFFF, false);
        slider_->SetRange(300, 2400, 10);
        slider_->SetPos(tempo_);
    }
    // If the framework's combo box cannot take the item's place it is deleted at once, and the
    // lookup below works with whichever box holds the id. That is why the colours further down
    // depend on a dynamic_cast.
    if (auto* own = new CKepComboBox; !own->CreateFromItem(this, kTimeSig))
        delete own;
    auto* times = qobject_cast<QComboBox*>(GetDlgItem(kTimeSig));
    // Entries are added in table order, so the list index equals the time signature's index.
    // ShowValues and ReadControls both rely on that and do not look at the item data.
    for (int i = 0; i < kRynTimeSigCount; ++i) {
        const uint16_t sig = GetTimeSigAt(i);
        times->addItem(QString::fromStdString(" " + std::to_string(TimeSigNumerator(sig)) + "/" +
            std::to_string(TimeSigDenominator(sig))), i);
    }
    ryntools::SetInterfaceFont(times, true, true);
    if (auto* own = dynamic_cast<CKepComboBox*>(times))
        own->SetColors(ryntools::DisplayColour(kTimeSigElement, 0), KepGetSysColor(COLOR_WINDOW),
                       KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNFACE));
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kTempoEdit));
    // The tempo box takes digits only.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // Leaving the edit, or Enter in it, applies a typed tempo.
    QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { ApplyTempoText(); });
    // Qt sends textEdited for typing only, not for text set by the program, so SetTempo rewriting
    // the box does not count as an edit.
    QObject::connect(edit, &QLineEdit::textEdited, this, [this] { tempoEdited_ = true; });
    ryntools::SetupButtons(this, {kPlay, kStop}, {9568, 9569});
    // The form has no default button: Enter is the OK command (it applies a typed tempo),
    // never a press of Play.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // The accent list must be filled before ShowValues, which selects its entry by item data.
    FillBeats();
    SetTempo(slider_->GetPos(), true);
    ShowValues();
    EnableControls();
    // The sink is set last, when the controls that the stream's messages update are ready.
    if (CRynApp* app = GetRynApp())
        app->SetStreamSink(this);
    return true;
}

// Rebuilds the accent choices that the current numerator allows. The item data holds the choice's
// number because the list index can differ from it: were choice 2 left out, choice 3 would stand
// at index 2.
void CRynMetronomeDlg::FillBeats()
{
    CVrxTraceScope trace(kFileId, 10);
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(kBeats));
    // Signals are held back so that clearing and refilling the list is not taken for a selection
    // by the user.
    const QSignalBlocker quiet(list);
    list->clear();
    const std::string names = ryntools::Text(kStringBeats, " All| Odds| Evens| Thirds");
    size_t start = 0;
    for (int k = 0; k < 4; ++k) {
        const size_t bar = names.find('|', start);
        const std::string name = names.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // When the text runs out of separators, start stays at its end, where substr yields an
        // empty name and does not throw.
        start = bar == std::string::npos ? names.size() : bar + 1;
        // A copy is checked, because the function takes its argument by reference and k must stay
        // intact as loop counter and item data.
        int32_t choice = k;
        if (ValidateAccentPattern(choice, numerator_))
            list->addItem(QString::fromStdString(" " + name), k);
    }
}

void CRynMetronomeDlg::ShowValues()
{
    CVrxTraceScope trace(kFileId, 11);
    auto* times = qobject_cast<QComboBox*>(GetDlgItem(kTimeSig));
    const QSignalBlocker quietTimes(times);
    times->setCurrentIndex(FindTimeSig(timeSig_));
    CheckDlgButton(kSilent, silent_);
    CheckDlgButton(kAccents, accents_);
    auto* beats = qobject_cast<QComboBox*>(GetDlgItem(kBeats));
    const QSignalBlocker quietBeats(beats);
    // A choice that is not in the list leaves the box without a selection.
    if (!ComboBoxSelectByData(beats, beats_))
        beats->setCurrentIndex(-1);
}

void CRynMetronomeDlg::ReadControls()
{
    CVrxTraceScope trace(kFileId, 12);
    const int index = qobject_cast<QComboBox*>(GetDlgItem(kTimeSig))->currentIndex();
    // With nothing selected the index is -1, and the time signature stays as it was.
    if (index >= 0)
        timeSig_ = GetTimeSigAt(index);
    // The numerator is renewed first, since the accent choice read next is checked against it.
    numerator_ = TimeSigNumerator(timeSig_);
    int32_t beats = int32_t(ComboBoxGetSelData(qobject_cast<QComboBox*>(GetDlgItem(kBeats)), 0));
    ValidateAccentPattern(beats, numerator_);
    beats_ = beats;
    silent_ = IsDlgButtonChecked(kSilent);
    accents_ = IsDlgButtonChecked(kAccents);
}

// Brings the controls into line with playing_ and silent_. The bar's settings are locked during
// play, and the accent controls also while silent is on. The tempo slider and edit box are not
// listed here, because the tempo may change while a bar plays.
void CRynMetronomeDlg::EnableControls()
{
    CVrxTraceScope trace(kFileId, 13);
    CheckDlgButton(kPlay, playing_);
    for (int id : {kOptions, kTimeSigLabel, kTimeSig, kSilent})
        EnableDlgItem(id, !playing_);
    EnableDlgItem(kStop, playing_);
    for (int id : {kAccents, kBeats, kBeatsLabel})
        EnableDlgItem(id, !playing_ && !silent_);
}

// Clamps and stores the tempo, the one place that does so after construction. fromSlider rewrites
// the edit box with whole beats per minute, so 1234 shows as 123; passing false leaves the user's
// own text alone.
void CRynMetronomeDlg::SetTempo(int tempo, bool fromSlider)
{
    CVrxTraceScope trace(kFileId, 14);
    tempo_ = std::clamp(tempo, 300, 2400);
    if (fromSlider)
        SetDlgItemText(kTempoEdit, std::to_string(tempo_ / 10));
    // A running stream gets the new tempo at once, and the application is told as well. When
    // nothing plays, storing it is enough, since StartBar passes tempo_ on.
    if (playing_) {
        stream_->SetTempo(uint16_t(tempo_));
        if (CRynApp* app = GetRynApp())
            app->SetStreamTempo(uint16_t(tempo_));
    }
}

void CRynMetronomeDlg::ApplyTempoText()
{
    CVrxTraceScope trace(kFileId, 15);
    // Enter can arrive here both through editingFinished and through OnOK, and the flag makes the
    // second call do nothing. It also protects a tempo such as 1234, shown as 123, from turning
    // into 1230 when the box is merely left.
    if (!tempoEdited_)
        return;
    tempoEdited_ = false;
    const std::string text = GetDlgItemText(kTempoEdit);
    // An empty box stands for 1200, which is 120 beats per minute. A typed 25 becomes 250, is
    // raised to 300, and the box is rewritten as 30; a typed 100 becomes 1000 and its text stays.
    int tempo = 1200;
    bool replaced = text.empty();
    if (!text.empty()) {
        tempo = std::atoi(text.c_str()) * 10;
        replaced = tempo < 300 || tempo > 2400;
    }
    tempo = std::clamp(tempo, 300, 2400);
    slider_->SetPos(tempo);
    SetTempo(tempo, replaced);
}

void CRynMetronomeDlg::CompileBar(CRynMusicTrack& track, uint16_t timeSig, bool silent, int beats, bool accents,
    const CRynSoundSettings& sound)
{
    CVrxTraceScope trace(kFileId, 16);
    CRynSampleCompiler compiler(&track);
    compiler.CompileMetronomeBar(timeSig, GetTimeSigGroups(timeSig), kTicksPerQuarter, kPositionInterval, silent, beats,
        accents, sound);
}

// Compiles the current settings into a track, puts the output's setup state at tick 0, converts
// the result to MIDI and starts it as a stream. It does not touch playing_, which changes when the
// started message comes in. False means that the sound settings are not available or that the
// stream did not start.
bool CRynMetronomeDlg::StartBar()
{
    CVrxTraceScope trace(kFileId, 2);
    CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    // A store can only come from an application, so this test also covers the uses of app below.
    if (store == nullptr || store->GetSoundSettings() == nullptr)
        return false;
    CRynMusicTrack track;
    CompileBar(track, timeSig_, silent_, beats_, accents_, *store->GetSoundSettings());
    CKepEventState setup;
    const uint8_t channel = app->PrepareMetronome(&setup, nullptr);
    track.InsertState(0, &setup);
    CKepMidiTrack midi;
    // The bar's length is passed explicitly: 4/4 at 144 ticks per quarter is 576 ticks, and 6/8 is
    // 432.
    track.WriteMidiTrack(midi, channel, GetBarTicks(timeSig_, kTicksPerQuarter), RYN_MIDI_MODE_STREAM);
    // The same stream object serves every bar, so the old contents are cleared before the new bar
    // is built.
    stream_->Reset();
    stream_->BuildFromTracks(1, &midi, uint16_t(tempo_), 0x3FFF, store->GetSoundSettings()->globalReverb,
        kTicksPerQuarter, 0, KEP_NONE, true, 0);
    return app->StartStream(stream_.get(), nullptr, app->GetMainWindowHandle(), false, 0);
}

// Only asks for the stream to be cancelled; playing_ and the controls change when the stopped
// message arrives. Callers must test playing_ first, because a call while idle asserts.
void CRynMetronomeDlg::Stop()
{
    CVrxTraceScope trace(kFileId, 5);
    if (!playing_) {
        AssertFail(651);
        return;
    }
    if (CRynApp* app = GetRynApp())
        app->CancelStream();
}

// Moves the position back by the output latency, then divides it by the length of a beat. At tempo
// 1200 and a latency of 125 ms the shift is 36 ticks, so tick 10 becomes -26. In a repeated 4/4
// bar that wraps to 550, beat 4 of the bar before, which is still being heard; in the first bar
// the result is 0.
int CRynMetronomeDlg::BeatAtPosition(int32_t tick, int latencyMs, int tempo, uint16_t timeSig, bool looped)
{
    CVrxTraceScope trace(kFileId, 17);
    // A minute has 60,000,000 microseconds, and the tempo in tenths adds a factor of 10: 1200
    // gives 500000 per quarter. The floor of 1 prevents a division by zero.
    const int microsPerQuarter = 600000000 / std::max(tempo, 1);
    if (latencyMs > 0) {
        tick -= MulDiv(latencyMs, kTicksPerQuarter * 1000, microsPerQuarter);
        if (tick < 0 && looped)
            tick += GetBarTicks(timeSig, kTicksPerQuarter);
    }
    // Still negative means that nothing is heard yet, or that the latency is longer than the one
    // bar added above.
    if (tick < 0)
        return 0;
    // The beat follows the denominator: 144 ticks in 4/4 but 72 in 6/8, where tick 150 falls in
    // beat 3.
    const int beatTicks = MulDiv(kTicksPerQuarter, 4, TimeSigDenominator(timeSig));
    const int beat = tick / std::max(beatTicks, 1) + 1;
    // A position at or past the bar's end gives no beat: tick 576 in 4/4 would be beat 5.
    return beat >= 1 && beat <= TimeSigNumerator(timeSig) ? beat : 0;
}

LRESULT CRynMetronomeDlg::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 18);
    switch (message) {
    case kMsgStarted:
        // A start while already playing is a repeat of the bar. From then on BeatAtPosition may
        // wrap a delayed position into the bar before.
        if (playing_) {
            looped_ = true;
        } else {
            currentBeat_ = 0;
            playing_ = true;
            looped_ = false;
            EnableControls();
        }
        return 0;
    case kMsgPosition: {
        if (!playing_)
            return 0;
        CRynApp* app = GetRynApp();
        const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
        const int latency = store != nullptr && store->GetMidiSettings() != nullptr
            ? store->GetMidiSettings()->GetOutputLatency() : 0;
        // The position is the low word of lParam, read as a signed 16-bit number.
        const int beat = BeatAtPosition(int16_t(lParam & 0xFFFF), latency, tempo_, timeSig_, looped_);
        // A result of 0 leaves the last beat lit, and a repeated beat costs no repaint.
        if (beat != 0 && beat != currentBeat_) {
            // Both cells at once: the next position message may follow within milliseconds.
            const int previous = currentBeat_;
            currentBeat_ = beat;
            RepaintBeat(previous);
            RepaintBeat(beat);
        }
        return 0;
    }
    case kMsgStopped:
        // An lParam of 0 while playing_ is still set leads to the next bar. Otherwise the dialog
        // goes back to idle, which also holds when OnCancel has cleared playing_ beforehand.
        if (lParam == 0 && playing_) {
            StartBar();
        } else {
            stream_->Reset();
            playing_ = false;
            looped_ = false;
            currentBeat_ = 0;
            update();
            EnableControls();
            GetDlgItem(kPlay)->setFocus();
        }
        return 0;
    default:
        return CKepDialog::WindowProc(message, wParam, lParam);
    }
}

bool CRynMetronomeDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 3);
    switch (id) {
    case kPlay:
        // Play works as a toggle. The output is checked only for a start, so stopping does not
        // depend on it.
        if (playing_) {
            Stop();
        } else if (ryntools::HasOutput(true)) {
            StartBar();
        }
        // Sets the button's check mark back to playing_, which the click itself has not
        // necessarily changed: the stream's messages do that.
        EnableControls();
        return true;
    case kStop:
        if (playing_)
            Stop();
        return true;
    case kSlider:
        if (code == KEP_SN_CHANGING)
            SetTempo(slider_->GetPos(), true);
        return true;
    case kTimeSig:
        if (code == CBN_SELCHANGE) {
            // The order matters: the new numerator is read first, then the accent list is rebuilt
            // for it, and then the choice is selected in the new list. The repaint follows because
            // the number of cells may differ.
            ReadControls();
            FillBeats();
            ShowValues();
            EnableControls();
            update();
        }
        return true;
    case kBeats:
    case kAccents:
    case kSilent:
        ReadControls();
        EnableControls();
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}

void CRynMetronomeDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 19);
    // Enter applies a typed tempo and keeps the dialog open.
    if (GetDlgItem(kTempoEdit)->hasFocus())
        ApplyTempoText();
}

void CRynMetronomeDlg::OnCancel()
{
    CVrxTraceScope trace(kFileId, 20);
    if (playing_)
        Stop();
    // Cleared after Stop, which needs it set, so that a stopped message arriving later cannot
    // start another bar.
    playing_ = false;
    CKepDialog::OnCancel();
}

// Gives the inside of a beat's cell, without the lines around it. Edges come from dividing the
// whole width, so rounding is spread over the columns and neighbours share an edge. With an area
// 401 wide and 4 columns the lines lie at offsets 0, 100, 200, 300 and 400, and beat 2 covers 101
// to 199.
QRect CRynMetronomeDlg::BeatCell(int beat) const
{
    CVrxTraceScope trace(kFileId, 21);
    int rows = 1;
    int columns = 1;
    GridShape(numerator_, rows, columns);
    const QRect area = grid_.adjusted(2, 2, -2, -2);
    const int column = (beat - 1) % columns;
    const int row = (beat - 1) / columns;
    const int x0 = area.left() + MulDiv(area.width() - 1, column, columns);
    const int x1 = area.left() + MulDiv(area.width() - 1, column + 1, columns);
    const int y0 = area.top() + MulDiv(area.height() - 1, row, rows);
    const int y1 = area.top() + MulDiv(area.height() - 1, row + 1, rows);
    return QRect(QPoint(x0 + 1, y0 + 1), QPoint(x1 - 1, y1 - 1));
}

void CRynMetronomeDlg::RepaintBeat(int beat)
{
    CVrxTraceScope trace(kFileId, 24);
    // Beat 0 stands for no lit cell, as before the first beat of a run, and is ignored. Qt's
    // repaint draws at once, whereas update would wait for the event loop.
    if (beat >= 1 && beat <= numerator_)
        repaint(BeatCell(beat));
}

void CRynMetronomeDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 22);
    CKepDialog::paintEvent(event);
    QPainter painter(this);
    KepPainterDC dc(painter);
    // QRect's right and bottom are the last pixels inside, hence the 1 added to each for KepRect.
    CKepThemeXP().DrawEditFrames(dc, 0, this, {KepRect {grid_.left(), grid_.top(), grid_.right() + 1, grid_.bottom() + 1}}, 1);
    const KepColor window = KepGetSysColor(COLOR_WINDOW);
    const KepColor windowText = KepGetSysColor(COLOR_WINDOWTEXT);
    painter.fillRect(grid_, ToQ(window));
    int rows = 1;
    int columns = 1;
    GridShape(numerator_, rows, columns);
    // The numbers in the beat font of the display settings, a third of the grid high.
    KepLogFont numbers;
    const CKepDisplaySettings* display = ryntools::DisplaySettings();
    if (const CKepDisplayElement* element = display != nullptr ? display->GetElement(kBeatElement) : nullptr)
        numbers = CKepDisplaySettings::GetElementLogFont(*element);
    // The height is set after the font is fetched, so it overrides the one from the display
    // settings.
    numbers.height = grid_.height() / 3;
    painter.setFont(dc.ResolveFont(numbers));
    const KepColor beatColour = ryntools::DisplayColour(kBeatElement, 0x0000FF);
    // The three channels add up to at most 765, and more than 384 counts as light. The default
    // colour sums to 255, so its number is drawn in the window colour; a light one keeps the
    // normal text colour.
    const bool lightBeat = int(KepRed(beatColour) + KepGreen(beatColour) + KepBlue(beatColour)) > 384;
    // The whole grid's lines, so that a bar of an odd number of beats over two rows shows its
    // last, empty cell too.
    const QRect area = grid_.adjusted(2, 2, -2, -2);
    painter.setPen(ToQ(KepGetSysColor(COLOR_WINDOWFRAME)));
    const int bottom = area.top() + area.height() - 1;
    const int right = area.left() + area.width() - 1;
    for (int k = 0; k <= columns; ++k) {
        // The same division as in BeatCell, which keeps the cell fills clear of the lines; change
        // both together.
        const int x = area.left() + MulDiv(area.width() - 1, k, columns);
        painter.drawLine(x, area.top(), x, bottom);
    }
    for (int j = 0; j <= rows; ++j) {
        const int y = area.top() + MulDiv(area.height() - 1, j, rows);
        painter.drawLine(area.left(), y, right, y);
    }
    for (int beat = 1; beat <= numerator_; ++beat) {
        const QRect cell = BeatCell(beat);
        const bool current = beat == currentBeat_;
        painter.fillRect(cell, ToQ(current ? beatColour : window));
        painter.setPen(ToQ(current && !lightBeat ? window : windowText));
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::number(beat));
    }
    // The tempo's unit: a note in the left half of its place and "=" in the right half.
    const KepColor symbolColour = ryntools::DisplayColour(kTempoColour, 0xA00000);
    const int half = symbol_.width() / 2;
    // For a place 24 wide and 16 high the note gets the left 12 pixels, less 2 at the top and 2 at
    // the bottom.
    const QRect note = symbol_.adjusted(0, symbol_.height() / 8, -(symbol_.width() - half), -symbol_.height() / 8);
    DrawNoteIcon(dc, KepRect {note.left(), note.top(), note.right() + 1, note.bottom() + 1}, symbolColour);
    painter.setFont(font());
    painter.setPen(QColor(int(KepRed(symbolColour)), int(KepGreen(symbolColour)), int(KepBlue(symbolColour))));
    painter.drawText(symbol_.adjusted(half, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("="));
}
