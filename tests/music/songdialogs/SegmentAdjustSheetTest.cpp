// The adjust sheet as the segment editor opens it: the Operation page in front, the page of
// the picked operation behind it keeping its values across picks, and a record for the
// segment's track without a bar span.
#include "music/songdialogs/RynAdjustEventsPage.h"
#include "music/songdialogs/RynAdjustHumanizePage.h"
#include "music/songdialogs/RynAdjustNormalizePage.h"
#include "music/songdialogs/RynAdjustQuantizePage.h"
#include "music/songdialogs/RynAdjustSheet.h"
#include "music/songdialogs/RynAdjustSwingizePage.h"
#include "music/songdialogs/RynAdjustVelocityPage.h"

#include "framework/document/KepDocHost.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "tests/music/songdialogs/SongDialogTestSupport.h"
#include "tests/support/TestData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Drives the sheet with real clicks, key presses and focus changes, then checks its controls, its
// page values and the record it yields. A test gives InitForSegment a track, a segment, the
// selected event indices and a grid figure, and hands Run a step that executes while the sheet is
// modal. Inside a step, Pick chooses an operation on the first page, which puts that operation's
// page at index 1, where GetOperationPage finds it. Posted messages have to be delivered before
// the controls are checked, and a typed value counts only after its edit has lost the focus.
// GetAdjustParams is read once Run has returned.
class SegmentAdjustSheetTest : public SongDialogTest {
protected:
    // Builds the melody that the velocity expectations are computed from. Changing a velocity here
    // changes the highest, lowest, average and rescaled figures expected further down.
    void SetUp() override
    {
        SongDialogTest::SetUp();
        // With 0 the velocity page shows plain MIDI values. The typed-velocities test overrides
        // this for each of its rows, before it creates the sheet.
        m_host.percent = 0;
        m_melody.SetLength(1152, 144);
        const uint8_t velocities[] = { 40, 60, 80, 100 };
        for (int i = 0; i < 4; ++i) {
            CRynSegmentEvent note;
            note.MakeNote(100, 60 + i, velocities[i]);
            // The four notes land at 10, 154, 298 and 442, so each lies 10 past a multiple of 144
            // and all fit in the length of 1152. Inserted in ascending order, they get the indices
            // 0 to 3 that the tests pass as the selection.
            m_melody.Insert(10 + 144 * i, note.GetKernel(), false);
        }
    }

    // Runs the sheet; the step sees it with the Operation page in front.
    int Run(CRynAdjustSheet& sheet, const std::function<void(CRynAdjustSheet&)>& step)
    {
        // The timer is queued before DoModal blocks and fires from the modal event loop, so the
        // step works on an open sheet. The sheet can be captured by reference because DoModal does
        // not return until it has closed; the step is copied into the timer's callback.
        QTimer::singleShot(0, [&sheet, step] {
            // Typed values count when the focus leaves them, as for a user.
            sheet.activateWindow();
            // Focus changes reach the edits only in an active window. Without this wait, a typed
            // value might never be committed.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
            KepDeliverPosted();
            step(sheet);
            KepDeliverPosted();
            // Closes the sheet when the step has not done so itself, including when a failed
            // ASSERT returns early from the step. Otherwise DoModal would keep the test waiting.
            // Run therefore returns IDCANCEL unless the step ended the sheet in another way, such
            // as pressing OK.
            if (sheet.isVisible())
                sheet.EndDialog(IDCANCEL);
        });
        return sheet.DoModal();
    }

    // Relies on the operation radios having consecutive ids from kFirstRadio. The indices used
    // here are 0 Velocitize, 1 Quantize, 2 Humanize, 3 Normalize, 4 Swingize and 5 Shift. The
    // click replaces the page behind, so a caller has to ask GetOperationPage again afterwards.
    static void Pick(CRynAdjustSheet& sheet, int index)
    {
        Item<QAbstractButton>(*sheet.GetEventsPage(), CRynAdjustEventsPage::kFirstRadio + index)->click();
        KepDeliverPosted();
    }

