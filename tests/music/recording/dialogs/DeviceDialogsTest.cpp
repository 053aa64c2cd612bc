/*
 * Exercises the device details dialog, the latency calibration dialog and the thru sheet through
 * their grid rows, buttons and window messages. A test hands a dialog its sources and a record,
 * creates it, acts on it and reads the record back; sources and set-up must come before Create.
 * The fixture's host collects the ids of the messages shown and supplies the answer to questions.
 * Two subclasses replace what would come from the machine: TestCalibDlg the clock, monitor and
 * sounds, TestThruSheet the set-up being played.
 */
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "music/recording/dialogs/RynDeviceCalibDlg.h"
#include "music/recording/dialogs/RynDeviceCapsDlg.h"
#include "music/recording/dialogs/RynMidiThruPage.h"
#include "framework/devices/KepMidiDevices.h"
#include "framework/devices/KepRecordGateway.h"
#include "platform/audio/WavePlayer.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/VrxApp.h"
#include "music/recording/dialogs/RynThruSheet.h"
#include "music/songdialogs/RynPartRangePage.h"
#include "music/songdialogs/RynPartSetupPage.h"
#include "music/theory/RynMusicEvent.h"

#include "RecordingDialogSupport.h"
#include "tests/support/AssertCapture.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QImage>
#include <QApplication>
#include <QTest>
#include <QLabel>
#include <QListWidget>

#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Marks a record without a monitor line. Zero cannot serve, as it is the index of the first line.
constexpr int32_t kNoLine = INT32_MIN;

// Every test gets a new fixture and so its own host; a test that loops over cases has to clear the
// host's list itself.
class DeviceCaps : public ::testing::Test {
protected:
    void SetUp() override { UseProgramForms(); }
    // Picks a value in the grid's row as the user does: the row becomes current, then it changes.
    static void Change(CRynDeviceCapsDlg& dialog, int32_t rowId, int32_t value)
    {
        CKepPropGridCtrl* grid = dialog.GetGrid();
        const int row = grid->FindRow(rowId);
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // expectations.
        ASSERT_GE(row, 0);
        grid->SelectRow(row);
        grid->SetValue(row, value);
        KepSendMessage(&dialog, WM_COMMAND, MakeWParam(CRynDeviceCapsDlg::kGrid, KEP_GN_CHANGED), 0);
    }
    void OpenOutput(CRynDeviceCapsDlg& dialog, bool pending = false)
    {
        // The first string is the capability list, one entry to a line. The lists after it are the
        // voice definitions, the drum definitions and the monitor lines.
        dialog.SetSources("Test synth\nALSA port", {"General MIDI", "Roland GS"}, {"General MIDI Drums"},
                          {"Stereo Mix", "MIDI Synth"});
        RynMidiOutputRecord record;
        // This name is in neither definition list, which is what makes row 101 start at "(none)".
        record.defineVoices = "Removed Definition";
        record.monitorLine = kNoLine;
        dialog.SetupOutput(0x80010000, "Test synth", pending, record);
        ASSERT_TRUE(dialog.Create());
    }
    RecordingMessageHost host;
};

} // namespace

TEST_F(DeviceCaps, OutputRowsCapsAndMonitorLevel)
{
    CRynDeviceCapsDlg dialog;
    OpenOutput(dialog);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Midi Output Details");
    EXPECT_EQ(qobject_cast<QListWidget*>(dialog.GetDlgItem(CRynDeviceCapsDlg::kCaps))->count(), 2);
    CKepPropGridCtrl* grid = dialog.GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 8);
    // The display order is not the order of the ids: 107 stands between 104 and 105. Rows are
    // therefore found by id.
    const int32_t order[] = {101, 102, 103, 104, 107, 105, 106, 108};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(grid->GetRowId(i), order[i]);
    // A definition no longer installed shows "(none)" and stays until another is picked.
    EXPECT_EQ(grid->GetValueById(101), 0);
    // Row 106 depends on the monitor line chosen in row 105. The record starts without a line, so
    // the row is disabled until one is picked.
    EXPECT_FALSE(grid->GetRow(grid->FindRow(106)).enabled);
    Change(dialog, 105, 1);
    EXPECT_TRUE(grid->GetRow(grid->FindRow(106)).enabled);
    EXPECT_EQ(dialog.GetOutputRecord().monitorLine, 1);
    // Entry 0 is "(none)", so entry 2 is the second voice definition, "Roland GS".
    Change(dialog, 101, 2);
    EXPECT_EQ(dialog.GetOutputRecord().defineVoices, "Roland GS");
    EXPECT_TRUE(dialog.IsModified());
    Press(dialog, CRynDeviceCapsDlg::kReset);
    EXPECT_EQ(dialog.GetOutputRecord().latencyOut, 80);
    // Reset may leave a monitor line or none; whichever it is, the level row has to agree with the
    // record.
    EXPECT_EQ(grid->GetRow(grid->FindRow(106)).enabled, dialog.GetOutputRecord().monitorLine != kNoLine);
}

