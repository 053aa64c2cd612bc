/*
 * Runs the chord types page inside a query sheet and checks that its list, its buttons and the
 * formula set stay in step. TestFormulaPage replaces the edit and reset dialogs with prepared
 * answers, and the audition hooks record each pattern that would sound. A test may first adjust
 * the set or attach a song; it then calls Open, selects rows, sends button commands and compares
 * the set, the list, the count text, the messages in the host and the recorded masks. Row drawing
 * is checked through a recording DC.
 */
#include "music/songdialogs/RynFormulaPage.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepListBox.h"

#include "app/product/FormulaSettings.h"
#include "framework/drawing/KepColors.h"
#include "music/songdialogs/RynFormulaAudition.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynStandardFormulas.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/VrxApp.h"

#include "tests/music/optionpages/OptionPageSupport.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The present-degree mask doubles as the type's id: the list rows, FindById and the edit dialog
// work with the same number.
constexpr uint32_t kMajor = 0x89000000;
constexpr uint32_t kMinor = 0x91000000;
// Degree indexes of the chord table.
constexpr int kNinth = 12;
constexpr int kSeventh = 10;
constexpr int kEleventh = 14;
constexpr int kFifth = 6;

uint32_t Degrees(std::initializer_list<int> indexes)
{
    uint32_t mask = 0;
    for (int index : indexes)
        mask |= RynGetDegreeMask(index, true);
    return mask;
}

// The page with its dialogs answered by the test.
class TestFormulaPage : public CRynFormulaPage {
public:
    std::optional<CRynFormula> edited; // none: the edit dialog is cancelled
    bool addToEnd = true;
    std::vector<uint32_t> editedIds;
    std::optional<std::pair<uint16_t, uint16_t>> reset; // level and flags chosen
    uint16_t resetOfferedLevel = 0;

protected:
    // Notes the id before deciding, so a cancelled call is counted too. On cancel, result and
    // toEnd are left as they came, and the page must not act on them.
    bool RunEditDialog(uint32_t id, bool, CRynFormula& result, bool& toEnd) override
    {
        editedIds.push_back(id);
        if (!edited)
            return false;
        result.Copy(*edited);
        toEnd = addToEnd;
        return true;
    }
    // The level comes in as the page's proposal and goes out as the choice, so the proposal is
    // saved before it is overwritten.
    bool RunResetDialog(uint16_t& level, uint16_t& flags) override
    {
        resetOfferedLevel = level;
        if (!reset)
            return false;
        level = reset->first;
        flags = reset->second;
        return true;
    }
};

class FormulaPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramForms();
        set.Init(1, 3);
        // The tests below count on three rows: 0 major, active; 1 minor, inactive; 2 the custom
        // type, active. That gives 2 of 3 active, and positions that do not depend on what Init
        // puts in the set.
        set.RemoveAll();
        CRynFormula formula;
        formula.Set(true, kMajor, 0x08000000, 0, "maj");
        formula.SetActive(true);
        set.Add(formula);
        formula.Set(true, kMinor, 0x10000000, 0, "m");
        formula.SetActive(false);
        set.Add(formula);
        formula.Set(true, custom, RynGetDegreeMask(kNinth, true), 0, "mine");
        formula.SetActive(true);
        set.Add(formula);
        RynAuditionHooks hooks;
        hooks.soundAction = [this] { return action; };
        // Answers whether sound can be played. With report set and no output it also leaves id
        // 6263 in the host, as a shown message would, so a test can tell a reported failure from a
        // silent query.
        hooks.hasOutput = [this](bool report) {
            if (report && !output)
                host.shown.push_back(6263);
            return output;
        };
        hooks.root = [] { return 3; };
        hooks.play = [this](const CRynPattern& pattern, bool, bool, uint16_t, uint8_t) {
            played.push_back(pattern.GetMask());
        };
        RynSetAuditionHooks(hooks);
        sheet.answers = {{1016, 2}};
    }
    // The hooks capture this fixture, so they have to be replaced before it is destroyed.
    void TearDown() override { RynSetAuditionHooks({}); }

    // A song test calls AttachSong first; the page then has a formula set already and keeps it.
    // Attaching comes before the page is added and activated, so that it has its set when it
    // opens.
    void Open()
    {
        if (!page.GetFormulaSet())
            page.AttachWorkspace(true, &set);
        sheet.AddPage(&page);
        sheet.SetActivePage(0);
    }
    // Changing the current row also notifies the page, which refreshes its buttons and may sound
    // the type.
    void SelectRow(int row) { ListOf(page, CRynFormulaPage::kList)->setCurrentRow(row); }
    // The command goes to the page without asking the button, so a disabled one would not stop it;
    // Enabled is checked apart for that reason.
    void Click(int id) { KepSendMessage(&page, WM_COMMAND, MakeWParam(uint16_t(id), 0), 0); }
    bool Enabled(int id) const { return page.GetDlgItem(id)->isEnabled(); }
    uint32_t RowId(int row) const
    {
        // The id is read as a 64-bit number, because 0x89000000 is 2298478592, above the largest
        // signed 32-bit value 2147483647, and then cut to 32 bits.
        return uint32_t(ListOf(page, CRynFormulaPage::kList)->item(row)->data(Qt::UserRole).toLongLong());
    }
    std::string CountText() const
    {
        return qobject_cast<QLabel*>(page.GetDlgItem(CRynFormulaPage::kCount))->text().toStdString();
    }

    // A major triad without its fifth, with a seventh, a required ninth and an eleventh.
    const uint32_t custom = (kMajor & ~RynGetDegreeMask(kFifth, true)) | Degrees({kSeventh, kNinth, kEleventh});
    CFormulaSettings set;
    MessageHost host;
    QuerySheet sheet;
    // Declared after set and sheet, so it is destroyed before them, while both still exist.
    TestFormulaPage page;
    bool action = true;
    bool output = true;
    std::vector<uint32_t> played;
};

