// The part setup sheet opened from Track Setup in the running program: each part kind gets its
// pages, values set on them reach the part record as one undo step when the sheet ends with OK
// or Apply, Cancel changes nothing, and undo gives the part back as it was.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepKnobCtrl.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/KepSliderCtrl.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/songdialogs/RynChordRangePage.h"
#include "music/songdialogs/RynDrumRangePage.h"
#include "music/songdialogs/RynLyricRangePage.h"
#include "music/songdialogs/RynMelodyRangePage.h"
#include "music/songdialogs/RynPartSetupPage.h"
#include "music/songdialogs/RynPartSetupSheet.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/ui/UiDefs.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using songview::SongViewTest;

constexpr int kTrackSetup = 59936;
constexpr int kUndo = 57643;

void Notify(QWidget& page, int id, uint16_t code)
{
    KepSendMessage(&page, WM_COMMAND, MakeWParam(static_cast<uint16_t>(id), code), 0);
    KepDeliverPosted();
}

// A grid row changed as the grid's editor would change it.
void SetRow(QWidget& page, CKepPropGridCtrl& grid, int32_t rowId, int32_t value)
{
    const int row = grid.FindRow(rowId);
    ASSERT_NE(row, KEP_NONE) << rowId;
    grid.SelectRow(row);
    grid.SetValue(row, value);
    Notify(page, 11411, KEP_GN_CHANGED);
}

template <class Page> Page* ShowPage(CRynPartSetupSheet& sheet, int dialogId)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        if (sheet.GetPage(i)->GetDialogId() == dialogId) {
            sheet.SetActivePage(i);
            KepDeliverPosted();
            return dynamic_cast<Page*>(sheet.GetPage(i));
        }
    return nullptr;
}

void Choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
    KepDeliverPosted();
}

void SelectPitch(QListWidget* list, int pitch)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == pitch)
            list->item(i)->setSelected(true);
}

std::vector<int> Pitches(const CKepEventKernel& kit)
{
    return std::vector<int>(kit.GetDataArray().begin(), kit.GetDataArray().end());
}

std::string Text(const CKepEventKernel& kernel)
{
    std::string text;
    kernel.ToText(text);
    return text;
}

std::string Text(const CKepEventState& state)
{
    std::string text;
    for (int i = 0; i < state.GetCount(); ++i)
        text += Text(*state.GetAt(i)) + "|";
    return text;
}

class PartSetupSheetTest : public SongViewTest {
protected:
    void SetUp() override
    {
        SongViewTest::SetUp();
        Start();
        OpenFixtureSong();
    }
    RynPartRecord& Part(uint16_t id) { return *Song().GetSongSettings().GetParts().Lookup(id); }
    // Opens Track Setup on the part's track and runs the step on the sheet; false when no sheet showed.
    bool Run(uint16_t partId, const std::function<void(CRynPartSetupSheet&)>& step)
    {
        const int track = Section().FindTrack(partId);
        Grid().SetSelection(Section().CellAtBar(track, 0, false), kRynNoneCellRange, false);
        KepDeliverPosted();
        if (!Enabled(kTrackSetup))
            return false;
        bool shown = false;
        const QObject context;
        QTimer::singleShot(0, &context, [&] {
            auto* sheet = dynamic_cast<CRynPartSetupSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            shown = true;
            KepDeliverPosted();
            step(*sheet);
            if (sheet->isVisible())
                sheet->EndDialog(IDCANCEL);
        });
        Command(kTrackSetup);
        return shown;
    }
};

TEST_F(PartSetupSheetTest, EachKindGetsItsPagesAndCaption)
{
    const struct {
        uint16_t part;
        std::vector<int> pages;
    } cases[] = {
        {0x0100, {8476, 8448}}, // chord: inversions and chord types
        {0x0200, {8460}},       // rhythm: controls only
        {0x0300, {8448}},       // scale: scale types only
        {0x0400, {8460, 8467}}, // melody: controls and note range
        {0x0500, {8460, 8466}}, // drums: controls and drum kit
        {0x0600, {8490}},       // lyrics: layout only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        std::vector<int> pages;
        std::string caption;
        std::string title;
        ASSERT_TRUE(Run(c.part, [&](CRynPartSetupSheet& sheet) {
            for (int i = 0; i < sheet.GetPageCount(); ++i)
                pages.push_back(sheet.GetPage(i)->GetDialogId());
            caption = sheet.GetCaption();
            title = sheet.windowTitle().toStdString();
        }));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(caption, "Track Setup - " + Part(c.part).name + " ") << "the format keeps its trailing blank";
        EXPECT_EQ(title, caption);
    }
}

