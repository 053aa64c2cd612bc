/*
 * Runs the connect, join and download-action dialogs against the loopback community server and
 * checks results, messages and requests. The connect dialog fetches one address and keeps the
 * reply as tokens that stay readable after it closes. The join dialog checks its fields first and
 * asks the site after that, so a wrong entry costs no request. Since DoModal blocks, the tests act
 * on an open modal dialog from a timer set beforehand. The download-action dialog needs no server
 * and is created without a modal loop.
 */
#include "framework/windows/KepWindowServices.h"
#include "music/network/RynDownloadActDlg.h"
#include "music/network/RynNetworkConnectDlg.h"
#include "music/network/RynNetworkJoinDlg.h"

#include "NetworkFixture.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

using nettest::NetworkTest;

namespace {

class ConnectDialog : public NetworkTest {
protected:
    // The dialog stays in a member so that a test can read its tokens after DoModal returns and a
    // timer can reach it while it runs. Each call replaces the dialog of the call before, together
    // with its tokens.
    int Connect(const std::string& address)
    {
        dialog_ = std::make_unique<CRynNetworkConnectDlg>();
        dialog_->SetAddress(address);
        return dialog_->DoModal();
    }
    // Percent-encoding carries blanks, line ends and UTF-8 bytes through the query unharmed: "OK
    // 12" travels as "OK%2012".
    std::string Reply(const char* text) const
    {
        return Address("Test/Reply?text=") + QUrl::toPercentEncoding(text).toStdString();
    }
    std::unique_ptr<CRynNetworkConnectDlg> dialog_;
};

} // namespace

TEST_F(ConnectDialog, TheReplyComesBackAsTokens)
{
    ASSERT_EQ(Connect(Reply("OK 12 tok Ann\r\n")), 1);
    ASSERT_EQ(dialog_->GetTokenCount(), 4);
    EXPECT_EQ(dialog_->GetToken(0), "OK");
    // Blanks alone part the tokens, so the line end stays on the last one.
    EXPECT_EQ(dialog_->GetToken(3), "Ann\r\n");
    EXPECT_EQ(dialog_->JoinTokens(3), "Ann\r\n");
    EXPECT_EQ(dialog_->JoinTokens(1), "12 tok Ann\r\n");
    // An index equal to the token count joins to nothing, while GetToken throws for the same
    // index.
    EXPECT_EQ(dialog_->JoinTokens(4), "");
    EXPECT_THROW(dialog_->GetToken(4), std::invalid_argument);
    EXPECT_THROW(dialog_->GetToken(-1), std::invalid_argument);

    ASSERT_EQ(Connect(Address("Admin/Credify?lem=ann%40example.org&pwd=secret")), 1);
    EXPECT_EQ(dialog_->GetToken(0), "OK");
    // The name holds a blank and so takes tokens 3 and 4; JoinTokens(3) puts it together again.
    EXPECT_EQ(dialog_->JoinTokens(3), "Ann Example");

    // However long the reply, its words come back whole.
    const std::string longName(5000, 'n');
    ASSERT_EQ(Connect(Reply(("OK 12 tok " + longName).c_str())), 1);
    ASSERT_EQ(dialog_->GetTokenCount(), 4);
    EXPECT_EQ(dialog_->GetToken(3), longName);
}

// The site reads the program's requests in UTF-8 and answers in it: a member name with
// accents comes back in the program's own letters.
TEST_F(ConnectDialog, AnAccentedNameComesBackInTheProgramsLetters)
{
    ASSERT_EQ(Connect(Reply("OK 18 tok Zo\xC3\xAB M\xC3\xBCller")), 1);
    // Two UTF-8 bytes become one: C3 AB turns into EB, C3 BC into FC.
    EXPECT_EQ(dialog_->JoinTokens(3), "Zo\xEB M\xFCller");
}