// The device's name stands out in the small bold interface font; its properties read as text
// on the face colour, not as a list to choose from.
TEST_F(DeviceCaps, DeviceNameIsBoldAndPropertiesReadOnTheFaceColour)
{
    // The fonts must exist before the dialog is built, so that it can use them.
    CVrxApp app("Kestrova");
    app.CreateUiFonts({"DejaVu Sans"});
    CRynDeviceCapsDlg dialog;
    OpenOutput(dialog);
    const QFont name = dialog.GetDlgItem(CRynDeviceCapsDlg::kName)->font();
    EXPECT_TRUE(name.bold());
    EXPECT_EQ(name.pointSizeF(), app.GetFont(false, true, false).pointSizeF());
    const QWidget* caps = dialog.GetDlgItem(CRynDeviceCapsDlg::kCaps);
    // The colour keeps red in the low byte, then green, then blue, hence the shifts by 8 and 16
    // below.
    const KepColor face = KepGetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(caps->palette().color(QPalette::Base),
              QColor(int(face & 0xFF), int((face >> 8) & 0xFF), int((face >> 16) & 0xFF)));
    const auto* lines = dynamic_cast<const CKepListBox*>(caps);
    ASSERT_NE(lines, nullptr) << "the program's own list box";
    EXPECT_TRUE(lines->IsReadOnly());
    ASSERT_EQ(lines->count(), 2);
    EXPECT_EQ(lines->item(1)->text(), "ALSA port");
}

// Each capability is a name, a tab and a value: the values stand in one column, at the list's
// tab stop of 72 dialog units, however long the names.
TEST_F(DeviceCaps, CapabilityValuesStandInAColumnAtTheTabStop)
{
    // This dialog is used for measuring: the tab stop in pixels depends on the list's font, so it
    // is read from a live list before the test data is chosen.
    CRynDeviceCapsDlg probe;
    OpenOutput(probe);
    auto* list = dynamic_cast<CKepListBox*>(probe.GetDlgItem(CRynDeviceCapsDlg::kCaps));
    ASSERT_NE(list, nullptr);
    const int stop = list->GetTabStopPixels();
    ASSERT_GT(stop, 0);
    // A name longer than the toolkit's own 80-pixel stops but short of the list's stop.
    const QFontMetrics metrics(list->font());
    // Grows the name until it and its colon are wider than 84 pixels, past the 80-pixel stop with
    // a little to spare.
    std::string name = "M";
    while (metrics.horizontalAdvance(QString::fromStdString(name + " :")) <= 84)
        name += "M";
    // The name must also end more than 4 pixels before the list's stop. Otherwise its value would
    // go to the following stop and the two rows could not line up.
    ASSERT_LT(metrics.horizontalAdvance(QString::fromStdString(name + " :")), stop - 4);

    CRynDeviceCapsDlg dialog;
    // Both lines end in the same value text, so equal right edges mean that the values also start
    // at the same place.
    dialog.SetSources("A :\tWx\n" + name + " :\tWx", {}, {}, {});
    dialog.SetupOutput(0x80010000, "Test synth", false, RynMidiOutputRecord());
    ASSERT_TRUE(dialog.Create());
    list = dynamic_cast<CKepListBox*>(dialog.GetDlgItem(CRynDeviceCapsDlg::kCaps));
    ASSERT_NE(list, nullptr);
    // Widened so that the values fit into the picture.
    list->resize(400, list->height());
    const QImage image = list->viewport()->grab().toImage();
    // The bottom right corner serves as the background colour; nothing may be drawn there.
    const QRgb back = image.pixel(image.width() - 1, image.height() - 1);
    // Finds the rightmost column in a row's rectangle with a pixel unlike the background, or -1 if
    // the row is blank. Lines below the picture's edge are not read.
    const auto lastInk = [&](int row) {
        const QRect rect = list->visualItemRect(list->item(row));
        int last = -1;
        for (int y = rect.top(); y <= rect.bottom() && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != back)
                    last = std::max(last, x);
        return last;
    };
    const int first = lastInk(0);
    EXPECT_GE(first, stop) << "the value after the first stop";
    EXPECT_EQ(lastInk(1), first) << "both values in one column";
}

