// The adjust commands in the running program: each opens the adjust sheet on the fixture's
// melody, the test sets the operation's page through its controls and presses OK, and the
// melody's notes are compared with what the operation must make of them.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/document/RynSongDialogs.h"
#include "music/events/RynTimeSigArray.h"
#include "music/settings/RynConfigManager.h"
#include "music/songdialogs/RynAdjustNormalizePage.h"
#include "music/songdialogs/RynAdjustSelectPage.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynAdjustSheet.h"
#include "music/songdialogs/RynAdjustShiftPage.h"
#include "music/songdialogs/RynAdjustStretchPage.h"
#include "music/songdialogs/RynAdjustTransposePage.h"
#include "music/songdialogs/RynAdjustVelocityPage.h"
#include "platform/ui/UiDefs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>
#include <sstream>

namespace {

using songview::SongViewTest;

// The sheet's controls are found by number, then cast to the wanted Qt class. A missing control,
// or one of another class, records a failure with its id and yields null; the test itself runs on.
// Control may be a base class, such as QAbstractButton for radio buttons and check boxes alike.
template <class Control> Control* AdjustItem(const QWidget& owner, int id)
{
    auto* control = qobject_cast<Control*>(KepGetDlgItem(&owner, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// QAbstractButton::click does nothing on a disabled button, so the control has to be enabled by
// the time this is called. Posted messages are delivered before returning, so that the next line
// sees the page after the click.
void ClickItem(const QWidget& page, int id)
{
    AdjustItem<QAbstractButton>(page, id)->click();
    KepDeliverPosted();
}

// The Selection page's span control, after choosing the Shift page's Delay.
CRynRangeCtrl* DelaySpan(CRynAdjustSheet& sheet, const QWidget& page)
{
    // Delay is clicked first, while the operation page is still in front; the sheet is then left
    // on page 0. The result is null if the control is not a CRynRangeCtrl, so callers assert on it
    // before use.
    ClickItem(page, CRynAdjustShiftPage::kDelay);
    sheet.SetActivePage(0);
    KepDeliverPosted();
    return dynamic_cast<CRynRangeCtrl*>(KepGetDlgItem(sheet.GetPage(0), CRynAdjustSelectPage::kSpan));
}

// Replaces the field's text in one go. QLineEdit::setText does not send textEdited, which Qt keeps
// for edits by the user, so the signal is sent by hand. The value still counts only once the focus
// leaves the field, which is left to the caller.
void TypeInto(QLineEdit* edit, const char* text)
{
    edit->setFocus();
    edit->selectAll();
    edit->setText(QString::fromLatin1(text));
    emit edit->textEdited(edit->text());
}

// Every note of a track as "tick:pitch:duration:velocity", ticks from the section's start.
std::string Notes(const CRynSection& section, int track)
{
    // Notes are written in stored order with a blank after each, the same form Melody builds, so
    // comparing the two strings checks the order of the notes as well as their values.
    std::ostringstream out;
    for (int i = 0; i < section.GetSegmentCount(track); ++i) {
        const CRynSegment* segment = section.GetSegment(track, i);
        // Event times count from their segment's start. Adding the start of the segment's range
        // makes them comparable across segments: an event at 10 in a segment starting at 576 is
        // written as 586.
        const int32_t start = section.GetSegmentRange(track, i).first;
        for (int e = 0; e < segment->GetCount(); ++e) {
            CRynSegmentEvent event;
            event.AttachKernel(segment->GetEvent(e));
            // Events without a duration or with a negative pitch are not counted as notes and are
            // left out of the text.
            if (event.GetDuration() <= 0 || event.GetPitch() < 0)
                continue;
            out << start + segment->GetTime(e) << ":" << event.GetPitch() << ":" << event.GetDuration() << ":"
                << event.GetVelocity() << " ";
        }
    }
    return out.str();
}

// The melody as the fixture writes it, each note changed by the function.
std::string Melody(const std::function<void(int beat, int& tick, int& pitch, int& duration, int& velocity)>& change)
{
    // The notes always come out in beat order, whatever ticks the function sets. A change that
    // makes notes pass each other therefore needs its expected text written out in full.
    std::ostringstream out;
    for (int beat = 0; beat < 8; ++beat) {
        // Eight quarters of 144 ticks, each note sounding for half of its quarter, rising by a
        // semitone from 60 to 67. Beat 3 unchanged gives "432:63:72:100".
        int tick = beat * 144, pitch = 60 + beat, duration = 72, velocity = 100;
        change(beat, tick, pitch, duration, velocity);
        out << tick << ":" << pitch << ":" << duration << ":" << velocity << " ";
    }
    return out.str();
}

// Each test starts with the fixture song open, picks a selection, and drives one or more sheets
// through RunSheet. The song's text from before the test is kept, so that undo and Cancel can be
// checked against the whole song and not the melody alone.
class SongAdjustCommandsTest : public SongViewTest {
protected:
    void SetUp() override
    {
        // The order matters: the program must be running before the song is opened, and the track
        // lookup and the text copy both read the opened section.
        SongViewTest::SetUp();
        Start();
        OpenFixtureSong();
        m_melody = Section().FindTrack(0x0400);
        m_before = songview::SectionText(Section());
    }
    // The melody's first two bars, on the melody alone.
    void SelectMelody()
    {
        // CellAtBar and GetBarStart count bars from 0, so the start of bar 2 is the end of the
        // second bar. The range names the melody as both its first and its last track.
        const CRynTimeSigArray& timeline = Section().GetTimeline();
        Grid().SetSelection(Section().CellAtBar(m_melody, 0, false),
            RynCellRange { 0, m_melody, timeline.GetBarStart(2), m_melody }, false);
        KepDeliverPosted();
    }
    // Runs the command; the step sees the sheet with its operation page in front.
    bool RunSheet(int command, const std::function<void(CRynAdjustSheet&, QWidget&)>& step)
    {
        // A disabled command is reported as false instead of being sent, so a caller's ASSERT_TRUE
        // stops the test there.
        if (!Enabled(command))
            return false;
        bool shown = false;
        // The timer's function is tied to this object. If the command returns without the timer
        // having fired, the object is destroyed on leaving and the function is dropped, so it
        // can't write to a local variable that is gone.
        const QObject context;
        // The command doesn't return while the modal sheet is up, so the step has to be queued
        // beforehand. The sheet's own event loop then runs it.
        QTimer::singleShot(0, &context, [&shown, step] {
            auto* sheet = dynamic_cast<CRynAdjustSheet*>(QApplication::activeModalWidget());
            // An ASSERT in here leaves this function only, not the test. The flag stays false when
            // no adjust sheet came up, and that is how the caller learns of it.
            ASSERT_NE(sheet, nullptr);
            shown = true;
            // Typed values count when the focus leaves them, as for a user.
            sheet->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
            KepDeliverPosted();
            // Page 1 is the operation's page and page 0 the Selection page. A step that needs the
            // other page switches to it itself.
            sheet->SetActivePage(1);
            KepDeliverPosted();
            step(*sheet, *sheet->GetOperationPage());
            // A step may end without pressing a button, or be cut short by a failed ASSERT.
            // Closing the sheet here lets the command return instead of leaving the test waiting
            // in the modal loop.
            if (sheet->isVisible())
                sheet->EndDialog(IDCANCEL);
        });
        EXPECT_TRUE(Command(command));
        return shown;
    }

    // The track number of the melody within the section, looked up afresh for each test.
    int m_melody = 0;
    // The whole song as text, taken before anything is changed.
    std::string m_before;
};

TEST_F(SongAdjustCommandsTest, TheOperationsChangeTheSelectedNotesAsTheirPagesSay)
{
    // Each case gives the command, the actions on its sheet and the melody expected afterwards.
    // Every action ends by pressing OK, so that there is a result to compare and one step to undo.
    const struct {
        const char* name;
        int command;
        std::function<void(CRynAdjustSheet&, QWidget&)> act;
        std::string notes;
    } cases[] = {
        { "transpose up a whole tone", 59939,
            [](CRynAdjustSheet& sheet, QWidget& page) {
                EXPECT_EQ(sheet.windowTitle().toStdString(), "Transpose Track");
                auto* list = AdjustItem<QListWidget>(page, CRynAdjustTransposePage::kIntervals);
                EXPECT_EQ(list->count(), 25);
                EXPECT_FALSE(sheet.GetButton(IDOK)->isEnabled()) << "(none) has nothing to do";
                // The 25 rows are centred on row 12, which means no change, with upward intervals
                // above it. Row 10 is two rows above the middle and so two semitones up: pitch 60
                // becomes 62.
                list->setCurrentRow(10);
                KepDeliverPosted();
                EXPECT_EQ(list->currentItem()->text().toStdString(), " Interval (+) 2");
                EXPECT_TRUE(sheet.GetButton(IDOK)->isEnabled());
                sheet.PressButton(IDOK);
            },
            Melody([](int, int&, int& pitch, int&, int&) { pitch += 2; }) },
        { "velocities quantized to steps of 13", 59940,
            [](CRynAdjustSheet& sheet, QWidget& page) {
                EXPECT_EQ(AdjustItem<QLabel>(page, CRynAdjustVelocityPage::kCount)->text().toStdString(), "8");
                // Velocity 100 lies between 91 and 104, the multiples of 13 around it, and 104 is
                // the nearer, so all eight notes are expected at 104.
                ClickItem(page, CRynAdjustVelocityPage::kQuantize);
                EXPECT_EQ(AdjustItem<QLineEdit>(page, CRynAdjustVelocityPage::kValue1)->text().toStdString(), "10")
                    << "13 shows as 10 percent";
                sheet.PressButton(IDOK);
            },
            Melody([](int, int&, int&, int&, int& velocity) { velocity = 104; }) },
        { "a delay of half a quarter note", 59944,
            [](CRynAdjustSheet& sheet, QWidget& page) {
                auto* units = AdjustItem<QComboBox>(page, CRynAdjustShiftPage::kUnit);
                EXPECT_EQ(units->currentText().toStdString(), " 1 Qtn");
                ClickItem(page, CRynAdjustShiftPage::kDelay);
                // Entry 4 is half a quarter, 72 ticks, so the note at 144 moves to 216. Setting
                // the index from code does not send activated, which Qt keeps for a choice by the
                // user, so it is sent by hand.
                units->setCurrentIndex(4);
                emit units->activated(4);
                KepDeliverPosted();
                sheet.PressButton(IDOK);
            },
            Melody([](int, int& tick, int&, int&, int&) { tick += 72; }) },
        { "stretched to half", 59945,
            [](CRynAdjustSheet& sheet, QWidget& page) {
                EXPECT_FALSE(sheet.GetButton(IDOK)->isEnabled()) << "1:1 changes nothing";
                ClickItem(page, CRynAdjustStretchPage::kLocations);
                auto* to = AdjustItem<QLineEdit>(page, CRynAdjustStretchPage::kTo);
                TypeInto(to, "72");
                // The typed 72 is taken when its field loses the focus, so the focus must move on
                // before OK is pressed. From keeps the value the page gave it.
                AdjustItem<QLineEdit>(page, CRynAdjustStretchPage::kFrom)->setFocus();
                to->clearFocus();
                KepDeliverPosted();
                sheet.PressButton(IDOK);
            },
            Melody([](int, int& tick, int&, int& duration, int&) {
                // Position and length shrink together, measured from the section's start: the last
                // note goes from tick 1008 with length 72 to tick 504 with length 36.
                tick /= 2;
                duration /= 2;
            }) },
        { "swing applied", 59943, [](CRynAdjustSheet& sheet, QWidget&) { sheet.PressButton(IDOK); },
            Melody([](int, int&, int&, int& duration, int&) { duration = 96; }) },
        { "notes that never overlap stay as they are", 59947,
            [](CRynAdjustSheet& sheet, QWidget&) { sheet.PressButton(IDOK); },
            Melody([](int, int&, int&, int&, int&) {}) },
    };
    // The cases share one song. Undo after each gives the next the same starting notes, so a case
    // does not depend on those before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectMelody();
        ASSERT_TRUE(RunSheet(c.command, c.act)) << "the command opens the sheet";
        EXPECT_EQ(Notes(Section(), m_melody), c.notes);
        EXPECT_TRUE(Command(57643));
        EXPECT_EQ(songview::SectionText(Section()), m_before) << "undo gives the song back";
    }
}

// From the song grid Normalize also aligns endings, and its window is an eighth of a quarter.
TEST_F(SongAdjustCommandsTest, NormalizeFromTheGridAlsoAlignsEndings)
{
    SelectMelody();
    ASSERT_TRUE(RunSheet(59947, [](CRynAdjustSheet& sheet, QWidget& page) {
        // The ticks expected when the sheet opens, before anything is clicked. All four boxes must
        // also be enabled, including the one that starts without a tick.
        const struct {
            int id;
            bool ticked;
        } boxes[] = {{CRynAdjustNormalizePage::kTruncate, true}, {CRynAdjustNormalizePage::kAlign, true},
                     {CRynAdjustNormalizePage::kQuantized, false}, {CRynAdjustNormalizePage::kSegmentLimits, true}};
        for (const auto& box : boxes) {
            EXPECT_EQ(AdjustItem<QAbstractButton>(page, box.id)->isChecked(), box.ticked) << box.id;
            EXPECT_TRUE(AdjustItem<QAbstractButton>(page, box.id)->isEnabled()) << box.id;
        }
        EXPECT_EQ(AdjustItem<QComboBox>(page, CRynAdjustNormalizePage::kWithin)->currentText().toStdString(),
                  " Qtn/8");
        // The step presses no button. RunSheet cancels the sheet, and the song is left alone.
        EXPECT_TRUE(sheet.GetButton(IDOK)->isEnabled());
    }));
}

// From a reference key the rows name the keys the music moves to, spelled as the options
// say, and the keys start at the first note of the options.
TEST_F(SongAdjustCommandsTest, TransposeNamesTheKeysFromTheChosenOne)
{
    // Both options are set before the sheet is opened, because the key names and their order
    // checked below depend on them.
    CKepItemSettings* general = app_->GetMusicConfig()->GetGeneralSettings();
    general->SetItem(201, 8);
    general->SetItem(202, 4256);
    SelectMelody();
    ASSERT_TRUE(RunSheet(59939, [](CRynAdjustSheet& sheet, QWidget& page) {
        auto* keys = AdjustItem<QComboBox>(page, CRynAdjustTransposePage::kKey);
        // One row for transposing by interval and twelve for the keys. Starting at G, the twelve
        // semitones end at F#, spelled with a sharp.
        ASSERT_EQ(keys->count(), 13);
        EXPECT_EQ(keys->itemText(0).toStdString(), " (by interval)");
        EXPECT_EQ(keys->itemText(1).toStdString(), " Key of G");
        EXPECT_EQ(keys->itemText(12).toStdString(), " Key of F#");
        auto* label = AdjustItem<QLabel>(page, CRynAdjustTransposePage::kIntervalLabel);
        EXPECT_EQ(label->text().toStdString(), "By :");
        // The key is looked up by its text, as its row depends on which note the list starts with.
        // The leading blank is part of the text, and findText gives -1 when nothing matches.
        const int c = keys->findText(QStringLiteral(" Key of C"));
        ASSERT_GE(c, 0);
        keys->setCurrentIndex(c);
        emit keys->activated(c);
        KepDeliverPosted();
        EXPECT_EQ(label->text().toStdString(), "To :");
        auto* list = AdjustItem<QListWidget>(page, CRynAdjustTransposePage::kIntervals);
        ASSERT_EQ(list->count(), 25);
        // The rows keep their distances and now name the key each leads to: from C, row 10 is two
        // semitones up to D, row 13 one down to B, and row 12 is C itself, without a sign.
        EXPECT_EQ(list->item(10)->text().toStdString(), " Key of D  (+)");
        EXPECT_EQ(list->item(12)->text().toStdString(), " Key of C  ");
        EXPECT_EQ(list->item(13)->text().toStdString(), " Key of B  (-)");
        EXPECT_EQ(list->currentRow(), 12) << "no transposition chosen yet";
        // Choosing a reference key only renames the rows. With row 12 still current there is
        // nothing to transpose, so OK stays disabled.
        EXPECT_FALSE(sheet.GetButton(IDOK)->isEnabled());
        sheet.PressButton(IDCANCEL);
    }));
}

// Typed ticks and ratios count when their field is left: held to their limits, and shown as
// they were taken.
TEST_F(SongAdjustCommandsTest, ShiftAndStretchHoldTypedValuesToTheirLimits)
{
    // Types a value and moves the focus to another control, which makes the page take the value.
    // The focus request is repeated inside the wait, since a single one may come before the window
    // has the keyboard.
    const auto leave = [](QWidget& page, QLineEdit* edit, const char* text, int next) {
        // The sheet's first showing may take a moment to hand its window the keyboard.
        EXPECT_TRUE(QTest::qWaitFor([edit] {
            edit->setFocus();
            return edit->hasFocus();
        }));
        TypeInto(edit, text);
        AdjustItem<QWidget>(page, next)->setFocus();
        KepDeliverPosted();
    };
    // The welcome box of the start would keep the keyboard.
    ASSERT_TRUE(BringToFront(*app_->GetFrame()));
    SelectMelody();
    ASSERT_TRUE(RunSheet(59945, [&leave](CRynAdjustSheet& sheet, QWidget& page) {
        auto* from = AdjustItem<QLineEdit>(page, CRynAdjustStretchPage::kFrom);
        EXPECT_FALSE(sheet.GetButton(IDOK)->isEnabled());
        // Zero is raised to 1, the lowest value taken. From and To then no longer match, which is
        // what enables OK.
        leave(page, from, "0", CRynAdjustStretchPage::kTo);
        EXPECT_EQ(from->text().toStdString(), "1");
        EXPECT_TRUE(sheet.GetButton(IDOK)->isEnabled());
        auto* limit = AdjustItem<QComboBox>(page, CRynAdjustStretchPage::kLimit);
        // The limit can't be chosen until the stretch is given by locations; the click below
        // enables it.
        EXPECT_FALSE(limit->isEnabled());
        ClickItem(page, CRynAdjustStretchPage::kLocations);
        EXPECT_TRUE(AdjustItem<QAbstractButton>(page, CRynAdjustStretchPage::kShiftTail)->isChecked());
        EXPECT_TRUE(limit->isEnabled());
        EXPECT_EQ(limit->currentText().toStdString(), " Transfer Events");
        sheet.PressButton(IDCANCEL);
    }));
    ASSERT_TRUE(RunSheet(59944, [&leave](CRynAdjustSheet& sheet, QWidget& page) {
        auto* units = AdjustItem<QComboBox>(page, CRynAdjustShiftPage::kUnit);
        EXPECT_EQ(AdjustItem<QComboBox>(page, CRynAdjustShiftPage::kLimit)->currentText().toStdString(),
            " Transfer Events");
        EXPECT_TRUE(AdjustItem<QRadioButton>(page, CRynAdjustShiftPage::kAdvance)->isChecked());
        EXPECT_TRUE(AdjustItem<QRadioButton>(page, CRynAdjustShiftPage::kUnitRadio)->isChecked());
        EXPECT_TRUE(units->isEnabled());
        ClickItem(page, CRynAdjustShiftPage::kTicksRadio);
        EXPECT_TRUE(AdjustItem<QRadioButton>(page, CRynAdjustShiftPage::kAdvance)->isChecked())
            << "the direction is a choice of its own";
        EXPECT_FALSE(units->isEnabled());
        auto* ticks = AdjustItem<QLineEdit>(page, CRynAdjustShiftPage::kTicks);
        // The upper limit is 576, four quarters of 144 ticks, and the lower is 1. The value 100
        // has to come last, because the check after the loop starts from it.
        const struct {
            const char* typed;
            const char* taken;
        } cases[] = { { "1000", "576" }, { "0", "1" }, { "100", "100" } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            leave(page, ticks, c.typed, CRynAdjustShiftPage::kDelay);
            EXPECT_EQ(ticks->text().toStdString(), c.taken);
        }
        ClickItem(page, CRynAdjustShiftPage::kDelay);
        EXPECT_TRUE(AdjustItem<QRadioButton>(page, CRynAdjustShiftPage::kTicksRadio)->isChecked());
        // Going back to units turns the 100 ticks into a unit that is not shorter: half a quarter
        // is 72 and too small, a quarter is 144 and fits.
        ClickItem(page, CRynAdjustShiftPage::kUnitRadio);
        EXPECT_EQ(units->currentText().toStdString(), " 1 Qtn") << "the first unit of at least 100 ticks";
        sheet.PressButton(IDCANCEL);
    }));
}

// Down from " Unit :" chooses " Ticks :" as a click does: the focus goes on to the ticks field
// with its text selected, so typed ticks replace it.
TEST_F(SongAdjustCommandsTest, ArrowKeysChooseTheShiftKindAndGoOnToItsField)
{
    // The welcome box of the start would keep the keyboard.
    ASSERT_TRUE(BringToFront(*app_->GetFrame()));
    SelectMelody();
    ASSERT_TRUE(RunSheet(59944, [](CRynAdjustSheet& sheet, QWidget& page) {
        auto* unit = AdjustItem<QRadioButton>(page, CRynAdjustShiftPage::kUnitRadio);
        // The key press below goes to the radio button, so the test must not go on until the
        // button really holds the focus.
        ASSERT_TRUE(QTest::qWaitFor([unit] {
            unit->setFocus(Qt::TabFocusReason);
            return unit->hasFocus();
        }));
        QTest::keyClick(unit, Qt::Key_Down);
        EXPECT_TRUE(AdjustItem<QRadioButton>(page, CRynAdjustShiftPage::kTicksRadio)->isChecked());
        EXPECT_TRUE(AdjustItem<QRadioButton>(page, CRynAdjustShiftPage::kAdvance)->isChecked())
            << "the direction is a group of its own";
        auto* ticks = AdjustItem<QLineEdit>(page, CRynAdjustShiftPage::kTicks);
        ASSERT_EQ(QApplication::focusWidget(), ticks);
        EXPECT_EQ(ticks->selectedText(), ticks->text());
        // The keys replace the selected text. Without the selection they would be added to what
        // the field already held, and the text would not be "50" alone.
        QTest::keyClicks(ticks, "50");
        EXPECT_EQ(ticks->text().toStdString(), "50");
        sheet.PressButton(IDCANCEL);
    }));
}

// The velocity figures stand out in the highlight text colour.
TEST_F(SongAdjustCommandsTest, TheVelocityFiguresShowInTheHighlightTextColour)
{
    CKepDisplayElement* highlight = app_->GetMusicConfig()->GetDisplaySettings()->GetElement(101);
    ASSERT_NE(highlight, nullptr);
    // The number holds blue, green and red from its high byte to its low one, so 0x204060 is
    // expected as red 0x60, green 0x40, blue 0x20. Three different bytes make a swapped order show
    // up.
    highlight->SetColor(0x00204060);
    SelectMelody();
    ASSERT_TRUE(RunSheet(59940, [](CRynAdjustSheet& sheet, QWidget& page) {
        for (int id : {CRynAdjustVelocityPage::kCount, CRynAdjustVelocityPage::kHighest,
                       CRynAdjustVelocityPage::kAverage, CRynAdjustVelocityPage::kLowest}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(AdjustItem<QLabel>(page, id)->palette().color(QPalette::WindowText), QColor(0x60, 0x40, 0x20));
        }
        sheet.PressButton(IDCANCEL);
    }));
}

// The cursor stands on the chords track, with no range, when the velocity command is given. The
// Selection page must then disable the choice of that track alone and start with all tracks
// ticked.
TEST_F(SongAdjustCommandsTest, ATrackTheOperationDoesNotTouchLeavesAllTracks)
{
    const int chords = Section().FindTrack(0x0100);
    Grid().SetSelection(Section().CellAtBar(chords, 0, false), kRynNoneCellRange, false);
    KepDeliverPosted();
    ASSERT_TRUE(RunSheet(59940, [](CRynAdjustSheet& sheet, QWidget&) {
        sheet.SetActivePage(0);
        KepDeliverPosted();
        const QWidget& select = *sheet.GetSelectPage();
        EXPECT_FALSE(AdjustItem<QRadioButton>(select, CRynAdjustSelectPage::kTrackOnly)->isEnabled());
        EXPECT_TRUE(AdjustItem<QRadioButton>(select, CRynAdjustSelectPage::kAllTracks)->isChecked());
        // The tab area is as wide as the pages, and the sheet stands centred over the program.
        EXPECT_EQ(select.width(), 300) << "the pages' 180 dialog units";
        ASSERT_NE(sheet.parentWidget(), nullptr);
        // Centres are whole pixels, so odd and even sizes can't match exactly; a distance of two
        // pixels in total is let through.
        const QPoint middle = sheet.parentWidget()->window()->geometry().center();
        EXPECT_LE((sheet.frameGeometry().center() - middle).manhattanLength(), 2);
        sheet.PressButton(IDCANCEL);
    }));
    EXPECT_EQ(songview::SectionText(Section()), m_before) << "Cancel changes nothing";
}


// A bar typed into the span and confirmed with Enter is the span the operation changes.
TEST_F(SongAdjustCommandsTest, EnterInTheSpanAppliesTheTypedBar)
{
    ASSERT_TRUE(BringToFront(*app_->GetFrame()));
    SelectMelody();
    ASSERT_TRUE(RunSheet(59944, [](CRynAdjustSheet& sheet, QWidget& page) {
        CRynRangeCtrl* range = DelaySpan(sheet, page);
        ASSERT_NE(range, nullptr);
        // GetBarBox takes true for the first bar and false for the last. The boxes count bars from
        // 1, so a selection of the first two bars shows "2" here.
        QComboBox* to = range->GetBarBox(false);
        EXPECT_EQ(to->currentText().trimmed().toStdString(), "2");
        EXPECT_TRUE(QTest::qWaitFor([to] {
            to->setFocus();
            return to->hasFocus();
        }));
        to->lineEdit()->selectAll();
        // With 1 as the last bar the span shrinks to bar 1. The unit is left at one quarter, so
        // the first four notes move by 144 ticks and the other four stay.
        QTest::keyClicks(to->lineEdit(), "1");
        // Nothing posted runs before the sheet's run ends, as for a user.
        QTest::keyClick(to->lineEdit(), Qt::Key_Return);
        // Reaching this means Enter did not close the sheet. The failure is recorded and OK
        // pressed, so that the notes can still be compared.
        if (sheet.isVisible()) {
            ADD_FAILURE() << "Enter left the sheet open";
            sheet.PressButton(IDOK);
        }
    }));
    // Bar 1 moves a quarter later; its last note passes into bar 2, behind the note already there.
    EXPECT_EQ(Notes(Section(), m_melody),
        "144:60:72:100 288:61:72:100 432:62:72:100 576:64:72:100 576:63:72:100 720:65:72:100 864:66:72:100 "
        "1008:67:72:100 ");
}


// A span chosen away from the cursor is selected after the operation, with the cursor moved
// into it on the cursor's track.
TEST_F(SongAdjustCommandsTest, ASpanAwayFromTheCursorTakesTheCursorAlong)
{
    ASSERT_TRUE(BringToFront(*app_->GetFrame()));
    Grid().SetSelection(Section().CellAtBar(m_melody, 0, false), kRynNoneCellRange, false);
    KepDeliverPosted();
    ASSERT_TRUE(RunSheet(59944, [](CRynAdjustSheet& sheet, QWidget& page) {
        CRynRangeCtrl* range = DelaySpan(sheet, page);
        ASSERT_NE(range, nullptr);
        // The waits below need each bar box to take the focus, which a disabled box can't do, so
        // the span's kind is chosen first.
        range->GetRadio(2)->click();
        KepDeliverPosted();
        // The first bar is typed and left with Tab, then the last, so the span ends up as bar 2
        // alone.
        for (const bool from : { true, false }) {
            QComboBox* box = range->GetBarBox(from);
            EXPECT_TRUE(QTest::qWaitFor([box] {
                box->setFocus();
                return box->hasFocus();
            }));
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), "2");
            QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
        }
        KepDeliverPosted();
        sheet.PressButton(IDOK);
    }));
    // Bar 2 moves a quarter later; bar 1 stays.
    EXPECT_EQ(Notes(Section(), m_melody),
        Melody([](int beat, int& tick, int&, int&, int&) { tick += beat >= 4 ? 144 : 0; }));
    // The span is one cell here, so the cursor cell alone is the selection.
    EXPECT_EQ(Grid().GetCursor(), Section().CellAtBar(m_melody, 1, false));
    // Either form of a one-cell selection is accepted: no range at all, or a range that contains
    // the cursor's cell.
    EXPECT_TRUE(IsNoneRange(Grid().GetRange()) || Section().IsCellInRange(Grid().GetCursor(), Grid().GetRange()));
}

// A shift of every track moves the chord boundaries; the cursor stays on its bar, in the cell
// that holds the bar now.
TEST_F(SongAdjustCommandsTest, TheCursorKeepsItsBarWhenTheChordsMove)
{
    const int chords = Section().FindTrack(0x0100);
    // Counted before the shift, to show afterwards that one chord segment has gone.
    const int count = Section().GetSegmentCount(chords);
    Grid().SetSelection(Section().CellAtBar(chords, 1, false), kRynNoneCellRange, false);
    KepDeliverPosted();
    ASSERT_TRUE(RunSheet(59944, [](CRynAdjustSheet& sheet, QWidget& page) {
        sheet.SetActivePage(0);
        KepDeliverPosted();
        // The shift covers every track only if this is chosen, and it sits on the Selection page,
        // so the sheet goes there and back before the delay is set.
        ClickItem(*sheet.GetPage(0), CRynAdjustSelectPage::kAllTracks);
        sheet.SetActivePage(1);
        KepDeliverPosted();
        ClickItem(page, CRynAdjustShiftPage::kDelay);
        auto* units = AdjustItem<QComboBox>(page, CRynAdjustShiftPage::kUnit);
        units->setCurrentIndex(0);
        emit units->activated(0);
        KepDeliverPosted();
        sheet.PressButton(IDOK);
    }));
    ASSERT_EQ(Section().GetSegmentCount(chords), count - 1) << "the first chord now lasts two bars";
    // The second bar now lies inside the first chord, so a cursor that kept its old segment number
    // would name the wrong cell. The cursor must equal the cell found anew for that bar, and also
    // be valid in the changed section.
    const RynCell cursor = Grid().GetCursor();
    EXPECT_EQ(cursor, Section().CellAtBar(chords, 1, false));
    EXPECT_TRUE(Section().IsCellValid(cursor.track, cursor.segment, cursor.bar));
}

// A value typed into a page's box and confirmed at once with Enter is the value the operation
// takes, as when the box is left first.
TEST_F(SongAdjustCommandsTest, EnterInAPageBoxAppliesTheTypedValue)
{
    // The clicks bring the page into the state where the box is used, and are made in the order
    // given before the value is typed.
    const struct {
        const char* name;
        int command;
        std::vector<int> clicks;
        int box;
        const char* typed;
    } cases[] = {
        { "shift ticks", 59944, { CRynAdjustShiftPage::kDelay, CRynAdjustShiftPage::kTicksRadio },
            CRynAdjustShiftPage::kTicks, "50" },
        { "stretch to", 59945, { CRynAdjustStretchPage::kLocations }, CRynAdjustStretchPage::kTo, "72" },
        { "velocity step", 59940, { CRynAdjustVelocityPage::kQuantize }, CRynAdjustVelocityPage::kValue1, "30" },
        // These open with nothing to do: only the typed value enables OK.
        { "stretch from", 59945, { CRynAdjustStretchPage::kLocations }, CRynAdjustStretchPage::kFrom, "288" },
        { "velocity rescale", 59940, {}, CRynAdjustVelocityPage::kValue1, "50" },
    };
    ASSERT_TRUE(BringToFront(*app_->GetFrame()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Entry 0 holds the notes after leaving the box first, entry 1 those after pressing Enter
        // straight away. The first pass sets the standard for the second.
        std::string taken[2];
        for (const bool leaveFirst : { true, false }) {
            SelectMelody();
            ASSERT_TRUE(RunSheet(c.command, [&c, leaveFirst](CRynAdjustSheet& sheet, QWidget& page) {
                for (int id : c.clicks)
                    ClickItem(page, id);
                auto* box = AdjustItem<QLineEdit>(page, c.box);
                EXPECT_TRUE(QTest::qWaitFor([box] {
                    box->setFocus();
                    return box->hasFocus();
                }));
                box->selectAll();
                QTest::keyClicks(box, c.typed);
                if (leaveFirst)
                    QTest::keyClick(box, Qt::Key_Tab);
                // Enter goes to whichever control has the focus: the next one after Tab, or the
                // box itself when it was not left.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                if (sheet.isVisible()) {
                    ADD_FAILURE() << "Enter left the sheet open";
                    sheet.PressButton(IDOK);
                }
            }));
            taken[leaveFirst ? 0 : 1] = Notes(Section(), m_melody);
            // Undone after each pass, so both passes of a case, and the next case, start from the
            // same notes.
            EXPECT_TRUE(Command(57643));
        }
        // Two passes that both ignored the typed value would also agree with each other, so the
        // result is first checked to differ from the untouched melody.
        EXPECT_NE(taken[0], Melody([](int, int&, int&, int&, int&) {})) << "the typed value changes the notes";
        EXPECT_EQ(taken[1], taken[0]);
    }
}

} // namespace

