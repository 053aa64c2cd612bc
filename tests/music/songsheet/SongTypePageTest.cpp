// The new-song wizard's Type page against a style library of its own: the rows of each song
// type, the choices it keeps for the sheet, the parts a chosen style brings, and what moving on
// does to the sheet's working song settings.
#include "SheetPageFixture.h"
#include "tests/support/TestHome.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/controls/KepListBox.h"
#include "music/document/RynCreditSettings.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"
#include "music/songsheet/RynSongCreditPage.h"
#include "music/songsheet/RynSongTypePage.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/gdi/KepRecordingDC.h"
#include "tests/music/compiler/StyleFixture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>

#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

using sheetpages::RecordingSheet;
using TypePage = CRynSongTypePage;

// Opens the Type page on a folder of styles made for the test, picks types and rows, and compares
// three results: the page's choices, the working song settings and the notices the sheet recorded.
// Styles must be written before Open, because Open scans the folder once and then builds the page
// on that style manager. Choices are kept as rows change, a chosen style changes the song's parts
// at once, and OnWizardNext resets the song for its type. The drum volume here marks parts that
// were set up from "Beat".
constexpr uint16_t kStyleDrumVolume = 55;

// The page holds plain pointers to the style manager and to working_. TearDown therefore drops the
// page and its sheet before the manager, and removes the folder after that.
class SongTypePageTest : public sheetpages::SheetPageTest {
protected:
    void SetUp() override
    {
        SheetPageTest::SetUp();
        // The static makes the registration run once per process, however many tests use the
        // fixture; the comma expression only gives it a value to hold.
        static const bool registered = (RegisterSegmentEventKindsOnce(), true);
        (void)registered;
        // The process id keeps test programs running side by side out of each other's folder, and
        // the removal clears what an earlier run with the same id may have left.
        folder_ = KesTestHome() / ("kes-song-type-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "Styles");
        std::filesystem::create_directories(folder_ / "Empty");
    }
    void TearDown() override
    {
        page_.reset();
        sheet_.reset();
        styles_.reset();
        std::filesystem::remove_all(folder_);
        SheetPageTest::TearDown();
    }
    // "Beat" has chords, rhythm, bass and drums only, its drums at their own volume; "Pop" the
    // standard parts.
    void WriteStyles()
    {
        auto beat = stylefixture::NewStyleSong();
        CRynSongSettings& settings = beat->GetSongSettings();
        settings.CreateLayoutParts({ 0x0100, 0x0200, 0x0402, 0x0500 });
        // The section is refreshed from the settings once the four parts exist, and only then
        // filled.
        beat->GetSections().RefreshSection(0, settings, KEP_NONE, nullptr);
        stylefixture::FillStyleSection(*beat, { { "Main A", 36 }, { "", 36 }, { "Main B", 42 }, { "", 42 } });
        // This is a copy of the part's record, so the new volume counts only after SetAt puts it
        // back, and that must happen before the style is written.
        RynPartRecord drums = *settings.GetParts().Lookup(0x0500);
        CRynMusicEvent music;
        drums.controllerState.SetEvent(music.SetChanVolume(kStyleDrumVolume));
        settings.GetParts().SetAt(settings.GetParts().Find(0x0500), drums);
        ASSERT_TRUE(stylefixture::WriteStyle(*beat, (folder_ / "Styles" / "Beat.vry").string()));
        auto pop = stylefixture::MakeBeatStyle();
        ASSERT_TRUE(stylefixture::WriteStyle(*pop, (folder_ / "Styles" / "Pop.vry").string()));
    }
    void Open(const char* styleFolder = "Styles")
    {
        styles_ = std::make_unique<CRynStyleManager>(
            CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass(),
            (folder_ / styleFolder).string());
        // The page offers the styles found here and opens on the first of them, so the scan comes
        // before the page is made and set up.
        styles_->ScanStyles();
        page_ = std::make_unique<TypePage>(styles_.get());
        page_->Setup(&working_);
        sheet_ = std::make_unique<RecordingSheet>(true);
        sheet_->AddPage(page_.get());
        ASSERT_TRUE(sheet_->SetActivePage(0));
        KepDeliverPosted();
    }
    CKepPropGridCtrl& Grid() const { return *page_->GetGrid(); }
    QWidget* TestButton() const { return sheetpages::Must(page_->GetDlgItem(TypePage::kTestStyle)); }
    // Types count from 1 and list rows from 0, so type 3 is row 2. Posted messages are delivered
    // before returning, so callers can check the rows and notices at once.
    void ChooseType(uint16_t type) const
    {
        page_->GetTypeList()->setCurrentRow(type - 1);
        KepDeliverPosted();
    }
    // Keeps the order of the parts, so the tests compare their sequence as well as their ids.
    std::vector<uint16_t> PartIds() const
    {
        std::vector<uint16_t> ids;
        for (int i = 0; i < working_.GetParts().GetCount(); ++i)
            ids.push_back(working_.GetParts().GetAt(i)->trackId);
        return ids;
    }
    // The part must exist, as the result of the lookup is used without a check.
    std::string StyleOf(uint16_t id) const { return working_.GetParts().Lookup(id)->styleName; }

    std::filesystem::path folder_;
    std::unique_ptr<CRynStyleManager> styles_;
    CSongSettings working_;
    std::unique_ptr<TypePage> page_;
    std::unique_ptr<RecordingSheet> sheet_;
};

TEST_F(SongTypePageTest, OpensOnAutostyleWithTheFirstStyleAndTellsTheSheet)
{
    WriteStyles();
    Open();
    EXPECT_EQ(page_->GetTypeList()->count(), 3);
    EXPECT_EQ(page_->GetTypeList()->item(0)->text().toStdString(), "Standard");
    // Row 1 is type 2, Autostyle, the same number the sheet receives in the notice below.
    EXPECT_EQ(page_->GetTypeList()->currentRow(), 1);
    EXPECT_EQ(RowIds(Grid()), (std::vector<int32_t> { 112, 101, 102, 103 }));
    EXPECT_EQ(Grid().GetRow(0).name, "Style");
    EXPECT_EQ(Grid().GetValueText(0), "Beat");
    EXPECT_EQ(Grid().GetValueText(2), "8 Bars");
    EXPECT_EQ(page_->GetChoices().styleName, "Beat");
    ASSERT_FALSE(sheet_->notices.empty());
    EXPECT_EQ(sheet_->notices.front(), (std::pair<WPARAM, LPARAM> { 1061, 2 }));
    EXPECT_FALSE(TestButton()->isHidden());
    EXPECT_TRUE(TestButton()->isEnabled());
    EXPECT_EQ(TestButton()->toolTip().toStdString(), "Test Style");
    // The tip shows in the page's font, whatever font another window's tip left behind.
    QToolTip::setFont(QFont("Serif", 21));
    // The help event is sent straight to the button, so the test need not wait for the mouse to
    // rest there.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), TestButton()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(TestButton(), &tip);
    EXPECT_EQ(QToolTip::font(), page_->font());
    QToolTip::hideText();
    // Top plus height is the first line below the button; Qt's bottom() would give one less.
    EXPECT_EQ(Grid().geometry().top(), TestButton()->geometry().top() + TestButton()->height());
}

TEST_F(SongTypePageTest, EachTypeShowsItsRowsAndOnlyAutostyleTheTestButton)
{
    WriteStyles();
    Open();
    const int autostyleTop = Grid().geometry().top();
    // The page opens on type 2, so the order 1, 3, 2 makes each step a real change. Asking for
    // type 2 first would select the row that is already current.
    const struct {
        uint16_t type;
        std::vector<int32_t> rows;
        std::vector<std::string> labels;
    } cases[] = {
        { 1, { 101, 102, 103 }, { "Time Signature", "Song Length", "Pickup Length" } },
        { 3, { 104, 101, 105, 106, 107, 108, 109, 110, 111 },
            { "Substyles", "Time Signature", "Time Signature 2", "Time Signature 3", "Time Signature 4", "Main Length",
                "Fill In Length", "Intro Length", "Ending Length" } },
        { 2, { 112, 101, 102, 103 }, { "Style", "Time Signature", "Song Length", "Pickup Length" } },
    };
    for (const auto& c : cases) {
        // Cleared each time so that the comparison below proves exactly one notice per change.
        sheet_->notices.clear();
        ChooseType(c.type);
        EXPECT_EQ(RowIds(Grid()), c.rows) << c.type;
        for (size_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(Grid().GetRow(int(i)).name, c.labels[i]) << c.type;
        EXPECT_EQ(page_->GetChoices().songType, c.type);
        EXPECT_EQ(sheet_->notices, (std::vector<std::pair<WPARAM, LPARAM>> { { 1061, c.type } }));
        EXPECT_EQ(!TestButton()->isHidden(), c.type == 2);
        // Without the button the grid takes its room.
        EXPECT_EQ(Grid().geometry().top(), autostyleTop - (c.type == 2 ? 0 : TestButton()->height())) << c.type;
        EXPECT_TRUE(page_->IsModified());
    }
}

TEST_F(SongTypePageTest, LengthListsOfferTheirBarsAndRowsKeepTheirOwnValues)
{
    WriteStyles();
    Open();
    ChooseType(3);
    // This refers to a row inside the grid, so it is read before another type replaces the rows.
    const CKepPropRow& main = Grid().GetRow(Grid().FindRow(TypePage::kRowMain));
    EXPECT_EQ(*main.values, (std::vector<int32_t> { 1, 2, 4, 8 }));
    EXPECT_EQ(*main.texts, (std::vector<std::string> { "1 Bar", "2 Bars", "4 Bars", "8 Bars" }));
    for (int32_t id : { TypePage::kRowFill, TypePage::kRowIntro, TypePage::kRowEnding }) {
        const CKepPropRow& row = Grid().GetRow(Grid().FindRow(id));
        EXPECT_EQ(*row.values, (std::vector<int32_t> { 0, 1, 2 }));
        EXPECT_EQ(*row.texts, (std::vector<std::string> { "(none)", "1 Bar", "2 Bars" }));
    }
    // The further meters offer 0 first, which stands for no meter.
    EXPECT_EQ(Grid().GetRow(Grid().FindRow(TypePage::kRowMeter2)).values->front(), 0);

    SetRow(*page_, Grid(), TypePage::kRowMeter2, 0x0304);
    SetRow(*page_, Grid(), TypePage::kRowMain, 8);
    SetRow(*page_, Grid(), TypePage::kRowSubstyles, 4);
    // Type 1 has no row for the substyles, the second meter or the main length. Their values can
    // only return with type 3 if the page keeps them outside the grid.
    ChooseType(1);
    ChooseType(3);
    EXPECT_EQ(Grid().GetValueById(TypePage::kRowMeter2), 0x0304);
    EXPECT_EQ(Grid().GetValueById(TypePage::kRowMeter3), 0);
    const RynSongTypeChoices& choices = page_->GetChoices();
    EXPECT_EQ(choices.timeSig2, 0x0304);
    EXPECT_EQ(choices.timeSig3, 0);
    EXPECT_EQ(choices.mainLength, 8);
    EXPECT_EQ(choices.substyles, 4);
    // These three lengths were never touched and show the values the page starts with.
    EXPECT_EQ(choices.fillLength, 1);
    EXPECT_EQ(choices.introLength, 1);
    EXPECT_EQ(choices.endingLength, 2);
}

TEST_F(SongTypePageTest, ChoosingAStyleGivesTheSongExactlyItsParts)
{
    WriteStyles();
    Open();
    SetRow(*page_, Grid(), TypePage::kRowStyle, styles_->FindStyleName("Pop"));
    EXPECT_EQ(page_->GetChoices().styleName, "Pop");
    EXPECT_EQ(PartIds(), (std::vector<uint16_t> { 0x0400, 0x0401, 0x0100, 0x0200, 0x0402, 0x0500 }));
    // "Pop" has 0x0400 and 0x0401, which "Beat" lacks. Going back to "Beat" must take them away
    // again and not just add or restyle parts.
    SetRow(*page_, Grid(), TypePage::kRowStyle, styles_->FindStyleName("Beat"));
    EXPECT_EQ(page_->GetChoices().styleName, "Beat");

    EXPECT_EQ(PartIds(), (std::vector<uint16_t> { 0x0100, 0x0200, 0x0402, 0x0500 }));
    // Without an output the preview plays nothing and nothing is said.
    EXPECT_TRUE(host.shown.empty());
}

TEST_F(SongTypePageTest, MovingOnResetsTheSongForItsType)
{
    WriteStyles();
    const struct {
        uint16_t type;
        std::vector<uint16_t> parts;
        const char* style;
        bool isStyle;
    } cases[] = {
        { 1, { 0x0400, 0x0401, 0x0100, 0x0200, 0x0402, 0x0500 }, "", false },
        { 2, { 0x0100, 0x0200, 0x0402, 0x0500 }, "Beat", false },
        { 3, { 0x0401, 0x0100, 0x0200, 0x0402, 0x0500 }, "", true },
    };
    for (const auto& c : cases) {
        // working_ is shared by all passes, so each one starts from the defaults.
        working_.ResetDefaults();
        // Styles left on the parts from before go, or are replaced.
        std::vector<uint16_t> styled;
        working_.AssignStyle("Pop", true, styled);
        // A value other than the 1 expected after moving on, so the check proves that the
        // count-off was reset.
        working_.countOff = 2;
        Open();
        ChooseType(c.type);
        SetRow(*page_, Grid(), TypePage::kRowMeter, 0x0304);
        // Type 3 has no pickup row to set, and its song is expected to have no pickup bars.
        if (c.type != 3)
            SetRow(*page_, Grid(), TypePage::kRowPickup, 1);
        EXPECT_EQ(page_->OnWizardNext(), 0) << c.type;
        EXPECT_EQ(PartIds(), c.parts) << c.type;
        EXPECT_EQ(working_.isStyle, c.isStyle) << c.type;
        EXPECT_EQ(working_.countOff, 1) << c.type;
        EXPECT_EQ(working_.GetMeter(), 0x0304) << c.type;
        EXPECT_EQ(working_.lineLength, RynDefaultLineLength(0x0304)) << c.type;
        EXPECT_EQ(working_.GetSections().GetAt(0)->pickupBars, c.type == 3 ? 0 : 1) << c.type;
        // Both ids are in the part list of each type, as StyleOf requires.
        for (uint16_t id : { 0x0200, 0x0500 })
            EXPECT_EQ(StyleOf(id), c.style) << c.type << " " << id;
        // The drums took the set-up of the style's drums.
        const uint16_t volume = working_.GetParts().Lookup(0x0500)->controllerState.GetWord(RYN_MUSIC_CHAN_VOLUME, 0);
        // Checked in both directions: the page opens with "Beat" chosen, yet a song of type 1 or 3
        // must not keep that style's drum volume. A missing volume reads as 0 and so counts as
        // different.
        EXPECT_EQ(volume == kStyleDrumVolume, c.type == 2) << c.type;
    }
}

TEST_F(SongTypePageTest, WithoutStylesTheStyleRowIsEmptyAndAutostyleCannotGoOn)
{
    // Serves as a marker: it stays 2 while the page refuses to go on and becomes 1 once moving on
    // resets the song.
    working_.countOff = 2;
    Open("Empty");
    const int style = Grid().FindRow(TypePage::kRowStyle);
    ASSERT_NE(style, KEP_NONE);
    EXPECT_TRUE(Grid().IsValueUnset(style));
    EXPECT_FALSE(Grid().GetRow(style).enabled);
    EXPECT_FALSE(TestButton()->isEnabled());
    EXPECT_EQ(page_->GetChoices().styleName, "");
    // The wizard's next page, as in the new-song wizard.
    CRynSongCreditPage credits;
    CRynCreditSettings workingCredits;
    credits.SetCredits(&workingCredits, "Untitled", false);
    // Next needs a second page to go to, otherwise staying on page 0 would prove nothing.
    sheet_->AddPage(&credits);
    ASSERT_TRUE(sheet_->PressButton(ID_WIZNEXT));
    EXPECT_EQ(sheet_->GetActiveIndex(), 0);
    EXPECT_EQ(host.shown, std::vector<int> { 10422 });
    // Refused: the working settings are untouched.
    EXPECT_EQ(working_.countOff, 2);
    // A type without a style has nothing missing, so the same button now goes on.
    ChooseType(1);
    ASSERT_TRUE(sheet_->PressButton(ID_WIZNEXT));
    EXPECT_EQ(sheet_->GetActiveIndex(), 1);
    EXPECT_EQ(working_.countOff, 1);
    // The sheet still holds the address of the local credits page, so it must go before that page
    // leaves scope.
    sheet_.reset();
}

TEST_F(SongTypePageTest, MetersAreDrawnInBoldAndNoMeterAsNone)
{
    WriteStyles();
    Open();
    // The item id names the row and the item data holds the meter: 0x0608 reads as 6 over 8. The
    // last case has control type 0, for which only the background is drawn.
    const struct {
        int32_t row;
        intptr_t value;
        int ctlType;
        const char* text;
        int weight;
    } cases[] = {
        { TypePage::kRowMeter, 0x0608, 1, "6/8", FW_BOLD },
        { TypePage::kRowMeter3, 0, 1, "(none)", FW_NORMAL },
        { TypePage::kRowMeter, 0x0404, 0, nullptr, 0 },
    };
    for (const auto& c : cases) {
        // A new recording for each case keeps the counts of fills and texts separate.
        KepRecordingDC dc;
        dc.SetBkColor(0x00FFEEDD);
        KepDrawItemStruct item;
        item.ctlType = c.ctlType;
        item.itemId = c.row;
        item.itemData = c.value;
        item.dc = &dc;
        item.rcItem = KepRect { 0, 0, 100, 20 };
        KepSendMessage(page_.get(), WM_DRAWITEM, TypePage::kGrid, reinterpret_cast<LPARAM>(&item));
        const auto fills = dc.CallsOf("FillSolidRect");
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].color, 0x00FFEEDDu);
        const auto texts = dc.CallsOf("DrawText");
        if (c.text == nullptr) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_EQ(texts[0].font.weight, c.weight);
        // Narrowed by half the item's height on each side.
        EXPECT_EQ(texts[0].args[0], 10);
        // With an item 100 wide and 20 high, the text runs from 0 + 10 to 100 - 10.
        EXPECT_EQ(texts[0].args[2], 90);
    }
}

} // namespace
