// The song commands' dialogs: protection, packaging and meter conversion, each driven through
// the song command that opens it.
#include "music/songdialogs/RynConvertMeterDlg.h"
#include "music/songdialogs/RynPackageSheet.h"
#include "music/songdialogs/RynSongDialogSet.h"
#include "music/songdialogs/RynSongProtectionDlg.h"
#include "music/songdialogs/SongDialogText.h"
#include "common/VrxFormat.h"

#include "music/basics/MusicTime.h"
#include "music/events/RynSongParts.h"
#include "music/document/RynCreditSettings.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/song/RynSongSettings.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/support/TestData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>

namespace {

using namespace songcommands;

// Arms the step for the next modal window, so it must be called before the command that opens that
// window: the command blocks in the window's own event loop, and the zero timer fires in there.
// The step has to end the window itself, otherwise the command does not return. It may capture the
// test's locals by reference, because they are still alive while the command blocks.
template <class Window>
void WhenShown(std::function<void(Window&)> step)
{
    QTimer::singleShot(0, [step] {
        // The cast gives null both when nothing is modal and when a window of another class is, so
        // either case fails here before the step touches any control.
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        // Messages posted while the window opened are handled first, so the step finds the
        // controls in their settled state.
        KepDeliverPosted();
        step(*window);
    });
}

// Finds a control by id and by class; a base class is accepted, so QAbstractButton matches push
// buttons and check boxes alike. A miss is recorded as a failure but null is still returned, and
// callers use the result at once, so the id must belong to the given owner: a wizard page's
// control is looked up on the page, not on the sheet.
template <class Control>
Control* DialogItem(const QWidget& owner, int id)
{
    auto* control = qobject_cast<Control*>(KepGetDlgItem(&owner, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Works for push buttons and check boxes; on a check box it toggles, so the caller must know the
// state before. A disabled button ignores click(). Posted messages are delivered afterwards, so
// what the click set off has been handled when this returns.
void Click(QWidget& owner, int id)
{
    DialogItem<QAbstractButton>(owner, id)->click();
    KepDeliverPosted();
}

// Runs the real song commands against a song in memory. The base fixture supplies the song, the
// temporary folder and the message host that records ids and hands out prepared answers; this
// class adds the dialogs the commands open.
class SongDialogsTest : public SongCommandTest {
protected:
    void SetUp() override
    {
        SongCommandTest::SetUp();
        // The dialogs are built from the program's own form files, found relative to the test data
        // folder, so the folder has to be set before a dialog is constructed.
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        // The dialog set is registered on the class, not on one song, so songs made later by
        // NewSong use it too. It points at this fixture's member and is therefore set again for
        // every test.
        CRynSong::SetDialogs(&m_set);
    }
    // Writes the protection straight into the settings, past any dialog. In the flags used here
    // 0x1 locks the credits, 0x4 prevents editing, 0x400 prevents printing, 0x2000 prevents
    // repackaging and 0x10000 permits unprotecting; an empty password means none.
    void Protect(uint32_t flags, const std::string& password)
    {
        m_song->GetSongSettings().protectionFlags = flags;
        m_song->GetSongSettings().protectionPassword = password;
    }

    CRynSongDialogSet m_set;
};

// The message and the enabled controls depend on two things: the permit bit 0x10000 and whether
// there is a password. Permit without a password enables Unprotect at once, permit with one
// enables the password edit first, and without the permit bit both stay disabled even though a
// password is stored.
TEST_F(SongDialogsTest, ProtectionDialogOffersWhatTheAuthorAllowed)
{
    const struct {
        uint32_t flags;
        const char* password;
        int message;
        bool passwordEnabled;
        bool unprotectEnabled;
    } cases[] = {
        {0x10001, "", 10504, false, true},
        {0x10001, "Secret", 10505, true, false},
        {0x00001, "Secret", 10503, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Protect(c.flags, c.password);
        // The step copies what it sees into these locals, and the comparisons follow once the
        // command has returned and the dialog is closed.
        std::string message;
        bool passwordEnabled = false;
        bool unprotectEnabled = false;
        WhenShown<CRynSongProtectionDlg>([&](CRynSongProtectionDlg& dialog) {
            message = DialogItem<QLabel>(dialog, CRynSongProtectionDlg::kMessage)->text().toStdString();
            passwordEnabled = DialogItem<QLineEdit>(dialog, CRynSongProtectionDlg::kPassword)->isEnabled();
            unprotectEnabled = DialogItem<QPushButton>(dialog, IDOK)->isEnabled();
            Click(dialog, IDCANCEL);
        });
        EXPECT_FALSE(m_song->ShowProtection());
        // The expected text is built from the same message table, with "song" filled in, so the
        // check is about which message was chosen and not about its wording.
        EXPECT_EQ(message, VrxFormatText(RynDialogText(c.message), {"song"}));
        EXPECT_EQ(passwordEnabled, c.passwordEnabled);
        EXPECT_EQ(unprotectEnabled, c.unprotectEnabled);
        EXPECT_EQ(m_song->GetSongSettings().protectionFlags, c.flags) << "Cancel keeps the protection";
    }

    // Without a password Unprotect is accepted at once.
    Protect(0x10001, "");
    // OK on an unlocked dialog clears the whole flag word, the permit bit included, which is why
    // the result is compared with 0 and not with a mask.
    WhenShown<CRynSongProtectionDlg>([](CRynSongProtectionDlg& dialog) { Click(dialog, IDOK); });
    EXPECT_TRUE(m_song->ShowProtection());
    EXPECT_EQ(m_song->GetSongSettings().protectionFlags, 0u);
}

// The first three wrong passwords each bring message 10506 and leave the dialog open; the fourth
// try decides. With "Secret" the command succeeds after three messages and clears the flags. With
// "SECRET", wrong by its case alone, a fourth message follows and the flags stay 0x10401.
TEST_F(SongDialogsTest, ProtectionPasswordIsCaseSensitiveAndAllowsThreeMistakes)
{
    for (const bool rightAtLast : {true, false}) {
        SCOPED_TRACE(rightAtLast);
        Protect(0x10401, "Secret");
        // The host collects ids for the whole test, so without this the second pass would also
        // count the messages of the first.
        m_host.ids.clear();
        WhenShown<CRynSongProtectionDlg>([rightAtLast](CRynSongProtectionDlg& dialog) {
            auto* password = DialogItem<QLineEdit>(dialog, CRynSongProtectionDlg::kPassword);
            for (int i = 0; i < 3; ++i) {
                password->setText(QStringLiteral("secret"));
                Click(dialog, IDOK);
            }
            EXPECT_TRUE(dialog.isVisible()) << "three wrong passwords keep the dialog open";
            password->setText(rightAtLast ? QStringLiteral("Secret") : QStringLiteral("SECRET"));
            // Nothing presses Cancel after this. In the failing pass the command returns because
            // the fourth mistake itself closes the dialog.
            Click(dialog, IDOK);
        });
        EXPECT_EQ(m_song->ShowProtection(), rightAtLast);
        EXPECT_EQ(m_host.ids, std::vector<int>(rightAtLast ? 3 : 4, 10506));
        EXPECT_EQ(m_song->GetSongSettings().protectionFlags, rightAtLast ? 0u : 0x10401u);
    }
}

// Needs no window: the list is computed from what Setup was given. The flags 0x0401 hold two
// aspects, credits and printing, and the publisher link comes last, from the other arguments.
TEST_F(SongDialogsTest, ProtectionListsTheAspectsInTheirOrder)
{
    CRynSongProtectionDlg dialog;
    dialog.Setup("Song", 0x0401, false, nullptr, true);
    EXPECT_EQ(dialog.ListAspects(), (std::vector<std::string>{"Lock Credits", "Prevent Printing", "Link To Publisher"}));
}

// Traced for an area at x 10, 400 wide and 80 high: the text is indented by 80 / 8 = 10, so the
// first column starts at 20. The second column begins at 10 + 400 * 21 / 40 = 220 and its text at
// 230. With a height of 79 the integer division gives an indent of 9, hence 19 and 229, and 79 /
// 20 leaves room for three lines.
TEST_F(SongDialogsTest, ProtectionAspectsFillTheFirstColumnWhileAWholeLineFits)
{
    // Lines 20 apart; the second column starts at 21/40 of the width plus an eighth of the height.
    const auto lefts = [](const QRect& area, int count) {
        // Only the left and top of each place are kept, in the order of the aspects, so one
        // comparison covers both the column and the line each aspect lands in.
        std::vector<std::pair<int, int>> places;
        for (const QRect& place : CRynSongProtectionDlg::AspectTextRects(area, 20, count))
            places.emplace_back(place.left(), place.top());
        return places;
    };
    // An area of exactly four lines holds four in its first column.
    EXPECT_EQ(lefts(QRect(10, 20, 400, 80), 5),
              (std::vector<std::pair<int, int>>{{20, 20}, {20, 40}, {20, 60}, {20, 80}, {230, 20}}));
    // One pixel less, and the fourth goes to the top of the second column.
    EXPECT_EQ(lefts(QRect(10, 20, 400, 79), 4),
              (std::vector<std::pair<int, int>>{{19, 20}, {19, 40}, {19, 60}, {229, 20}}));
    const std::vector<QRect> places = CRynSongProtectionDlg::AspectTextRects(QRect(10, 20, 400, 80), 20, 5);
    // QRect::right() is left + width - 1, so one is added to get the edge. The first column's text
    // ends at 220, exactly where the second column begins, and the second ends at the area's own
    // edge, 10 + 400 = 410.
    EXPECT_EQ(places[0].right() + 1, 10 + 400 * 21 / 40);
    EXPECT_EQ(places[4].right() + 1, 410);
}

// Walks the whole wizard for an unprotected song: protection is switched off and on again to see
// the step count follow, then both pages are filled in and finished. The written file is opened as
// a second song to prove that the protection reached the disk.
TEST_F(SongDialogsTest, PackageWizardStartsProtectedAndWritesTheProtectedCopy)
{
    const std::string target = (m_folder / "Packaged.vrs").string();
    // The host returns this path where the command would ask the user for a file, so the copy
    // lands in the test's folder.
    m_host.chosenPath = target;
    std::vector<std::string> captions;
    std::vector<int> ticked;
    std::vector<int> asked;
    // Starts as the opposite of the expected value, so the check fails if the step never reads the
    // control.
    bool linkEnabled = true;
    WhenShown<CRynPackageSheet>([&](CRynPackageSheet& sheet) {
        CRynPackagePreparePage& prepare = sheet.GetPreparePage();
        captions.push_back(sheet.windowTitle().toStdString());
        EXPECT_TRUE(DialogItem<QCheckBox>(prepare, CRynPackagePreparePage::kApplyProtection)->isChecked());
        EXPECT_FALSE(DialogItem<QCheckBox>(prepare, CRynPackagePreparePage::kLinkPublisher)->isChecked())
            << "no publisher and nobody logged in";
        // Unticking protection drops the second page: the caption changes to "Step 1 of 1" and
        // Finish takes the place of Next. The second click below brings the page back, and without
        // it Next would have nowhere to go.
        Click(prepare, CRynPackagePreparePage::kApplyProtection);
        captions.push_back(sheet.windowTitle().toStdString());
        EXPECT_TRUE(sheet.GetButton(ID_WIZFINISH)->isVisible()) << "without protection one step: Finish";
        linkEnabled = DialogItem<QCheckBox>(prepare, CRynPackagePreparePage::kLinkPublisher)->isEnabled();
        Click(prepare, CRynPackagePreparePage::kApplyProtection);
        captions.push_back(sheet.windowTitle().toStdString());
        EXPECT_TRUE(sheet.PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        CRynPackageProtectPage& protect = sheet.GetProtectPage();
        // The ids stand in the order the ticks are compared in. Nothing has been clicked on this
        // page yet, so what is found ticked is the wizard's own default.
        for (const int id : {11747, 11749, 11751, 11756, 11758, 11752, 11754, 11755})
            if (DialogItem<QCheckBox>(protect, id)->isChecked())
                ticked.push_back(id);
        // These two clicks add to the default 0x2001, credits and repackaging: 0x4 for editing and
        // 0x10000 for the permit, which makes the 0x12005 expected in the copy.
        Click(protect, CRynPackageProtectPage::kPreventEditing);
        Click(protect, CRynPackageProtectPage::kPermit);
        DialogItem<QLineEdit>(protect, CRynPackageProtectPage::kPassword)->setText(QStringLiteral("Open Up"));
        m_host.answers = {kKepIdYes}; // the credits are not complete
        EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
        // Taken while still in the step, so messages the command may show after the wizard has
        // closed are not mixed in.
        asked = m_host.ids;
    });
    m_song->PackageSong();

    EXPECT_EQ(captions, (std::vector<std::string>{"Package Song  -  Step 1 of 2  -  Preparation",
                                                  "Package Song  -  Step 1 of 1  -  Preparation",
                                                  "Package Song  -  Step 1 of 2  -  Preparation"}));
    EXPECT_FALSE(linkEnabled) << "a publisher link needs protection";
    EXPECT_EQ(ticked, (std::vector<int>{CRynPackageProtectPage::kLockCredits, CRynPackageProtectPage::kPreventRepackage}));
    EXPECT_EQ(asked, std::vector<int>{10551});
    ASSERT_TRUE(std::filesystem::exists(target));
    std::unique_ptr<CRynSong> copy = NewSong(false);
    ASSERT_TRUE(copy->OnOpenDocument(target));
    EXPECT_EQ(copy->GetSongSettings().protectionFlags, 0x12005u);
    EXPECT_TRUE(copy->CheckProtectionPassword("Open Up"));
    EXPECT_FALSE(m_song->IsProtected()) << "only the copy is protected";
}

// Tries Finish three times, each time for a different reason to stay, and then cancels. The ids
// asked at each try show the order of the checks: the missing password (10499) comes before the
// incomplete credits (10551), and 10553 is what comes when no aspect is left.
TEST_F(SongDialogsTest, PackageProtectionChecksOnNextAndFinish)
{
    m_host.chosenPath = (m_folder / "never.vrs").string();
    std::vector<std::vector<int>> asked;
    bool permitEnabled = true;
    std::string passwordAfterClear;
    WhenShown<CRynPackageSheet>([&](CRynPackageSheet& sheet) {
        EXPECT_TRUE(sheet.PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        CRynPackageProtectPage& protect = sheet.GetProtectPage();
        const auto finish = [&](std::deque<int> answers) {
            // Each try gets fresh answers and a fresh list of ids, so each entry in asked holds
            // the messages of one Finish. The sheet must still be visible afterwards, because the
            // next try presses its buttons again.
            m_host.ids.clear();
            m_host.answers = std::move(answers);
            EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
            asked.push_back(m_host.ids);
            EXPECT_TRUE(sheet.isVisible());
        };
        // Permit without a password, then locked credits that are not complete: No stays.
        Click(protect, CRynPackageProtectPage::kPermit);
        finish({kKepIdNo});
        finish({kKepIdYes, kKepIdNo});
        // Clearing every aspect clears Permit and its password.
        DialogItem<QLineEdit>(protect, CRynPackageProtectPage::kPassword)->setText(QStringLiteral("abc"));
        // Credits and repackaging are ticked by default, so these clicks untick them and no aspect
        // remains. Permit makes no sense on its own: it is disabled, its password emptied, and
        // GetFlags returns 0 without the 0x10000 that was set before.
        Click(protect, CRynPackageProtectPage::kLockCredits);
        Click(protect, CRynPackageProtectPage::kPreventRepackage);
        permitEnabled = DialogItem<QCheckBox>(protect, CRynPackageProtectPage::kPermit)->isEnabled();
        passwordAfterClear = DialogItem<QLineEdit>(protect, CRynPackageProtectPage::kPassword)->text().toStdString();
        EXPECT_EQ(protect.GetFlags(), 0u);
        finish({});
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->PackageSong();
    EXPECT_EQ(asked, (std::vector<std::vector<int>>{{10499}, {10499, 10551}, {10553}}));
    EXPECT_FALSE(permitEnabled);
    EXPECT_EQ(passwordAfterClear, "");
    // The wizard was cancelled, so the command must not have written anything to the path the host
    // had ready.
    EXPECT_FALSE(std::filesystem::exists(m_host.chosenPath));
}

// A protected song passes its protection on as it is. The wizard shows the pages but disables
// their controls, asks no password question, and the copy carries the same flags and password; the
// default repackaging bit 0x2000 is not added.
TEST_F(SongDialogsTest, PackagingAProtectedSongShowsItsProtectionReadOnly)
{
    Protect(0x10405, "Secret"); // Lock Credits, Prevent Editing, Prevent Printing, Permit
    m_song->GetCredits().SetTitle("Evening Rain");
    const std::string target = (m_folder / "Packaged.vrs").string();
    m_host.chosenPath = target;
    std::vector<int> enabled;
    std::vector<int> ticked;
    std::vector<int> asked;
    // The starting values are the opposites of the expected ones, so a control that is never read
    // fails the test.
    bool applyTicked = false, applyEnabled = true, titleEnabled = true;
    std::string title;
    WhenShown<CRynPackageSheet>([&](CRynPackageSheet& sheet) {
        CRynPackagePreparePage& prepare = sheet.GetPreparePage();
        applyTicked = DialogItem<QCheckBox>(prepare, CRynPackagePreparePage::kApplyProtection)->isChecked();
        applyEnabled = DialogItem<QCheckBox>(prepare, CRynPackagePreparePage::kApplyProtection)->isEnabled();
        titleEnabled = DialogItem<QLineEdit>(prepare, CRynPackagePreparePage::kTitle)->isEnabled();
        title = DialogItem<QLineEdit>(prepare, CRynPackagePreparePage::kTitle)->text().toStdString();
        // These content options must be neither enabled nor ticked. A breach of either rule is put
        // in the same list that the next page uses, so a single empty list at the end covers both
        // pages.
        for (const int id : {11742, 11743, 11748, 11750})
            if (DialogItem<QCheckBox>(prepare, id)->isEnabled() || DialogItem<QCheckBox>(prepare, id)->isChecked())
                enabled.push_back(id);
        EXPECT_TRUE(sheet.PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        CRynPackageProtectPage& protect = sheet.GetProtectPage();
        for (const int id : {11747, 11749, 11751, 11756, 11758, 11752, 11754, 11755, 11757, 11745}) {
            // The ids include a control that need not be a check box, so the lookup asks for a
            // plain QWidget. The tick is read only where the cast to QCheckBox succeeds.
            if (DialogItem<QWidget>(protect, id)->isEnabled())
                enabled.push_back(id);
            if (auto* box = qobject_cast<QCheckBox*>(KepGetDlgItem(&protect, id)); box && box->isChecked())
                ticked.push_back(id);
        }
        m_host.answers = {kKepIdYes}; // the credits are not complete
        EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
        asked = m_host.ids;
    });
    m_song->PackageSong();
    EXPECT_TRUE(applyTicked);
    EXPECT_FALSE(applyEnabled);
    EXPECT_FALSE(titleEnabled) << "locked credits keep the title";
    EXPECT_EQ(title, "Evening Rain");
    EXPECT_TRUE(enabled.empty()) << "nothing of a protected song's protection or content can be changed";
    EXPECT_EQ(ticked, (std::vector<int>{11747, 11751, 11754, 11757}));
    EXPECT_EQ(asked, std::vector<int>{10551}) << "no password question for a protected song";
    std::unique_ptr<CRynSong> copy = NewSong(false);
    ASSERT_TRUE(copy->OnOpenDocument(target));
    EXPECT_EQ(copy->GetSongSettings().protectionFlags, 0x10405u);
    EXPECT_TRUE(copy->CheckProtectionPassword("Secret")) << "the song's own password stays";
}

// An empty title is not accepted: when the edit loses the focus with nothing in it, the earlier
// title is put back.
TEST_F(SongDialogsTest, PackageTitleErasedComesBackWhenTheEditIsLeft)
{
    std::string before, after;
    WhenShown<CRynPackageSheet>([&](CRynPackageSheet& sheet) {
        auto* edit = DialogItem<QLineEdit>(sheet.GetPreparePage(), CRynPackagePreparePage::kTitle);
        before = edit->text().toStdString();
        edit->clear();
        // The event is sent by hand, because real focus changes depend on the window being active.
        // sendEvent returns after the edit has handled it, so the text can be read on the next
        // line.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
        after = edit->text().toStdString();
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->PackageSong();
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before);
}

// The Publisher step, with the member accounts of a network login.
TEST_F(SongDialogsTest, PackagePublisherOffersTheMemberAccountsAndChecksTheChoice)
{
    struct Case {
        std::map<uint32_t, std::string> accounts;
        uint32_t member;
        std::vector<std::string> rows;
        uint32_t preselected;
        int pick;              // row to choose before Finish, -1 none
        std::deque<int> answers;
        std::vector<int> asked;
        uint32_t result;       // 0: the wizard stays
    };
    // The rows are sorted by name although the map is ordered by id, so Ann (42) comes before Zed
    // (17), after the fixed first row. A single account is preselected without a member login;
    // with two and no member nothing is, and Finish brings 10554. Picking row 2, Zed, while member
    // 42 is logged in asks 10556: No stays, Yes gives 17.
    const Case cases[] = {
        {{{17, "Zed"}, {42, "Ann"}}, 0, {" (none)", " Ann", " Zed"}, 0, -1, {}, {10554}, 0},
        {{{17, "Zed"}}, 0, {" (none)", " Zed"}, 17, -1, {}, {}, 17},
        {{{17, "Zed"}, {42, "Ann"}}, 42, {" (none)", " Ann", " Zed"}, 42, 2, {kKepIdNo}, {10556}, 0},
        {{{17, "Zed"}, {42, "Ann"}}, 42, {" (none)", " Ann", " Zed"}, 42, 2, {kKepIdYes}, {10556}, 17},
    };
    for (const Case& c : cases) {
        CRynNetworkSettings network;
        for (const auto& [id, name] : c.accounts)
            network.SetUserName(id, name);
        // The sheet is set up directly, not through the song command, so that each case can hand
        // in its own accounts and member. The network settings are only passed by address and must
        // outlive the sheet's run.
        CRynPackageSheet sheet(10497);
        sheet.Setup("My Song", "", false, true, true, 0, 0, c.member, &network);
        std::vector<std::string> rows;
        // 99 is neither an account nor 0, so it cannot pass for a value read from the page.
        uint32_t preselected = 99;
        bool stayed = false;
        m_host.ids.clear();
        m_host.answers = c.answers;
        WhenShown<CRynPackageSheet>([&](CRynPackageSheet& shown) {
            CRynPackagePreparePage& prepare = shown.GetPreparePage();
            // A click toggles, so it is made only when the link is not ticked already. The
            // Publisher page is the third step and follows only when the link is wanted.
            if (!DialogItem<QCheckBox>(prepare, CRynPackagePreparePage::kLinkPublisher)->isChecked())
                Click(prepare, CRynPackagePreparePage::kLinkPublisher);
            EXPECT_TRUE(shown.PressButton(ID_WIZNEXT)); // Protection
            KepDeliverPosted();
            EXPECT_TRUE(shown.PressButton(ID_WIZNEXT)); // Publisher
            KepDeliverPosted();
            CRynPackagePublishPage& publish = shown.GetPublishPage();
            auto* list = DialogItem<QListWidget>(publish, CRynPackagePublishPage::kAccounts);
            for (int i = 0; i < list->count(); ++i)
                rows.push_back(list->item(i)->text().toStdString());
            preselected = publish.GetChosen();
            EXPECT_EQ(DialogItem<QLabel>(publish, CRynPackagePublishPage::kLabel)->text().indexOf('#'), -1)
                << "the service's name is filled in";
            if (c.pick >= 0)
                list->setCurrentRow(c.pick);
            // PressButton returns true even when a check keeps the wizard open, so whether it
            // stayed is read from its visibility. A wizard that stayed is then cancelled,
            // otherwise DoModal below would not return.
            EXPECT_TRUE(shown.PressButton(ID_WIZFINISH));
            stayed = shown.isVisible();
            if (stayed) {
                EXPECT_TRUE(shown.PressButton(IDCANCEL));
            }
        });
        const int result = sheet.DoModal();
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(preselected, c.preselected);
        EXPECT_EQ(m_host.ids, c.asked);
        EXPECT_EQ(stayed, c.result == 0);
        if (c.result != 0) {
            ASSERT_EQ(result, ID_WIZFINISH);
            RynPackageOptions options;
            sheet.GetPackageOptions(options);
            EXPECT_EQ(options.publisher, c.result);
            EXPECT_EQ(options.protectionFlags, 0x2001u);
        }
    }
}

// Putting the part on channel 9 is what brings up the question here. No step is armed for a
// wizard: with No the command must return before one opens, and nothing is written.
TEST_F(SongDialogsTest, PackagingASongThatMayNotBeGeneralMidiAsksFirst)
{
    Part(0x400).channel = 9;
    m_host.confirmAnswers[CRynPackageSheet::kGeneralMidiItem] = kKepIdNo;
    m_host.chosenPath = (m_folder / "never.vrs").string();
    m_song->PackageSong();
    EXPECT_EQ(m_host.confirmed, std::vector<int>{CRynPackageSheet::kGeneralMidiItem});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_host.chosenPath));
}

// Setup takes the tempo in tenths, 1200 for 120, while GetNewTempo gives whole beats. The length
// of a bar is kept: 6/8 to 2/4 goes from three quarters to two, so 120 becomes 80, and 4/4 to 12/8
// from four to six, so 120 becomes 180. Where the bars are halved or doubled instead, as between
// 4/4 and 2/4, the tempo stays at 120.
TEST_F(SongDialogsTest, MeterChoicesRatiosAndTempi)
{
    const auto choices = [](uint16_t meter) {
        CRynConvertMeterDlg dialog;
        dialog.Setup(meter, 1200, 0);
        std::vector<std::string> names;
        for (const uint16_t choice : dialog.GetChoices())
            names.push_back(FormatTimeSig(choice));
        return names;
    };
    EXPECT_EQ(choices(MakeTimeSigWord(4, 4)), (std::vector<std::string>{"2/2", "2/4", "4/4", "4/8", "8/8", "12/8"}));
    EXPECT_EQ(choices(MakeTimeSigWord(3, 4)),
              (std::vector<std::string>{"1/2", "3/2", "3/4", "6/4", "3/8", "6/8", "9/8"}));

    const struct {
        uint16_t from;
        int32_t tempo;
        uint16_t to;
        bool halved;
        bool doubled;
        int32_t newTempo;
    } cases[] = {
        {MakeTimeSigWord(6, 8), 1200, MakeTimeSigWord(2, 4), false, false, 80},
        {MakeTimeSigWord(4, 4), 1200, MakeTimeSigWord(2, 4), false, true, 120},
        {MakeTimeSigWord(2, 4), 1200, MakeTimeSigWord(4, 4), true, false, 120},
        {MakeTimeSigWord(4, 4), 1200, MakeTimeSigWord(12, 8), false, false, 180},
        {MakeTimeSigWord(4, 4), 2000, MakeTimeSigWord(12, 8), false, false, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FormatTimeSig(c.from) + " to " + FormatTimeSig(c.to));
        CRynConvertMeterDlg dialog;
        dialog.Setup(c.from, c.tempo, 0);
        dialog.SelectMeter(c.to);
        EXPECT_EQ(dialog.IsBarsHalved(), c.halved);
        EXPECT_EQ(dialog.IsBarsDoubled(), c.doubled);
        EXPECT_EQ(dialog.GetNewTempo(), c.newTempo);
    }
}

// Tab walks from the new meter to OK, Cancel and Help as they stand left to right, and back.
TEST_F(SongDialogsTest, TabInConvertMeterGoesFromTheListToOkCancelAndHelp)
{
    std::vector<int> visited;
    WhenShown<CRynConvertMeterDlg>([&visited](CRynConvertMeterDlg& dialog) {
        // Key presses move the focus only in an active window, so the test waits until the window
        // system has made the dialog active.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        for (int step = 0; step < 4; ++step) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            visited.push_back(KepControlId(focus));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // The fifth control is recorded after the fourth Tab without pressing again; it must be
        // the meter list, which shows that the order wraps around.
        visited.push_back(KepControlId(QApplication::focusWidget()));
        Click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(m_song->ConvertMeter());
    EXPECT_EQ(visited, (std::vector<int>{CRynConvertMeterDlg::kNewMeter, IDOK, IDCANCEL, 57670,
                           CRynConvertMeterDlg::kNewMeter}));
}

// At 200 beats a change from 4/4 to 12/8 needs 200 * 6 / 4 = 300, which is out of range, so
// message 10558 asks first. After Yes the meter is converted and the song's tempo becomes 2400,
// that is 240, not the 300 shown in the dialog.
TEST_F(SongDialogsTest, ConvertMeterAsksBeforeAnOutOfRangeTempoAndConvertsTheSong)
{
    const uint16_t fourFour = MakeTimeSigWord(4, 4);
    ASSERT_EQ(m_song->GetSongSettings().GetMeter(), fourFour);
    m_song->GetSongSettings().SetTempo(2000);
    // One answer for each message, in the order they come: the unchanged meter, the first tempo
    // question and the second. Another message in between would shift the answers.
    m_host.answers = {kKepIdOk, kKepIdNo, kKepIdYes};
    // The application's fonts must exist before the dialog opens, because the size of the tempo
    // label is compared with one of them.
    CVrxApp fonts("Kestrova");
    fonts.CreateUiFonts({"DejaVu Sans"});
    WhenShown<CRynConvertMeterDlg>([&](CRynConvertMeterDlg& dialog) {
        Click(dialog, IDOK); // the same meter: message 10557, the dialog stays
        auto* list = DialogItem<QComboBox>(dialog, CRynConvertMeterDlg::kNewMeter);
        list->setCurrentIndex(list->findData(MakeTimeSigWord(12, 8)));
        // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the
        // signal is raised by hand; the item is found by the meter word stored as its data.
        emit list->activated(list->currentIndex());
        KepDeliverPosted();
        // The tempo reads "=300" in the dialog's small normal font; the bar ratio is bold.
        const QLabel* tempo = DialogItem<QLabel>(dialog, CRynConvertMeterDlg::kNewTempo);
        EXPECT_EQ(tempo->text().toStdString(), "=300");
        EXPECT_FALSE(tempo->font().bold());
        EXPECT_EQ(tempo->font().pointSizeF(), VrxGetAppFont(false, false).pointSizeF());
        EXPECT_TRUE(DialogItem<QLabel>(dialog, CRynConvertMeterDlg::kNewBars)->font().bold());
        Click(dialog, IDOK); // No to the tempo question: the dialog stays
        EXPECT_TRUE(dialog.isVisible());
        Click(dialog, IDOK); // Yes
    });
    EXPECT_TRUE(m_song->ConvertMeter());
    EXPECT_EQ(m_host.ids, (std::vector<int>{10557, 10558, 10558}));
    EXPECT_EQ(m_song->GetSongSettings().GetMeter(), MakeTimeSigWord(12, 8));
    EXPECT_EQ(m_song->GetSongSettings().GetTempo(), 2400);

    // Cancel on the song that has just been converted: the command reports false and the meter
    // stays 12/8.
    WhenShown<CRynConvertMeterDlg>([](CRynConvertMeterDlg& dialog) { Click(dialog, IDCANCEL); });
    EXPECT_FALSE(m_song->ConvertMeter());
    EXPECT_EQ(m_song->GetSongSettings().GetMeter(), MakeTimeSigWord(12, 8));
}

} // namespace