TEST_F(DeviceCaps, InputChannelsStayInOrder)
{
    CRynDeviceCapsDlg dialog;
    dialog.SetSources("", {}, {}, {});
    RynMidiInputRecord record;
    record.fromChannel = 2;
    record.toChannel = 5;
    dialog.SetupInput(0x80020000, "Keys", true, record);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Midi Input Details");
    EXPECT_FALSE(dialog.GetDlgItem(CRynDeviceCapsDlg::kCalibrate)->isVisible());
    // A first channel above the last one pulls the last one up: 2 to 5 becomes 9 to 9. The reverse
    // follows, where a last channel of 1 pulls the first down to 1.
    Change(dialog, 202, 9);
    EXPECT_EQ(dialog.GetInputRecord().fromChannel, 9);
    EXPECT_EQ(dialog.GetInputRecord().toChannel, 9);
    EXPECT_EQ(dialog.GetGrid()->GetValueById(203), 9);
    Change(dialog, 203, 1);
    EXPECT_EQ(dialog.GetInputRecord().fromChannel, 1);
    EXPECT_EQ(dialog.GetGrid()->GetValueById(202), 1);
    // Channels are stored from zero and shown from one, so a stored 1 reads "ch.02".
    EXPECT_EQ(dialog.GetGrid()->GetValueText(dialog.GetGrid()->FindRow(202)), "ch.02");

    CRynDeviceCapsDlg keyboard;
    keyboard.SetSources("", {}, {}, {});
    // The computer keyboard has an id of its own and gets a single row, although the record holds
    // the same channels.
    keyboard.SetupInput(CRynDeviceCapsDlg::kComputerKeyboard, "Computer Keyboard", false, record);
    ASSERT_TRUE(keyboard.Create());
    EXPECT_EQ(keyboard.GetGrid()->GetRowCount(), 1);
}

// Misuse of the dialog by its caller or a foreign grid row is reported, not silently absorbed.
TEST_F(DeviceCaps, MisuseIsAFault)
{
    CRynDeviceCapsDlg input;
    input.SetSources("", {}, {}, {});
    input.SetupInput(0x80020000, "Keys", false, RynMidiInputRecord());
    ASSERT_TRUE(input.Create());
    CRynDeviceCapsDlg output;
    OpenOutput(output);

    // Starts after both dialogs are open, so that the faults counted come from the calls below.
    AssertCapture capture;
    (void)input.GetInputRecord();
    (void)output.GetOutputRecord();
    EXPECT_TRUE(capture.Empty()) << "each dialog gives its own record";
    (void)input.GetOutputRecord();
    (void)output.GetInputRecord();
    // A row the dialog did not create, under an id it has no meaning for.
    CKepPropRow stray;
    stray.id = 999;
    stray.type = KEP_ROW_INTEGER;
    stray.maximum = 10;
    output.GetGrid()->AddRow(stray, 0, false);
    Change(output, 999, 5);
    ASSERT_EQ(capture.Count(), 3u);
    // Faults are in the order of the calls: output record asked of an input, input record asked of
    // an output, unknown row. Comparing five characters covers the code and the "@" and ignores
    // what follows.
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A187@");
    EXPECT_EQ(capture.Faults()[1].substr(0, 5), "A176@");
    EXPECT_EQ(capture.Faults()[2].substr(0, 5), "A617@");
    EXPECT_FALSE(output.IsModified()) << "an unknown row changes nothing";
}

// Tab past the grid's last row goes on to the dialog's next control, Shift+Tab past its first
// row back to the one before; Enter past the last row does the same as Tab.
TEST_F(DeviceCaps, TabOffTheGridMovesToTheNeighbouringControl)
{
    CRynDeviceCapsDlg dialog;
    OpenOutput(dialog);
    // Keyboard focus needs an active window, so the dialog is really shown and the test waits for
    // its activation.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    CKepPropGridCtrl* grid = dialog.GetGrid();
    QWidget* reset = dialog.GetDlgItem(CRynDeviceCapsDlg::kReset);
    // The focus may sit on an editor inside the grid rather than on the grid itself, so
    // descendants count too.
    const auto inGrid = [grid](QWidget* widget) { return widget != nullptr && (widget == grid || grid->isAncestorOf(widget)); };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // The key goes to whatever has the focus, as a typed key would, and not straight to the
        // grid.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    };

    // Selecting a row brings the focus into the grid, but perhaps not at once, so the test waits
    // before pressing a key.
    grid->SelectRow(grid->GetRowCount() - 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inGrid(QApplication::focusWidget()); }, 5000));
    press(Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == reset; }, 5000));

    grid->SelectRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inGrid(QApplication::focusWidget()); }, 5000));
    // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier still set.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !inGrid(QApplication::focusWidget()); }, 5000));
    EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(CRynDeviceCapsDlg::kCaps));
}

