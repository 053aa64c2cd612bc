#include "framework/app/KepFaultReport.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/document/KepDoc.h"
#include "platform/ui/VrxMessageBox.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(FaultReportTest, EveryValueOfTheAddressIsPercentEncoded)
{
    struct Case {
        const char* text;
        const char* encoded;
    };
    for (const Case& c : {Case{"C0000005@1028021", "C0000005%401028021"}, Case{"a&b=c", "a%26b%3Dc"},
             Case{"1028021,1034005", "1028021%2C1034005"}, Case{"x y\n", "x%20y%0A"}, Case{"-._~", "-._~"},
             Case{"\xC3\xA9", "%C3%A9"}}) {
        EXPECT_EQ(KepPercentEncode(c.text), c.encoded) << c.text;
    }
    EXPECT_EQ(KepFaultReportUrl("https://example.org/fault", "A12@3", "Kestrova", "3A", "7", "&cst=evil"),
        "https://example.org/fault?err=A12%403&iid=Kestrova&bvr=3A&eid=7&cst=%26cst%3Devil");
}

TEST(FaultReportTest, LongAddressIsCutOutsideAnEscape)
{
    const std::string url = KepFaultReportUrl("https://e/f", "E", "I", "B", "P", std::string(2000, ','));
    ASSERT_LE(url.size(), 1024U);
    const size_t percent = url.rfind('%');
    EXPECT_EQ(percent + 3, url.size()) << "the last escape is whole";
}

TEST(FaultReportTest, RecoveryCopiesTakeTheNextFreeNumberAndNeverReplaceEarlierOnes)
{
    const fs::path folder = KesTestHome() / ("kes-recovery-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (int number : {1, 2, 3})
        std::ofstream(folder / ("_Recovery" + std::to_string(number) + ".vrs")) << "an earlier recovery copy";
    EXPECT_EQ(KepReserveRecoveryPath(folder.string(), "vrs"), (folder / "_Recovery4.vrs").string());
    EXPECT_EQ(KepReserveRecoveryPath(folder.string(), "vrs"), (folder / "_Recovery5.vrs").string());
    // With the 99 numbers taken the copy takes the next one rather than overwrite number 99.
    for (int number = 6; number <= 99; ++number)
        std::ofstream(folder / ("_Recovery" + std::to_string(number) + ".vrs")) << "an earlier recovery copy";
    EXPECT_EQ(KepReserveRecoveryPath(folder.string(), "vrs"), (folder / "_Recovery100.vrs").string());
    std::ifstream earlier(folder / "_Recovery99.vrs");
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "an earlier recovery copy");
    EXPECT_EQ(KepReserveRecoveryPath((folder / "missing").string(), "vrs"), "");
    fs::remove_all(folder);
}

// An application whose installation number is known, whose messages go to a file, and
// whose recovery save can itself crash.
class FaultApp : public CKepApp {
public:
    FaultApp(std::string messages, bool crashInSave, bool realBox = false)
        : CKepApp("Kestrova Test"), messages_(std::move(messages)), crashInSave_(crashInSave), realBox_(realBox)
    {
    }
    std::string GetInstallationNumber() const override { return "KT-2026-0042-7781-93550"; }
    // The report's own box, shown even while start-up collects the other boxes.
    int ShowPlainMessage(const std::string& prompt, unsigned type) override
    {
        std::ofstream(messages_, std::ios::app) << prompt << "\n--\n";
        return realBox_ ? CKepApp::ShowPlainMessage(prompt, type) : kKepIdNo;
    }
    bool SaveRecoveryCopy(std::string& path) override
    {
        if (crashInSave_)
            std::raise(SIGSEGV);
        path.clear();
        return false;
    }

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }

private:
    std::string messages_;
    bool crashInSave_;
    bool realBox_;
};

