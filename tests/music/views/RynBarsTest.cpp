/*
 * Checks the segment, transport and staff bars without a real program window around them. A test
 * creates its bars under a NotifySink, finds their controls by id, puts them in a known state and
 * then looks at one result: the command a button would send, the drawing calls a recording DC
 * gathered, or the font a tip left in QToolTip. That font is shared by the whole application, so
 * the tip test sets it afresh for every case.
 */
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/controls/KepPositionCtrl.h"
#include "music/views/RynSegmentBar.h"
#include "music/views/RynStaffBar.h"
#include "music/views/RynTransportBar.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/KepDispatch.h"
#include "tests/framework/controls/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QToolTip>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Items(const CKepDropComboCtrl& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.GetItemText(i));
    return items;
}

// The zoom and grid lists of the segment bar are the program's drop-down lists; their
// buttons step to the neighbouring item (from a value between steps, to the step beside it)
// and send nothing past either end.
TEST(RynSegmentBar, ZoomAndGridListsStepThroughTheirItems)
{
    // Declared before the bar so that it is destroyed after it.
    NotifySink owner;
    CRynSegmentBar bar;
    bar.Create(&owner, 13);
    CKepDropComboCtrl* zoom = bar.GetList(CRynSegmentBar::kHZoomListId);
    CKepDropComboCtrl* grid = bar.GetList(CRynSegmentBar::kGridListId);
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Items(*zoom).front(), " 25%");
    EXPECT_EQ(Items(*zoom).back(), " 400%");
    EXPECT_EQ(Items(*grid), (std::vector<std::string>{" Qtn/2", " Qtn/4", " Qtn/6", " Qtn/8", " Qtn/12", " Qtn/16",
                                                      " Qtn/24"}));
    struct Case {
        int list;
        int32_t value;  // item data shown
        int button;
        int command;
    };
    // A command is the list's base plus the step it goes to, and 0 means nothing is sent.
    // Horizontal zoom 90 lies between steps 5 and 6, so In gives 59842 + 6 and Out 59842 + 5. Grid
    // item 6 is the last of seven, so More gives 0 and Less 59874 + 5.
    const Case cases[] = {
        {CRynSegmentBar::kHZoomListId, 100, CRynSegmentBar::kHZoomInId, 59842 + 7},
        {CRynSegmentBar::kHZoomListId, 400, CRynSegmentBar::kHZoomInId, 0},
        {CRynSegmentBar::kHZoomListId, 25, CRynSegmentBar::kHZoomOutId, 0},
        {CRynSegmentBar::kHZoomListId, 90, CRynSegmentBar::kHZoomInId, 59842 + 6},
        {CRynSegmentBar::kHZoomListId, 90, CRynSegmentBar::kHZoomOutId, 59842 + 5},
        {CRynSegmentBar::kVZoomListId, 410, CRynSegmentBar::kVZoomInId, 0},
        {CRynSegmentBar::kVZoomListId, 160, CRynSegmentBar::kVZoomOutId, 59858 + 7},
        {CRynSegmentBar::kGridListId, 6, CRynSegmentBar::kMoreGridId, 0},
        {CRynSegmentBar::kGridListId, 6, CRynSegmentBar::kLessGridId, 59874 + 5},
        {CRynSegmentBar::kGridListId, 0, CRynSegmentBar::kLessGridId, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + " at " + std::to_string(c.value) + ", button " + std::to_string(c.button));
        CKepDropComboCtrl* list = bar.GetList(c.list);
        // Zoom lists take the number itself, since a value such as 90 matches no step. The grid
        // list is kept out of this branch whatever its class, because its cases name an item's
        // data.
        if (auto* values = dynamic_cast<CKepDropValueCtrl*>(list); values != nullptr && c.list != CRynSegmentBar::kGridListId)
            values->SetValue(c.value);
        else
            list->SelectItemData(c.value);
        EXPECT_EQ(bar.CommandOf(c.button), c.command);
    }
}

// The transport bar's location is a panel display: green text and markers on black.
TEST(RynTransportBar, LocationShowsGreenOnBlack)
{
    NotifySink owner;
    CRynTransportBar bar;
    bar.Create(&owner, 15);
    bar.SetLocationText("1|M|2|B|000");
    auto* display = dynamic_cast<CKepPositionCtrl*>(KepGetDlgItem(&bar, CRynTransportBar::kLocationId));
    ASSERT_NE(display, nullptr);
    display->resize(118, 24);
    KepRecordingDC dc(118, 24);
    display->Render(dc);
    const auto fills = dc.CallsOf("FillSolidRect");
    // Stops the test here if the count differs, as fills[0] is read next.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, KepColor(0x000000));
    const auto pixels = dc.CallsOf("SetPixel");
    // Without this check a display that drew no text would pass, because the loop below would have
    // nothing to compare.
    ASSERT_FALSE(pixels.empty());
    for (const auto& pixel : pixels)
        EXPECT_EQ(pixel.color, KepColor(0x00C000));
}

// Both bars write their tips in the bar's own font, whatever another tip left behind.
TEST(RynSegmentBar, BarTipsAreWrittenInTheBarsFont)
{
    NotifySink owner;
    CRynSegmentBar segmentBar;
    segmentBar.Create(&owner, 13);
    CRynTransportBar transportBar;
    transportBar.Create(&owner, 15);
    CRynStaffBar staffBar;
    staffBar.Create(&owner, 16);
    const QFont barFont(QStringLiteral("DejaVu Sans Mono"), 11);
    const struct {
        QWidget* bar;
        int child;
    } cases[] = {
        {&segmentBar, CRynSegmentBar::kSnapId},
        {&segmentBar, CRynSegmentBar::kGridListId},
        {&transportBar, CRynTransportBar::kPlayId},
        {&transportBar, CRynTransportBar::kLocationId},
        {&staffBar, CRynStaffBar::kClefId},
        {&staffBar, 11786},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.child);
        c.bar->setFont(barFont);
        // Starts from a font that differs in family and size, so a bar that sets no tip font
        // fails, and a right font left by the previous case cannot hide it.
        QToolTip::setFont(QFont(QStringLiteral("DejaVu Serif"), 23));
        QWidget* child = KepGetDlgItem(c.bar, c.child);
        ASSERT_NE(child, nullptr);
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), child->mapToGlobal(QPoint(2, 2)));
        // sendEvent handles the tip before it returns, so the font can be read straight away with
        // no wait for the hover delay.
        QApplication::sendEvent(child, &tip);
        EXPECT_EQ(QToolTip::font().family(), barFont.family());
        EXPECT_EQ(QToolTip::font().pointSize(), barFont.pointSize());
        QToolTip::hideText();
    }
}

} // namespace
