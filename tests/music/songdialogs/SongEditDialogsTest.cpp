// The song editing dialogs on their own: the bar list's typed labels, the bar range control's
// modes and keys, the corrections of Insert and Delete Bars, Go To, Play Special, and the
// Tempo and Volume Change dialog with its graph.
#include "DisplayApp.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynChangeGraph.h"
#include "music/songdialogs/RynDeleteBarsDlg.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynInsertBarsDlg.h"
#include "music/songdialogs/RynPlayLoopDlg.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "music/songdialogs/RynSectionGotoDlg.h"
#include "music/songdialogs/RynSectionMarkerDlg.h"
#include "music/songdialogs/RynSectionRangeDlg.h"
#include "music/songdialogs/RynStyleChangeDlg.h"
#include "music/events/RynPartRecord.h"
#include "music/songdialogs/RynTempoVolumeDlg.h"

#include "AssertCapture.h"
#include "GoldenImage.h"
#include "framework/controls/KepComboBox.h"
#include "framework/controls/VrxEditCtrl.h"
#include "framework/app/KepApp.h"
#include "framework/document/KepDocHost.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/settings/RynDisplaySettings.h"
#include "music/settings/RynGeneralSettings.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepMessageTarget.h"
#include "platform/ui/UiDefs.h"
#include "tests/music/songdialogs/SongDialogTestSupport.h"
#include "tests/support/TestData.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// INT32_MIN stands for "no value" in the spans and changes below, so 0 stays free to mean the
// first bar or a real amount.
constexpr int32_t kNone = INT32_MIN;

// Runs a step on the dialog once it shows, then answers with a button.
template <class Dialog> int RunModal(Dialog& dialog, const std::function<void(Dialog&)>& step)
{
    // A timer of 0 fires once an event loop runs, and that loop is the one DoModal starts below.
    // It has to be armed first, since DoModal doesn't return until the dialog has closed. The
    // dialog is held by reference because it outlives the call, and the step by copy.
    QTimer::singleShot(0, [&dialog, step] {
        // Messages posted while the dialog opened are delivered first, so the step finds the
        // controls settled.
        KepDeliverPosted();
        step(dialog);
        KepDeliverPosted();
        // A step that doesn't press a closing button, or leaves early on a failed ASSERT, would
        // keep DoModal running forever. Ending with IDCANCEL turns that into a result the caller
        // can compare with IDOK.
        if (dialog.isVisible())
            dialog.EndDialog(IDCANCEL);
    });
    return dialog.DoModal();
}

// Clicks a button by its id and delivers what the click posted, so the caller can check the
// effects on the next line. Qt's click() does nothing on a disabled button, so a wrongly disabled
// OK shows up as a dialog that stays open.
void Press(QWidget& dialog, int id)
{
    Item<QAbstractButton>(dialog, id)->click();
    KepDeliverPosted();
}

// Types over the label in the box: with everything selected, the first key replaces the old text.
// An empty text sends no key and leaves the old label selected, so callers that want an empty box
// add a Backspace. The typed label is not confirmed here.
void TypeLabel(CRynBarComboBox& box, const char* text)
{
    box.GetEdit()->setFocus();
    box.GetEdit()->selectAll();
    QTest::keyClicks(box.GetEdit(), text);
}

// Builds the marker text that the dialogs take in their Setup. Bars count from 0 and include the
// pickup bars: with two pickups, "Verse" at 2 is the bar labelled 1 and "Chorus" at 6 the bar
// labelled 5.
std::string Markers()
{
    CRynMarkerIndex index;
    index.Add(0, "(pickup)");
    index.Add(2, "Verse");
    index.Add(6, "Chorus");
    std::string text;
    index.ToText(text);
    return text;
}

// The smallest rectangle around the pixels of the region that stand out from the ground.
QRect InkBounds(const QImage& image, const QRect& region, QRgb ground)
{
    // Starts as a null rectangle, which uniting with a pixel turns into that pixel's square. With
    // no ink at all it stays empty, and callers test for that.
    QRect ink;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            // The differences of the three channels are added and must exceed 90, so faint
            // smoothing at the edge of a shape is not ink. A grey that is 30 off in each channel
            // sums to exactly 90 and doesn't count.
            const QRgb pixel = image.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground))
                    + std::abs(qBlue(pixel) - qBlue(ground)) > 90)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The m_host used in the tests, which records the messages shown and sets the percent display,
// comes from the base fixture.
class SongEditDialogsTest : public SongDialogTest { };

// Six bars with two pickups read i, ii, 1 to 4, so a numbered label n stands at row 2 + n - 1: "4"
// is row 5. Typed text is matched to a row without regard to case, and text that matches none
// brings back the label of the row last chosen.
TEST_F(SongEditDialogsTest, TheBarListTakesOnlyLabelsItHolds)
{
    QWidget owner;
    CRynBarComboBox box(&owner);
    box.SetBars(6, 2);
    std::vector<std::string> labels;
    for (int i = 0; i < box.count(); ++i)
        labels.push_back(box.itemText(i).toStdString());
    EXPECT_EQ(labels, (std::vector<std::string> { "i", "ii", "1", "2", "3", "4" }));
    owner.show();
    box.setCurrentIndex(3);
    // The cases build on each other: "13" and the empty text expect row 5 because "4" selected it
    // just before. Changing the order changes what must come back.
    const struct {
        const char* typed;
        int selected;
        const char* shown;
    } cases[] = {
        { "II", 1, "ii" },
        { "4", 5, "4" },
        { "13", 5, "4" },
        { "", 5, "4" },
        { "x7", 2, "1" },
        { "1234", 2, "1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Row 2 is chosen first so that the fallback differs from the row 5 of the cases before.
        // It shows that a choice from the list also becomes the row to return to.
        if (std::string(c.typed) == "x7") {
            // A choice in the list, then a letter the box refuses.
            box.setCurrentIndex(2);
            // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the
            // signal is raised by hand to act as one.
            emit box.activated(2);
        }
        TypeLabel(box, c.typed);
        // TypeLabel has selected the old label but sent no key for an empty text; Backspace then
        // really empties the box.
        if (std::string(c.typed).empty())
            QTest::keyClick(box.GetEdit(), Qt::Key_Backspace);
        // The check is called directly, so this test needs neither an active window nor a change
        // of focus. The next test covers the path through the focus.
        box.ConfirmTyped();
        EXPECT_EQ(box.currentIndex(), c.selected);
        EXPECT_EQ(box.GetEdit()->text().toStdString(), c.shown);
    }
}

// A window that keeps the notifications its controls send it.
class NotifiedOwner : public QWidget, public KepMessageTarget {
public:
    struct Note {
        uint16_t code;
        uint16_t id;
        LPARAM control;
        // Comparing whole notes lets a test compare the complete list, which also catches an extra
        // or missing notification.
        bool operator==(const Note&) const = default;
    };
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_COMMAND packs the notification code into the high word of wParam and the control's id
        // into the low word, with the control itself in lParam. For example 0x06182DBA splits into
        // code 0x618 and id 11706. Other messages are not recorded.
        if (message == WM_COMMAND)
            notes.push_back({ uint16_t(wParam >> 16), uint16_t(wParam & 0xFFFF), lParam });
        return 0;
    }
    std::vector<Note> notes;
};