// Enter outside the grid is OK, not the first button of the form (Reset).
TEST_F(DeviceCaps, EnterOutsideTheGridIsOk)
{
    CRynDeviceCapsDlg dialog;
    OpenOutput(dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QWidget* caps = dialog.GetDlgItem(CRynDeviceCapsDlg::kCaps);
    caps->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == caps; }, 5000));
    QTest::keyClick(caps, Qt::Key_Return);
    // 1 is the value of IDOK.
    EXPECT_EQ(dialog.GetResult(), 1);
    EXPECT_FALSE(dialog.IsModified()) << "Reset was not pressed";
}

TEST_F(DeviceCaps, CalibrationIsRefusedWhileChangesAreUnappliedAndKeepsTheSynthLatency)
{
    // Opened with pending set to true, the dialog answers Calibrate with message 10577 and does
    // not run the callback.
    CRynDeviceCapsDlg pending;
    OpenOutput(pending, true);
    int calibrations = 0;
    pending.SetCalibration([&](QWidget*, uint32_t, const std::string&, RynMidiOutputRecord&) { return ++calibrations > 0; });
    Press(pending, CRynDeviceCapsDlg::kCalibrate);
    EXPECT_EQ(calibrations, 0);
    EXPECT_EQ(host.shown, (std::vector<int>{10577}));

    CRynDeviceCapsDlg dialog;
    OpenOutput(dialog);
    // The callback writes into the record it is handed and returns true. The dialog then takes
    // over latency and gain and shows the new latency in row 104.
    dialog.SetCalibration([](QWidget*, uint32_t, const std::string&, RynMidiOutputRecord& record) {
        record.latencyOut = 123;
        record.monitorLine = 1;
        record.monitorGain = 150;
        return true;
    });
    Press(dialog, CRynDeviceCapsDlg::kCalibrate);
    EXPECT_EQ(dialog.GetOutputRecord().latencyOut, 123);
    EXPECT_EQ(dialog.GetOutputRecord().monitorGain, 150);
    EXPECT_EQ(dialog.GetGrid()->GetValueById(104), 123);
}

namespace {

// Calibration without a sound service: the test plays the monitor's part.
class TestCalibDlg : public CRynDeviceCalibDlg {
public:
    // Frequency() is 1000, so one unit of this clock is a millisecond and delays can be read
    // straight off the values a test assigns.
    int64_t now = 1;
    std::vector<int> started;
    int notes = 0;
    int references = 0;
    bool monitorWorks = true;
    bool audioInput = true;
    // Runs the timer handler directly, so the steps advance by the test's calls and not by real
    // time.
    void Tick() { OnTimer(kTimerId); }
    // Packs the levels as the monitor's message carries them, left in the low byte and right in
    // the next: 60 and 60 give 0x3C3C. Each level must fit into a byte.
    void Levels(int left, int right) { WindowProc(0x140E, WPARAM(left | right << 8), 0); }

protected:
    bool StartMonitor(int line) override
    {
        // The line is recorded even if the monitor then refuses to start, so started lists
        // attempts, not successes.
        started.push_back(line);
        return monitorWorks;
    }
    void StopMonitor(bool) override {}
    void PlayTestNote() override { ++notes; }
    void PlayReferenceSound() override { ++references; }
    void CancelPlaying() override {}
    bool HasAudioInput() const override { return audioInput; }
    int64_t Now() const override { return now; }
    int64_t Frequency() const override { return 1000; }
};

} // namespace