TEST_F(FormulaPageTest, CaptionButtonsAndCount)
{
    ASSERT_EQ(RynFindStandardFormula(true, custom), nullptr) << "the fixture needs a custom type";
    Open();
    EXPECT_EQ(page.GetTitle(), " Chord Types ");
    EXPECT_EQ(dynamic_cast<const CKepButton*>(page.GetDlgItem(CRynFormulaPage::kPlay))->GetText(), "Play Chord Type");
    EXPECT_EQ(ButtonOf(page, CRynFormulaPage::kReset)->text().toStdString(), "Reset...");
    for (int id : {CRynFormulaPage::kActivate, CRynFormulaPage::kDeactivate, CRynFormulaPage::kMoveUp,
                   CRynFormulaPage::kMoveDown, CRynFormulaPage::kPlay})
    {
        // The program's own buttons, each showing its picture.
        const auto* button = dynamic_cast<const CKepButton*>(page.GetDlgItem(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_NE(button->GetImageId(), 0u) << id;
    }
    EXPECT_EQ(CountText(), "(2/3 active) ");
    EXPECT_EQ(RowId(2), custom);

    struct Case {
        int row;
        bool up, down, activate, deactivate;
    };
    for (const Case c : {Case{0, false, true, false, true}, Case{1, true, true, true, false}, Case{2, true, false, false, true}}) {
        SelectRow(c.row);
        EXPECT_EQ(Enabled(CRynFormulaPage::kMoveUp), c.up) << c.row;
        EXPECT_EQ(Enabled(CRynFormulaPage::kMoveDown), c.down) << c.row;
        EXPECT_EQ(Enabled(CRynFormulaPage::kActivate), c.activate) << c.row;
        EXPECT_EQ(Enabled(CRynFormulaPage::kDeactivate), c.deactivate) << c.row;
        EXPECT_TRUE(Enabled(CRynFormulaPage::kEdit));
    }
}

TEST_F(FormulaPageTest, AnEmptySetOffersNothing)
{
    set.RemoveAll();
    Open();
    for (int id : {CRynFormulaPage::kNew, CRynFormulaPage::kEdit, CRynFormulaPage::kDelete, CRynFormulaPage::kReset,
                   CRynFormulaPage::kActivate, CRynFormulaPage::kDeactivate, CRynFormulaPage::kMoveUp,
                   CRynFormulaPage::kMoveDown, CRynFormulaPage::kPlay})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(FormulaPageTest, ALoneRowKeepsMoveDownWhichOnlyBeeps)
{
    // Removed from the end, so that the first removal does not shift the row of the second. The
    // row left is first and last at once, yet Move Down stays on, unlike on the last of several
    // rows; the click must change nothing.
    set.RemoveAt(2);
    set.RemoveAt(1);
    Open();
    EXPECT_TRUE(Enabled(CRynFormulaPage::kMoveDown));
    Click(CRynFormulaPage::kMoveDown);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_FALSE(page.IsModified());
}

TEST_F(FormulaPageTest, ActivatingAndMovingChangeTheSet)
{
    Open();
    SelectRow(1);
    Click(CRynFormulaPage::kActivate);
    EXPECT_TRUE(set.GetAt(1)->IsActive());
    EXPECT_EQ(CountText(), "(3/3 active) ");
    EXPECT_TRUE(Enabled(CRynFormulaPage::kDeactivate));
    // The set and the list have to swap the same two entries, and the selection moves with the
    // type: minor goes from 1 to 0, major to 1, and at the top Move Up goes off.
    Click(CRynFormulaPage::kMoveUp);
    EXPECT_EQ(set.GetAt(0)->GetPresentMask(), kMinor);
    EXPECT_EQ(RowId(0), kMinor);
    EXPECT_EQ(RowId(1), kMajor);
    EXPECT_EQ(ListOf(page, CRynFormulaPage::kList)->currentRow(), 0);
    EXPECT_FALSE(Enabled(CRynFormulaPage::kMoveUp));
    EXPECT_TRUE(page.IsModified());
}

// Space on the focused Activate or Deactivate button switches the type and leaves the focus on
// the partner button, so that Space again switches it back.
TEST_F(FormulaPageTest, TheFocusPassesBetweenActivateAndDeactivate)
{
    Open();
    sheet.show();
    sheet.activateWindow();
    // Keyboard focus needs an active window, so nothing below holds until the sheet has become
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    SelectRow(0);
    QWidget* activate = page.GetDlgItem(CRynFormulaPage::kActivate);
    QWidget* deactivate = page.GetDlgItem(CRynFormulaPage::kDeactivate);
    deactivate->setFocus();
    ASSERT_TRUE(deactivate->hasFocus());
    QTest::keyClick(deactivate, Qt::Key_Space);
    // Deactivate goes off once the type is inactive. A disabled button cannot keep the focus, so
    // the page has to hand it on.
    KepDeliverPosted();
    EXPECT_FALSE(set.GetAt(0)->IsActive());
    EXPECT_TRUE(activate->hasFocus()) << "the focus went to " << QApplication::focusWidget()->objectName().toStdString();
    QTest::keyClick(activate, Qt::Key_Space);
    KepDeliverPosted();
    EXPECT_TRUE(set.GetAt(0)->IsActive());
    EXPECT_TRUE(deactivate->hasFocus());
}

TEST_F(FormulaPageTest, OnlyCustomTypesCanBeDeleted)
{
    Open();
    SelectRow(0);
    // Delete stays on for a standard type; the refusal comes as a message at the click.
    Click(CRynFormulaPage::kDelete);
    EXPECT_EQ(host.shown, std::vector<int>{10256});
    EXPECT_EQ(host.styles.back(), kKepMbOk | kKepMbIconExclamation) << "a plain OK box: the exclamation icon";
    EXPECT_EQ(set.GetCount(), 3);

    SelectRow(2);
    host.answer = kKepIdNo;
    Click(CRynFormulaPage::kDelete);
    EXPECT_EQ(host.shown.back(), 10257);
    EXPECT_EQ(host.texts.back(), "mine");
    EXPECT_EQ(set.GetCount(), 3);
    host.answer = kKepIdYes;
    // Row 2 was active, so 2 of 3 becomes 1 of 2, and the selection falls back from the removed
    // row 2 to row 1.
    Click(CRynFormulaPage::kDelete);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(ListOf(page, CRynFormulaPage::kList)->currentRow(), 1) << "the new last row";
    EXPECT_EQ(CountText(), "(1/2 active) ");
}

TEST_F(FormulaPageTest, EditingDegreesGivesTheRowItsNewId)
{
    Open();
    SelectRow(2);
    Click(CRynFormulaPage::kEdit);
    EXPECT_FALSE(page.IsModified()) << "cancelled";
    CRynFormula changed;
    // Adding the fifth changes the mask and with it the id. The row has to take the new one, or
    // later lookups from the list would ask for a type that the set no longer has.
    changed.Set(true, custom | RynGetDegreeMask(kFifth, true), 0, 0, "mine2");
    changed.SetActive(true);
    page.edited = changed;
    Click(CRynFormulaPage::kEdit);
    // Two calls, both with the old id: the cancelled one counts, and the second was made before
    // the change.
    EXPECT_EQ(page.editedIds, (std::vector<uint32_t>{custom, custom}));
    EXPECT_EQ(RowId(2), changed.GetPresentMask());
    EXPECT_EQ(set.GetAt(2)->GetName(), "mine2");
    EXPECT_TRUE(page.IsModified());
}

TEST_F(FormulaPageTest, NewTypesGoToTheEndOrBeforeTheSelection)
{
    Open();
    CRynFormula fresh;
    fresh.Set(true, kMajor | RynGetDegreeMask(kNinth, true), 0, 0, "add9x");
    page.edited = fresh;
    // Row 1 is selected both times, so the different places come from addToEnd alone.
    SelectRow(1);
    Click(CRynFormulaPage::kNew);
    EXPECT_EQ(set.GetAt(3)->GetName(), "add9x");
    EXPECT_EQ(ListOf(page, CRynFormulaPage::kList)->currentRow(), 3);
    fresh.Set(true, kMajor | RynGetDegreeMask(kSeventh, true) | RynGetDegreeMask(kEleventh, true), 0, 0, "other");
    page.edited = fresh;
    page.addToEnd = false;
    SelectRow(1);
    Click(CRynFormulaPage::kNew);
    EXPECT_EQ(set.GetAt(1)->GetName(), "other");
    EXPECT_EQ(set.GetAt(2)->GetPresentMask(), kMinor);
    // The order is now major, other, minor, mine, add9x. Neither new type was made active, so it
    // is still 2 active, now of 5.
    EXPECT_EQ(ListOf(page, CRynFormulaPage::kList)->currentRow(), 1);
    EXPECT_EQ(CountText(), "(2/5 active) ");
}

TEST_F(FormulaPageTest, ResetUsesTheDialogsLevelAndFlags)
{
    Open();
    Click(CRynFormulaPage::kReset);
    EXPECT_EQ(page.resetOfferedLevel, 2) << "the sheet's playing level";
    EXPECT_EQ(set.GetCount(), 3);
    page.reset = std::make_pair(uint16_t(1), uint16_t(CRynFormulaSettings::kRemoveCustom | CRynFormulaSettings::kActiveFlags));
    Click(CRynFormulaPage::kReset);
    EXPECT_EQ(set.FindById(custom), nullptr);
    EXPECT_TRUE(set.FindById(kMinor)->IsActive()) << "minor is active at the first level";
    EXPECT_EQ(ListOf(page, CRynFormulaPage::kList)->count(), 2);
}

TEST_F(FormulaPageTest, SelectingAuditionsOnlyWhenSoundsAreOn)
{
    Open();
    SelectRow(1);
    // The comparison is with the whole record, so it also shows that opening the page sounded
    // nothing.
    EXPECT_EQ(played, std::vector<uint32_t>{kMinor});
    action = false;
    SelectRow(0);
    EXPECT_EQ(played.size(), 1u);
    Click(CRynFormulaPage::kPlay);
    EXPECT_EQ(played.back(), kMajor) << "Play plays regardless";
    output = false;
    Click(CRynFormulaPage::kPlay);
    EXPECT_EQ(host.shown, std::vector<int>{6263});
    output = true;
    // The page takes up the new answer in OnSetActive. Play then shows message 10324 and leaves
    // the record at two entries.
    sheet.answers[1010] = 1;
    page.OnSetActive();
    Click(CRynFormulaPage::kPlay);
    EXPECT_EQ(host.shown.back(), 10324);
    EXPECT_EQ(played.size(), 2u);
}

// The Part Setup sheet answers the test octave in a 32-bit number; the page must keep its own
// flags whatever the sheet writes.
TEST_F(FormulaPageTest, TheSheetsTestOctaveLeavesTheSongPageReadOnly)
{
    CFormulaSettings workspace;
    workspace.Init(1, 3);
    // The last argument makes the page read-only; the answer 5 to query 1021 must not undo that.
    page.AttachSong(true, &set, &workspace, 0x000000, 0xFFFFFF, 7, true);
    sheet.numberAnswers[1021] = 5;
    Open();
    SelectRow(0);
    EXPECT_FALSE(Enabled(CRynFormulaPage::kEdit)) << "read-only";
}

TEST_F(FormulaPageTest, SongModeEditsOnlyWhatTheSongUses)
{
    CFormulaSettings workspace;
    workspace.Init(1, 3);
    page.AttachSong(true, &set, &workspace, 0x000000, 0xFFFFFF, 7, true);
    Open();
    EXPECT_EQ(page.GetTitle(), " Chords Used ");
    for (int id : {CRynFormulaPage::kMoveUp, CRynFormulaPage::kMoveDown, CRynFormulaPage::kActivate,
                   CRynFormulaPage::kDeactivate, CRynFormulaPage::kNew, CRynFormulaPage::kDelete,
                   CRynFormulaPage::kCount})
        EXPECT_FALSE(page.GetDlgItem(id)->isVisibleTo(&page)) << id;
    SelectRow(0);
    EXPECT_TRUE(Enabled(CRynFormulaPage::kPlay));
    EXPECT_FALSE(Enabled(CRynFormulaPage::kEdit)) << "read-only";
    QListWidget* list = ListOf(page, CRynFormulaPage::kList);
    // A double click is a second way to the edit dialog and has to respect read-only as the button
    // does.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_TRUE(page.editedIds.empty());
}

// The types list is the framework's list: Down moves the selection as a click does, and a
// song part's colours reach it.
TEST_F(FormulaPageTest, TheTypesListIsTheFrameworksListAndAnswersKeys)
{
    Open();
    auto* list = dynamic_cast<CKepListBox*>(page.GetDlgItem(CRynFormulaPage::kList));
    ASSERT_NE(list, nullptr);
    SelectRow(0);
    played.clear();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    KepDeliverPosted();
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(played, std::vector<uint32_t>{kMinor}) << "the row reached by the key sounds";
}

TEST_F(FormulaPageTest, AClickedRowSoundsAndOffersItsButtons)
{
    Open();
    auto* list = ListOf(page, CRynFormulaPage::kList);
    page.show();
    played.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    KepDeliverPosted();
    EXPECT_EQ(played, std::vector<uint32_t>{kMinor});
    for (int id : {CRynFormulaPage::kEdit, CRynFormulaPage::kPlay, CRynFormulaPage::kActivate, CRynFormulaPage::kDelete})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(CRynFormulaPage::kDeactivate)) << "the minor type is inactive";

    // A click below the rows, or Ctrl with a click on the chosen row, leaves that row chosen.
    for (const auto& [where, keys] : {std::pair{QPoint(10, list->viewport()->height() - 3), Qt::KeyboardModifiers()},
                                      std::pair{list->visualItemRect(list->item(1)).center(),
                                                Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        // By default a Qt list in single selection drops the chosen row on Ctrl with a click; the
        // page's buttons would then have no row to act on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, where);
        KepDeliverPosted();
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->row(list->selectedItems().front()), 1);
    }
    Click(CRynFormulaPage::kEdit);
    EXPECT_EQ(page.editedIds, std::vector<uint32_t>{kMinor});
}

TEST_F(FormulaPageTest, TheTypesListTakesTheSongPartsColours)
{
    CFormulaSettings workspace;
    workspace.Init(1, 3);
    page.AttachSong(true, &set, &workspace, 0x203040, 0xD0E0F0, 7, true);
    Open();
    auto* list = dynamic_cast<CKepListBox*>(page.GetDlgItem(CRynFormulaPage::kList));
    ASSERT_NE(list, nullptr);
    // The page gets COLORREF values: 0xD0E0F0 holds blue 0xD0, green 0xE0 and red 0xF0, so the
    // bytes appear the other way round in QColor.
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(0xF0, 0xE0, 0xD0));
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(0x40, 0x30, 0x20));
}

TEST_F(FormulaPageTest, SongResetAsksThenTakesTheWorkspaceNames)
{
    CFormulaSettings workspace;
    workspace.Init(1, 3);
    page.AttachSong(true, &set, &workspace, 0x000000, 0xFFFFFF, 7, false);
    // Makes the starting point plain: cancelling has to leave this type off, and an accepted reset
    // has to turn it on.
    set.SetActive(1, false);
    Open();
    SelectRow(0);
    host.answer = kKepIdCancel;
    Click(CRynFormulaPage::kReset);
    EXPECT_EQ(host.shown, std::vector<int>{10296});
    EXPECT_FALSE(set.GetAt(1)->IsActive());
    host.answer = kKepIdOk;
    Click(CRynFormulaPage::kReset);
    EXPECT_TRUE(set.GetAt(1)->IsActive());
    EXPECT_EQ(set.GetAt(1)->GetName(), workspace.FindById(kMinor)->GetName());
    EXPECT_EQ(set.GetAt(2)->GetName(), "mine") << "unknown to the workspace";
}

TEST(FormulaRowGeometry, DegreeColumnsShareTheRightOfTheRow)
{
    struct Case {
        int k, n, x;
    };
    // Width 400, allowance 10: the name column ends at 128 - 10.
    const Case cases[] = {{-2, 3, 4}, {-1, 3, 16}, {0, 3, 118}, {1, 3, 148}, {2, 3, 182}, {1, 10, 148}, {2, 10, 175}};
    // Column 1 starts at 148 for either count. From there a step is 182 - 148 = 34 for 3 columns,
    // an eighth of the 400 - 128 = 272 on the right, and 175 - 148 = 27 for 10, a tenth rounded
    // down. Three columns are thus not spread over the full width.
    for (const Case c : cases)
        EXPECT_EQ(CRynFormulaPage::ColumnX(c.k, c.n, 400, 10), c.x) << c.k << " " << c.n;
}

TEST_F(FormulaPageTest, RowsShowRequiredDegreesPlainAndOthersInParentheses)
{
    Open();
    KepRecordingDC dc;
    page.DrawRow(dc, {0, 0, 400, 18}, 2, false, false);
    std::vector<std::string> texts;
    std::vector<int> weights;
    for (const KepDrawCall& call : dc.CallsOf("TextOut")) {
        texts.push_back(call.text);
        weights.push_back(call.font.weight);
    }
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "mine");
    EXPECT_EQ(texts.back(), "(11)") << "the ninth is required, the eleventh present";
    // The ninth stands in the required mask and is drawn bare; the root is present but not
    // required, hence (1).
    EXPECT_NE(std::find(texts.begin(), texts.end(), "9"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "(1)"), texts.end());
    EXPECT_EQ(dc.CallsOf("Polygon").size(), 1u) << "the custom mark";
    KepRecordingDC inactive;
    page.DrawRow(inactive, {0, 0, 400, 18}, 1, false, false);
    EXPECT_EQ(inactive.CallsOf("TextOut").front().textColor, GetStandardColor(8));
}