// A typed label counts when the focus leaves the box: the owner hears of it once, with the box
// as the sender; anything else brings the last bar back, and its label, unheard.
TEST_F(SongEditDialogsTest, ATypedBarReachesTheOwnerOnceTheFocusHasLeft)
{
    NotifiedOwner owner;
    auto* box = new CRynBarComboBox;
    ASSERT_TRUE(box->Create(owner.font(), QRect(10, 10, 90, 28), &owner, 11543));
    auto* other = new QLineEdit(&owner);
    other->setGeometry(10, 50, 90, 24);
    box->SetBars(6, 2);
    owner.show();
    owner.activateWindow();
    // Focus changes reach the widgets only in an active window. Without this wait the typed label
    // might never be checked, so the test stops here if the window doesn't become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    // The address is taken as a QWidget pointer before it becomes a number, because a class with
    // several bases can have a different address for each. The expected sender must be formed the
    // same way as the one sent.
    const LPARAM sender = reinterpret_cast<LPARAM>(static_cast<QWidget*>(box));
    // The cases run on one box and build on each other: after "II" the refused texts all return to
    // row 1. A null text means the focus merely passes through, while an empty one means the box
    // is cleared first.
    const struct {
        const char* typed;
        int selected;
        const char* shown;
        bool heard;
    } cases[] = {
        { "II", 1, "ii", true },
        { "13", 1, "ii", false },
        { "", 1, "ii", false },
        { nullptr, 1, "ii", false },
        { "4", 5, "4", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed != nullptr ? c.typed : "nothing typed");
        // Each case counts its own notifications, so those of the case before are dropped.
        owner.notes.clear();
        box->GetEdit()->setFocus();
        if (c.typed != nullptr) {
            box->GetEdit()->selectAll();
            QTest::keyClicks(box->GetEdit(), c.typed);
            if (*c.typed == '\0')
                QTest::keyClick(box->GetEdit(), Qt::Key_Backspace);
        }
        // Moving the focus to the other field is what makes the box check its text. The posted
        // messages are delivered before the checks, so a notification that was posted is counted
        // too.
        other->setFocus();
        KepDeliverPosted();
        EXPECT_EQ(box->currentIndex(), c.selected);
        EXPECT_EQ(box->GetEdit()->text().toStdString(), c.shown);
        // One entry exactly: a second notification for the same bar, or one with a different
        // sender, makes the lists unequal.
        const std::vector<NotifiedOwner::Note> heard { { CBN_SELCHANGE, 11543, sender } };
        EXPECT_EQ(owner.notes, c.heard ? heard : std::vector<NotifiedOwner::Note> {});
    }
}

// Labels stand a fifth of the way in, and list rows are four thirds of the character height.
TEST_F(SongEditDialogsTest, TheBarListIndentsItsLabelsAndSpacesItsRows)
{
    QWidget owner;
    CRynBarComboBox box(&owner);
    QFont font = box.font();
    // A size in pixels doesn't depend on the screen's resolution, so the row height can be
    // computed: 12 * 4 / 3 = 16.
    font.setPixelSize(12);
    box.setFont(font);
    box.SetBars(4, 0);
    box.resize(120, 28);
    owner.show();
    // Without this check an indent of 0 would also equal a margin of 0, and the next line would
    // pass with no indent at all.
    EXPECT_GT(box.GetLabelIndent(), 0);
    EXPECT_EQ(box.GetEdit()->textMargins().left(), box.GetLabelIndent());
    // The delegate is asked directly, not through the view, so the font it measures with has to be
    // put into the option by hand.
    QStyleOptionViewItem option;
    option.font = font;
    const QModelIndex first = box.model()->index(0, 0);
    EXPECT_EQ(box.view()->itemDelegate()->sizeHint(option, first).height(), 16);
}

TEST_F(SongEditDialogsTest, InsertBarsCorrectsATypedCountAndHoldsOkBack)
{
    // The arguments are the number of bars, the pickups among them, the first and last selected
    // bar and the meter. With 1000 bars and one pickup, 999 main bars leave no room: Setup returns
    // false and shows a message instead of the dialog.
    CRynInsertBarsDlg full;
    EXPECT_FALSE(full.Setup(1000, 1, 3, 6, 0x0404)) << "999 main bars: the song is full";
    EXPECT_EQ(m_host.shown, std::vector<int> { 10335 });

    // 999 bars with one pickup are 998 main bars, so one more fits. The selection 3 to 6 would
    // propose four bars and is cut to that one. The proposal can be read without the dialog having
    // been opened.
    CRynInsertBarsDlg nearlyFull;
    ASSERT_TRUE(nearlyFull.Setup(999, 1, 3, 6, 0x0404));
    int32_t location = 0, count = 0;
    uint16_t meter = 0;
    nearlyFull.GetInsertion(location, count, meter);
    EXPECT_EQ(count, 1) << "a selection of four bars proposes what still fits";

    CRynInsertBarsDlg dialog;
    ASSERT_TRUE(dialog.Setup(10, 0, 2, 2, 0x0404));
    // Starts as true so that a step which never gets as far as the first OK fails the check below.
    bool closedAtOnce = true;
    // The dialog type is named because a lambda is not yet a std::function, and the compiler could
    // not deduce the template argument from it.
    const int result = RunModal<CRynInsertBarsDlg>(dialog, [&](CRynInsertBarsDlg& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), " Insert Bars ");
        EXPECT_EQ(d.GetCountEdit()->text().toStdString(), "1");
        EXPECT_EQ(d.GetLocationList()->currentText().toStdString(), "3");
        // The end of the song and back restores the first selected bar.
        Press(d, CRynInsertBarsDlg::kAtEnd);
        EXPECT_FALSE(d.GetLocationList()->isEnabled());
        Press(d, CRynInsertBarsDlg::kAtBar);
        EXPECT_EQ(d.GetLocationList()->currentIndex(), 2);
        auto* meters = Item<QComboBox>(d, CRynInsertBarsDlg::kTimeSig);
        EXPECT_EQ(meters->count(), 24);
        // The rows begin with a blank and findText looks for the exact text, so "6/8" without the
        // blank would find nothing and return -1.
        meters->setCurrentIndex(meters->findText(" 6/8"));
        emit meters->activated(meters->currentIndex());
        d.GetCountEdit()->setFocus();
        d.GetCountEdit()->selectAll();
        QTest::keyClicks(d.GetCountEdit(), "0");
        // This OK meets the 0: the count becomes 1, the correction is shown and the dialog stays
        // open. That gives the user a chance to see the changed number before it is used.
        Press(d, IDOK);
        closedAtOnce = !d.isVisible();
        EXPECT_EQ(d.GetCountEdit()->text().toStdString(), "1") << "0 is corrected to the least count";
        EXPECT_TRUE(d.IsCorrectionPending());
        // The correction shows for a while; a loaded machine may take longer to end it.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.IsCorrectionPending(); }, 30000));
        // With the correction over, the same button now closes the dialog.
        Press(d, IDOK);
    });
    EXPECT_FALSE(closedAtOnce) << "the first OK after a correction is ignored";
    EXPECT_EQ(result, IDOK);
    dialog.GetInsertion(location, count, meter);
    EXPECT_EQ(location, 2);
    EXPECT_EQ(count, 1);
    // The meter holds the beats in the high byte and the note value in the low one: 0x0608 is 6/8,
    // as 0x0404 is 4/4.
    EXPECT_EQ(meter, 0x0608);
}

