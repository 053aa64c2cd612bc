/*
 * Drives the transfer dialogs from outside. The download tests run a real modal dialog against the
 * fixture's server_, then compare three things: the dialog's result and names, the requests the
 * server saw, and the message ids and texts that host_ collected. The upload test needs no server:
 * it opens the dialog over a small owner window, feeds it progress and reads back the bar
 * position, the repaint count and the command the owner receives.
 */
#include "music/network/KepDownloadDlg.h"
#include "music/network/KepUploadDlg.h"
#include "platform/net/VrxHttpSocket.h"
#include "platform/shell/MemoryFile.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMessageTarget.h"

#include "NetworkFixture.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

using nettest::NetworkTest;

namespace {

// Setup gets the address of this table, so it stands at namespace scope and outlives each dialog
// made here.
const CKepDownloadDlg::TypeTable kTypes{{"vrs", "Song"}, {"vry", "Style"}};

class DownloadDialog : public NetworkTest {
protected:
    // Each call replaces dialog_ with a new one and returns when the modal loop ends. Getters
    // called afterwards therefore describe the latest download only.
    int Download(const std::string& address, const std::string& cookie = {})
    {
        dialog_ = std::make_unique<CKepDownloadDlg>();
        dialog_->Setup(address, "127.0.0.1", cookie, &kTypes);
        return dialog_->DoModal();
    }
    std::string Body() const
    {
        CMemoryFile file;
        EXPECT_TRUE(dialog_->TakeBody(file));
        return file.Bytes();
    }
    std::unique_ptr<CKepDownloadDlg> dialog_;
};

} // namespace

TEST_F(DownloadDialog, AnAddressEndingInASongNameNeedsNoHeadRequest)
{
    dialog_ = std::make_unique<CKepDownloadDlg>();
    dialog_->Setup(Address("Publication/Download/My%20Song.vrs"), "here", {}, &kTypes);
    EXPECT_FALSE(dialog_->IsHeadFirst());
    EXPECT_EQ(dialog_->GetTypeName(), "Song");
    EXPECT_EQ(dialog_->GetFileTitle(), "My Song");

    // The checks above read a dialog that was set up but never run; this call throws it away and
    // makes the transfer with a new one.
    EXPECT_EQ(Download(Address("Publication/Download/small.vrs")), IDOK);
    EXPECT_EQ(Body(), Song("small.vrs").toStdString());
    EXPECT_EQ(dialog_->GetFileName(), "small.vrs");
    // A single request for the whole transfer shows that no HEAD went ahead of the GET.
    EXPECT_EQ(server_.Requests().size(), 1);
    EXPECT_TRUE(host_.ids.empty());
}

TEST_F(DownloadDialog, ANumberedLinkAsksForTypeAndNameFirst)
{
    ASSERT_EQ(Download(Address("Member/Download/2"), "UserToken=" + server_.Members()[0].token.toStdString()),
              IDCANCEL);
    // Without a token the site refuses members' downloads.
    EXPECT_EQ(host_.ids, std::vector<int>{6250});

    // The credential check gives the token.
    const_cast<KesCommunityServer::Member&>(server_.Members()[0]).token = "tok";
    EXPECT_EQ(Download(Address("Member/Download/2"), "UserToken=tok"), IDOK);
    EXPECT_EQ(dialog_->GetTypeName(), "Style");
    EXPECT_EQ(dialog_->GetFileName(), "small.vry");
    EXPECT_EQ(Body(), Song("small.vry").toStdString());
    const auto& requests = server_.Requests();
    ASSERT_GE(requests.size(), 2);
    // Counted from the end, because the list may also hold what the refused download sent before.
    EXPECT_EQ(requests[requests.size() - 2].method, "HEAD");
    EXPECT_EQ(requests.last().method, "GET");
    EXPECT_EQ(requests.last().headers.value("cookie"), "UserToken=tok");
}

TEST_F(DownloadDialog, NamesFromTheServerBecomePlainFileNames)
{
    struct Case {
        const char* name;
        const char* fileName;
    };
    // Quotes around the name come off and only the last path part stays. A name with nothing
    // usable left, such as ".." or an empty one, becomes "file.vrs".
    const Case cases[] = {
        {"\"My Song.vrs\"", "My Song.vrs"},
        {"../../.config/autostart/evil.vrs", "evil.vrs"},
        {"\"..\"", "file.vrs"},
        {"", "file.vrs"},
    };
    for (const Case& c : cases) {
        // The name is percent-encoded so that its quotes, slashes and spaces reach the server as
        // one query value.
        const std::string address = Address("Test/Disposition?name=") + QUrl::toPercentEncoding(c.name).toStdString();
        EXPECT_EQ(Download(address), IDOK) << c.name;
        EXPECT_EQ(dialog_->GetFileName(), c.fileName) << c.name;
    }
}

