// The Relations page: the edited cell and the harmony linked to it, side by side and on one
// staff; what can be played; the sides swap with the layout flag.
#include "framework/windows/KepPropertySheet.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynScaleSegment.h"
#include "framework/controls/KepButton.h"
#include "music/tools/dialogs/RynPatrelPage.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "platform/gdi/KepRecordingDC.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/ui/KepForms.h"
#include "tests/music/tools/ToolTypeSets.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

constexpr uint32_t kScaleCMajor = 0xAD500001;

// A sheet that fills the page's own harmony as the picker sheet does (request 1000).
class FillingSheet : public CKepPropertySheet {
public:
    FillingSheet() : CKepPropertySheet("Edit Chord") { }
    std::function<void(CRynLinkContext&)> fill;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == KEP_PAGE_ASK_SHEET && wParam == CRynPatrelPage::kFillOwnHarmony) {
            if (fill)
                fill(*reinterpret_cast<CRynLinkContext*>(lParam));
            return 1;
        }
        return CKepPropertySheet::OnMessage(message, wParam, lParam);
    }
};

class RynPatrelPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        chord_.SetLength(1920, 480);
        chord_.SetPattern(chords::kMaj | 1);
        scale_.SetLength(1920, 480);
        scale_.SetPattern(kScaleCMajor);
        voicing_.Add(60);
        voicing_.Add(64);
        voicing_.Add(67);
    }
    void FillWithChord(FillingSheet& sheet)
    {
        sheet.fill = [this](CRynLinkContext& own) { own.LinkSegment(0x100, 0, 1920, &chord_, &voicing_); };
    }
    bool Enabled(CRynPatrelPage& page, int id) { return page.GetDlgItem(id)->isEnabled(); }
    std::string Text(CRynPatrelPage& page, int id)
    {
        if (auto* button = dynamic_cast<CKepButton*>(page.GetDlgItem(id)))
            return button->GetText();
        return qobject_cast<QWidget*>(page.GetDlgItem(id))->property("text").toString().toStdString();
    }

    CRynChordSegment chord_;
    CRynScaleSegment scale_;
    CRynPitchArray voicing_;
};

TEST_F(RynPatrelPageTest, AChordCellWithItsScaleShowsBothOnTheStaffAndPlaysBoth)
{
    CRynLinkContext linked;
    linked.LinkSegment(0x300, 0, 1920, &scale_, nullptr);
    FillingSheet sheet;
    FillWithChord(sheet);
    CRynPatrelPage page(false, true, 0x100, &linked);
    sheet.AddPage(&page);
    sheet.SetActivePage(0);
    EXPECT_EQ(Text(page, CRynPatrelPage::kLeftLabel), " Chord ");
    EXPECT_EQ(Text(page, CRynPatrelPage::kRightPlay), "Play Scale");
    // Both play buttons are picture buttons that say what they play.
    for (int id : {CRynPatrelPage::kLeftPlay, CRynPatrelPage::kRightPlay}) {
        ASSERT_NE(dynamic_cast<CKepButton*>(page.GetDlgItem(id)), nullptr) << id;
        EXPECT_EQ(page.GetDlgItem(id)->toolTip().toStdString(), Text(page, id));
    }
    const CRynPatternStaffLayout& layout = page.GetStaff()->GetLayout();
    ASSERT_EQ(layout.GetRowCount(), 2);
    EXPECT_EQ(layout.GetRow(0).items.size(), 3u);
    EXPECT_GE(layout.GetRow(1).items.size(), 7u);
    for (const auto& item : layout.GetRow(0).items)
        EXPECT_FALSE(item.mismatch);
    EXPECT_TRUE(Enabled(page, page.PlayButton(true)));
    EXPECT_TRUE(Enabled(page, page.PlayButton(false)));
    EXPECT_EQ(page.GetChordPitches().GetCount(), 3);
    if (const char* folder = std::getenv("KES_TOOL_PICTURES"))
        page.grab().save(QString(folder) + "/relations.png");
}