TEST_F(DeviceCaps, CalibrationTimesTheNoteOnEachLineAndAsks)
{
    TestCalibDlg dialog;
    dialog.Setup(0x80010000, "Test synth", {"Stereo Mix", "MIDI Synth"});
    // Stands ready for the question at the end; Yes is what lets the dialog finish with IDOK.
    host.answer = kKepIdYes;
    ASSERT_TRUE(dialog.Create());
    const auto* icon = qobject_cast<QLabel*>(dialog.GetDlgItem(CRynDeviceCalibDlg::kIcon));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull()) << "the dialog shows its picture, not the placeholder's text";
    for (int line = 0; line < 2; ++line) {
        dialog.now = 1000;
        dialog.Levels(0, 0);     // the note starts with the first level message
        dialog.now = 1000 + 50 + line * 30;
        dialog.Levels(60, 60);   // heard
        // Stops as soon as the dialog turns to the next line or ends. Further ticks would already
        // run in the next line's trial, before its clock and levels are set.
        for (int tick = 0; tick < 9 && dialog.GetCurrentLine() == line && dialog.result() == 0; ++tick)
            dialog.Tick();
    }
    EXPECT_EQ(dialog.started, (std::vector<int>{0, 1}));
    EXPECT_EQ(dialog.notes, 2);
    ASSERT_EQ(dialog.GetTrials().size(), 2u);
    EXPECT_EQ(dialog.GetTrials()[1].midiDelayMs, 80);
    EXPECT_EQ(dialog.GetCalibration().monitorLine, 1); // "MIDI Synth" wins
    // (50 + 80) / 2 is 65, and 80 percent of that is 52. No reference sound is timed in this test,
    // so there is no delay to take off.
    EXPECT_EQ(dialog.GetCalibration().latencyMs, 52); // 80 percent of the average 65 ms
    // The peak was 60, the level the gain aims at, so no boost is needed.
    EXPECT_EQ(dialog.GetCalibration().gainPercent, 100);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(host.shown.back(), 10260);
    EXPECT_EQ(host.texts.back(), "MIDI Synth");
    RynMidiOutputRecord record;
    dialog.GetResult(record);
    EXPECT_EQ(record.latencyOut, 52);
    EXPECT_EQ(record.monitorLevel, 100);
}

// Here the reference sound is timed as well, and the latency is the plain difference: 100 ms for
// the note less 30 ms for the reference gives 70, without the 80 percent used when no reference
// was measured.
TEST_F(DeviceCaps, CalibrationTakesTheReferenceSoundsDelayOffTheNotes)
{
    TestCalibDlg dialog;
    dialog.Setup(0x80010000, "Test synth", {"Stereo Mix"});
    host.answer = kKepIdYes;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.references, 1); // played once before the trials
    dialog.now = 1000;
    dialog.Levels(0, 0);
    dialog.now = 1100;
    dialog.Levels(40, 40); // the note, 100 ms late
    // Level messages count towards the step the dialog is in, so the timer is run up to step 4
    // before the silence is sent.
    while (dialog.GetStep() < 4)
        dialog.Tick();
    dialog.Levels(0, 0);   // silence again before the reference
    // The clock is moved before the tick, because the start time of the reference sound is taken
    // in that tick.
    dialog.now = 5000;
    dialog.Tick();         // step 5: the reference sound starts
    EXPECT_EQ(dialog.references, 2);
    dialog.now = 5030;
    dialog.Levels(30, 30); // heard 30 ms later
    while (dialog.result() == 0)
        dialog.Tick();
    ASSERT_EQ(dialog.GetTrials().size(), 1u);
    EXPECT_EQ(dialog.GetTrials()[0].midiDelayMs, 100);
    EXPECT_EQ(dialog.GetTrials()[0].waveDelayMs, 30);
    EXPECT_EQ(dialog.GetCalibration().latencyMs, 70);
    EXPECT_EQ(dialog.GetCalibration().gainPercent, 150); // the note's peak 40 brought to 60
}

TEST(ReferenceSound, IsAShortStereoSoundOfTheProgram)
{
    const std::string_view bytes = KepFindResource("WAVE", CRynDeviceCalibDlg::kReferenceSound);
    ASSERT_FALSE(bytes.empty());
    std::string samples;
    int rate = 0, channels = 0;
    ASSERT_TRUE(WavePlayer::Decode(bytes.data(), bytes.size(), samples, rate, channels));
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 2);
    // A frame is four bytes: two channels of 16 bits.
    const size_t frames = samples.size() / 4;
    EXPECT_GT(frames, 500u);
    // At 22050 Hz the limit is 4410 frames; the lower bound of 500 is about 23 ms.
    EXPECT_LT(frames, size_t(rate / 5)); // under 200 ms
    int peak = 0;
    // Steps through single samples, so both channels count towards the peak. memcpy reads them
    // without assuming that the string's bytes are aligned for 16-bit values.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        int16_t value = 0;
        std::memcpy(&value, samples.data() + i, 2);
        // Widened to int first, since the absolute value of -32768 does not fit into 16 bits.
        peak = std::max(peak, std::abs(int(value)));
    }
    EXPECT_GT(peak, 8000); // loud enough for a monitor to hear
}

