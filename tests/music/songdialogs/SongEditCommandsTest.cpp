// The song editing commands in the running program: each opens its dialog on the fixture
// song, the test sets values through the dialog's controls and presses OK, and the song is
// compared with what the command must make of it; undo gives the song back as it was.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepComboBox.h"
#include "framework/controls/VrxEditCtrl.h"
#include "framework/drawing/KepColors.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynTimeSigArray.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynChangeGraph.h"
#include "music/songdialogs/RynConvertMeterDlg.h"
#include "music/songdialogs/RynDeleteBarsDlg.h"
#include "music/songdialogs/RynInsertBarsDlg.h"
#include "music/songdialogs/RynPlayLoopDlg.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "music/songdialogs/RynSectionGotoDlg.h"
#include "music/songdialogs/RynSectionMarkerDlg.h"
#include "music/songdialogs/RynSectionRangeDlg.h"
#include "music/songdialogs/RynStyleChangeDlg.h"
#include "music/songdialogs/RynTempoVolumeDlg.h"
#include "platform/ui/UiDefs.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/settings/RynConfigManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

using songview::SongViewTest;

// Stands for "no value" in two places: a SelectBars call without a last bar, and a tempo or volume
// event whose step or ramp is absent, printed as "-".
constexpr int32_t kNoValue = INT32_MIN;