TEST_F(RynPatrelPageTest, WithoutALinkedScaleOnlyTheChordShowsAndTheScaleSideIsOff)
{
    FillingSheet sheet;
    FillWithChord(sheet);
    // Scale first: the scale group stands left.
    CRynPatrelPage page(false, false, 0x100, nullptr);
    sheet.AddPage(&page);
    sheet.SetActivePage(0);
    EXPECT_EQ(Text(page, CRynPatrelPage::kLeftLabel), " Scale ");
    EXPECT_EQ(page.PlayButton(false), CRynPatrelPage::kLeftPlay);
    EXPECT_FALSE(Enabled(page, CRynPatrelPage::kLeftLabel));
    EXPECT_FALSE(Enabled(page, page.PlayButton(false)));
    EXPECT_TRUE(Enabled(page, page.PlayButton(true)));
    const CRynPatternStaffLayout& layout = page.GetStaff()->GetLayout();
    EXPECT_EQ(layout.GetRow(1).items.size(), 3u);  // the chord row is the right one
    EXPECT_TRUE(layout.GetRow(0).items.empty());

    // An empty cell cannot be played; its frame still stands for the cell, in the chord background
    // and not as the grey box of a side that is not there.
    sheet.fill = nullptr;
    page.OnSetActive();
    EXPECT_FALSE(Enabled(page, page.PlayButton(true)));
    const QImage image = page.grab().toImage();
    const QColor cell = image.pixelColor(page.GetDlgItem(CRynPatrelPage::kRightFrame)->geometry().center());
    const QColor none = image.pixelColor(page.GetDlgItem(CRynPatrelPage::kLeftFrame)->geometry().center());
    EXPECT_NE(cell, none) << "the empty cell is drawn as a cell, the missing scale as the grey box";
}

// A side's label that is off shows greyed, not in its side's colour, as a static that is off.
TEST_F(RynPatrelPageTest, TheLabelOfAMissingSideIsGreyed)
{
    FillingSheet sheet;
    FillWithChord(sheet);
    CRynPatrelPage page(false, false, 0x100, nullptr);
    sheet.AddPage(&page);
    sheet.SetActivePage(0);
    QWidget* label = page.GetDlgItem(CRynPatrelPage::kLeftLabel);
    ASSERT_FALSE(label->isEnabled());
    const auto darkest = [](const QImage& picture) {
        int value = 255;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                value = std::min(value, qGray(picture.pixel(x, y)));
        return value;
    };
    const int off = darkest(label->grab().toImage());
    label->setEnabled(true);
    const int on = darkest(label->grab().toImage());
    EXPECT_GT(off, on + 40) << "greyed when off, in the side's colour when on";
}

// The staff under both sides centres a scale's tone labels on u x (column + spacing / 4),
// the quarter line spacing counted in layout units as the columns are.
TEST_F(RynPatrelPageTest, TheStaffCentresAScalesToneLabelsAQuarterSpacingOfUnitsRightOfTheirNotes)
{
    struct Probe : CRynPatternStaffCtrl {
        using CRynPatternStaffCtrl::OnDraw;
        using CRynPatternStaffCtrl::OnSize;
    };
    Probe staff;
    staff.resize(600, 200);
    staff.OnSize();
    CRynFormula major;
    major.Set(false, 0xAD500000, 0, 0, "Major");
    CRynPitchArray pitches;
    for (const int pitch : {60, 62, 64, 65, 67, 69, 71})
        pitches.Add(uint8_t(pitch));
    ASSERT_TRUE(staff.SetStaffMode(1, false));
    ASSERT_TRUE(staff.SetPattern(0, CRynPatternStaffLayout::kScale, CRynPatternStaffLayout::kDegrees, pitches, 1,
                                 &major, 0x0000FF, CRynPatternStaffLayout::kNoRow, 0x808080));
    staff.Refresh();
    KepRecordingDC dc(600, 200);
    staff.OnDraw(dc);
    const int spacing = staff.GetLineSpacing();
    ASSERT_GE(spacing, 8);
    // Middle C's ledger line runs from x - head / 3 to x + head x 4 / 3 around the note's x.
    int noteX = -1;
    for (const KepDrawCall& line : dc.CallsOf("Line"))
        if (line.args.size() == 4 && line.args[1] == staff.GetMiddleCY() && line.args[3] == staff.GetMiddleCY()
            && line.args[2] - line.args[0] < 3 * spacing)
            noteX = line.args[0] + (line.args[2] - line.args[0]) / 5;
    ASSERT_GE(noteX, 0);
    // The label boxes blank the staff behind them, one line spacing and a sixth high.
    std::vector<int> centres;
    for (const KepDrawCall& box : dc.CallsOf("FillSolidRect"))
        if (box.args.size() == 4 && box.args[3] - box.args[1] == spacing * 7 / 6)
            centres.push_back((box.args[0] + box.args[2]) / 2);
    ASSERT_EQ(centres.size(), 7u);
    std::sort(centres.begin(), centres.end());
    const int unit = (centres[1] - centres[0]) / 4; // C and D stand four units apart
    ASSERT_GT(unit, 1);
    EXPECT_NEAR(centres[0], noteX + unit * (spacing / 4), 1);
}

} // namespace