    // Joins the page titles in order, with a bar after each one, the last included. The blanks
    // that pad a title are kept, so expectations must contain them: " Velocitize " gives
    // "Operation| Velocitize |".
    static std::string Tabs(const CRynAdjustSheet& sheet)
    {
        std::string tabs;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            tabs += static_cast<CKepPropertyPage*>(sheet.GetPage(i))->GetTitle() + "|";
        return tabs;
    }

    // GoogleTest creates a new fixture object for each test, so notes changed in one test do not
    // carry over to another. The rows of a table within one test do share this segment.
    CRynMelodySegment m_melody;
};

TEST_F(SegmentAdjustSheetTest, AMelodyOpensOnVelocitizeWithTheSelectionsFigures)
{
    CRynAdjustSheet sheet;
    // Selects only the second and third notes, with velocities 60 and 80. That makes the count 2,
    // the highest 80, the lowest 60 and the average (60 + 80) / 2 = 70; with all four notes the
    // highest and lowest would be 100 and 40.
    sheet.InitForSegment(0x0400, m_melody, { 1, 2 }, 4);
    const int result = Run(sheet, [](CRynAdjustSheet& s) {
        EXPECT_EQ(s.windowTitle().toStdString(), "Adjust Events");
        EXPECT_EQ(s.GetActiveIndex(), 0) << "the Operation page stays in front";
        EXPECT_EQ(Tabs(s), "Operation| Velocitize |");
        EXPECT_TRUE(KepGetDlgItem(s.GetEventsPage(), CRynAdjustEventsPage::kFirstRadio)->isEnabled());
        EXPECT_EQ(s.GetEventsPage()->GetOperation(), RYN_ADJUST_VELOCITIZE);
        EXPECT_FALSE(s.GetButton(IDOK)->isEnabled()) << "no velocity operation chosen yet";
        s.SetActivePage(1);
        KepDeliverPosted();
        QWidget& page = *s.GetOperationPage();
        EXPECT_EQ(Item<QLabel>(page, CRynAdjustVelocityPage::kCount)->text().toStdString(), "2");
        // Shown as MIDI values: the options ask for no percentages.
        EXPECT_EQ(Item<QLabel>(page, CRynAdjustVelocityPage::kHighest)->text().toStdString(), "[80]");
        EXPECT_EQ(Item<QLabel>(page, CRynAdjustVelocityPage::kLowest)->text().toStdString(), "[60]");
        EXPECT_EQ(Item<QLabel>(page, CRynAdjustVelocityPage::kAverage)->text().toStdString(), "[70]");
        EXPECT_EQ(s.windowTitle().toStdString(), "Adjust Events") << "whatever page is in front";
        Item<QAbstractButton>(page, CRynAdjustVelocityPage::kHumanize)->click();
        KepDeliverPosted();
        EXPECT_TRUE(s.GetButton(IDOK)->isEnabled());
        s.PressButton(IDOK);
    });
    ASSERT_EQ(result, IDOK);
    RynAdjustParams params;
    ASSERT_TRUE(sheet.GetAdjustParams(params));
    EXPECT_EQ(params.operation, RYN_ADJUST_VELOCITIZE);
    EXPECT_EQ(params.option, 0x0400) << "the segment's track";
    // INT_MIN at both ends marks a record without a bar span: the sheet was opened for one
    // segment, not for a range of the song.
    EXPECT_EQ(params.rangeStart, INT_MIN);
    EXPECT_EQ(params.rangeEnd, INT_MIN);
    EXPECT_EQ(params.value2, 4) << "humanize";
}

