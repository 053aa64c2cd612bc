#include "framework/app/KepFaultReport.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

} // namespace