TEST_F(ConnectDialog, NoUsableReplyIsAFailure)
{
    // An empty reply, an error status, a broken connection and a scheme other than HTTP all end
    // with 3. An empty address ends with 2, the same result as Cancel.
    EXPECT_EQ(Connect(Reply("")), 3);
    EXPECT_EQ(Connect(Address("Test/Status/404?text=OK+1+2+3")), 3);
    EXPECT_EQ(Connect(Address("Test/Cut/1")), 3);
    EXPECT_EQ(Connect("ftp://127.0.0.1/"), 3);
    EXPECT_EQ(Connect(""), 2);
}

TEST_F(ConnectDialog, CancelWinsOverALateAnswer)
{
    // The timer is set before Connect makes the dialog. That works because the lambda captures the
    // fixture and reads dialog_ when it fires, by which time DoModal is running.
    QTimer::singleShot(200, [this] { dialog_->WindowProc(WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(Connect(Address("Test/Silent")), 2);
    EXPECT_EQ(dialog_->GetTokenCount(), 0);
}

namespace {

class JoinDialog : public NetworkTest {
protected:
    // Types the three fields and clicks Join Now; answers the dialog's result, 0 while it stays open.
    int Join(const char* name, const char* email, const char* confirm)
    {
        // DoModal blocks, so the typing waits in a zero timer that fires inside the modal loop.
        // The initial -1 survives if the timer never runs, which keeps that apart from 0, the
        // dialog that stayed open.
        CRynNetworkJoinDlg dialog;
        dialog.Setup("%sAdmin/Join?lem=%s&als=%s", "%sWelcome/Reminder", Base());
        int result = -1;
        QTimer::singleShot(0, [&] {
            for (const auto& [id, text] : {std::pair{11868, name}, {11650, email}, {11867, confirm}})
                dialog.SetDlgItemText(id, text);
            dialog.WindowProc(WM_COMMAND, 11869, 0);
            // The outcome is taken before EndDialog below, so the IDCANCEL used for clearing up is
            // not mistaken for the dialog's own answer.
            result = dialog.isVisible() ? 0 : dialog.GetResult();
            if (dialog.isVisible())
                dialog.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        email_ = dialog.GetEmail();
        return result;
    }
    std::string email_;
};

} // namespace

TEST_F(JoinDialog, DetailsAreCheckedBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        const char* email;
        const char* confirm;
        int message;
    };
    // Each row passes the checks before its own: no name, no email, an email without "@" or
    // without a dot after it, and a confirmation that differs just in case.
    const Case cases[] = {
        {"", "a@b.org", "a@b.org", 10593},
        {"Cy", "", "", 10594},
        {"Cy", "cy at b.org", "cy at b.org", 10595},
        {"Cy", "cy@borg", "cy@borg", 10595},
        {"Cy", "cy@b.org", "CY@b.org", 10596},
    };
    for (const Case& c : cases) {
        // The host collects messages across calls; clearing them lets the comparison prove that
        // exactly one was shown for this row.
        host_.ids.clear();
        EXPECT_EQ(Join(c.name, c.email, c.confirm), 0) << c.name << c.email;
        EXPECT_EQ(host_.ids, std::vector<int>{c.message}) << c.name << c.email;
    }
    EXPECT_TRUE(server_.Requests().isEmpty());
}

TEST_F(JoinDialog, TheSiteDecidesWhoMayJoin)
{
    // The name belongs to a member already while the email is new, so the site refuses the name
    // and the dialog stays open.
    EXPECT_EQ(Join("Ann Example", "new@example.org", "new@example.org"), 0);
    EXPECT_EQ(host_.ids.back(), 10599);

    // A known email brings a question. No leaves the dialog open; Yes opens the reminder page
    // outside and ends the dialog with IDCANCEL.
    host_.answers = {kKepIdNo};
    EXPECT_EQ(Join("Cy", "ann@example.org", "ann@example.org"), 0);
    EXPECT_EQ(host_.ids.back(), 10598);
    host_.answers = {kKepIdYes};
    EXPECT_EQ(Join("Cy", "ann@example.org", "ann@example.org"), IDCANCEL);
    EXPECT_EQ(outside_, std::vector<std::string>{Base() + "Welcome/Reminder"});

    EXPECT_EQ(Join("Cy Young", "cy+1@example.org", "cy+1@example.org"), 0);
    EXPECT_EQ(host_.ids.back(), 10595);  // "+" is no letter of an email here
    EXPECT_EQ(Join("Cy Young", "cy@example.org", "cy@example.org"), IDOK);
    EXPECT_EQ(host_.ids.back(), 10600);
    EXPECT_EQ(email_, "cy@example.org");
    EXPECT_EQ(server_.Members().last().name, "Cy Young");
    // The address encodes "@" and the blank but leaves the dot as it is, unlike the login address,
    // which encodes dots too.
    EXPECT_EQ(server_.Requests().last().target, QByteArray("/Admin/Join?lem=cy%40example.org&als=Cy%20Young"));
}

TEST_F(JoinDialog, FieldsAreTrimmedAndLimited)
{
    CRynNetworkJoinDlg dialog;
    dialog.Setup("%sAdmin/Join?lem=%s&als=%s", "%sWelcome/Reminder", Base());
    ASSERT_TRUE(dialog.Create());
    auto* name = qobject_cast<QLineEdit*>(dialog.GetDlgItem(11868));
    auto* email = qobject_cast<QLineEdit*>(dialog.GetDlgItem(11650));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->maxLength(), 30);
    EXPECT_EQ(email->maxLength(), 100);
    // setText does not emit editingFinished, so the test emits it to set off the trimming.
    email->setText("cy@example.org  ");
    emit email->editingFinished();
    EXPECT_EQ(dialog.GetDlgItemText(11650), "cy@example.org");
    dialog.EndDialog(IDCANCEL);
}

TEST(DownloadActionDialog, NamesTheTypeAndPresetsTheChoice)
{
    KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
    CRynDownloadActDlg style;
    // The last argument presets the choice. Choice n is button 11736 + n, so 3 checks 11739 and a
    // click on 11738 gives 2.
    style.Setup("Jazz Waltz.vry", "Style", 10493, 3);
    ASSERT_TRUE(style.Create());
    EXPECT_EQ(style.GetFileTitle(), "Jazz Waltz");
    EXPECT_EQ(style.GetDlgItemText(11739), " Install Style");
    EXPECT_EQ(style.GetDlgItemText(11737), " Open Style");
    EXPECT_TRUE(style.IsDlgButtonChecked(11739));
    EXPECT_EQ(style.GetDlgItemText(11740), "This style has successfully downloaded.\nWhat do you want to do with it?");
    qobject_cast<QRadioButton*>(style.GetDlgItem(11738))->click();
    EXPECT_EQ(style.GetChoice(), 2);
    style.EndDialog(IDCANCEL);

    CRynDownloadActDlg song;
    song.Setup("My Song.vrs", "Song", 10492, 0);
    ASSERT_TRUE(song.Create());
    // A preset of 0 falls to the first choice.
    EXPECT_EQ(song.GetChoice(), 1);
    EXPECT_EQ(song.GetDlgItemText(11739), " Save Song To File");
    EXPECT_EQ(song.GetDlgItemText(11738), " Open Song In New Window");
    song.EndDialog(IDCANCEL);
}

TEST(DownloadActionDialog, FileNameTakesTheDisplaySettingsHeadingColour)
{
    KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
    // Colours carry red in the low byte, so 0x0000FF is pure red, and element 101 is the one that
    // gets it.
    KepGetWindowServices().displayColor = [](uint16_t element) -> uint32_t {
        return element == 101 ? 0x0000FF : 0xFFFFFFFF;
    };
    CRynDownloadActDlg song;
    song.Setup("My Song.vrs", "Song", 10492, 1);
    ASSERT_TRUE(song.Create());
    const QImage face = song.grab().toImage();
    // The services are shared by the whole program, so the hook is taken out once the picture is
    // drawn.
    KepGetWindowServices().displayColor = nullptr;
    int red = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (const QColor ink = face.pixelColor(x, y); ink.red() > 160 && ink.green() < 100 && ink.blue() < 100)
                ++red; // red ink, smoothed at the glyphs' edges
    song.EndDialog(IDCANCEL);
    EXPECT_GT(red, 10);
}