// A section in a meter the list does not hold shows no meter and inserts bars in its own.
TEST_F(SongEditDialogsTest, InsertBarsInAMeterOutsideTheListSelectsNoRow)
{
    CRynInsertBarsDlg dialog;
    // 0x0904 is 9/4, a meter with no row of its own. Row -1 is Qt's "nothing selected", and OK
    // without a choice must hand back the meter given here, not the first row's.
    ASSERT_TRUE(dialog.Setup(10, 0, 2, 2, 0x0904));
    const int result = RunModal<CRynInsertBarsDlg>(dialog, [&](CRynInsertBarsDlg& d) {
        EXPECT_EQ(Item<QComboBox>(d, CRynInsertBarsDlg::kTimeSig)->currentIndex(), -1);
        Press(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    int32_t location = 0, count = 0;
    uint16_t meter = 0;
    dialog.GetInsertion(location, count, meter);
    EXPECT_EQ(meter, 0x0904);
}

TEST_F(SongEditDialogsTest, AClickIntoTheInsertCountSelectsItSoTypingReplacesIt)
{
    CRynInsertBarsDlg dialog;
    ASSERT_TRUE(dialog.Setup(10, 0, 2, 2, 0x0404));
    int32_t location = 0, count = 0;
    uint16_t meter = 0;
    const int result = RunModal<CRynInsertBarsDlg>(dialog, [&](CRynInsertBarsDlg& d) {
        CVrxEditCtrl* edit = d.GetCountEdit();
        ASSERT_EQ(edit->text().toStdString(), "1");
        // The click lands after the digit, where a caret would make "12" of a typed 2.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
        // The selection is waited for because it need not be there when the click returns. Typing
        // before it would add the digit to the "1" instead of replacing it.
        EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->hasSelectedText(); }, 30000));
        QTest::keyClicks(edit, "2");
        EXPECT_EQ(edit->text().toStdString(), "2");
        Press(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    dialog.GetInsertion(location, count, meter);
    // 2 shows that the digit replaced the old count; a caret behind it would have given 12.
    EXPECT_EQ(count, 2);
}

TEST_F(SongEditDialogsTest, DeleteBarsPullsTheOtherEndAndCountsWhatGoes)
{
    // Ten bars, two of them pickups, with 5 to 9 selected: 9 - 5 + 1 = 5 bars to delete.
    CRynDeleteBarsDlg dialog;
    dialog.Setup(10, 2, 5, 9);
    const int result = RunModal<CRynDeleteBarsDlg>(dialog, [](CRynDeleteBarsDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(CRynDeleteBarsDlg::kCount), "5");
        CRynBarComboBox* from = d.GetList(true);
        from->setCurrentIndex(0);
        emit from->activated(0);
        KepDeliverPosted();
        // Moving the start from 5 to 0 would span all ten bars. The end is pulled back from 9 to
        // 6, so 0 to 6 goes, which is seven bars, and 7, 8 and 9 stay. The change counts as a
        // correction and holds OK back.
        EXPECT_EQ(d.GetSpanBar(false), 6) << "three bars stay";
        EXPECT_EQ(d.GetList(false)->currentIndex(), 6);
        EXPECT_TRUE(d.IsCorrectionPending());
        EXPECT_EQ(d.GetDlgItemText(CRynDeleteBarsDlg::kCount), "7");
        Press(d, IDOK);
        EXPECT_TRUE(d.isVisible()) << "OK waits while the correction shows";
        // The next OK would be ignored while the correction shows, so its end is awaited before
        // going on.
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.IsCorrectionPending(); }, 30000));
        CRynBarComboBox* to = d.GetList(false);
        to->setCurrentIndex(4);
        emit to->activated(4);
        // The span 0 to 4 now names what stays, so the count covers the rest: 10 - 5 = 5 bars. The
        // span itself doesn't change; the caller learns of the reversal from GetExceptSpan.
        Press(d, CRynDeleteBarsDlg::kExcept);
        EXPECT_EQ(d.GetDlgItemText(CRynDeleteBarsDlg::kCount), "5");
        Press(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetSpanBar(true), 0);
    EXPECT_EQ(dialog.GetSpanBar(false), 4);
    EXPECT_TRUE(dialog.GetExceptSpan());
}

TEST_F(SongEditDialogsTest, DeleteBarsChecksThatItsBarsLieInTheSection)
{
    // With ten bars, 0 to 9 are valid. Each case outside gives one fault, even 10 to 10, where
    // both ends are out of range.
    const struct {
        int32_t first, last;
        size_t faults;
    } cases[] = { { 0, 9, 0 }, { 3, 3, 0 }, { -1, 4, 1 }, { 2, 10, 1 }, { 10, 10, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        // Made anew for each case and before Setup, so that it holds the faults of that case
        // alone.
        AssertCapture capture;
        CRynDeleteBarsDlg dialog;
        dialog.Setup(10, 1, c.first, c.last);
        // Has to be an ASSERT: the lines below read the first fault, which must exist.
        ASSERT_EQ(capture.Count(), c.faults);
        if (c.faults > 0) {
            // rfind with position 0 finds the text only at the very start, so this checks the
            // beginning of the fault and leaves the rest of its text open.
            EXPECT_EQ(capture.Faults()[0].rfind("A113@", 0), 0u) << capture.Faults()[0];
        }
        // Even after a fault the span must lie within the section, so that later steps can use it
        // as row numbers.
        EXPECT_GE(dialog.GetSpanBar(true), 0);
        EXPECT_LE(dialog.GetSpanBar(false), 9);
    }
}

TEST_F(SongEditDialogsTest, TheRangeControlOpensInTheModeOfItsSpanAndNotifiesItsOwner)
{
    CRynSectionRangeDlg dialog;
    // Here the pickups come first and the number of bars second, then the markers and the span. 6
    // to 11 runs from the start of "Chorus" to the end of the song, which is exactly that marker's
    // stretch, so the control opens in its marker mode and not on plain bars.
    dialog.Setup({ 2, 12, Markers(), 6, 11 }, "Bass", true, false);
    const int result = RunModal<CRynSectionRangeDlg>(dialog, [](CRynSectionRangeDlg& d) {
        CRynRangeCtrl* range = d.GetRangeCtrl();
        const KepColor face = KepGetSysColor(COLOR_BTNFACE);
        EXPECT_TRUE(range->autoFillBackground());
        // A KepColor keeps red in its lowest byte, then green and blue, so the parts are taken out
        // one by one for QColor.
        EXPECT_EQ(range->palette().color(QPalette::Window),
            QColor(int(face & 0xFF), int((face >> 8) & 0xFF), int((face >> 16) & 0xFF)))
            << "the control stands on the button face";
        EXPECT_EQ(range->GetMode(), 3) << "the span is the last marker's";
        EXPECT_EQ(range->GetMarkerBox()->currentText().toStdString(), " Chorus");
        EXPECT_FALSE(range->GetBarBox(true)->isEnabled());
        EXPECT_EQ(Item<QRadioButton>(d, CRynSectionRangeDlg::kTrackOnly)->text().toStdString(), " Bass Track Only");
        EXPECT_TRUE(Item<QRadioButton>(d, CRynSectionRangeDlg::kTrackOnly)->isChecked());
        // Changing to the bar mode keeps the span: bars 6 and 11 show as "5" and "10", since two
        // pickups stand before the bar labelled 1.
        range->GetRadio(2)->click();
        KepDeliverPosted();
        EXPECT_EQ(range->GetBarBox(true)->currentText().toStdString(), "5");
        EXPECT_EQ(range->GetBarBox(false)->currentText().toStdString(), "10");
        CRynBarComboBox* to = range->GetBarBox(false);
        // 3 lies before the from bar 6. The end just chosen wins and the other follows it, which
        // leaves a span of one bar and never one that runs backwards.
        to->setCurrentIndex(3);
        emit to->activated(3);
        KepDeliverPosted();
        EXPECT_EQ(range->GetBarBox(true)->currentIndex(), 3) << "a to bar below the from bar pulls it";
        Press(d, CRynSectionRangeDlg::kAllTracks);
        Press(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetSpanBar(true), 3);
    EXPECT_EQ(dialog.GetSpanBar(false), 3);
    EXPECT_TRUE(dialog.IsAllTracks());
}

// An owner without a placeholder creates the control at a rectangle: it lays its children out
// there, opens in the mode of its span and tells the owner the span under the id it was given.
TEST_F(SongEditDialogsTest, TheRangeControlStandsAtARectangleItIsGiven)
{
    // The owner is never shown here, since creating the control and laying it out doesn't need a
    // visible window.
    NotifiedOwner owner;
    owner.resize(420, 200);
    auto* range = new CRynRangeCtrl;
    // The span starts at the first main bar, 2 after two pickups, and has no last bar. The control
    // takes that as the whole song, so its bounds become 0 to 11, pickups included.
    range->SetRange({ 2, 12, Markers(), 2, kNone }, "Bar");
    const QRect place(12, 30, 330, 110);
    ASSERT_TRUE(range->Create(place, &owner, 11706));
    KepDeliverPosted();
    EXPECT_EQ(range->parentWidget(), &owner);
    EXPECT_EQ(range->geometry(), place);
    EXPECT_EQ(KepGetDlgItem(&owner, 11706), range);
    // isVisible would be false because the owner is hidden; isVisibleTo asks whether the control
    // would show together with its owner.
    EXPECT_TRUE(range->isVisibleTo(&owner));
    // The radio buttons' positions are relative to the control, so they are compared with its rect
    // and not with its geometry, which is relative to the owner.
    for (int mode = 1; mode <= 3; ++mode)
        EXPECT_TRUE(range->rect().contains(range->GetRadio(mode)->geometry())) << mode;
    EXPECT_EQ(range->GetMode(), 1) << "the first main bar without a last opens on Entire Song";
    EXPECT_EQ(range->GetBound(true), 0);
    EXPECT_EQ(range->GetBound(false), 11);
    // Creation reports the span once, with the control as the sender and the id it was given, so
    // the owner can fill in what depends on it without asking.
    const std::vector<NotifiedOwner::Note> heard {
        { 0x618, 11706, reinterpret_cast<LPARAM>(static_cast<QWidget*>(range)) } };
    EXPECT_EQ(owner.notes, heard);
    EXPECT_FALSE(range->Create(place, &owner, 11706)) << "a control is created once";
}

TEST_F(SongEditDialogsTest, TabLeavesTheRangeControlFromItsLastBoxOnly)
{
    CRynSectionRangeDlg dialog;
    dialog.Setup({ 0, 8, "", 2, 4 }, "Bass", true, true);
    RunModal<CRynSectionRangeDlg>(dialog, [](CRynSectionRangeDlg& d) {
        // The focus widget is only meaningful while the window is active, hence the wait before
        // any Tab is sent.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        CRynRangeCtrl* range = d.GetRangeCtrl();
        range->GetBarBox(false)->GetEdit()->setFocus();
        QTest::keyClick(range->GetBarBox(false)->GetEdit(), Qt::Key_Tab);
        KepDeliverPosted();
        QWidget* focus = QApplication::focusWidget();
        // A missing focus widget would also not be inside the control, so it is ruled out before
        // the check that the focus has left.
        ASSERT_NE(focus, nullptr);
        EXPECT_FALSE(range->isAncestorOf(focus)) << "Tab on the to box leaves the control";
        range->GetBarBox(true)->GetEdit()->setFocus();
        QTest::keyClick(range->GetBarBox(true)->GetEdit(), Qt::Key_Tab);
        KepDeliverPosted();
        EXPECT_TRUE(range->isAncestorOf(QApplication::focusWidget())) << "from the from box Tab stays inside";
    });
}

// The arrow keys choose a mode as a click does: the focus goes on to the mode's box, so a bar
// typed at once lands in the from box.
TEST_F(SongEditDialogsTest, ArrowKeysChooseARangeModeAndGoOnToItsBox)
{
    // 0 to 11 is the whole song of twelve bars, so the control opens in mode 1.
    CRynSectionRangeDlg dialog;
    dialog.Setup({ 2, 12, Markers(), 0, 11 }, "Bass", true, true);
    RunModal<CRynSectionRangeDlg>(dialog, [](CRynSectionRangeDlg& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        CRynRangeCtrl* range = d.GetRangeCtrl();
        ASSERT_EQ(range->GetMode(), 1);
        // Giving a radio button the focus from code doesn't choose it; the arrow key below is what
        // changes the mode.
        range->GetRadio(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(range->GetRadio(1), Qt::Key_Down);
        KepDeliverPosted();
        EXPECT_EQ(range->GetMode(), 2);
        CRynBarComboBox* from = range->GetBarBox(true);
        QWidget* focus = QApplication::focusWidget();
        // An editable combo box shares its focus with its text field, so either of the two counts
        // as the box.
        EXPECT_TRUE(focus == from || focus == from->GetEdit()) << "Down on Entire Song goes on to the from box";
        // No selection is made first: arriving in the box by the arrow key must have selected its
        // label, or the 5 would be added to it.
        QTest::keyClicks(from->GetEdit(), "5");
        QTest::keyClick(from->GetEdit(), Qt::Key_Tab);
        KepDeliverPosted();
        // Bar "5" after two pickups is 2 + 5 - 1 = 6. Tab confirms it by leaving the box.
        EXPECT_EQ(range->GetBound(true), 6) << "the typed bar is taken";
        range->GetRadio(2)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(range->GetRadio(2), Qt::Key_Down);
        KepDeliverPosted();
        EXPECT_EQ(range->GetMode(), 3);
        EXPECT_EQ(QApplication::focusWidget(), range->GetMarkerBox()) << "Down on Bars goes on to the marker box";
        // The mode is 3 at this point, yet the focus is put on the button of mode 2. Up goes from
        // the button that has the focus, not from the chosen one, and so lands on mode 1.
        range->GetRadio(2)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(range->GetRadio(2), Qt::Key_Up);
        KepDeliverPosted();
        EXPECT_EQ(range->GetMode(), 1);
        EXPECT_EQ(QApplication::focusWidget(), range->GetRadio(1)) << "Entire Song has no box to go to";
    });
}

// Tab and Shift+Tab enter a group of option buttons at the checked one, however it was checked,
// and leave the group at once: Go To opened on a bar, Change Style opened for all tracks.
TEST_F(SongEditDialogsTest, TabEntersARadioGroupAtItsCheckedButton)
{
    // Puts the focus on a control and presses Tab twice, with the given modifiers, and returns the
    // ids reached. Each key goes to whatever has the focus at that moment, as it would for a user.
    const auto walk = [](QWidget& dialog, int from, Qt::KeyboardModifiers keys) {
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        KepGetDlgItem(&dialog, from)->setFocus(Qt::OtherFocusReason);
        std::vector<int> visited;
        for (int step = 0; step < 2; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, keys);
            visited.push_back(KepControlId(QApplication::focusWidget()));
        }
        return visited;
    };
    CRynSectionGotoDlg go;
    go.Setup(0, 8, "", 2, true, false);
    RunModal<CRynSectionGotoDlg>(go, [&](CRynSectionGotoDlg& d) {
        ASSERT_TRUE(Item<QRadioButton>(d, CRynSectionGotoDlg::kBar)->isChecked());
        // Forwards from the bar list come OK and Cancel; no radio button of the group is stopped
        // at on the way.
        EXPECT_EQ(walk(d, CRynSectionGotoDlg::kBarList, Qt::NoModifier), (std::vector<int>{ IDOK, IDCANCEL }));
        // Backwards the first stop is the checked button, and the second is already outside the
        // group, not a neighbouring radio button.
        EXPECT_EQ(walk(d, CRynSectionGotoDlg::kBarList, Qt::ShiftModifier),
            (std::vector<int>{ CRynSectionGotoDlg::kBar, 57670 }));
    });
    RynPartRecord part;
    part.name = "Bass";
    RynStyleChangeRequest request;
    // The request holds a pointer to the part, so the part is declared before the dialog and lives
    // longer than it.
    request.part = &part;
    CRynStyleChangeDlg change(request);
    RunModal<CRynStyleChangeDlg>(change, [&](CRynStyleChangeDlg& d) {
        ASSERT_TRUE(Item<QRadioButton>(d, CRynStyleChangeDlg::kAllTracks)->isChecked());
        // Only the first of the two stops is checked: entering the group must land on the checked
        // button.
        EXPECT_EQ(walk(d, CRynStyleChangeDlg::kStyle, Qt::NoModifier)[0], CRynStyleChangeDlg::kAllTracks);
    });
}

TEST_F(SongEditDialogsTest, GoToReturnsTheChosenPlace)
{
    // Each case opens the dialog on a bar, does something in it, presses OK and compares the bar
    // returned. The song has ten bars with two pickups, so "7" is 2 + 7 - 1 = 8 and the end is 9.
    // A label that doesn't exist falls back to the opening bar, 3.
    const struct {
        const char* name;
        int32_t bar;
        bool preferMarker;
        std::function<void(CRynSectionGotoDlg&)> act;
        int32_t location;
    } cases[] = {
        { "a marker's first bar opens on it", 6, false,
            [](CRynSectionGotoDlg& d) { EXPECT_TRUE(Item<QRadioButton>(d, CRynSectionGotoDlg::kMarker)->isChecked()); },
            6 },
        { "inside a marker Go To Marker opens on it", 7, true,
            [](CRynSectionGotoDlg& d) {
                EXPECT_EQ(Item<QComboBox>(d, CRynSectionGotoDlg::kMarkerList)->currentText().toStdString(), " Chorus");
            },
            6 },
        { "a marker picked from the program's list", 3, true,
            [](CRynSectionGotoDlg& d) {
                // The cast succeeds only if the list is the program's own combo box and not a
                // plain Qt one, so it checks the class as well.
                auto* markers = dynamic_cast<CKepComboBox*>(Item<QComboBox>(d, CRynSectionGotoDlg::kMarkerList));
                ASSERT_NE(markers, nullptr);
                const int verse = markers->findText(QStringLiteral(" Verse"));
                ASSERT_GE(verse, 0);
                markers->setCurrentIndex(verse);
                emit markers->activated(verse);
                KepDeliverPosted();
            },
            2 },
        { "end of song", 3, false, [](CRynSectionGotoDlg& d) { Press(d, CRynSectionGotoDlg::kEnd); }, 9 },
        { "start of song", 3, false, [](CRynSectionGotoDlg& d) { Press(d, CRynSectionGotoDlg::kStart); }, 0 },
        { "a typed label", 3, false,
            [](CRynSectionGotoDlg& d) {
                // Bar 3 lies inside "Verse" but doesn't start it, and markers are not preferred
                // here, so the dialog opens on the bar choice.
                EXPECT_TRUE(Item<QRadioButton>(d, CRynSectionGotoDlg::kBar)->isChecked());
                TypeLabel(*d.GetBarList(), "7");
            },
            8 },
        { "a label that is none", 3, false, [](CRynSectionGotoDlg& d) { TypeLabel(*d.GetBarList(), "77"); }, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRynSectionGotoDlg dialog;
        dialog.Setup(2, 10, Markers(), c.bar, false, c.preferMarker);
        const auto act = c.act;
        const int result = RunModal<CRynSectionGotoDlg>(dialog, [act](CRynSectionGotoDlg& d) {
            act(d);
            // Clicking from code doesn't move the focus, so a typed label is still unconfirmed in
            // its box. OK has to take it in by itself.
            Press(d, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetLocation(), c.location);
    }
}

// Enter in the bar box closes the dialog on the typed bar, or on the bar it had before when
// the label is none, without the box having been left first.
TEST_F(SongEditDialogsTest, EnterInTheBarBoxGoesToTheTypedBar)
{
    // All cases open on bar 3, so "77" returns 3. "ii" is the second pickup, bar 1, and "7" is bar
    // 8 after two pickups.
    const struct {
        const char* typed;
        int32_t location;
    } cases[] = { { "7", 8 }, { "ii", 1 }, { "77", 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CRynSectionGotoDlg dialog;
        dialog.Setup(2, 10, Markers(), 3, true, false);
        const char* typed = c.typed;
        const int result = RunModal<CRynSectionGotoDlg>(dialog, [typed](CRynSectionGotoDlg& d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            TypeLabel(*d.GetBarList(), typed);
            // Return is the last thing the step does, and it must close the dialog with OK. If it
            // didn't, RunModal would cancel the dialog and the result below would differ.
            QTest::keyClick(d.GetBarList()->GetEdit(), Qt::Key_Return);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetLocation(), c.location);
    }
}

// An arrow key in the Location group chooses the next kind of place as a click does, and the
// focus goes on to its box: a bar typed at once and Enter go there.
TEST_F(SongEditDialogsTest, ArrowKeysChooseAGoToPlaceAndGoOnToItsBox)
{
    CRynSectionGotoDlg dialog;
    // Bar 6 is the first bar of "Chorus", so the dialog opens with the marker choice checked.
    dialog.Setup(2, 10, Markers(), 6, false, false);
    const int result = RunModal<CRynSectionGotoDlg>(dialog, [](CRynSectionGotoDlg& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto* marker = Item<QRadioButton>(d, CRynSectionGotoDlg::kMarker);
        ASSERT_TRUE(marker->isChecked());
        marker->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(marker, Qt::Key_Down);
        KepDeliverPosted();
        EXPECT_TRUE(Item<QRadioButton>(d, CRynSectionGotoDlg::kEnd)->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), Item<QRadioButton>(d, CRynSectionGotoDlg::kEnd))
            << "End of Song has no box: the focus stays on its button";
        // The group doesn't wrap around: Down on the last button leaves it checked instead of
        // starting again at the top.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_TRUE(Item<QRadioButton>(d, CRynSectionGotoDlg::kEnd)->isChecked()) << "the last button stays";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        KepDeliverPosted();
        ASSERT_TRUE(marker->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), KepGetDlgItem(&d, CRynSectionGotoDlg::kMarkerList))
            << "Marker goes on to the marker box";
        // The focus has moved on to the marker box, so it is put back on the button before the
        // next arrow key.
        marker->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(marker, Qt::Key_Up);
        KepDeliverPosted();
        ASSERT_TRUE(Item<QRadioButton>(d, CRynSectionGotoDlg::kBar)->isChecked());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == d.GetBarList() || focus == d.GetBarList()->GetEdit()) << "Bar goes on to the bar box";
        // Ctrl+A selects the label so that the 5 replaces it. Enter then confirms the typed bar
        // and closes the dialog.
        QTest::keyClick(d.GetBarList()->GetEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d.GetBarList()->GetEdit(), "5");
        QTest::keyClick(d.GetBarList()->GetEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetLocation(), 6) << "bar 5 after two pickup bars";
}

TEST_F(SongEditDialogsTest, PlaySpecialOffersSoloOnlyForTracksThatPlayNotes)
{
    // A track that plays no notes can't be heard alone: its solo choice is disabled and the dialog
    // starts on all tracks. The other results are the same for both kinds of track.
    for (const bool notes : { true, false }) {
        SCOPED_TRACE(notes);
        CRynPlayLoopDlg dialog;
        dialog.Setup({ 0, 8, "", 2, 4 }, "Lead", notes, false, 0, 12);
        const int result = RunModal<CRynPlayLoopDlg>(dialog, [notes](CRynPlayLoopDlg& d) {
            auto* solo = Item<QRadioButton>(d, CRynPlayLoopDlg::kTrackSolo);
            EXPECT_EQ(solo->text().toStdString(), " Lead Track Solo");
            EXPECT_EQ(solo->isEnabled(), notes);
            EXPECT_EQ(solo->isChecked(), notes);
            auto* loops = Item<QComboBox>(d, CRynPlayLoopDlg::kLoop);
            // From row 2 on, the row number is one more than the number of times: row 2 is once
            // and row 10 is nine times. Row 0 plays without end.
            ASSERT_EQ(loops->count(), 11);
            EXPECT_EQ(loops->itemText(0).toStdString(), " Continuously");
            EXPECT_EQ(loops->itemText(2).toStdString(), " Once");
            EXPECT_EQ(loops->itemText(10).toStdString(), " 9 Times");
            auto* transposes = Item<QComboBox>(d, CRynPlayLoopDlg::kTranspose);
            // The rows run from +12 down to -12, so the row is 12 minus the transposition: +12 is
            // row 0, none is row 12 and -12 is row 24.
            ASSERT_EQ(transposes->count(), 25);
            EXPECT_EQ(transposes->currentIndex(), 0) << "+12 is the first row";
            EXPECT_EQ(transposes->itemText(12).toStdString(), "(none)");
            loops->setCurrentIndex(3);
            emit loops->activated(3);
            transposes->setCurrentIndex(24);
            emit transposes->activated(24);
            Press(d, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetAllTracks(), !notes);
        EXPECT_EQ(dialog.GetLoopChoice(), 3);
        EXPECT_EQ(dialog.GetTranspose(), -12);
        // Nothing touched the range, so the span given to Setup comes back unchanged.
        EXPECT_EQ(dialog.GetSpanBar(true), 2);
        EXPECT_EQ(dialog.GetSpanBar(false), 4);
    }
}

// "5 to 8" typed into the bar boxes is the span OK plays, whether Enter closes the dialog from
// the box or OK is pressed with the focus still in it: no notification is waited for.
TEST_F(SongEditDialogsTest, PlaySpecialPlaysTheBarsTypedIntoItsBoxes)
{
    const struct {
        const char* name;
        bool enter;
    } cases[] = { { "Enter in the to box", true }, { "OK while the to box has the focus", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRynPlayLoopDlg dialog;
        // Sixteen bars without pickups, so a label is its bar plus one: the span 2 to 14 shows as
        // "3" and "15".
        dialog.Setup({ 0, 16, "", 2, 14 }, "Lead", true, true, 0, 0);
        const bool enter = c.enter;
        // The song view reads the span as soon as the dialog returns: nothing posted after
        // the last key is delivered first.
        QTimer::singleShot(0, [&dialog, enter] {
            // RunModal is not used here because it delivers posted messages after the step, which
            // would hide a dialog that relies on them to take in the typed bar.
            CRynPlayLoopDlg& d = dialog;
            KepDeliverPosted();
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            CRynRangeCtrl* range = d.GetRangeCtrl();
            EXPECT_EQ(range->GetMode(), CRynBarSpanChooser::kBars);
            TypeLabel(*range->GetBarBox(true), "5");
            // Tab confirms the from bar and moves to the to box. "5" is bar 4, still before 14, so
            // the to box keeps its "15".
            QTest::keyClick(range->GetBarBox(true)->GetEdit(), Qt::Key_Tab);
            CVrxEditCtrl* to = range->GetBarBox(false)->GetEdit();
            EXPECT_TRUE(to->hasFocus());
            // The box must arrive with its label selected, or the 8 typed next would be added to
            // the 15.
            EXPECT_EQ(to->selectedText().toStdString(), "15");
            QTest::keyClicks(to, "8");
            if (enter)
                QTest::keyClick(to, Qt::Key_Return);
            else
                Item<QAbstractButton>(d, IDOK)->click();
            // If neither way closed the dialog, it is cancelled so that DoModal returns and the
            // comparison with IDOK fails instead of the test hanging.
            if (d.isVisible())
                d.EndDialog(IDCANCEL);
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(result, IDOK);
        // With no pickups "5" is bar 4 and "8" is bar 7.
        EXPECT_EQ(dialog.GetSpanBar(true), 4);
        EXPECT_EQ(dialog.GetSpanBar(false), 7);
    }
}

// Eight 4/4 bars at 144 ticks per quarter, the changes set by the caller.
class ChangeBars {
public:
    ChangeBars() { m_bars.InsertSegments(0, false, 8, 0x0404, 144, false, true); }
    // Writes a tempo or a volume change into one bar. Amounts are in millionths of the base value,
    // so 800000 is 0.8 of it. The changes in these tests use mode 0 for a step alone, 1 for a ramp
    // alone and 2 for both, with kNone for the part that is absent.
    void Set(int bar, bool tempo, int mode, int32_t step, int32_t ramp)
    {
        CRynSegmentEvent event;
        m_bars.SetCellEvent(bar, tempo ? RYN_SEG_TEMPO_CHANGE : RYN_SEG_VOLUME_CHANGE,
            tempo ? event.MakeTempoChange(mode, step, ramp) : event.MakeVolumeChange(mode, step, ramp));
    }
    // Returns a reference into this object, so it must live as long as a dialog that was set up
    // with it; the tests declare it before the dialog.
    const CRynControlArray& Get() const { return m_bars; }

private:
    CRynControlArray m_bars;
};

// The number boxes of Play Special and Tempo Change select what they hold when clicked, and
// with Ctrl+A, so that a typed number replaces it.
TEST_F(SongEditDialogsTest, AClickOrCtrlAInAPlaySpecialOrTempoBoxSelectsItsNumber)
{
    // The click lands at the right edge of the box, behind the number, where an ordinary click
    // would just place a caret.
    const auto clickThenCtrlA = [](QLineEdit* edit, const char* shown) {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
        EXPECT_EQ(edit->selectedText().toStdString(), shown) << "the click selects";
        // The selection made by the click is cleared, or the check after Ctrl+A would pass without
        // the key having done anything.
        edit->deselect();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(edit->selectedText().toStdString(), shown) << "Ctrl+A selects";
    };
    CRynPlayLoopDlg loop;
    loop.Setup({ 0, 16, "", 2, 14 }, "Lead", true, true, 0, 0);
    RunModal<CRynPlayLoopDlg>(loop, [&](CRynPlayLoopDlg& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        clickThenCtrlA(d.GetRangeCtrl()->GetBarBox(false)->GetEdit(), "15");
    });
    ChangeBars bars;
    CRynTempoVolumeDlg tempo;
    // The value is given in tenths: 1200 shows as "120". The span 1 to 3 has no pickups before it,
    // so its last bar reads "4".
    tempo.Setup(true, 0, 1, 3, 1200, bars.Get());
    RunModal<CRynTempoVolumeDlg>(tempo, [&](CRynTempoVolumeDlg& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // Ticking the gradient puts the focus on its value; the to box takes it from there.
        Press(d, CRynTempoVolumeDlg::kGradientCheck);
        clickThenCtrlA(d.GetList(false)->GetEdit(), "4");
        clickThenCtrlA(Item<QLineEdit>(d, CRynTempoVolumeDlg::kEnd), "120");
    });
}

// The value column moves half as far again as four dialog units right for a tempo (room for
// the note and "="), two units' worth left for a volume in percent, and stays for a plain one.
TEST_F(SongEditDialogsTest, TheValueColumnMovesForItsUnitMarks)
{
    // Opens the dialog once for a kind of change and returns the x position of its value column.
    // It also hands back the width of four dialog units in pixels, as the expected shifts are
    // measured in them.
    const auto column = [this](bool tempo, int percent, int& unit) {
        m_host.percent = percent;
        ChangeBars bars;
        CRynTempoVolumeDlg dialog;
        dialog.Setup(tempo, 0, 2, 5, tempo ? 1200 : 12000, bars.Get());
        int x = 0;
        RunModal<CRynTempoVolumeDlg>(dialog, [&x, &unit](CRynTempoVolumeDlg& d) {
            x = d.GetDlgItem(CRynTempoVolumeDlg::kCurrent)->x();
            unit = RynDialogUnitsX(&d, 4);
        });
        return x;
    };
    int unit = 0;
    // A volume without percent has no unit marks, so its column is the reference for the other
    // two. If four dialog units were 8 pixels, the tempo column would stand 12 to the right of it
    // and the percent column 16 to the left.
    const int plain = column(false, 0, unit);
    EXPECT_EQ(column(true, 1, unit) - plain, MulDiv(unit, 3, 2));
    EXPECT_EQ(column(false, 1, unit) - plain, -2 * unit);
}

TEST_F(SongEditDialogsTest, TempoChangeGivesEachBarItsShareOfTheGradient)
{
    ChangeBars bars;
    CRynTempoVolumeDlg dialog;
    dialog.Setup(true, 0, 2, 5, 1200, bars.Get());
    const int result = RunModal<CRynTempoVolumeDlg>(dialog, [](CRynTempoVolumeDlg& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Tempo Change");
        EXPECT_EQ(d.GetDlgItemText(CRynTempoVolumeDlg::kCurrent), "120");
        EXPECT_FALSE(Item<QLineEdit>(d, CRynTempoVolumeDlg::kStep)->isEnabled());
        Press(d, CRynTempoVolumeDlg::kGradientCheck);
        auto* end = Item<QLineEdit>(d, CRynTempoVolumeDlg::kEnd);
        EXPECT_EQ(end->text().toStdString(), "120") << "the value in force is proposed";
        end->setFocus();
        end->selectAll();
        // 999 is above the limit of four times 120, so OK corrects it to 480 and keeps the dialog
        // open until the correction has been shown.
        QTest::keyClicks(end, "999");
        Press(d, IDOK);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(end->text().toStdString(), "480") << "four times the base at most";
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.IsCorrectionPending(); }, 30000));
        end->selectAll();
        QTest::keyClicks(end, "240");
        Press(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    int32_t first = 0, last = 0;
    dialog.GetSpan(first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 5);
    // Going from 120 to 240 doubles the tempo over four bars, so each adds a quarter of the base:
    // 1.25, 1.5, 1.75 and 2 times, in millionths. No step was ticked, so that part is kNone in
    // each bar.
    EXPECT_EQ(dialog.GetBarChanges(),
        (std::vector<RynBarChange> {
            { 1, kNone, 1250000 }, { 1, kNone, 1500000 }, { 1, kNone, 1750000 }, { 1, kNone, 2000000 } }));
    // The caller reads each bar of the span by its section bar; a bar outside it is a fault.
    EXPECT_EQ(dialog.GetBarMode(3), 1);
    // Section bar 3 is the second of the span 2 to 5, hence the second share. The flag chooses the
    // ramp when true and the step when false.
    EXPECT_EQ(dialog.GetBarValue(3, true), 1500000);
    EXPECT_EQ(dialog.GetBarValue(5, false), kNone);
    // Starts after the valid reads, so it counts just the three below. Bar 6 lies behind the span
    // and bar 1 before it; each read reports a fault and still returns a neutral value.
    AssertCapture capture;
    EXPECT_EQ(dialog.GetBarMode(6), kRynChangeNone);
    EXPECT_EQ(dialog.GetBarValue(1, false), kNone);
    EXPECT_EQ(dialog.GetBarValue(6, true), kNone);
    // Checked with ASSERT because the next lines index the list up to its third entry.
    ASSERT_EQ(capture.Count(), 3u);
    EXPECT_EQ(capture.Faults()[0].rfind("A157@", 0), 0u) << capture.Faults()[0];
    EXPECT_EQ(capture.Faults()[1].rfind("A170@", 0), 0u) << capture.Faults()[1];
    EXPECT_EQ(capture.Faults()[2].rfind("A173@", 0), 0u) << capture.Faults()[2];
}

TEST_F(SongEditDialogsTest, AMixedSpanHoldsOkUntilANewModeIsChosen)
{
    ChangeBars bars;
    // The two bars of the span ramp to different values, 0.8 and 0.6, so there is no one setting
    // the dialog could show for both.
    bars.Set(2, false, 1, kNone, 800000);
    bars.Set(3, false, 1, kNone, 600000);
    // Without percent the volume shows on the scale up to 127, which is how 16383 appears in the
    // step box below.
    m_host.percent = 0;
    CRynTempoVolumeDlg dialog;
    dialog.Setup(false, 0, 2, 3, 16383, bars.Get());
    const int result = RunModal<CRynTempoVolumeDlg>(dialog, [](CRynTempoVolumeDlg& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Volume Change");
        auto* step = Item<QCheckBox>(d, CRynTempoVolumeDlg::kStepCheck);
        // The half-checked box stands for "differs between the bars". OK stays disabled until the
        // user decides, so the differing changes can't be overwritten by accident.
        EXPECT_EQ(step->checkState(), Qt::PartiallyChecked);
        EXPECT_FALSE(Item<QPushButton>(d, IDOK)->isEnabled());
        // One click takes the box from mixed to checked and clears the gradient, which settles the
        // mode and enables OK.
        Press(d, CRynTempoVolumeDlg::kStepCheck);
        EXPECT_EQ(step->checkState(), Qt::Checked);
        EXPECT_FALSE(Item<QCheckBox>(d, CRynTempoVolumeDlg::kGradientCheck)->isChecked());
        EXPECT_EQ(Item<QLineEdit>(d, CRynTempoVolumeDlg::kStep)->text().toStdString(), "127");
        EXPECT_TRUE(Item<QPushButton>(d, IDOK)->isEnabled());
        Press(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    // The step, 1000000 or exactly the base value, goes into the first bar. The second gets an
    // empty change, which removes its old ramp.
    EXPECT_EQ(dialog.GetBarChanges(), (std::vector<RynBarChange> { { 0, 1000000, kNone }, {} }))
        << "the step replaces both ramps";
}

TEST_F(SongEditDialogsTest, TheChangeGraphDrawsTheSpanAndItsValues)
{
    // In the gradient case the step to 0.8 comes first and the rest, 0.7, is spread over four
    // bars: 0.175 each, so 975000, 1150000, 1325000 and 1500000. The mixed case leaves bars
    // without a change between others that have one.
    const struct {
        const char* name;
        RynSpanChange change;
        std::vector<RynBarChange> bars;
    } cases[] = {
        { "tempo_graph_gradient", { 2, 800000, 1500000 },
            { { 2, 800000, 975000 }, { 1, kNone, 1150000 }, { 1, kNone, 1325000 }, { 1, kNone, 1500000 } } },
        { "tempo_graph_mixed", { 254, kNone, kNone }, { { 0, 1400000, kNone }, {}, { 1, kNone, 700000 }, {} } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RynChangeGraph graph;
        graph.change = c.change;
        graph.bars = c.bars;
        // The labels fit four bars: the span starts at "3" and the bar after it is "7". The values
        // fit a base of 120, with 0.8 giving 96 and 1.5 giving 180.
        graph.firstLabel = QStringLiteral("3");
        graph.nextLabel = QStringLiteral("7");
        graph.stepText = QStringLiteral("96");
        graph.endText = QStringLiteral("180");
        // The font is named so that the picture doesn't depend on the default font of the machine.
        graph.labelFont = QFont(QStringLiteral("DejaVu Sans"));
        graph.valueFont = graph.labelFont;
        QImage image(360, 120, QImage::Format_RGB32);
        image.fill(Qt::lightGray);
        QPainter painter(&image);
        graph.Draw(painter, QRect(10, 10, 340, 100));
        // The painter has to finish before the image is read or compared.
        painter.end();
        EXPECT_TRUE(MatchesGolden(image, std::string("../songedits/") + c.name, 24, 60));
    }
}

// The span's bracket: its bottom runs along the bottom edge of the bracket area, both sides
// stand as high as the ticks, and the label of the bar after the span sits as far right of the
// first one as the bracket is wide.
TEST_F(SongEditDialogsTest, TheChangeGraphsBracketStandsOnItsArea)
{
    RynChangeGraph graph;
    graph.change = { 255, kNone, kNone };
    graph.bars.resize(4);
    // Both labels are the same text on purpose: their ink then has the same shape, and the
    // distance between the left edges is exactly the distance between the labels.
    graph.firstLabel = QStringLiteral("8");
    graph.nextLabel = QStringLiteral("8");
    graph.labelFont = QFont(QStringLiteral("DejaVu Sans"));
    // Pure red for the bracket and blue for the labels, so the bracket's pixels can be picked out
    // by their exact colour.
    graph.bracket = Qt::red;
    graph.labels = Qt::blue;
    QImage image(360, 120, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    const QRect area(10, 10, 340, 100); // h 100: a third 33, a sixth 16
    graph.Draw(painter, area);
    painter.end();
    // From the area at 10, 10: left 10 + 33 = 43, right 10 + 340 - 33 = 317, bottom 10 + 100 - 16
    // = 94 and top 94 - 16 = 78.
    const int left = 43, right = 317, bottom = 94, top = bottom - 16;
    QRect bracket;
    // Counts the red pixels in each column. A column of the bottom line alone has few, while a
    // side or a tick has its full height.
    std::vector<int> sides(size_t(image.width()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == QColor(Qt::red).rgb()) {
                bracket |= QRect(x, y, 1, 1);
                ++sides[size_t(x)];
            }
    EXPECT_EQ(bracket, QRect(QPoint(left, top), QPoint(right, bottom)));
    // Rows 78 to 94 with both ends included are 17 pixels.
    EXPECT_EQ(sides[size_t(left)], 17);
    EXPECT_EQ(sides[size_t(right)], 17);
    // Four bars divide the width of 274 into quarters, so these ticks stand 68.5 and 205.5 pixels
    // from the left side, made whole by MulDiv as in the drawing.
    for (const int tick : { left + MulDiv(right - left, 1, 4), left + MulDiv(right - left, 3, 4) })
        EXPECT_EQ(sides[size_t(tick)], 17) << tick;
    // The rows 10 to 75 end above the bracket's top at 78, and the two halves hold one label each.
    // The ground is white, not the grey fill: grey left bare by the graph would count as ink and
    // spoil the bounds.
    const QRect first = InkBounds(image, QRect(10, 10, 170, top - 12), QColor(Qt::white).rgb());
    const QRect next = InkBounds(image, QRect(180, 10, 170, top - 12), QColor(Qt::white).rgb());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(next.left() - first.left(), right - left);
    EXPECT_EQ(next.top(), first.top());
}

// The marker's preview as the song shows it: the substyle's square framed one pixel left and
// down of the letter's square, the key's flag on a pole one pixel left of its tag, and the
// bar's bracket along the bottom of its area.
TEST_F(SongEditDialogsTest, TheMarkerPreviewStandsOnItsBarAsDrawn)
{
    CRynSegmentEvent event;
    const struct {
        const char* name;
        uint8_t substyle;
        uint16_t key;
    } cases[] = { { "substyle", 1, 0 }, { "key", 0, 0x0001 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker is copied out of the event, which the next case uses again, and it stays
        // valid while the dialog holds its address.
        const CKepEventKernel given = *event.MakeSectionMarker(c.substyle, c.key, 0, "");
        CRynSectionMarkerDlg dialog;
        dialog.Setup(0, 4, 0xC000, false, 0x0001, &given);
        RunModal<CRynSectionMarkerDlg>(dialog, [&c](CRynSectionMarkerDlg& d) {
            const QImage face = d.grab().toImage();
            const QRect p = d.GetPreviewRect();
            // Whole divisions, as everything below is compared to the pixel: a height of 100 gives
            // 33 and 16.
            const int h = p.height(), third = h / 3, sixth = h / 6;
            // The ground colour is read from the preview itself, near a corner where no mark is
            // drawn, so the test doesn't depend on the colour set for it.
            const QRgb ground = face.pixel(p.left() + 2, p.top() + 2);
            // The bar's bracket: from the left side of its area to the right one, on its bottom.
            const int bottom = p.top() + h - sixth;
            // The searched strip reaches one row below the bracket's bottom, so a bracket drawn
            // too low would be noticed.
            const QRect bracket = InkBounds(face, QRect(p.left(), bottom - sixth, p.width(), sixth + 2), ground);
            EXPECT_EQ(bracket,
                QRect(QPoint(p.left() + third, bottom - sixth), QPoint(p.left() + p.width() - third, bottom)));
            // The marker row, and what stands at its left.
            const QRect row(QPoint(p.left() + 2 * third, p.top() + sixth),
                QPoint(p.left() + p.width() - 2 * third + third / 2 - 1, bottom - sixth - 1));
            // With a height of 100 the row is 52 pixels high and e is 6, so the square's side is
            // 52 - 12 = 40. It starts 5 to the right and 7 down, one pixel left of and below the
            // letter's square at 6, 6.
            const int m = row.height(), e = m / 8;
            const QRect drawn = InkBounds(face, row, ground);
            if (c.substyle != 0) {
                const int side = m - 2 * e;
                EXPECT_EQ(drawn, QRect(row.left() + e - 1, row.top() + e + 1, side, side));
            } else {
                // The flag's top and bottom are those of the square, 7 and 46 in the same example.
                // Its right edge is left unchecked here.
                EXPECT_EQ(drawn.left(), row.left() + e - 1);
                EXPECT_EQ(drawn.top(), row.top() + e + 1);
                EXPECT_EQ(drawn.bottom(), row.top() + m - e);
            }
        });
    }
}

TEST_F(SongEditDialogsTest, TheMarkerDialogHandsBackWhatIsSwitchedOn)
{
    CRynSegmentEvent event;
    // Serves the cases that start from an existing marker: substyle 2, no key and the label
    // "Chorus".
    const CKepEventKernel given = *event.MakeSectionMarker(2, 0, 0, "Chorus");
    // Each case acts on the open dialog and presses OK. The fields behind the action tell whether
    // a marker remains, its substyle and label, and whether the new line setting changed. The last
    // is reported apart from the marker.
    const struct {
        const char* name;
        const CKepEventKernel* marker;
        bool styleDocument;
        std::function<void(CRynSectionMarkerDlg&)> act;
        bool present;
        uint8_t substyle;
        std::string label;
        bool newLineChanged;
    } cases[] = {
        { "nothing on a bar without a marker", nullptr, false,
            [](CRynSectionMarkerDlg& d) {
                EXPECT_FALSE(Item<QCheckBox>(d, CRynSectionMarkerDlg::kLabelCheck)->isChecked());
                EXPECT_FALSE(Item<QLineEdit>(d, CRynSectionMarkerDlg::kLabel)->isEnabled());
                EXPECT_FALSE(Item<QComboBox>(d, CRynSectionMarkerDlg::kKey)->isEnabled());
            },
            false, 0, "", false },
        { "the label of substyle B", nullptr, false,
            [](CRynSectionMarkerDlg& d) {
                // The order matters: the label is ticked after the substyle is chosen, so the text
                // proposed for it names that substyle. Row 1 is substyle 2, as the rows count from
                // 0.
                Press(d, CRynSectionMarkerDlg::kSubstyleCheck);
                auto* substyles = Item<QComboBox>(d, CRynSectionMarkerDlg::kSubstyle);
                substyles->setCurrentIndex(1);
                emit substyles->activated(1);
                KepDeliverPosted();
                Press(d, CRynSectionMarkerDlg::kLabelCheck);
                EXPECT_EQ(Item<QLineEdit>(d, CRynSectionMarkerDlg::kLabel)->text().toStdString(), "Substyle B");
            },
            true, 2, "Substyle B", false },
        { "every property cleared", &given, false,
            [](CRynSectionMarkerDlg& d) {
                // The given marker has no key, so without substyle and label nothing is left of it
                // and no marker is handed back.
                Press(d, CRynSectionMarkerDlg::kSubstyleCheck);
                Press(d, CRynSectionMarkerDlg::kLabelCheck);
            },
            false, 0, "", false },
        { "only the new line", &given, false, [](CRynSectionMarkerDlg& d) { Press(d, CRynSectionMarkerDlg::kNewLine); },
            true, 2, "Chorus", true },
        { "blanks make no label", nullptr, false,
            [](CRynSectionMarkerDlg& d) {
                Press(d, CRynSectionMarkerDlg::kLabelCheck);
                // The label is switched on but holds only blanks. It counts as no label, and with
                // no other property there is no marker.
                QTest::keyClicks(Item<QLineEdit>(d, CRynSectionMarkerDlg::kLabel), "   ");
            },
            false, 0, "", false },
        { "a style document has no substyles", &given, true,
            [](CRynSectionMarkerDlg& d) {
                // The box is disabled, yet the marker's substyle is expected back as 2: OK must
                // not drop a property the user could not reach.
                EXPECT_FALSE(Item<QCheckBox>(d, CRynSectionMarkerDlg::kSubstyleCheck)->isEnabled());
            },
            true, 2, "Chorus", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRynSectionMarkerDlg dialog;
        dialog.Setup(0, 4, 0xC000, c.styleDocument, 0x0001, c.marker);
        const auto act = c.act;
        const int result = RunModal<CRynSectionMarkerDlg>(dialog, [act](CRynSectionMarkerDlg& d) {
            act(d);
            Press(d, IDOK);
        });
        ASSERT_EQ(result, IDOK);
        CKepEventKernel marker;
        EXPECT_EQ(dialog.GetMarker(marker), c.present);
        // The marker is read only when one was reported; otherwise its contents mean nothing.
        if (c.present) {
            EXPECT_EQ(marker.GetByte(0), c.substyle);
            EXPECT_EQ(marker.GetDataString(), c.label);
        }
        EXPECT_EQ(dialog.IsNewLineChanged(), c.newLineChanged);
    }
}

// The marker preview stands on its background element as the user set it up: a picture chosen
// for the element is what shows behind the marker, not the element's colour.
TEST_F(SongEditDialogsTest, TheMarkerPreviewStandsOnThePictureChosenForItsBackground)
{
    // The application object has to exist first, since the settings store the element comes from
    // is reached through it.
    DisplayApp app;
    CKepDisplayElement* ground = app.GetSettingsStore()->GetDisplaySettings()->GetElement(210);
    ASSERT_NE(ground, nullptr);
    // With red in the lowest byte this is red 0xF0, green 0xE0 and blue 0xD0.
    constexpr KepColor kPlain = 0xD0E0F0;
    // Returns how many percent of the preview's pixels have the plain colour. Each call opens a
    // new dialog, so the element is seen as it is set at that moment.
    const auto plainShare = [] {
        CRynSectionMarkerDlg dialog;
        dialog.Setup(0, 4, 0xC000, false, 0x0001, nullptr);
        int share = -1;
        RunModal<CRynSectionMarkerDlg>(dialog, [&share](CRynSectionMarkerDlg& d) {
            const QImage face = d.grab(d.GetPreviewRect()).toImage();
            // The group box around the preview lays a faint shade of its own over it.
            const auto near = [](int a, uint32_t b) { return std::abs(a - int(b)) <= 8; };
            int64_t count = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x) {
                    const QRgb pixel = face.pixel(x, y);
                    count += near(qRed(pixel), KepRed(kPlain)) && near(qGreen(pixel), KepGreen(kPlain)) &&
                             near(qBlue(pixel), KepBlue(kPlain));
                }
            // The lower limit of 1 keeps an empty picture from causing a division by zero.
            share = int(count * 100 / std::max<int64_t>(1, int64_t(face.width()) * face.height()));
        });
        return share;
    };
    // Image 0 means no picture, so the colour set next is what shows. More than half is enough, as
    // the bracket covers part of the ground.
    ground->SetImage(0);
    ground->SetColor(kPlain);
    EXPECT_GT(plainShare(), 50) << "a plain colour";
    // The colour stays as it was, so a preview that ignored the picture would still score above 50
    // and fail the check below.
    ground->SetImage(1001); // a background of the image library
    EXPECT_LT(plainShare(), 10) << "the picture";
}

} // namespace
