/*
 * Opens the report mode dialog modally and checks the bar span control in its Extra group: where
 * it stands, which bars it reports, how the keyboard passes through it and how it words a bar.
 * DoModal blocks until the dialog closes, so a test queues its steps on a zero timer that fires
 * inside the modal loop. The span is read with GetSpanBound after DoModal has returned, as a
 * caller printing the report would do.
 */
#include "framework/document/KepDocHost.h"
#include "music/printpages/RynReportModeDlg.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QImage>
#include "framework/controls/VrxEditCtrl.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

const std::vector<KepReportRow> kRows {{7, "Staff Sheet"}, {6, "Lyric Sheet"}, {5, "Chord Sheet"}};
// Both permissions are granted in every Setup call here, so the tests differ in mode, song and
// span rather than in what the dialog allows.
constexpr uint32_t kBoth = CKepReportModeDlg::kPreviewAllowed | CKepReportModeDlg::kOptionsAllowed;

// Words bars as measures, as the Bar/Measure Term option can.
class MeasureHost : public CKepDocHost {
public:
    // The overrides up to ExpandPlaceholders are neutral answers that satisfy the interface; the
    // wording is the one behaviour this host supplies.
    int ShowMessage(int, const std::vector<KepMessageField>&, unsigned) override { return kKepIdOk; }
    int32_t GetGeneralItem(int, int32_t fallback) override { return fallback; }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override {}
    void AddRecentFile(const std::string&) override {}
    void NewWindow(const std::string&) override {}
    void SendAppCommand(int, bool) override {}
    void BeginStatusProgress(int, int) override {}
    void EndStatusProgress() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    bool PromptFileName(const KepFileDialogRequest&, KepFileDialogResult&) override { return false; }
    std::string ExpandPlaceholders(const std::string& text) const override
    {
        std::string out = text;
        // Replaces the five characters of "#Bar#" wherever they occur, so "#Bar# :" becomes
        // "Measure :". The search can start from the front again because the replacement does not
        // contain the placeholder.
        for (size_t at = out.find("#Bar#"); at != std::string::npos; at = out.find("#Bar#"))
            out.replace(at, 5, "Measure");
        return out;
    }
};

class RynReportModeDlgTest : public ::testing::Test {
protected:
    void SetUp() override { KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"}); }

    // Runs step inside the open dialog, then presses button, by default 1 for OK, and returns the
    // result of DoModal. An ASSERT that fails in step leaves step alone, so the button is still
    // pressed and the modal loop ends.
    static int Run(CRynReportModeDlg& dialog, const std::function<void(CRynReportModeDlg&)>& step, int button = 1)
    {
        // The timer cannot fire before DoModal starts processing events. With the dialog as its
        // context object, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &dialog, [&dialog, step, button] {
            // Posted work is delivered before the step, so it sees the dialog set up, and again
            // after it, so its effects arrive before the button is pressed.
            KepDeliverPosted();
            step(dialog);
            KepDeliverPosted();
            // A step may have closed the dialog itself; pressing the button then would be a second
            // close.
            if (dialog.isVisible())
                qobject_cast<QPushButton*>(dialog.GetDlgItem(button))->click();
        });
        return dialog.DoModal();
    }
};

} // namespace

TEST_F(RynReportModeDlgTest, TheSpanStartsFromThePlayRangeAndFollowsTheControl)
{
    // Two pickup bars, 12 bars, the selection bars 3 to 5.
    CRynReportModeDlg dialog({2, 12, "", 3, 5});
    dialog.Setup(kRows, CKepReportModeDlg::kPreview, 0, kBoth, false, false, nullptr);
    EXPECT_EQ(Run(dialog, [](CRynReportModeDlg& d) {
                  auto* group = qobject_cast<QGroupBox*>(d.GetDlgItem(CKepReportModeDlg::kExtraGroup));
                  ASSERT_NE(group, nullptr);
                  EXPECT_TRUE(group->isVisible());
                  EXPECT_EQ(group->title().toStdString(), " Span ");
                  CRynRangeCtrl* range = d.GetRangeCtrl();
                  EXPECT_TRUE(range->isVisible());
                  EXPECT_TRUE(group->geometry().contains(range->geometry())) << "inside the Extra group";
                  EXPECT_EQ(range->geometry().top(),
                            group->geometry().top() + MulDiv(8, KepGetDialogBaseUnits().cy, 16))
                      << "half a dialog base unit below the group's top";
                  // The caption reaches below the span's top: its letters must still show there.
                  const QFontMetrics metrics = group->fontMetrics();
                  // Grabs the parent's picture over the group's area instead of the group alone,
                  // so a span control painted over the caption would show up as missing letters.
                  const QImage shot = group->parentWidget()->grab(group->geometry()).toImage();
                  int ink = 0;
                  // Scans just the rows where both overlap, from the span's top down to the height
                  // of the caption's font, and counts pixels darker than grey 110 as ink. Were the
                  // caption covered there, almost nothing would be counted.
                  for (int y = range->geometry().top() - group->geometry().top(); y < metrics.height() && y < shot.height(); ++y)
                      for (int x = 0; x < shot.width(); ++x)
                          if (qGray(shot.pixel(x, y)) < 110)
                              ++ink;
                  EXPECT_GT(ink, 3) << "the group's caption shows whole over the span";
                  // Mode 2 is the choice of single bars, which a preset selection brings up.
                  EXPECT_EQ(range->GetMode(), 2);
              }),
              1);
    EXPECT_EQ(dialog.GetSpanBound(true), 3) << "confirmed untouched: the preset span";
    EXPECT_EQ(dialog.GetSpanBound(false), 5);

    CRynReportModeDlg changed({0, 8, "", 2, 4});
    changed.Setup(kRows, CKepReportModeDlg::kPrint, 0, kBoth, false, false, nullptr);
    Run(changed, [](CRynReportModeDlg& d) {
        // Radio 1 selects the whole song and replaces the preset 2 to 4. The bounds count from
        // zero, so eight bars give 0 to 7.
        d.GetRangeCtrl()->GetRadio(1)->click();
        KepDeliverPosted();
    });
    EXPECT_EQ(changed.GetSpanBound(true), 0) << "the entire song";
    EXPECT_EQ(changed.GetSpanBound(false), 7);
}

