// Play Loop's dialog as the user opens it from the main window: a click into either bar box
// selects its label, so that what is typed next replaces it.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/VrxEditCtrl.h"
#include "music/events/RynTimeSigArray.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynPlayLoopDlg.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/UiDefs.h"
#include "tests/app/shell/ModalDialogWatch.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>

namespace {

using songview::SongViewTest;

constexpr int kPlayLoopCommand = 59907;

QAction* MenuItem(QMenu& menu, int command)
{
    emit menu.aboutToShow();
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = MenuItem(*sub, command))
                return found;
        } else if (!action->isSeparator() && KepMenuCommandId(action) == command) {
            return action;
        }
    }
    return nullptr;
}

// Clicks the middle of a control of the dialog through its window, as a mouse does.
void ClickThroughWindow(QWidget& dialog, QWidget& control)
{
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, control.mapTo(&dialog, control.rect().center()));
    QApplication::processEvents();
}

// Whether the dialog opens on a span of bars chosen in the grid, or on the cursor's cell with
// Bars chosen in the dialog (which puts the focus into the first box), a click into either
// box selects its label.
TEST_F(SongViewTest, AClickIntoEitherBarBoxOfPlayLoopSelectsItsLabel)
{
    CKepFrame& frame = Start();
    OpenFixtureSong();
    RecordOutput();
    ASSERT_TRUE(BringToFront(frame));
    QAction* item = nullptr;
    for (QAction* top : frame.menuBar()->actions())
        if (item == nullptr && top->menu() != nullptr)
            item = MenuItem(*top->menu(), kPlayLoopCommand);
    ASSERT_NE(item, nullptr);
    const CRynTimeSigArray& timeline = Section().GetTimeline();
    for (const bool span : { true, false }) {
        SCOPED_TRACE(span ? "bars 2 to 3 chosen in the grid" : "the cursor on bar 2, Bars chosen in the dialog");
        const RynCellRange bars { timeline.GetBarStart(1), 0, timeline.GetBarStart(3), Section().GetTrackCount() - 1 };
        Grid().SetSelection(Section().CellAtBar(0, 1, false), span ? bars : kRynNoneCellRange, true);
        KepDeliverPosted();
        ASSERT_TRUE(Enabled(kPlayLoopCommand));
        std::vector<std::pair<std::string, std::string>> seen;
        bool shown = false;
        songview::WhenShown<CRynPlayLoopDlg>(
            [&](CRynPlayLoopDlg& dialog) {
                ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
                KepDeliverPosted();
                auto* range = dynamic_cast<CRynRangeCtrl*>(dialog.GetDlgItem(CRynPlayLoopDlg::kSpan));
                ASSERT_NE(range, nullptr);
                auto* from = dynamic_cast<CRynBarComboBox*>(KepGetDlgItem(range, 4));
                auto* to = dynamic_cast<CRynBarComboBox*>(KepGetDlgItem(range, 5));
                QWidget* barsChoice = KepGetDlgItem(range, 2);
                ASSERT_NE(from, nullptr);
                ASSERT_NE(to, nullptr);
                ASSERT_NE(barsChoice, nullptr);
                if (!span)
                    ClickThroughWindow(dialog, *barsChoice);
                for (CRynBarComboBox* box : { from, to, from }) {
                    CVrxEditCtrl* edit = box->GetEdit();
                    ASSERT_TRUE(edit->isEnabled());
                    ClickThroughWindow(dialog, *edit);
                    seen.emplace_back(edit->text().toStdString(), edit->selectedText().toStdString());
                }
                dialog.EndDialog(IDCANCEL);
            },
            shown);
        item->trigger();
        ASSERT_TRUE(WaitFor([&] {
            KepDeliverPosted();
            return shown;
        }));
        ASSERT_EQ(seen.size(), 3u);
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(seen[i].first.empty());
            EXPECT_EQ(seen[i].second, seen[i].first) << "the label is selected";
        }
        EXPECT_EQ(seen[0].first, "2");
    }
}

} // namespace
