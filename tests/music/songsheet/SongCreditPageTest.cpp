// The song sheet's Credits page on a working copy of a song's credits: the title or the file
// name in its place, the credits grid that keeps no text of its own, the comments, and a song
// whose credits are locked.
#include "SheetPageFixture.h"

#include "framework/controls/VrxEditCtrl.h"
#include "music/document/RynCreditSettings.h"
#include "music/songsheet/RynSongCreditPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

namespace {

using CreditPage = CRynSongCreditPage;
using sheetpages::Must;

// Each test fills credits_ first and then calls Open, which puts a page working on those credits
// into a sheet without wizard mode and shows it. The tests then act through real clicks, keys and
// focus changes, or send the page the messages its grid would send. Results are read from two
// sides: what the controls show, and what has arrived in credits_.
class SongCreditPageTest : public sheetpages::SheetPageTest {
protected:
    void Open(bool isProtected)
    {
        page_ = std::make_unique<CreditPage>();
        // The page gets the address of credits_, so whatever it stores can be read back from the
        // fixture directly.
        page_->SetCredits(&credits_, "Evening Song", isProtected);
        sheet_ = std::make_unique<sheetpages::RecordingSheet>(false);
        sheet_->AddPage(page_.get());
        ASSERT_TRUE(sheet_->SetActivePage(0));
        sheet_->show();
        // Qt gives a widget the keyboard focus only in the active window, so the focus checks and
        // focus-driven storing need this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet_.get()));
        KepDeliverPosted();
    }
    void TearDown() override
    {
        // The page goes before the sheet because page_ owns it: a Qt parent deletes the children
        // it still has, which would leave page_ to delete it a second time. The base class runs
        // last, so the document host stays set while both are destroyed.
        page_.reset();
        sheet_.reset();
        SheetPageTest::TearDown();
    }
    CVrxEditCtrl* Title() const { return Must(dynamic_cast<CVrxEditCtrl*>(page_->GetDlgItem(CreditPage::kTitle))); }
    QAbstractButton* Box(int id) const { return Must(qobject_cast<QAbstractButton*>(page_->GetDlgItem(id))); }
    QPlainTextEdit* Comments() const { return Must(qobject_cast<QPlainTextEdit*>(page_->GetDlgItem(CreditPage::kComments))); }
    CKepPropGridCtrl& Grid() const { return *page_->GetGrid(); }
    // The grid hands typed text to the page as its editor does.
    void Type(uint16_t number, const std::string& text) const
    {
        // The message carries only a pointer to the text, which stays valid because the send
        // returns before the caller's string goes away.
        KepSendMessage(page_.get(), KEP_GRID_PARSE, number, reinterpret_cast<LPARAM>(text.c_str()));
    }
    std::string Shown(uint16_t number) const
    {
        // The reply is the address of a C string, copied into a std::string at once so the result
        // doesn't depend on that buffer later.
        return reinterpret_cast<const char*>(KepSendMessage(page_.get(), KEP_GRID_FORMAT, number, 0));
    }
    // The focus leaves for another control.
    static void Leave(QWidget* next)
    {
        next->setFocus();
        QApplication::processEvents();
    }