TEST_F(FormulaPageTest, RowsAreDrawnInTheSmallInterfaceFontAtItsOwnSize)
{
    // The program's small font is 8.5 points: the rows must not round it up to 9.
    CVrxApp app("Kestrova");
    app.CreateUiFonts({"DejaVu Sans"});
    // The fixture's page was built before these fonts were created, so the test makes a page and a
    // sheet of its own. The sheet is declared first and so destroyed after the page.
    QuerySheet ownSheet;
    TestFormulaPage own;
    own.AttachWorkspace(true, &set);
    ownSheet.AddPage(&own);
    ownSheet.SetActivePage(0);
    KepRecordingDC dc;
    own.DrawRow(dc, {0, 0, 400, 18}, 2, false, false);
    const std::vector<KepDrawCall> texts = dc.CallsOf("TextOut");
    ASSERT_FALSE(texts.empty());
    const QFont small = app.GetFont(false, false, false);
    // Guards the premise: with a whole point size, rounding would change nothing and the
    // comparison below would prove nothing.
    ASSERT_EQ(small.pointSizeF(), 8.5);
    const int pixels = QFontInfo(small).pixelSize();
    for (const KepDrawCall& call : texts)
        EXPECT_EQ(call.font.height, -pixels) << call.text;
}

} // namespace