TEST_F(DeviceCaps, CalibrationWithoutAnyMonitorFails)
{
    TestCalibDlg dialog;
    dialog.monitorWorks = false;
    dialog.Setup(0x80010000, "Test synth", {"Line In"});
    ASSERT_TRUE(dialog.Create());
    // First the message for the line that would not open, then the one for the calibration as a
    // whole. Both appear, and the dialog is cancelled, before Create returns.
    EXPECT_EQ(host.shown, (std::vector<int>{10580, 10578}));
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST_F(DeviceCaps, CalibrationWithoutAudioInputSaysSoAndOffersNoFigure)
{
    // No recording input at all, or a default input the monitor cannot open.
    const struct {
        bool audioInput;
        bool monitorWorks;
        std::vector<int> shown;
        // Without audio input the monitor is not even tried. With input but no named lines it is
        // tried once, with INT32_MIN in place of a line index, and its refusal adds message 10580
        // before 10570.
        std::vector<int> started;
    } cases[] = {
        {false, true, {10570}, {}},
        {true, false, {10580, 10570}, {INT32_MIN}},
    };
    for (const auto& c : cases) {
        // The host serves both cases, so the messages of the first must not remain for the second.
        host.shown.clear();
        TestCalibDlg dialog;
        dialog.audioInput = c.audioInput;
        dialog.monitorWorks = c.monitorWorks;
        dialog.Setup(0x80010000, "Test synth", {});
        // Create succeeds even though the calibration is already over; the outcome is in result().
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(host.shown, c.shown);
        EXPECT_EQ(dialog.result(), IDCANCEL);
        EXPECT_EQ(dialog.started, c.started);
        EXPECT_EQ(dialog.notes, 0);
        // Whatever arrives afterwards measures nothing.
        dialog.Levels(60, 60);
        dialog.Tick();
        EXPECT_TRUE(dialog.GetTrials().empty());
        EXPECT_FALSE(dialog.GetCalibration().responded);
    }
}

namespace {

// The set-up in force is what the test says it is.
class TestThruSheet : public CRynThruSheet {
public:
    // A test may change this while the sheet is open; the sheet sees the new value when it next
    // reads the set-up.
    CKepEventState inForce;

protected:
    void ReadCurrentSetup(CKepEventState& events) const override { events = inForce; }
};

// Holds one volume event and nothing else, so two such states differ by their volume alone.
CKepEventState VolumeSetup(uint16_t volume)
{
    CKepEventState state;
    CRynMusicEvent event;
    state.SetEvent(event.SetChanVolume(volume));
    return state;
}

int PagesShown(const CRynThruSheet& sheet)
{
    return sheet.GetPageCount();
}

} // namespace

TEST_F(DeviceCaps, ThruPageEditsTheRecordAndAsksForSetupPages)
{
    CRynMidiSettings settings;
    settings.ResetDefaults();
    // Not among the outputs given below, so the combo falls back to entry 0.
    settings.thruDevice = "Gone Synth";
    settings.thruChannel = 3;
    TestThruSheet sheet;
    sheet.Setup(settings, false);
    sheet.GetThruPage()->SetOutputs({"Port A", "Port B"});
    sheet.SetActivePage(0);
    sheet.show();
    CRynMidiThruPage* page = sheet.GetThruPage();
    auto* outputs = qobject_cast<QComboBox*>(page->GetDlgItem(CRynMidiThruPage::kOutput));
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->currentIndex(), 0); // an output no longer installed: the main device
    EXPECT_EQ(sheet.GetSetupPagesWanted(), 1);
    // The sheet shows the thru page plus the set-up pages wanted: 1 gives 2, and later 2 gives 3
    // and 0 gives 1.
    EXPECT_EQ(PagesShown(sheet), 2); // the default set-up alone
    qobject_cast<QAbstractButton*>(page->GetDlgItem(CRynMidiThruPage::kSessionOnly))->setChecked(true);
    // Setting the box does not stand for the user's click; the command message is what makes the
    // page read its controls and update the record.
    KepSendMessage(page, WM_COMMAND, MakeWParam(CRynMidiThruPage::kSessionOnly, 0), 0);
    EXPECT_EQ(sheet.GetSetupPagesWanted(), 2);
    ASSERT_EQ(PagesShown(sheet), 3);
    EXPECT_EQ(sheet.GetPage(1), sheet.GetDefaultPage());
    EXPECT_EQ(sheet.GetPage(2), sheet.GetSessionPage());
    EXPECT_TRUE(sheet.GetThruRecord().updateSetup);
    EXPECT_EQ(sheet.GetThruRecord().thruDevice, ""); // saved as the main device on a change
    // Reset undoes the session page and also the channel set above, which goes from 3 to 128.
    KepSendMessage(page, WM_COMMAND, MakeWParam(CRynMidiThruPage::kReset, 0), 0);
    EXPECT_FALSE(sheet.GetThruRecord().updateSetup);
    EXPECT_EQ(sheet.GetThruRecord().thruChannel, 128);
    EXPECT_TRUE(sheet.GetThruRecord().workspaceThru);
    EXPECT_EQ(sheet.GetSetupPagesWanted(), 1);
    // With thru in the workspace off, no set-up page is wanted and the retain box has nothing to
    // apply to.
    qobject_cast<QAbstractButton*>(page->GetDlgItem(CRynMidiThruPage::kWorkspace))->setChecked(false);
    KepSendMessage(page, WM_COMMAND, MakeWParam(CRynMidiThruPage::kWorkspace, 0), 0);
    EXPECT_EQ(sheet.GetSetupPagesWanted(), 0);
    EXPECT_EQ(PagesShown(sheet), 1);
    EXPECT_FALSE(page->GetDlgItem(CRynMidiThruPage::kRetain)->isEnabled());
}