TEST_F(DownloadDialog, FailuresAreToldAndHandNothingOut)
{
    struct Case {
        std::string address;
        int message;
        const char* text;  // part of the message's fields
    };
    const Case cases[] = {
        {Address("Publication/Download/missing.vrs"), 0, "Code: 404 Not Found"},
        {Address("Test/Disposition?type=application/octet-stream"), 6250, ""},
        {Address("Test/Disposition?type=text/plain"), 6250, ""},
        {Address("Test/Cut/1"), 6274, "|RR-"},
        {"ftp://127.0.0.1/small.vrs", 6273, ""},
    };
    for (const Case& c : cases) {
        // host_ keeps adding to its lists, so both are emptied before each case; otherwise the
        // count of one below would fail from the second case on.
        host_.ids.clear();
        host_.texts.clear();
        EXPECT_EQ(Download(c.address), IDCANCEL) << c.address;
        ASSERT_EQ(host_.ids.size(), 1u) << c.address;
        EXPECT_EQ(host_.ids[0], c.message) << c.address;
        // An empty text is found at position 0 of any string, so those rows check the id alone.
        EXPECT_NE(host_.texts[0].find(c.text), std::string::npos) << host_.texts[0];
    }
    // A server that takes the request and never answers: the time-out is told with its code.
    CVrxHttpSocket::SetLimits(200, 16 * 1024 * 1024);
    host_.ids.clear();
    host_.texts.clear();
    EXPECT_EQ(Download(Address("Test/Silent/song.vrs")), IDCANCEL);
    // The limits are set on the class and not on one socket. Without this line the short time-out
    // would stay in force for the tests that follow.
    CVrxHttpSocket::SetLimits(30000, 16 * 1024 * 1024);
    EXPECT_EQ(host_.ids, std::vector<int>{6274});
    EXPECT_NE(host_.texts.at(0).find("|RT-0"), std::string::npos) << host_.texts[0];
}

TEST_F(DownloadDialog, CancelDuringTheTransferEndsQuietly)
{
    // The timer is started before Download makes the dialog. The lambda holds the fixture and
    // reads dialog_ only when it fires, by which time the modal loop is running on the new dialog.
    QTimer::singleShot(300, [this] { dialog_->WindowProc(WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(Download(Address("Test/Silent/song.vrs")), IDCANCEL);
    EXPECT_TRUE(host_.ids.empty());
}

namespace {
class Owner : public QWidget, public KepMessageTarget {
public:
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        return 0;
    }
    std::vector<WPARAM> commands;
};
} // namespace

TEST(UploadDialog, TheFirstQuarterOfTheProgressFillsThreeQuartersOfTheBar)
{
    KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
    Owner owner;
    CKepUploadDlg dialog;
    ASSERT_TRUE(dialog.Open("Song", "My Song", "Vorlane Network", 25, 75, &owner));
    // Open's 25 and 75 bend the scale: up to 25 percent each step counts threefold, so 10 gives 10
    // * 75 / 25 = 30. The other 75 percent share the last 25 points, so 50 gives 75 + 25 * 25 / 75
    // = 83, rounded down. Amounts over the total stay at 100.
    for (const auto& [amount, expected] : {std::pair{0, 0}, {10, 30}, {25, 75}, {50, 83}, {100, 100}, {150, 100}})
        EXPECT_EQ(dialog.ScalePercent(amount, 100), expected) << amount;
    dialog.SetProgress(10, 100);
    dialog.SetProgress(10, 100);
    EXPECT_EQ(dialog.GetPosition(), 30);
    // The second call brings the same position, 30, and must not paint again.
    EXPECT_EQ(dialog.GetRepaintCount(), 1);

    // Cancel asks the owner; the dialog stays until the owner closes it.
    dialog.WindowProc(WM_COMMAND, IDCANCEL, 0);
    KepDeliverPosted();
    // The command value carries 1 in its low 16 bits and 1176 above them. It is read after
    // KepDeliverPosted, so that a posted command has arrived.
    EXPECT_EQ(owner.commands, std::vector<WPARAM>{1 | (1176u << 16)});
    EXPECT_TRUE(dialog.IsOpen());
    dialog.Close();
    EXPECT_FALSE(dialog.IsOpen());
    ASSERT_TRUE(dialog.Open("Style", "Jazz", "Vorlane Network", 25, 75, &owner));
    // The same dialog object is opened again, and the 30 left from the first run must be gone.
    EXPECT_EQ(dialog.GetPosition(), 0);
    dialog.Close();
}