// A control that is missing or of another class is recorded as a failure and null is returned.
// Callers use the result at once, so the id must exist on the given owner.
template <class Control> Control* EditItem(const QWidget& owner, int id)
{
    auto* control = qobject_cast<Control*>(KepGetDlgItem(&owner, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Toggles a check box, picks a radio button or presses a push button. Posted messages are
// delivered before it returns, so a following press already sees the controls the first one
// enabled or changed.
void PressButton(QWidget& dialog, int id)
{
    EditItem<QAbstractButton>(dialog, id)->click();
    KepDeliverPosted();
}

// Choosing a row as a user does takes both calls: setCurrentIndex changes the row but does not
// emit activated, which is then raised by hand so that a dialog listening for it reacts.
void Choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
    KepDeliverPosted();
}

// Sends real key presses, so the edit's own input handling takes part, unlike with setText.
// Selecting everything first makes the typed text replace the old value instead of being added to
// it.
void Type(QLineEdit* edit, const char* text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The step runs on the dialog of the class when it shows; a dialog of another class, or none,
// fails the test.
template <class Dialog> void WhenDialogShown(const QObject& context, std::function<void(Dialog&)> step, bool* shown)
{
    // The timer is bound to the context object. If the dialog does not open and the context is
    // destroyed, the shot is dropped with it and cannot run later on a shown flag that no longer
    // exists.
    QTimer::singleShot(0, &context, [step, shown] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        *shown = true;
        KepDeliverPosted();
        step(*dialog);
        // A step that only looks, or one that a failed assertion ends early, leaves the dialog
        // open. Cancelling it here lets the blocked command return, so such steps need no button
        // press of their own.
        if (dialog->isVisible())
            dialog->EndDialog(IDCANCEL);
    });
}

// Writes the meter of every bar in order, for example "4/4 3/4", so one string comparison covers
// both how many bars there are and what each one is. A section without bars gives an empty string.
std::string Meters(const CRynSection& section)
{
    std::string text;
    for (int bar = 0; bar < section.GetBarCount(); ++bar)
        text += (bar > 0 ? " " : "") + FormatTimeSig(section.GetBarArray().GetTimeSig(bar));
    return text;
}

// Drives the commands through the running program on the fixture song. Run opens a command's
// dialog and carries out the step on it, and ExpectUndoRestores checks the way back. Tests that
// loop over cases depend on that undo, since the next case starts from the same song.
class SongEditCommandsTest : public SongViewTest {
protected:
    void SetUp() override
    {
        SongViewTest::SetUp();
        Start();
        OpenFixtureSong();
        // Taken once, after the song is open and before a command has run; it is the text that
        // each undo is compared with.
        m_before = songview::SectionText(Section());
    }
    // Both bars are counted from 0 and the last one is included: SelectBars(4, 5) runs from the
    // start of bar 4 to the start of bar 6, over all tracks. Without a last bar only the cursor is
    // placed, with no range, on the first track.
    void SelectBars(int first, int last)
    {
        const CRynTimeSigArray& timeline = Section().GetTimeline();
        Grid().SetSelection(Section().CellAtBar(0, first, false),
            last == kNoValue ? kRynNoneCellRange
                          : RynCellRange { timeline.GetBarStart(first), 0, timeline.GetBarStart(last + 1),
                              Section().GetTrackCount() - 1 },
            false);
        // The selection's messages are delivered now, so that the command that follows already
        // works on the new bars.
        KepDeliverPosted();
    }
    // The command blocks until its dialog closes, so the step is armed before it. A disabled
    // command ends the run at once, since no dialog would come. The context is declared after the
    // flag and so is destroyed first, which means that the timer is gone before the flag it writes
    // to.
    template <class Dialog> void Run(int command, std::function<void(Dialog&)> step)
    {
        ASSERT_TRUE(Enabled(command)) << command;
        bool shown = false;
        // A dialog that never shows leaves no step behind for the next test.
        const QObject context;
        WhenDialogShown<Dialog>(context, step, &shown);
        EXPECT_TRUE(Command(command));
        EXPECT_TRUE(shown) << "the command opens its dialog";
    }
    // Undo gives the section back as it was before the command.
    void ExpectUndoRestores()
    {
        // 57643 is the program's undo command. It takes back one step, so this also fails when an
        // edit was recorded as several steps.
        EXPECT_TRUE(Command(57643));
        EXPECT_EQ(songview::SectionText(Section()), m_before);
    }

    std::string m_before;
};

// Counts are easy to check by hand: the fixture has ten bars, with 3/4 in bars 4 and 5 counted
// from 0. Two selected bars insert two more, one bar at the end gives eleven, and three bars
// before row 5 land between the two 3/4 bars.
TEST_F(SongEditCommandsTest, InsertBarsPutsTheChosenBarsWhereAsked)
{
    const std::string fixture = "4/4 4/4 4/4 4/4 3/4 3/4 4/4 4/4 4/4 4/4";
    ASSERT_EQ(Meters(Section()), fixture);
    const struct {
        const char* name;
        int firstBar;
        int lastBar;
        std::function<void(CRynInsertBarsDlg&)> act;
        const char* meters;
    } cases[] = {
        { "two bars of the selection's count before it", 1, 2, [](CRynInsertBarsDlg& d) { PressButton(d, IDOK); },
            "4/4 4/4 4/4 4/4 4/4 4/4 3/4 3/4 4/4 4/4 4/4 4/4" },
        { "one 6/8 bar at the end", 2, kNoValue,
            [](CRynInsertBarsDlg& d) {
                PressButton(d, CRynInsertBarsDlg::kAtEnd);
                auto* meters = EditItem<QComboBox>(d, CRynInsertBarsDlg::kTimeSig);
                // The rows carry the meter as a word with the beats in the high byte, so 0x0608 is
                // 6/8. Searching by data keeps the test independent of the order of the list.
                Choose(meters, meters->findData(0x0608));
                PressButton(d, IDOK);
            },
            "4/4 4/4 4/4 4/4 3/4 3/4 4/4 4/4 4/4 4/4 6/8" },
        { "three bars typed, before a bar chosen in the list", 0, kNoValue,
            [](CRynInsertBarsDlg& d) {
                // The cursor is on bar 0, so the location has to come from the list, and the new
                // bars take the meter 4/4. Row 5 means before the bar with index 5, the second of
                // the 3/4 bars.
                Type(d.GetCountEdit(), "3");
                Choose(d.GetLocationList(), 5);
                PressButton(d, IDOK);
            },
            "4/4 4/4 4/4 4/4 3/4 4/4 4/4 4/4 3/4 4/4 4/4 4/4 4/4" },
        { "cancel", 1, 2, [](CRynInsertBarsDlg& d) { PressButton(d, IDCANCEL); }, fixture.c_str() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectBars(c.firstBar, c.lastBar);
        // The count of recorded steps is taken anew for each case, because the undo of an earlier
        // case may have changed it.
        const int steps = Song().GetUndoManager().GetCount(true);
        Run<CRynInsertBarsDlg>(59913, c.act);
        EXPECT_EQ(Meters(Section()), c.meters);
        // A case that expects the fixture's own meters is the cancelled one. It has nothing to
        // take back, so the undo check is skipped for it; an undo here would reach for some other
        // step.
        if (std::string(c.meters) == fixture) {
            EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps) << "Cancel records nothing";
            continue;
        }
        ExpectUndoRestores();
    }
}

// The time signatures of new bars are listed in the colour the song shows time signatures in.
TEST_F(SongEditCommandsTest, InsertBarsListsTimeSignaturesInTheirDisplayColour)
{
    CKepDisplayElement* element = app_->GetMusicConfig()->GetDisplaySettings()->GetElement(217);
    ASSERT_NE(element, nullptr);
    // The colour must be set before the dialog opens. Its lowest byte is red, so 0x00336699 is red
    // 0x99, green 0x66 and blue 0x33, the reverse of the order in which the hexadecimal number
    // reads.
    element->SetColor(0x00336699);
    SelectBars(1, 1);
    Run<CRynInsertBarsDlg>(59913, [](CRynInsertBarsDlg& d) {
        // The form has to create the program's own combo box class; the lookup as a plain
        // QComboBox would accept either, so the class is checked on its own.
        EXPECT_NE(dynamic_cast<CKepComboBox*>(EditItem<QComboBox>(d, CRynInsertBarsDlg::kTimeSig)), nullptr)
            << "the program's own combo box";
        const QPalette colours = EditItem<QComboBox>(d, CRynInsertBarsDlg::kTimeSig)->palette();
        EXPECT_EQ(colours.color(QPalette::Active, QPalette::Text), QColor(0x99, 0x66, 0x33));
        EXPECT_EQ(colours.color(QPalette::Active, QPalette::ButtonText), QColor(0x99, 0x66, 0x33));
    });
}

// Convert Meter shows the meters and the tempi in the colours the song shows them in.
TEST_F(SongEditCommandsTest, ConvertMeterShowsMetersAndTempiInTheirDisplayColours)
{
    CKepDisplaySettings& display = *app_->GetMusicConfig()->GetDisplaySettings();
    ASSERT_NE(display.GetElement(217), nullptr);
    ASSERT_NE(display.GetElement(221), nullptr);
    display.GetElement(217)->SetColor(0x00336699);
    display.GetElement(221)->SetColor(0x00114477);
    CRynConvertMeterDlg dialog;
    // The dialog is opened directly and not through the song command, so its meter and tempo are
    // given here: 0x0404 is 4/4 and 1200 is 120 beats in tenths. The colours are set before it is
    // constructed.
    dialog.Setup(0x0404, 1200, 0);
    const QObject context;
    bool shown = false;
    WhenDialogShown<CRynConvertMeterDlg>(context, [](CRynConvertMeterDlg& d) {
        const QColor meter(0x99, 0x66, 0x33);
        EXPECT_EQ(EditItem<QLabel>(d, CRynConvertMeterDlg::kCurrentMeter)->palette().color(QPalette::WindowText), meter);
        EXPECT_EQ(EditItem<QComboBox>(d, CRynConvertMeterDlg::kNewMeter)->palette().color(QPalette::Text), meter);
        EXPECT_NE(dynamic_cast<CKepComboBox*>(EditItem<QComboBox>(d, CRynConvertMeterDlg::kNewMeter)), nullptr)
            << "the program's own combo box";
        // Element 221 colours the tempi: 0x00114477 has red in its lowest byte, which gives red
        // 0x77, green 0x44 and blue 0x11. The meters above take element 217 in the same way.
        EXPECT_EQ(EditItem<QLabel>(d, CRynConvertMeterDlg::kOldTempo)->palette().color(QPalette::WindowText),
                  QColor(0x77, 0x44, 0x11));
        EXPECT_EQ(EditItem<QLabel>(d, 11736)->text().toStdString(), "Bar Ratio :");
    }, &shown);
    // The step presses nothing, so the helper closes the dialog with Cancel, and that is the
    // result DoModal returns.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(shown);
}

// The tempo preview writes its bar labels and values in their display fonts and draws the
// span's bracket in the workspace scheme's rule colour.
TEST_F(SongEditCommandsTest, TheTempoPreviewTakesItsDisplayFontsAndTheSchemeColour)
{
    CKepDisplaySettings& display = *app_->GetMusicConfig()->GetDisplaySettings();
    ASSERT_NE(display.GetElement(211), nullptr);
    ASSERT_NE(display.GetElement(221), nullptr);
    // These faces need not be installed. QFont::family() returns the name that was asked for, so
    // the comparison does not depend on the fonts of the machine.
    display.GetElement(211)->SetFace("Kestrova Label Face");
    display.GetElement(221)->SetFace("Kestrova Tempo Face");
    // General item 108 holds the scheme, and the expected colour is looked up for that same scheme
    // 2; the two numbers have to stay equal. The item must be set before the dialog builds its
    // graph.
    app_->GetSettingsStore()->SetGeneralItem(108, 2);
    const KepColor rule = GetSchemeElementColor(33, 2);
    SelectBars(1, 3);
    Run<CRynTempoVolumeDlg>(59909, [rule](CRynTempoVolumeDlg& d) {
        // The graph's settings are read as data instead of comparing pixels. The rule colour is a
        // packed number with red in the lowest byte and is taken apart here to compare it with the
        // bracket's QColor.
        const RynChangeGraph graph = d.MakeGraph();
        EXPECT_EQ(graph.labelFont.family().toStdString(), "Kestrova Label Face");
        EXPECT_EQ(graph.valueFont.family().toStdString(), "Kestrova Tempo Face");
        EXPECT_EQ(graph.bracket, QColor(int(rule & 0xFF), int((rule >> 8) & 0xFF), int((rule >> 16) & 0xFF)));
    });
}

// Convert Meter's questions about the pickup and halving name bars by the word the options
// choose.
TEST_F(SongEditCommandsTest, ConvertMeterQuestionsNameBarsAsTheOptionsSay)
{
    // With item 210 at 0 the texts must say "measures". The two messages are built directly,
    // without a dialog: first the arguments are filled in, then the placeholders are expanded to
    // the chosen word.
    app_->SetGeneralItem(210, 0);
    const std::string pickup = app_->ExpandPlaceholders(CKepApp::FormatMessage(10559, { { "2" } }));
    const std::string halved = app_->ExpandPlaceholders(CKepApp::FormatMessage(10560, {}));
    EXPECT_NE(pickup.find("maximum of 2 measures,"), std::string::npos) << pickup;
    // rfind with position 0 finds only a match at the very start, so the capital at the beginning
    // of the sentence is checked as well. The pickup text above may hold its phrase anywhere.
    EXPECT_EQ(halved.rfind("The number of measures will be halved.", 0), 0u) << halved;
}

// In the first case bars 4 and 5, the two 3/4 bars, are removed and eight 4/4 bars remain. With
// the exception ticked the same span is kept and all the others go. In the last case the cursor
// gives bar 8 as the start, and row 9 in the second list widens the span to two bars.
TEST_F(SongEditCommandsTest, DeleteBarsRemovesTheSpanOrEverythingElse)
{
    const struct {
        const char* name;
        int firstBar;
        int lastBar;
        std::function<void(CRynDeleteBarsDlg&)> act;
        const char* meters;
    } cases[] = {
        { "the selected 3/4 bars", 4, 5, [](CRynDeleteBarsDlg& d) { PressButton(d, IDOK); },
            "4/4 4/4 4/4 4/4 4/4 4/4 4/4 4/4" },
        { "all but the span", 4, 5,
            [](CRynDeleteBarsDlg& d) {
                PressButton(d, CRynDeleteBarsDlg::kExcept);
                PressButton(d, IDOK);
            },
            "3/4 3/4" },
        { "a span widened in the to list", 8, kNoValue,
            [](CRynDeleteBarsDlg& d) {
                Choose(d.GetList(false), 9);
                PressButton(d, IDOK);
            },
            "4/4 4/4 4/4 4/4 3/4 3/4 4/4 4/4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectBars(c.firstBar, c.lastBar);
        Run<CRynDeleteBarsDlg>(59914, c.act);
        EXPECT_EQ(Meters(Section()), c.meters);
        ExpectUndoRestores();
    }
}

// The marker preview writes its bar label, substyle, key and label in their display fonts.
TEST_F(SongEditCommandsTest, TheMarkerPreviewWritesInTheDisplayFonts)
{
    // The cursor goes to bar 0, which holds the verse marker, so there is a label for the preview
    // to draw.
    SelectBars(0, kNoValue);
    const auto preview = [this] {
        QImage image;
        Run<CRynSectionMarkerDlg>(59911, [&image](CRynSectionMarkerDlg& d) {
            // The key is switched on so that the preview has one to draw; the change is not kept,
            // because the dialog is closed with Cancel after the step.
            PressButton(d, CRynSectionMarkerDlg::kKeyCheck);
            const QWidget* group = KepGetDlgItem(&d, CRynSectionMarkerDlg::kPreview);
            ASSERT_NE(group, nullptr);
            // The picture is cut from the dialog at the place of the group box, so that it holds
            // what the dialog itself paints there as well as the group.
            image = d.grab(QRect(group->mapTo(&d, QPoint(0, 0)), group->size())).toImage();
        });
        return image;
    };
    const QImage before = preview();
    CKepDisplaySettings& display = *app_->GetMusicConfig()->GetDisplaySettings();
    for (const uint16_t id : {211, 224, 225, 234}) {
        SCOPED_TRACE(id);
        ASSERT_NE(display.GetElement(id), nullptr);
        display.GetElement(id)->SetFace("Kestrova Test Face");
        // Weight and slant are changed along with the face: a face that is not installed may be
        // replaced by the same font as before, and then the face alone would leave the pictures
        // equal.
        display.GetElement(id)->SetBold(!display.GetElement(id)->IsBold());
        display.GetElement(id)->SetItalic(true);
    }
    const QImage after = preview();
    // A null image would differ from any real one and let the comparison below pass without a
    // preview having been drawn.
    ASSERT_FALSE(before.isNull());
    EXPECT_NE(before, after);
}

// The command works on the bar of the cursor. Unticking both the label and the substyle of the
// chorus removes its marker altogether, so the event is null and the label reads back empty.
TEST_F(SongEditCommandsTest, SectionMarkerSetsChangesAndRemovesTheMarkerOfTheCursorBar)
{
    const struct {
        const char* name;
        int bar;
        std::function<void(CRynSectionMarkerDlg&)> act;
        bool present;
        const char* label;
        uint8_t substyle;
    } cases[] = {
        { "a new label", 2,
            [](CRynSectionMarkerDlg& d) {
                PressButton(d, CRynSectionMarkerDlg::kLabelCheck);
                // Blanks around the typed label are dropped, so "  Bridge " is stored as "Bridge".
                Type(EditItem<QLineEdit>(d, CRynSectionMarkerDlg::kLabel), "  Bridge ");
                PressButton(d, IDOK);
            },
            true, "Bridge", 0 },
        { "the chorus goes", 4,
            [](CRynSectionMarkerDlg& d) {
                PressButton(d, CRynSectionMarkerDlg::kLabelCheck);
                PressButton(d, CRynSectionMarkerDlg::kSubstyleCheck);
                PressButton(d, IDOK);
            },
            false, "", 0 },
        { "the verse takes substyle C", 0,
            [](CRynSectionMarkerDlg& d) {
                // The list counts from 0 and the stored substyle from 1, with 0 for none, so row
                // 2, substyle C, is stored as 3.
                Choose(EditItem<QComboBox>(d, CRynSectionMarkerDlg::kSubstyle), 2);
                PressButton(d, IDOK);
            },
            true, "Verse", 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectBars(c.bar, kNoValue);
        Run<CRynSectionMarkerDlg>(59911, c.act);
        const CRynControlArray& bars = Section().GetBarArray();
        EXPECT_EQ(bars.GetMarkerEvent(c.bar) != nullptr, c.present);
        EXPECT_EQ(bars.GetMarkerLabel(c.bar), c.label);
        EXPECT_EQ(bars.GetMarkerSubstyle(c.bar), c.substyle);
        ExpectUndoRestores();
    }
}

// Changes are stored as factors of the song's own value in millionths. For the tempo 120 / 240
// gives 500000 and 280 / 240 gives 1166667; for the volume 64 / 96 gives 666667.
TEST_F(SongEditCommandsTest, TempoAndVolumeChangesAreWrittenBarByBar)
{
    // The fixture plays at 240 beats per minute and changes the tempo to 280 at bar 7.
    const struct {
        const char* name;
        int command;
        int firstBar;
        int lastBar;
        std::function<void(CRynTempoVolumeDlg&)> act;
        std::vector<std::string> changes; // bars 0 to 9: "mode:step:ramp", "-" for none
    } cases[] = {
        { "a step to 120 at the first bar", 59909, 0, 3,
            [](CRynTempoVolumeDlg& d) {
                PressButton(d, CRynTempoVolumeDlg::kStepCheck);
                Type(EditItem<QLineEdit>(d, CRynTempoVolumeDlg::kStep), "120");
                PressButton(d, IDOK);
            },
            { "0:500000:-", "-", "-", "-", "-", "-", "0:1166667:1166667", "-", "-", "-" } },
        { "a gradient over the bars of the tempo change removes it", 59909, 6, 9,
            [](CRynTempoVolumeDlg& d) {
                // Bar 6 already holds the change to 280, so the dialog opens with the step ticked.
                // It has to be unticked by the test, as otherwise the change would remain beside
                // the gradient.
                EXPECT_TRUE(EditItem<QCheckBox>(d, CRynTempoVolumeDlg::kStepCheck)->isChecked());
                PressButton(d, CRynTempoVolumeDlg::kStepCheck);
                PressButton(d, CRynTempoVolumeDlg::kGradientCheck);
                // The gradient climbs from 240 to 360 over four bars in equal parts of 30, so the
                // bars end at 270, 300, 330 and 360, stored as 1125000, 1250000, 1375000 and
                // 1500000. Each bar gets its own event.
                Type(EditItem<QLineEdit>(d, CRynTempoVolumeDlg::kEnd), "360");
                PressButton(d, IDOK);
            },
            { "-", "-", "-", "-", "-", "-", "1:-:1125000", "1:-:1250000", "1:-:1375000", "1:-:1500000" } },
        // The fixture's volume is 96 of 127; half of the full volume is 64 (50 percent).
        { "a volume step of half", 59910, 2, kNoValue,
            [](CRynTempoVolumeDlg& d) {
                PressButton(d, CRynTempoVolumeDlg::kStepCheck);
                Type(EditItem<QLineEdit>(d, CRynTempoVolumeDlg::kStep), "50");
                PressButton(d, IDOK);
            },
            { "-", "-", "0:666667:-", "-", "-", "-", "-", "-", "-", "-" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectBars(c.firstBar, c.lastBar);
        Run<CRynTempoVolumeDlg>(c.command, c.act);
        // The same dialog serves both commands, and the changes are kept apart by kind, so the
        // command decides which kind is read back.
        const bool tempo = c.command == 59909;
        std::vector<std::string> changes;
        for (int bar = 0; bar < Section().GetBarCount(); ++bar) {
            const CKepEventKernel* event = Section().GetBarArray().GetFactorEvent(tempo, bar);
            const auto value = [](int32_t v) { return v == kNoValue ? std::string("-") : std::to_string(v); };
            // Bars without an event give "-". The others are written as mode, step and ramp, where
            // the mode is 0 for a step and 1 for a gradient, so bars that must stay untouched are
            // compared too.
            changes.push_back(event == nullptr ? "-"
                                               : std::to_string(event->GetByte(0)) + ":" + value(event->GetLong(1))
                        + ":" + value(event->GetLong(2)));
        }
        EXPECT_EQ(changes, c.changes);
        ExpectUndoRestores();
    }
}

// Three commands in turn: one goes to the end of the ten bars, index 9, one to a marker from the
// list, and one selects a range. Bars are counted from 0 here, so the chorus at the fifth bar has
// index 4.
TEST_F(SongEditCommandsTest, GoToAndSelectRangeMoveTheCursorAndTheSelection)
{
    SelectBars(1, kNoValue);
    Run<CRynSectionGotoDlg>(59811, [](CRynSectionGotoDlg& d) {
        PressButton(d, CRynSectionGotoDlg::kEnd);
        PressButton(d, IDOK);
    });
    EXPECT_EQ(Grid().GetCursor().bar, 9);
    Run<CRynSectionGotoDlg>(59817, [](CRynSectionGotoDlg& d) {
        Choose(EditItem<QComboBox>(d, CRynSectionGotoDlg::kMarkerList), 1);
        PressButton(d, IDOK);
    });
    EXPECT_EQ(Grid().GetCursor().bar, 4) << "the chorus starts at bar 5";

    const int melody = Section().FindTrack(0x0400);
    // A single cell on the melody track is the starting point: the range dialog takes both the
    // track named in its text and the first bar, index 2, from the cursor.
    Grid().SetSelection(Section().CellAtBar(melody, 2, false), kRynNoneCellRange, false);
    KepDeliverPosted();
    Run<CRynSectionRangeDlg>(59815, [](CRynSectionRangeDlg& d) {
        EXPECT_EQ(EditItem<QRadioButton>(d, CRynSectionRangeDlg::kTrackOnly)->text().toStdString(), " Melody Track Only");
        CRynRangeCtrl* range = d.GetRangeCtrl();
        range->GetRadio(2)->click();
        KepDeliverPosted();
        // The end bar is chosen after the third radio button has been clicked. Bar 5 is included
        // in the selection, so its last position is the start of bar 6, and the track stays the
        // melody because the track choice is left as it was.
        Choose(range->GetBarBox(false), 5);
        PressButton(d, IDOK);
    });
    const CRynTimeSigArray& timeline = Section().GetTimeline();
    const RynCellRange selected = Grid().GetSelection();
    EXPECT_EQ(selected.firstPosition, timeline.GetBarStart(2));
    EXPECT_EQ(selected.lastPosition, timeline.GetBarStart(6));
    EXPECT_EQ(selected.firstTrack, melody);
    EXPECT_EQ(selected.lastTrack, melody);
    EXPECT_EQ(songview::SectionText(Section()), m_before) << "going and selecting change no cell";
}

// Checks that the dialog names the track of the cursor and offers to play it alone, and that
// closing it with Cancel does not start playback.
TEST_F(SongEditCommandsTest, PlaySpecialAsksBeforeItPlays)
{
    RecordOutput();
    const int melody = Section().FindTrack(0x0400);
    Grid().SetSelection(Section().CellAtBar(melody, 1, false), kRynNoneCellRange, false);
    KepDeliverPosted();
    Run<CRynPlayLoopDlg>(59907, [](CRynPlayLoopDlg& d) {
        EXPECT_EQ(EditItem<QRadioButton>(d, CRynPlayLoopDlg::kTrackSolo)->text().toStdString(), " Melody Track Solo");
        EXPECT_TRUE(EditItem<QRadioButton>(d, CRynPlayLoopDlg::kTrackSolo)->isEnabled());
        PressButton(d, IDCANCEL);
    });
    EXPECT_FALSE(View().IsPlaying()) << "Cancel plays nothing";
}

// With 0x4, the flag that prevents editing, each editing command must stop at the protection's
// message before its dialog. Run cannot be used, because it fails when no dialog comes.
TEST_F(SongEditCommandsTest, ProtectedSongsRefuseTheEditsBeforeAnyDialog)
{
    Song().GetSongSettings().protectionFlags = 4;
    for (const int command : { 59909, 59910, 59911, 59913, 59914 }) {
        SCOPED_TRACE(command);
        SelectBars(1, 2);
        app_->shown.clear();
        // The protection's message is answered with No, so the edit stays refused. The answers and
        // the record of messages are renewed for each command, so that each one has to show its
        // own.
        app_->answers = { kKepIdNo };
        bool opened = false;
        const QObject context;
        // A watcher for the case that must not happen: a dialog that opens after all is noted and
        // cancelled, so the test reports a failure instead of blocking. If none opens, the context
        // drops the timer at the end of the pass.
        QTimer::singleShot(0, &context, [&opened] {
            if (auto* dialog = dynamic_cast<KepDialogWnd*>(QApplication::activeModalWidget())) {
                opened = true;
                dialog->EndDialog(IDCANCEL);
            }
        });
        EXPECT_TRUE(Command(command));
        EXPECT_FALSE(opened) << "no dialog before the protection allows the edit";
        EXPECT_FALSE(app_->shown.empty()) << "the protection says why";
        EXPECT_EQ(songview::SectionText(Section()), m_before);
    }
}

} // namespace

namespace {

// Runs the dialog twice: the first time it is only looked at and cancelled, and no undo step may
// appear; the second time it is confirmed and must record exactly one step, which undo takes back.
TEST_F(SongEditCommandsTest, ChangeStyleKeepsItsScopeAndWritesTheChosenOptions)
{
    // The flags and the style's name belong to the song's settings, not to the section's text, so
    // they are remembered separately from m_before.
    const uint16_t flags = Song().GetSongSettings().styleFlags;
    const std::string style = Song().GetSongSettings().GetMainStyleName();
    SelectBars(1, kNoValue);
    Run<CRynStyleChangeDlg>(59920, [](CRynStyleChangeDlg& d) {
        EXPECT_FALSE(EditItem<QRadioButton>(d, CRynStyleChangeDlg::kTrackOnly)->isEnabled()) << "the song's command";
        EXPECT_TRUE(EditItem<QRadioButton>(d, CRynStyleChangeDlg::kAllTracks)->isChecked());
        PressButton(d, IDCANCEL);
    });
    EXPECT_EQ(Song().GetSongSettings().styleFlags, flags) << "Cancel changes nothing";
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), 0);

    Run<CRynStyleChangeDlg>(59920, [](CRynStyleChangeDlg& d) {
        auto* songSettings = EditItem<QCheckBox>(d, CRynStyleChangeDlg::kSongSettings);
        // The box may be disabled, and a disabled one ignores clicks, so it is toggled only when
        // that is possible.
        if (songSettings->isEnabled())
            PressButton(d, CRynStyleChangeDlg::kSongSettings);
        // The song then warns that a change without a style may have no effect.
        QTimer::singleShot(50, [] {
            // The timer is started before OK, since nothing after the press runs while the warning
            // blocks; it then fires in the warning's own event loop and closes it. When no dialog
            // is modal at that moment, it does nothing.
            if (auto* warning = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                warning->reject();
        });
        PressButton(d, IDOK);
    });
    EXPECT_EQ(Song().GetSongSettings().GetMainStyleName(), style);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), 1) << "one undo step";
    // Undo has to bring back both parts, the song's style flags and the cells of the section, from
    // that single step.
    EXPECT_TRUE(Command(57643));
    EXPECT_EQ(Song().GetSongSettings().styleFlags, flags);
    EXPECT_EQ(songview::SectionText(Section()), m_before);
}

} // namespace