TEST_F(DeviceCaps, ThruPageListsTheSystemOutputsAfterTheMainDevice)
{
    CRynMidiSettings settings;
    settings.ResetDefaults();
    TestThruSheet sheet;
    sheet.Setup(settings, false);
    sheet.SetActivePage(0);
    sheet.show();
    auto* outputs = qobject_cast<QComboBox*>(sheet.GetThruPage()->GetDlgItem(CRynMidiThruPage::kOutput));
    ASSERT_NE(outputs, nullptr);
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    // The expected list is read from the same system the page reads, so the test holds whatever
    // outputs the machine has. The names already include the main device, which is why the counts
    // match without adding one.
    KepListMidiOuts(ids, names, 10581);
    // "(main device)" once, at the top, then the system's outputs with their device ids.
    ASSERT_EQ(outputs->count(), int(names.size()));
    EXPECT_EQ(outputs->itemText(0).toStdString(), " (main device)");
    for (int i = 0; i < outputs->count(); ++i) {
        EXPECT_EQ(outputs->itemText(i).toStdString(), " " + names[size_t(i)]);
        // Compared as 64-bit integers, which hold every unsigned 32-bit id without a change of
        // sign.
        EXPECT_EQ(outputs->itemData(i).toLongLong(), static_cast<long long>(ids[size_t(i)]));
    }
}

TEST_F(DeviceCaps, ThruSetupPagesFollowWhatIsPlayedAndKeepTheDefault)
{
    CRynMidiSettings settings;
    settings.ResetDefaults();
    settings.workspaceThru = true;
    settings.updateSetup = true;
    settings.thruEvents = VolumeSetup(90);
    TestThruSheet sheet;
    sheet.inForce = VolumeSetup(100);
    sheet.Setup(settings, false);
    EXPECT_EQ(sheet.GetDefaultPage()->GetTitle().rfind(" Default Setup ", 0), 0u);
    // The default page shows the stored 90 and the session page the 100 in force, so the two
    // sources stay apart from the start.
    EXPECT_TRUE(sheet.GetDefaultPage()->GetPartSettings().IsEqual(VolumeSetup(90)));
    EXPECT_TRUE(sheet.GetSessionPage()->GetPartSettings().IsEqual(VolumeSetup(100)));

    // Notes, the modulation wheel and the pedal change no set-up; a volume or program change does.
    sheet.inForce = VolumeSetup(64);
    for (uint32_t message : {0x403C90u, 0x400190u, 0x7F40B0u})
        sheet.WindowProc(kKepMsgMidiHook, message, 0);
    EXPECT_TRUE(sheet.GetSessionPage()->GetPartSettings().IsEqual(VolumeSetup(100)));
    // The low byte is the status: B0 is a controller change on the first channel, 07 is the volume
    // and 0x40 its value, 64. The session page follows, while the stored default keeps its 90.
    sheet.WindowProc(kKepMsgMidiHook, 0x4007B0u, 0);
    EXPECT_TRUE(sheet.GetSessionPage()->GetPartSettings().IsEqual(VolumeSetup(64)));
    EXPECT_TRUE(sheet.GetThruRecord().thruEvents.IsEqual(VolumeSetup(90)));

    // Following into the default: the default page and the record take it.
    TestThruSheet following;
    // With updateDefault the set-up in force replaces the stored 90 already during Setup.
    settings.updateDefault = true;
    following.inForce = VolumeSetup(100);
    following.Setup(settings, false);
    EXPECT_TRUE(following.GetThruRecord().thruEvents.IsEqual(VolumeSetup(100)));
    following.inForce = VolumeSetup(30);
    // A program change carrying no volume. That the pages end at 30 shows that the sheet reads the
    // whole set-up again instead of applying the message.
    following.WindowProc(kKepMsgMidiHook, 0x05C0u, 0);
    EXPECT_TRUE(following.GetDefaultPage()->GetPartSettings().IsEqual(VolumeSetup(30)));
    EXPECT_TRUE(following.GetThruRecord().thruEvents.IsEqual(VolumeSetup(30)));
    // Thru in the workspace off: nothing follows.
    settings.workspaceThru = false;
    TestThruSheet off;
    off.Setup(settings, false);
    // Set after Setup, so the 10 could reach the page only through the message that follows.
    off.inForce = VolumeSetup(10);
    off.WindowProc(kKepMsgMidiHook, 0x05C0u, 0);
    EXPECT_FALSE(off.GetDefaultPage()->GetPartSettings().IsEqual(VolumeSetup(10)));
}