// Velocities typed into Velocitize count when the focus leaves them: held to their limits,
// an empty entry undone, and in Rescale a new maximum takes the minimum along (figures 100 and 40).
TEST_F(SegmentAdjustSheetTest, TypedVelocitiesAreHeldToTheirLimitsAndRescaleTheOtherEnd)
{
    // Each row types one value and lists both edits as shown and both values as stored. The
    // selection's figures are 100 and 40, so a maximum of 120 takes the minimum to 40 * 120 / 100
    // = 48. An entry of 130 is cut to 127 and leaves the minimum at 40 instead of scaling it. In
    // the percent rows the edits show percentages while the stored values stay velocities: 55
    // stands for 70, and 100 for 127.
    const struct {
        const char* name;
        int percent;
        int radio;
        int edit; // 0 the first value, 1 the second
        const char* typed;
        const char* shown1;
        const char* shown2; // null when the second edit is hidden
        int value1;
        int value2;
    } cases[] = {
        {"a new maximum rescales the minimum", 0, CRynAdjustVelocityPage::kRescale, 0, "120", "120", "48", 120, 48},
        {"a maximum past 127 is held, the minimum stays", 0, CRynAdjustVelocityPage::kRescale, 0, "130", "127", "40",
         127, 40},
        {"a minimum above the maximum raises it", 0, CRynAdjustVelocityPage::kRescale, 1, "110", "110", "110", 110,
         110},
        {"an emptied entry is undone", 0, CRynAdjustVelocityPage::kRescale, 0, "", "100", "40", 100, 40},
        {"percent: 0 becomes 1", 1, CRynAdjustVelocityPage::kQuantize, 0, "0", "1", nullptr, PercentToVelocity(1),
         128},
        {"percent: past 100 becomes 100", 1, CRynAdjustVelocityPage::kGradient, 1, "150", "55", "100", 70, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.percent = c.percent;
        CRynAdjustSheet sheet;
        sheet.InitForSegment(0x0400, m_melody, {0, 1, 2, 3}, 4);
        // The result is ignored because no row presses OK; Run cancels the sheet after the checks.
        Run(sheet, [&c](CRynAdjustSheet& s) {
            s.SetActivePage(1);
            KepDeliverPosted();
            auto& page = static_cast<CRynAdjustVelocityPage&>(*s.GetOperationPage());
            Item<QAbstractButton>(page, c.radio)->click();
            KepDeliverPosted();
            QLineEdit* edits[] = {Item<QLineEdit>(page, CRynAdjustVelocityPage::kValue1),
                                  Item<QLineEdit>(page, CRynAdjustVelocityPage::kValue2)};
            QLineEdit* edit = edits[c.edit];
            edit->setFocus();
            edit->selectAll();
            // Typing an empty string would send no keys and leave the selected text standing, so
            // an empty entry is made with Delete.
            if (*c.typed != '\0')
                QTest::keyClicks(edit, c.typed);
            else
                QTest::keyClick(edit, Qt::Key_Delete);
            // Moving the focus to the radio that is already chosen commits the typed text without
            // altering the operation. Checking before this would see the raw entry, such as 130
            // instead of 127.
            Item<QAbstractButton>(page, c.radio)->setFocus();
            KepDeliverPosted();
            EXPECT_EQ(edits[0]->text().toStdString(), c.shown1);
            if (c.shown2 != nullptr) {
                EXPECT_EQ(edits[1]->text().toStdString(), c.shown2);
            } else {
                EXPECT_FALSE(edits[1]->isVisible());
            }
            EXPECT_EQ(page.GetValue(true), c.value1);
            EXPECT_EQ(page.GetValue(false), c.value2);
        });
    }
}

// In the segment editor Normalize offers no extending, its window follows the grid (at least a
// quarter's quarter), and OK waits for an option; Swingize always has work and keeps its choice.
TEST_F(SegmentAdjustSheetTest, NormalizeFollowsTheEditorsGridAndSwingizeKeepsItsChoice)
{
    CRynAdjustSheet sheet;
    // A grid figure of 2 is coarser than the window allows, so the box is expected to show "
    // Qtn/4" and not a half.
    sheet.InitForSegment(0x0400, m_melody, { 0, 1, 2, 3 }, 2);
    Run(sheet, [](CRynAdjustSheet& s) {
        Pick(s, 3);
        s.SetActivePage(1);
        KepDeliverPosted();
        QWidget& normalize = *s.GetOperationPage();
        // Bound to the Normalize page, so it serves only until another operation is picked. The
        // Swingize controls below are looked up through GetOperationPage instead.
        const auto box = [&normalize](int id) { return Item<QAbstractButton>(normalize, id); };
        EXPECT_TRUE(box(CRynAdjustNormalizePage::kTruncate)->isChecked());
        EXPECT_TRUE(box(CRynAdjustNormalizePage::kSegmentLimits)->isChecked());
        for (int id : { CRynAdjustNormalizePage::kAlign, CRynAdjustNormalizePage::kQuantized }) {
            EXPECT_FALSE(box(id)->isChecked()) << id;
            EXPECT_FALSE(box(id)->isEnabled()) << id;
        }
        auto* window = Item<QComboBox>(normalize, CRynAdjustNormalizePage::kWithin);
        EXPECT_EQ(window->currentText().toStdString(), " Qtn/4");
        // Truncate starts ticked, so this click clears it. The window and its label belong to
        // truncating and are disabled with it, while the segment limits alone keep OK enabled.
        box(CRynAdjustNormalizePage::kTruncate)->click();
        KepDeliverPosted();
        EXPECT_FALSE(window->isEnabled());
        EXPECT_FALSE(Item<QLabel>(normalize, CRynAdjustNormalizePage::kWithinLabel)->isEnabled());
        EXPECT_TRUE(s.GetButton(IDOK)->isEnabled()) << "the segment limits still do something";
        box(CRynAdjustNormalizePage::kSegmentLimits)->click();
        KepDeliverPosted();
        EXPECT_FALSE(s.GetButton(IDOK)->isEnabled()) << "nothing left to do";

        s.SetActivePage(0);
        Pick(s, 4);
        EXPECT_TRUE(s.GetButton(IDOK)->isEnabled()) << "swing always has work";
        s.SetActivePage(1);
        KepDeliverPosted();
        Item<QAbstractButton>(*s.GetOperationPage(), CRynAdjustSwingizePage::kRemove)->click();
        KepDeliverPosted();
        s.SetActivePage(0);
        // Going to Normalize and back makes the Swingize page leave the sheet and return. Picking
        // 4 again directly would not show that its choice survives the change of page.
        Pick(s, 3);
        Pick(s, 4);
        s.SetActivePage(1);
        KepDeliverPosted();
        EXPECT_TRUE(Item<QAbstractButton>(*s.GetOperationPage(), CRynAdjustSwingizePage::kRemove)->isChecked());
    });
}

TEST_F(SegmentAdjustSheetTest, EachPicksPageKeepsItsValuesAndOffersNoTransfer)
{
    CRynAdjustSheet sheet;
    sheet.InitForSegment(0x0400, m_melody, { 0, 1, 2, 3 }, 8);
    const int result = Run(sheet, [](CRynAdjustSheet& s) {
        Pick(s, 1);
        EXPECT_EQ(Tabs(s), "Operation|  Quantize  |");
        EXPECT_TRUE(s.GetButton(IDOK)->isEnabled()) << "locations are ticked by default";
        s.SetActivePage(1);
        KepDeliverPosted();
        auto* limits = Item<QComboBox>(*s.GetOperationPage(), CRynAdjustQuantizePage::kLimit);
        EXPECT_EQ(limits->count(), 3) << "no Transfer Events inside one segment";
        EXPECT_EQ(limits->currentText().toStdString(), " Limit Events");
        auto* strength = Item<QLineEdit>(*s.GetOperationPage(), CRynAdjustQuantizePage::kStrength);
        strength->setFocus();
        strength->selectAll();
        QTest::keyClicks(strength, "50");
        // Takes the focus from the strength edit so that the typed 50 is stored before the page is
        // exchanged for Shift.
        limits->setFocus();
        KepDeliverPosted();
        s.SetActivePage(0);
        KepDeliverPosted();
        Pick(s, 5);
        EXPECT_EQ(Tabs(s), "Operation|    Shift    |");
        EXPECT_TRUE(s.GetButton(IDOK)->isEnabled()) << "a quarter note earlier to start with";
        Pick(s, 1);
        EXPECT_EQ(Tabs(s), "Operation|  Quantize  |");
        // Asks the page for its stored strength instead of reading the edit, so this checks the
        // value that goes into the record.
        EXPECT_EQ(static_cast<CRynAdjustQuantizePage*>(s.GetOperationPage())->GetStrength(), 50);
        s.PressButton(IDOK);
    });
    ASSERT_EQ(result, IDOK);
    RynAdjustParams params;
    ASSERT_TRUE(sheet.GetAdjustParams(params));
    EXPECT_EQ(params.operation, RYN_ADJUST_QUANTIZE);
    EXPECT_EQ(params.value8, 50);
    EXPECT_EQ(params.value9, 1) << "Limit Events";
    // Masks the flags first, so other bits set in value10 do not affect the check.
    EXPECT_EQ(params.value10 & CRynSegmentArray::kAdjustLocations, CRynSegmentArray::kAdjustLocations);
}

// Quantize and Humanize open on the editor's grid; a typed strength is held to 1-100; the
// Apply To boxes enable what goes with them, and OK only while something is to change.
TEST_F(SegmentAdjustSheetTest, QuantizeAndHumanizeFollowTheGridAndTheirApplyToBoxes)
{
    // Reads a field by id whether it is a combo box or a line edit; an id that is neither would
    // end in a null dereference.
    const auto text = [](QWidget& page, int id) {
        if (auto* combo = qobject_cast<QComboBox*>(KepGetDlgItem(&page, id)))
            return combo->currentText().toStdString();
        return qobject_cast<QLineEdit*>(KepGetDlgItem(&page, id))->text().toStdString();
    };
    const auto box = [](QWidget& page, int id) { return Item<QAbstractButton>(page, id); };
    const auto click = [&box](QWidget& page, int id) {
        box(page, id)->click();
        KepDeliverPosted();
    };
    CRynAdjustSheet sheet;
    sheet.InitForSegment(0x0400, m_melody, { 0, 1, 2, 3 }, 6);
    Run(sheet, [&](CRynAdjustSheet& s) {
        Pick(s, 1);
        s.SetActivePage(1);
        KepDeliverPosted();
        QWidget& quantize = *s.GetOperationPage();
        EXPECT_EQ(text(quantize, CRynAdjustQuantizePage::kGrid), " Qtn/6");
        auto* strength = Item<QLineEdit>(quantize, CRynAdjustQuantizePage::kStrength);
        auto* limits = Item<QComboBox>(quantize, CRynAdjustQuantizePage::kLimit);
        const struct {
            const char* typed;
            const char* shown;
        } entries[] = { { "150", "100" }, { "0", "1" }, { "", "1" } };
        for (const auto& [typed, shown] : entries) {
            strength->setFocus();
            strength->selectAll();
            if (*typed != '\0')
                QTest::keyClicks(strength, typed);
            else
                QTest::keyClick(strength, Qt::Key_Delete);
            limits->setFocus();
            KepDeliverPosted();
            EXPECT_EQ(strength->text().toStdString(), shown) << "typed " << typed;
        }
        EXPECT_EQ(static_cast<CRynAdjustQuantizePage&>(quantize).GetStrength(), 1);
        // Locations start ticked and durations do not, so this click leaves nothing to change. The
        // limit list then shows no entry at all, index -1, and gets its default back when
        // locations are ticked again.
        click(quantize, CRynAdjustQuantizePage::kLocations);
        EXPECT_FALSE(limits->isEnabled());
        EXPECT_EQ(limits->currentIndex(), -1);
        EXPECT_FALSE(s.GetButton(IDOK)->isEnabled()) << "neither locations nor durations";
        click(quantize, CRynAdjustQuantizePage::kDurations);
        EXPECT_TRUE(s.GetButton(IDOK)->isEnabled());
        click(quantize, CRynAdjustQuantizePage::kLocations);
        EXPECT_EQ(limits->currentText().toStdString(), " Limit Events") << "back to the default";

        s.SetActivePage(0);
        KepDeliverPosted();
        Pick(s, 2);
        s.SetActivePage(1);
        KepDeliverPosted();
        QWidget& humanize = *s.GetOperationPage();
        // The grid of 6 gives a variance of " Qtn/12" here, whereas the second sheet's grid of 16
        // is taken over as it is.
        EXPECT_EQ(text(humanize, CRynAdjustHumanizePage::kVariance), " Qtn/12") << "never finer than 1/12";
        QAbstractButton* sequence = box(humanize, CRynAdjustHumanizePage::kSequence);
        QAbstractButton* overlaps = box(humanize, CRynAdjustHumanizePage::kOverlaps);
        EXPECT_TRUE(sequence->isChecked() && sequence->isEnabled());
        // Overlaps needs durations to be ticked. The clicks below show that durations alone are
        // enough, but that once locations are ticked too, the sequence must also be kept: clearing
        // Sequence both unticks and disables Overlaps.
        EXPECT_FALSE(overlaps->isChecked() || overlaps->isEnabled());
        click(humanize, CRynAdjustHumanizePage::kLocations);
        EXPECT_FALSE(sequence->isChecked() || sequence->isEnabled());
        EXPECT_FALSE(Item<QComboBox>(humanize, CRynAdjustHumanizePage::kLimit)->isEnabled());
        EXPECT_EQ(Item<QComboBox>(humanize, CRynAdjustHumanizePage::kLimit)->currentIndex(), -1);
        EXPECT_FALSE(s.GetButton(IDOK)->isEnabled());
        click(humanize, CRynAdjustHumanizePage::kDurations);
        EXPECT_TRUE(overlaps->isEnabled()) << "durations alone";
        click(humanize, CRynAdjustHumanizePage::kOverlaps);
        click(humanize, CRynAdjustHumanizePage::kLocations);
        EXPECT_TRUE(sequence->isChecked());
        EXPECT_TRUE(overlaps->isChecked() && overlaps->isEnabled()) << "the sequence is kept";
        click(humanize, CRynAdjustHumanizePage::kSequence);
        EXPECT_FALSE(overlaps->isChecked() || overlaps->isEnabled());
        EXPECT_TRUE(s.GetButton(IDOK)->isEnabled());
    });

    // The grid is fixed when the sheet is initialised, so a second sheet is needed to try a finer
    // one.
    CRynAdjustSheet fine;
    fine.InitForSegment(0x0400, m_melody, { 0, 1, 2, 3 }, 16);
    Run(fine, [&](CRynAdjustSheet& s) {
        Pick(s, 2);
        s.SetActivePage(1);
        KepDeliverPosted();
        EXPECT_EQ(text(*s.GetOperationPage(), CRynAdjustHumanizePage::kVariance), " Qtn/16");
    });
}

TEST_F(SegmentAdjustSheetTest, AChordSegmentHasNoVelocitize)
{
    CRynChordSegment chords;
    chords.SetLength(1152, 144);
    CRynAdjustSheet sheet;
    // The empty selection is enough here, since only the offered operations are checked. With the
    // Velocitize radio disabled, the sheet falls to the next operation, Quantize, and its page is
    // already behind the first one without a Pick.
    sheet.InitForSegment(0x0100, chords, {}, 4);
    Run(sheet, [](CRynAdjustSheet& s) {
        EXPECT_FALSE(KepGetDlgItem(s.GetEventsPage(), CRynAdjustEventsPage::kFirstRadio)->isEnabled());
        EXPECT_EQ(s.GetEventsPage()->GetOperation(), RYN_ADJUST_QUANTIZE);
        EXPECT_EQ(Tabs(s), "Operation|  Quantize  |");
    });
}

} // namespace