TEST_F(PartSetupSheetTest, ValuesSetOnThePagesReachThePartAsOneUndoStep)
{
    const struct {
        const char* name;
        uint16_t part;
        std::function<void(CRynPartSetupSheet&)> act;
        std::function<void(const RynPartRecord& before, const RynPartRecord& after)> expect;
    } cases[] = {
        {"melody: level, pan and the note range", 0x0400,
         [](CRynPartSetupSheet& sheet) {
             auto* controlsPage = ShowPage<CRynPartSetupPage>(sheet, 8460);
             ASSERT_NE(controlsPage, nullptr);
             auto& controls = *controlsPage;
             controls.GetLevel()->SetPos(127);
             Notify(controls, CRynPartSetupPage::kLevel, KEP_SN_CHANGING);
             controls.GetPan()->SetPos(20);
             Notify(controls, CRynPartSetupPage::kPan, KEP_KN_CHANGED);
             EXPECT_EQ(controls.GetLevelText(), "100%");
             auto* rangePage = ShowPage<CRynMelodyRangePage>(sheet, 8467);
             ASSERT_NE(rangePage, nullptr);
             auto& range = *rangePage;
             auto* bottom = qobject_cast<QComboBox*>(KepGetDlgItem(&range, CRynMelodyRangePage::kBottom));
             ASSERT_NE(bottom, nullptr);
             EXPECT_EQ(bottom->itemData(0).toInt(), 60) << "the bottom list starts at the lowest pitch used";
             Choose(bottom, bottom->findData(48));
             auto* top = qobject_cast<QComboBox*>(KepGetDlgItem(&range, CRynMelodyRangePage::kTop));
             Choose(top, top->findData(84));
             EXPECT_EQ(KepGetDlgItem(&range, CRynMelodyRangePage::kRangeText)->property("text").toString(),
                       "3 Octaves");
             sheet.PressButton(IDOK);
         },
         [](const RynPartRecord&, const RynPartRecord& after) {
             EXPECT_EQ(after.controllerState.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 16383);
             EXPECT_EQ(after.controllerState.GetWord(RYN_MUSIC_PAN, 0), 20 * 129);
             ASSERT_EQ(after.rangeSetting.GetType(), 0x34020000u);
             EXPECT_EQ(after.rangeSetting.GetByte(0), 48);
             EXPECT_EQ(after.rangeSetting.GetByte(1), 84);
         }},
        {"drums: a drum added to the kit's end; a used drum stays", 0x0500,
         [this](CRynPartSetupSheet& sheet) {
             auto* kitPage = ShowPage<CRynDrumRangePage>(sheet, 8466);
             ASSERT_NE(kitPage, nullptr);
             auto& kit = *kitPage;
             auto* exclude = qobject_cast<QListWidget*>(KepGetDlgItem(&kit, CRynDrumRangePage::kExclude));
             ASSERT_NE(exclude, nullptr);
             SelectPitch(exclude, 39);
             Notify(kit, CRynDrumRangePage::kAdd, BN_CLICKED);
             auto* include = qobject_cast<QListWidget*>(KepGetDlgItem(&kit, CRynDrumRangePage::kInclude));
             EXPECT_EQ(include->item(0)->data(Qt::UserRole).toInt(), 39) << "the kit shows its last row on top";
             include->clearSelection();
             SelectPitch(include, 36);
             app_->shown.clear();
             Notify(kit, CRynDrumRangePage::kRemove, BN_CLICKED);
             EXPECT_EQ(app_->shown, std::vector<int>{10320});
             EXPECT_GE(kit.GetKit().GetRow(36), 0);
             sheet.PressButton(IDOK);
         },
         [](const RynPartRecord& before, const RynPartRecord& after) {
             std::vector<int> kit = Pitches(before.rangeSetting);
             if (std::find(kit.begin(), kit.end(), 36) == kit.end())
                 kit.push_back(36);
             kit.push_back(39);
             EXPECT_EQ(Pitches(after.rangeSetting), kit);
         }},
        {"lyrics: character width and one endline flag", 0x0600,
         [](CRynPartSetupSheet& sheet) {
             auto* layoutPage = ShowPage<CRynLyricRangePage>(sheet, 8490);
             ASSERT_NE(layoutPage, nullptr);
             auto& layout = *layoutPage;
             SetRow(layout, *layout.GetGrid(), CRynLyricRangePage::kRowWidth, 8);
             SetRow(layout, *layout.GetGrid(), CRynLyricRangePage::kRowFirstFlag + 1, 1);
             EXPECT_EQ(layout.GetPreviewText(), "12345678");
             sheet.PressButton(IDOK);
         },
         [](const RynPartRecord& before, const RynPartRecord& after) {
             ASSERT_EQ(after.rangeSetting.GetType(), 0x36080000u);
             EXPECT_EQ(after.rangeSetting.GetDword(0), 8u);
             EXPECT_EQ(after.rangeSetting.GetLong(1), before.rangeSetting.GetLong(1));
             EXPECT_EQ(after.rangeSetting.GetDword(2), before.rangeSetting.GetDword(2));
             EXPECT_EQ(after.rangeSetting.GetDword(3), before.rangeSetting.GetDword(3) | 2u);
         }},
        {"chords: high continuity is stored as 100", 0x0100,
         [](CRynPartSetupSheet& sheet) {
             auto* inversionsPage = ShowPage<CRynChordRangePage>(sheet, 8476);
             ASSERT_NE(inversionsPage, nullptr);
             auto& inversions = *inversionsPage;
             SetRow(inversions, *inversions.GetGrid(), CRynChordRangePage::kRowContinuity, 3);
             EXPECT_FALSE(inversions.GetVoicedSample().empty());
             sheet.PressButton(IDOK);
         },
         [](const RynPartRecord& before, const RynPartRecord& after) {
             ASSERT_EQ(after.rangeSetting.GetType(), 0x31050000u);
             EXPECT_EQ(after.rangeSetting.GetDword(3), 100u);
             EXPECT_EQ(after.rangeSetting.GetDword(0), std::max(3u, before.rangeSetting.GetDword(0)));
         }},
        {"rhythm: Apply twice keeps the sheet open with Close", 0x0200,
         [](CRynPartSetupSheet& sheet) {
             auto* controlsPage = ShowPage<CRynPartSetupPage>(sheet, 8460);
             ASSERT_NE(controlsPage, nullptr);
             auto& controls = *controlsPage;
             controls.GetPan()->SetPos(100);
             Notify(controls, CRynPartSetupPage::kPan, KEP_KN_CHANGED);
             sheet.PressButton(ID_APPLY_NOW);
             controls.GetPan()->SetPos(101);
             Notify(controls, CRynPartSetupPage::kPan, KEP_KN_CHANGED);
             sheet.PressButton(ID_APPLY_NOW);
             EXPECT_EQ(sheet.GetApplyCount(), 2);
             EXPECT_TRUE(sheet.isVisible());
             EXPECT_EQ(sheet.GetButton(IDOK)->text(), "Close");
             sheet.EndDialog(IDCANCEL);
         },
         [](const RynPartRecord&, const RynPartRecord& after) {
             EXPECT_EQ(after.controllerState.GetWord(RYN_MUSIC_PAN, 0), 101 * 129);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RynPartRecord before = Part(c.part);
        const int steps = Song().GetUndoManager().GetCount(true);
        ASSERT_TRUE(Run(c.part, c.act));
        c.expect(before, Part(c.part));
        EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps + 1) << "one step";
        EXPECT_TRUE(Command(kUndo));
        EXPECT_EQ(Text(Part(c.part).rangeSetting), Text(before.rangeSetting));
        EXPECT_EQ(Text(Part(c.part).controllerState), Text(before.controllerState));
    }
}

TEST_F(PartSetupSheetTest, CancelAndEscapeChangeNothing)
{
    const RynPartRecord before = Part(0x0400);
    const int steps = Song().GetUndoManager().GetCount(true);
    for (bool escape : {false, true}) {
        ASSERT_TRUE(Run(0x0400, [escape](CRynPartSetupSheet& sheet) {
            auto* controlsPage = ShowPage<CRynPartSetupPage>(sheet, 8460);
            ASSERT_NE(controlsPage, nullptr);
            auto& controls = *controlsPage;
            controls.GetLevel()->SetPos(3);
            Notify(controls, CRynPartSetupPage::kLevel, KEP_SN_CHANGING);
            if (escape)
                QTest::keyClick(&sheet, Qt::Key_Escape);
            else
                sheet.PressButton(IDCANCEL);
        }));
        EXPECT_EQ(Text(Part(0x0400).controllerState), Text(before.controllerState));
        EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps);
    }
}

} // namespace