TEST_F(DeviceCaps, ThruSetupPagesAskForTheThruOutputsInstrumentNames)
{
    CRynMidiSettings settings;
    settings.ResetDefaults();
    // Makes "Port A" the main device, which an empty thru device stands for in the cases below.
    settings.outputDevice = "Port A";
    RynMidiOutputRecord output;
    output.defineVoices = "Port A Voices";
    output.defineDrums = "Port A Kits";
    settings.SetOutputRecord("Port A", output);
    struct Case {
        std::string device;
        uint8_t channel;
        std::string expected;
    } cases[] = {{"", 9, "Port A Kits"}, {"", 3, "Port A Voices"}, {"Port A", 128, "Port A Voices"},
                 {"Gone Synth", 9, "unchanged"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device + "/" + std::to_string(c.channel));
        settings.thruDevice = c.device;
        settings.thruChannel = c.channel;
        TestThruSheet sheet;
        sheet.Setup(settings, false);
        std::string name = "unchanged";
        // The answer is written through the pointer passed in the last argument. The preset text
        // tells an unanswered question from an empty name.
        sheet.WindowProc(KEP_PAGE_ASK_SHEET, kRynAskDefinition, LPARAM(reinterpret_cast<intptr_t>(&name)));
        EXPECT_EQ(name, c.expected);
    }
}

TEST_F(DeviceCaps, LeavingTheDefaultSetupPageStoresItsEvents)
{
    CRynMidiSettings settings;
    settings.ResetDefaults();
    settings.updateSetup = true;
    settings.thruEvents = VolumeSetup(90);
    TestThruSheet sheet;
    sheet.Setup(settings, false);
    sheet.GetThruPage()->SetOutputs({"Port A"});
    sheet.SetActivePage(0);
    sheet.show();
    ASSERT_EQ(sheet.GetPageCount(), 3);
    sheet.SetActivePage(1);
    // The page gets its window when it is first activated; the test makes sure of that before
    // changing its events.
    ASSERT_TRUE(sheet.GetDefaultPage()->HasWindow());
    // Changes the page alone. The record takes the 70 over when the page is left.
    sheet.GetDefaultPage()->SetPartSettings(VolumeSetup(70));
    sheet.SetActivePage(0);
    // Delivers what leaving the page may have posted before the record is read.
    KepDeliverPosted();
    EXPECT_TRUE(sheet.GetThruRecord().thruEvents.IsEqual(VolumeSetup(70)));
    // Removed and shown again, the page keeps what it held.
    KepSendMessage(sheet.GetThruPage(), WM_COMMAND, MakeWParam(CRynMidiThruPage::kReset, 0), 0);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    sheet.GetDefaultPage()->SetPartSettings(VolumeSetup(50));
    sheet.SetActivePage(1);
    // OK stores the events of the page on top without a page change first: 50 replaces the 70
    // stored before.
    sheet.PressButton(IDOK);
    EXPECT_TRUE(sheet.GetThruRecord().thruEvents.IsEqual(VolumeSetup(50)));
}

// Writes the dialogs' pictures when KES_SHOT_DIR names a folder, to look at them.
TEST_F(DeviceCaps, PicturesForReview)
{
    // Nothing is compared here; without the variable the test is skipped, not failed. The folder
    // must already exist, because saving a picture does not create it.
    const char* folder = std::getenv("KES_SHOT_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "KES_SHOT_DIR is not set";
    CRynDeviceCapsDlg dialog;
    OpenOutput(dialog);
    dialog.grab().save(QString(folder) + "/device-details.png");
    CRynMidiSettings settings;
    settings.ResetDefaults();
    TestThruSheet sheet;
    sheet.Setup(settings, false);
    sheet.GetThruPage()->SetOutputs({"Port A"});
    sheet.SetActivePage(0);
    sheet.show();
    sheet.grab().save(QString(folder) + "/thru-sheet.png");
    // After a reset one set-up page is wanted, the default one, so index 1 exists.
    sheet.SetActivePage(1);
    sheet.grab().save(QString(folder) + "/thru-default-setup.png");
}