    // Declared before page_, so it outlives the page that points to it.
    CRynCreditSettings credits_;
    std::unique_ptr<CreditPage> page_;
    std::unique_ptr<sheetpages::RecordingSheet> sheet_;
};

TEST_F(SongCreditPageTest, WithoutATitleTheFileNameStandsInUntilUnchecked)
{
    Open(false);
    ASSERT_NE(Title(), nullptr);
    EXPECT_TRUE(Box(CreditPage::kUseFilename)->isChecked());
    EXPECT_EQ(Title()->GetTextCp(), "Evening Song");
    EXPECT_FALSE(Title()->isEnabled());

    Box(CreditPage::kUseFilename)->click();
    KepDeliverPosted();
    EXPECT_EQ(credits_.GetTitle(), "Evening Song");
    EXPECT_TRUE(Title()->isEnabled());
    EXPECT_TRUE(Title()->hasFocus());
    EXPECT_EQ(Title()->selectedText().toStdString(), "Evening Song");
    EXPECT_TRUE(page_->IsModified());

    QTest::keyClicks(Title(), "Morning Song");
    Leave(Comments());
    EXPECT_EQ(credits_.GetTitle(), "Morning Song");

    Box(CreditPage::kUseFilename)->click();
    KepDeliverPosted();
    // An empty title is the stored form of "use the file name"; the edit shows the name again
    // although the credits hold none.
    EXPECT_EQ(credits_.GetTitle(), "");
    EXPECT_EQ(Title()->GetTextCp(), "Evening Song");
    EXPECT_FALSE(Title()->isEnabled());
}

TEST_F(SongCreditPageTest, TheTitleIsCutAtItsLimitAndLeavingUnchangedStoresNothing)
{
    credits_.SetTitle("Kept");
    Open(false);
    EXPECT_FALSE(Box(CreditPage::kUseFilename)->isChecked());
    EXPECT_EQ(Title()->GetTextCp(), "Kept");
    // A visit without typing: focus goes in and out, and the page must not count as modified.
    Title()->setFocus();
    QApplication::processEvents();
    Leave(Comments());
    EXPECT_FALSE(page_->IsModified());
    Title()->setFocus();
    Title()->selectAll();
    // 70 characters typed over the selected "Kept" are stored as the first 64.
    QTest::keyClicks(Title(), QString(70, 'x'));
    Leave(Comments());
    EXPECT_EQ(credits_.GetTitle(), std::string(64, 'x'));
}

// Enter ends the sheet with the focus still in the edit being typed into: what was typed there
// goes into the credits all the same.
TEST_F(SongCreditPageTest, ApplyingWhileTypingKeepsTheTitleAndComments)
{
    credits_.SetTitle("Kept");
    Open(false);
    Title()->setFocus();
    QApplication::processEvents();
    Title()->selectAll();
    QTest::keyClicks(Title(), "Typed");
    // No Leave call comes before this, so Apply itself has to collect the text from the focused
    // edit.
    ASSERT_TRUE(sheet_->Apply());
    EXPECT_EQ(credits_.GetTitle(), "Typed");
    Comments()->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(Comments(), "Late note");
    ASSERT_TRUE(sheet_->Apply());
    EXPECT_EQ(credits_.GetComments(), "Late note");
}

TEST_F(SongCreditPageTest, TheGridListsEveryCreditAndStoresWhatIsTyped)
{
    // Added as 40, 25, 10, yet the rows come out in ascending order of number. An empty label
    // falls back to the stored one for that number, while "Producer" is shown as given.
    credits_.AddCredit(40, "", "2026 Ann");
    credits_.AddCredit(25, "Producer", "Bo");
    credits_.AddCredit(10, "", "Ann");
    Open(false);
    ASSERT_EQ(RowIds(Grid()), (std::vector<int32_t> { 10, 25, 40 }));
    EXPECT_EQ(Grid().GetRow(0).name, credits_.GetStoredLabel(10));
    EXPECT_EQ(Grid().GetRow(1).name, "Producer");
    EXPECT_EQ(Grid().GetRow(1).Type(), KEP_ROW_TEXT);
    EXPECT_EQ(Grid().GetRow(1).parameter, 40);
    EXPECT_EQ(Shown(25), "Bo");
    EXPECT_EQ(Grid().GetValueText(2), "2026 Ann");

    // The cases run in order on the same credits: retyping "Bo" changes nothing, "Cy" replaces it,
    // empty text clears credit 10, and 45 characters are cut to 40, the same figure as the row's
    // parameter.
    const struct {
        uint16_t number;
        std::string typed;
        std::string stored;
        bool modified;
    } cases[] = {
        { 25, "Bo", "Bo", false },
        { 25, "Cy", "Cy", true },
        { 10, "", "", true },
        { 40, std::string(45, 'c'), std::string(40, 'c'), true },
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the flag checked below comes from this entry alone.
        page_->SetModified(false);
        Type(c.number, c.typed);
        EXPECT_EQ(credits_.GetCreditText(c.number), c.stored) << c.typed;
        EXPECT_EQ(page_->IsModified(), c.modified) << c.typed;
    }
}

TEST_F(SongCreditPageTest, CommentsAndPopupGoStraightIntoTheCredits)
{
    credits_.SetTitle("Song");
    Open(false);
    Comments()->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(Comments(), "Play it slow");
    // The Return key ends up as a single "\n" in the stored comments.
    QTest::keyClick(Comments(), Qt::Key_Return);
    QTest::keyClicks(Comments(), "then fast");
    Leave(Title());
    EXPECT_EQ(credits_.GetComments(), "Play it slow\nthen fast");
    EXPECT_TRUE(page_->IsModified());

    EXPECT_FALSE(Box(CreditPage::kPopup)->isChecked());
    Box(CreditPage::kPopup)->click();
    KepDeliverPosted();
    EXPECT_TRUE(credits_.GetShowComments());
}

TEST_F(SongCreditPageTest, LeavingTheGridMovesOnOrWraps)
{
    credits_.SetTitle("Song");
    credits_.AddCredit(10, "", "Ann");
    credits_.AddCredit(20, "", "Bo");
    credits_.AddCredit(30, "", "Cy");
    Open(false);
    // With rows 0 to 2, leaving upwards from row 0 wraps to row 2, and leaving downwards from
    // there wraps back to row 0. Tab leaves the grid for the comments.
    Grid().SelectRow(0);
    Notify(*page_, CreditPage::kGrid, KEP_GN_UPOUT);
    EXPECT_EQ(Grid().GetCurrentRow(), 2);
    Notify(*page_, CreditPage::kGrid, KEP_GN_DOWNOUT);
    EXPECT_EQ(Grid().GetCurrentRow(), 0);
    Notify(*page_, CreditPage::kGrid, KEP_GN_TABOUT);
    EXPECT_TRUE(Comments()->hasFocus());
}

TEST_F(SongCreditPageTest, LockedCreditsCannotBeChanged)
{
    credits_.AddCredit(10, "", "Ann");
    Open(true);
    EXPECT_FALSE(Title()->isEnabled());
    EXPECT_FALSE(Box(CreditPage::kUseFilename)->isEnabled());
    EXPECT_FALSE(Box(CreditPage::kPopup)->isEnabled());
    // The comments are read-only, where the other controls are disabled, so their text can still
    // be selected and scrolled.
    EXPECT_TRUE(Comments()->isReadOnly());
    EXPECT_FALSE(Grid().GetRow(0).enabled);
}

} // namespace