// The report's message names the installation by its number (cut at 19 characters), and a
// crash inside the recovery save still shows one report, with the first fault's code.
TEST(FaultReportTest, MessageCarriesTheInstallationNumberAndTheFirstFaultOfTwo)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        bool crashInSave;
        const char* name;
    };
    for (const Case& c : {Case{false, "one"}, Case{true, "two"}}) {
        const fs::path messages = KesTestHome() / ("kes-fault-" + std::to_string(::getpid()) + c.name + ".txt");
        fs::remove(messages);
        EXPECT_EXIT(
            {
                FaultApp app(messages.string(), c.crashInSave);
                EnableFaultReport();
                AssertFail(77);
            },
            ::testing::ExitedWithCode(3), "")
            << c.name;
        std::ifstream in(messages);
        std::stringstream text;
        text << in.rdbuf();
        const std::string shown = text.str();
        EXPECT_NE(shown.find("Error Code :  A77@"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Installation :  KT-2026-0042-7781-9\n"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("C0000005"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("--", shown.find("--") + 2), std::string::npos) << "one report: " << shown;
        fs::remove(messages);
    }
}

// A fault while a message box is open still shows the report's box, over the open one, and
// its text does not claim the web form is open before the user chose to open it.
TEST(FaultReportTest, AFaultWhileAMessageBoxIsOpenShowsTheReport)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const fs::path messages = KesTestHome() / ("kes-fault-box-" + std::to_string(::getpid()) + ".txt");
    fs::remove(messages);
    EXPECT_EXIT(
        {
            FaultApp app(messages.string(), false, true);
            EnableFaultReport();
            // The report's box answers Yes and No; the open box only OK. No is chosen.
            auto* watch = new QTimer;
            QObject::connect(watch, &QTimer::timeout, [&messages] {
                QWidget* box = QApplication::activeModalWidget();
                if (auto* no = box != nullptr ? box->findChild<QPushButton*>("2") : nullptr) {
                    std::ofstream(messages, std::ios::app) << "report box shown\n";
                    no->click();
                }
            });
            watch->start(10);
            QTimer::singleShot(50, [] { AssertFail(79); });
            VrxMessageBoxRequest open;
            open.text = "A box that is open when the fault happens.";
            VrxMessageBoxEx(open);
        },
        ::testing::ExitedWithCode(3), "");
    std::ifstream in(messages);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Error Code :  A79@"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("report box shown"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("just opened"), std::string::npos) << text.str();
    fs::remove(messages);
}

// A fault while the program starts, when its other boxes are collected for later, still
// shows the report before the program ends.
TEST(FaultReportTest, AFaultDuringStartUpIsReportedAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const fs::path messages = KesTestHome() / ("kes-fault-start-" + std::to_string(::getpid()) + ".txt");
    fs::remove(messages);
    EXPECT_EXIT(
        {
            FaultApp app(messages.string(), false);
            EnableFaultReport();
            app.DeferMessageBoxes(true);
            AssertFail(78);
        },
        ::testing::ExitedWithCode(3), "");
    std::ifstream in(messages);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Error Code :  A78@"), std::string::npos) << text.str();
    fs::remove(messages);
}

// The error code names the function the fault happened in, not the report's own handlers.
TEST(FaultReportTest, ErrorCodeNamesTheFunctionThatFaulted)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        bool crash;
        const char* code;
    };
    for (const Case& c : {Case{false, "A77@1028021\n"}, Case{true, "C0000005@1028021\n"}}) {
        const fs::path messages = KesTestHome() / ("kes-fault-code-" + std::to_string(::getpid()) + ".txt");
        fs::remove(messages);
        EXPECT_EXIT(
            {
                FaultApp app(messages.string(), false);
                EnableFaultReport();
                CVrxTraceScope outer(1001, 7);
                CVrxTraceScope faulted(1028, 21);
                if (c.crash)
                    std::raise(SIGSEGV);
                else
                    AssertFail(77);
            },
            ::testing::ExitedWithCode(3), "")
            << c.code;
        std::ifstream in(messages);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find(std::string("Error Code :  ") + c.code), std::string::npos) << text.str();
        fs::remove(messages);
    }
}

} // namespace