// Walks the focus out of the span at both ends and back in. The span has several focusable
// children of its own, so Tab has to continue from its last one to the form's next control, and
// Shift+Tab from its first one to the form's previous control.
TEST_F(RynReportModeDlgTest, TabAndShiftTabLeaveTheSpanForTheNeighbouringControls)
{
    CRynReportModeDlg dialog({0, 8, "", 2, 4});
    dialog.Setup(kRows, CKepReportModeDlg::kPrint, 0, kBoth, false, false, nullptr);
    Run(dialog, [](CRynReportModeDlg& d) {
        d.activateWindow();
        // Keyboard focus goes to widgets of the active window, so the test waits for activation
        // before it sends keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        CRynRangeCtrl* range = d.GetRangeCtrl();
        // The false argument picks the box for the last bar, where Tab should leave the span
        // forwards.
        QWidget* to = range->GetBarBox(false)->GetEdit();
        to->setFocus();
        QTest::keyClick(to, Qt::Key_Tab);
        KepDeliverPosted();
        QWidget* next = QApplication::focusWidget();
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(range->isAncestorOf(next)) << "Tab leaves the control";
        EXPECT_TRUE(d.isAncestorOf(next));
        EXPECT_EQ(KepControlId(next), IDOK) << "the control after the Extra group in the form";
        QRadioButton* first = range->GetRadio(1);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab, Qt::ShiftModifier);
        KepDeliverPosted();
        QWidget* previous = QApplication::focusWidget();
        ASSERT_NE(previous, nullptr);
        EXPECT_FALSE(range->isAncestorOf(previous)) << "Shift+Tab leaves it backwards";
        // Before the Extra group the form has the list, two boxes, the template list and Save.
        int before = 0;
        // The ids are listed from the nearest control backwards, and the first one that is visible
        // and enabled is kept. Working it out here avoids a fixed id, as which of them can take
        // the focus depends on the state of the form.
        for (int id : {7287, 7286, 7298, 7297, 7296}) {
            const QWidget* control = KepGetDlgItem(&d, id);
            if (before == 0 && control != nullptr && control->isVisible() && control->isEnabled())
                before = id;
        }
        EXPECT_EQ(KepControlId(previous), before) << "the nearest control before the Extra group that takes focus";
        // Tab from there goes into the span again, as the form orders its controls.
        QTest::keyClick(previous, Qt::Key_Tab);
        KepDeliverPosted();
        EXPECT_TRUE(range->isAncestorOf(QApplication::focusWidget())) << KepControlId(QApplication::focusWidget());
        // Rules out that both directions ended on the same control, as they would if the focus had
        // merely wrapped round.
        EXPECT_NE(previous, next);
    });
}

TEST_F(RynReportModeDlgTest, TheSpanSaysMeasureWhenTheOptionsDo)
{
    MeasureHost host;
    // The host is installed before the dialog is built, so it is there whenever the captions are
    // expanded.
    KepSetDocHost(&host);
    CRynReportModeDlg dialog({0, 8, "", 2, 4});
    dialog.Setup(kRows, CKepReportModeDlg::kOptions, 0, kBoth, false, true, nullptr);
    Run(dialog, [](CRynReportModeDlg& d) {
        EXPECT_EQ(d.GetRangeCtrl()->GetRadio(2)->text().toStdString(), " Measure :");
    });
    // The host is a local variable, so the global pointer is cleared before it goes out of scope;
    // later tests would otherwise reach a destroyed object.
    KepSetDocHost(nullptr);
}

// Does not use Run, which delivers posted work between the step and the button and would so hide a
// typed bar that arrives too late.
TEST_F(RynReportModeDlgTest, ABarTypedIntoTheSpanCountsWhenTheDialogClosesAtOnce)
{
    // Enter in the to box, or OK pressed while the typed bar still stands there: the report
    // covers the bars shown, not the span before the typing.
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter in the box" : "OK pressed");
        CRynReportModeDlg dialog({0, 12, "", 2, 4});
        dialog.Setup(kRows, CKepReportModeDlg::kPreview, 0, kBoth, false, false, nullptr);
        // Straight from the keys to the close, as a user's Enter goes: nothing posted in between is
        // delivered before the report reads the span.
        QTimer::singleShot(0, &dialog, [&dialog, enter] {
            KepDeliverPosted();
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QLineEdit* to = dialog.GetRangeCtrl()->GetBarBox(false)->GetEdit();
            to->setFocus();
            // Selecting the preset text makes the typed 8 replace it; otherwise the digit would be
            // added to the number already there.
            to->selectAll();
            QTest::keyClicks(to, "8");
            if (enter)
                QTest::keyClick(to, Qt::Key_Return);
            else
                qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->click();
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(result, 1);
        // Typing in the last box must leave the start of the span at its preset.
        EXPECT_EQ(dialog.GetSpanBound(true), 2);
        // The box counts bars from one and the bound from zero, so with no pickup bars 8 becomes
        // 7.
        EXPECT_EQ(dialog.GetSpanBound(false), 7) << "bar 8 as typed";
    }
}
