/*
 * Checks which help topic CHelpManager gives for a dialog, a zone or a menu command, and that the
 * help pages in the source tree cover those topics. The first two tests compare single lookups
 * with tables of expected numbers, where 0 stands for no topic. The last one sweeps many dialog
 * and context ids through the same lookups and takes the topics it gets to a CKepHelpLibrary
 * loaded from the resources folder. A new topic number therefore needs a page there as well.
 */
#include "app/shell/HelpManager.h"

#include "common/VrxRegistry.h"
#include "framework/help/KepHelpLibrary.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Two levels above the test data folder. The macro must not end in a slash: the first parent_path
// would strip only that, and the root would lie one level too deep.
const fs::path kSourceRoot = fs::path(KES_TEST_DATA).parent_path().parent_path();

TEST(HelpManagerTest, DialogTopicsFollowTheHelpContextWhereTheTableSaysSo)
{
    CHelpManager help("kestrova");
    struct Case {
        uint32_t dialog;
        uint16_t context;
        uint32_t topic;
    };
    // Dialog 8496 gives 2047 for context 0 but 2046 for 1 and 7, while 4352 gives 1001 whatever
    // the context. Dialog 4363 answers only for some contexts: 101 gives 1002, 0 gives none.
    const Case cases[] = {
        {4352, 0, 1001}, {4352, 9, 1001}, {8496, 0, 2047}, {8496, 1, 2046}, {8496, 7, 2046},
        {4363, 101, 1002}, {4363, 204, 2004}, {4363, 0, 0}, {4364, 4, 1014}, {4364, 5, 0},
        {8448, 0, 2021}, {8448, 3, 2022}, {8470, 0, 0}, {8470, 2, 2073}, {8539, 0, 2105},
        {24833, 0, 4001}, {8512, 0, 0}, {8499, 0, 0}, {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(help.GetDialogTopic(c.dialog, c.context), c.topic) << c.dialog << "/" << c.context;
}

TEST(HelpManagerTest, ZonesCommandsAndWindowName)
{
    CHelpManager help("kestrova");
    // Zone 0 leads to topic 299, yet 299 taken as a zone leads nowhere, so the two kinds of number
    // must not be mixed.
    const std::pair<uint16_t, uint32_t> zones[] = {{0, 299}, {101, 201}, {201, 202}, {202, 203}, {203, 204},
        {204, 205}, {205, 0}, {299, 0}};
    for (const auto& [zone, topic] : zones)
        EXPECT_EQ(help.GetZoneTopic(zone), topic) << zone;

    const std::tuple<int, bool, uint32_t, uint64_t> commands[] = {{58547, true, 15, 102}, {58548, true, 15, 101},
        {58544, true, 1, 0}, {58545, true, 2, 0}, {58546, true, 3, 0}, {58549, false, 0, 0}};
    for (const auto& [id, known, command, data] : commands) {
        // Fresh zeros for each row keep the answer of the row before from passing for this one.
        // For the unknown id 58549 they are also the expected values.
        uint32_t askedCommand = 0;
        uint64_t askedData = 0;
        EXPECT_EQ(help.GetHelpFileCommand(askedCommand, askedData, id), known) << id;
        EXPECT_EQ(askedCommand, command) << id;
        EXPECT_EQ(askedData, data) << id;
    }
    EXPECT_EQ(help.GetWindowName(), "Main");
    EXPECT_EQ(help.GetHelpFileName(), "kestrova.html");
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the address begins with this prefix.
    EXPECT_EQ(CHelpManager::GetVideoToursAddress().rfind(VrxGetWebBase(false) + "/video_", 0), 0u);
    EXPECT_EQ(CHelpManager::GetVideoToursAddress().substr(CHelpManager::GetVideoToursAddress().size() - 5), ".aspx");
}

// Every topic that a dialog, page or zone asks for has its page among the installed ones, and
// the contents page leads only to pages that exist.
TEST(HelpManagerTest, InstalledHelpHasAPageForEveryTopicInUse)
{
    CHelpManager help("kestrova");
    CKepHelpLibrary library;
    ASSERT_TRUE(library.Load((kSourceRoot / "app/resources/help/kestrova.html").string()));
    // 101 and 102 are the data values that commands 58548 and 58547 hand over in the test above.
    std::vector<uint32_t> topics = {help.GetZoneTopic(0), 101, 102};
    for (const uint16_t zone : {101, 201, 202, 203, 204})
        topics.push_back(help.GetZoneTopic(zone));
    // Every dialog and page of the program, the ones to come included, and the forms there are.
    std::vector<uint32_t> dialogs = {24832, 24833};
    for (uint32_t id = 4352; id <= 4380; ++id)
        dialogs.push_back(id);
    for (uint32_t id = 8448; id <= 8545; ++id)
        dialogs.push_back(id);
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "app/resources/dialogs")) {
        // The file name must begin with a number, because stoul throws on anything else. A form
        // that also lies in the ranges above is merely looked up twice.
        if (entry.path().extension() == ".ui")
            dialogs.push_back(static_cast<uint32_t>(std::stoul(entry.path().stem().string())));
    }
    for (const uint32_t dialog : dialogs) {
        for (const uint16_t context : {0, 1, 2, 3, 4, 101, 201, 202, 203, 204}) {
            // Most combinations may have no topic of their own, so a zero is skipped and does not
            // count as a missing page.
            if (const uint32_t topic = help.GetDialogTopic(dialog, context); topic != 0)
                topics.push_back(topic);
        }
    }
    for (const uint32_t topic : topics) {
        const std::string file = library.GetTopicFile(topic);
        EXPECT_FALSE(file.empty()) << "no page for topic " << topic;
        if (const KepHelpPage* page = library.FindPage(file)) {
            EXPECT_FALSE(page->title.empty()) << file;
        }
    }
    for (const KepHelpContentsLine& line : library.GetContents()) {
        // A contents line without a file leads to no page and has nothing to look up.
        if (!line.file.empty()) {
            EXPECT_NE(library.FindPage(line.file), nullptr) << line.file;
        }
    }
}

} // namespace
