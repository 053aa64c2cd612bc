// The help the installation ships: a page for every topic the program can ask for, every
// link of every page leading somewhere, and the contents page leading to every page.
#include "app/shell/HelpManager.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(KES_TEST_DATA).parent_path().parent_path();
const fs::path kHelp = kSourceRoot / "app/resources/help";

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::string> Pages()
{
    std::map<std::string, std::string> pages;
    for (const auto& entry : fs::directory_iterator(kHelp)) {
        if (entry.path().extension() == ".html")
            pages[entry.path().filename().string()] = ReadText(entry.path());
    }
    return pages;
}

// Every value of an attribute in a page: href="..." or src="...", in any letter case.
// A plain scan rather than std::regex, whose inlined matcher GCC's sanitizer builds report as
// reading uninitialised state.
std::vector<std::string> Attributes(const std::string& html, const char* name)
{
    std::string lower(html);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string key(name);
    std::vector<std::string> values;
    for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(lower[at - 1])) || lower[at - 1] == '_'))
            continue;
        size_t i = lower.find_first_not_of(" \t\r\n", at + key.size());
        if (i == std::string::npos || lower[i] != '=')
            continue;
        i = lower.find_first_not_of(" \t\r\n", i + 1);
        if (i == std::string::npos || lower[i] != '"')
            continue;
        const size_t end = html.find('"', i + 1);
        if (end == std::string::npos)
            break;
        values.push_back(html.substr(i + 1, end - i - 1));
    }
    return values;
}

// Every topic the program can ask its help for: each dialog and page in every help context
// it gives (the dialogs that have forms, the ranges of dialog ids and whatever new ones
// answer), each zone, and the topics of the Help menu's commands.
std::set<uint32_t> TopicsInUse()
{
    CHelpManager help("kestrova");
    std::set<uint32_t> topics;
    std::set<uint32_t> dialogs;
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "app/resources/dialogs")) {
        if (entry.path().extension() == ".ui")
            dialogs.insert(uint32_t(std::stoul(entry.path().stem().string())));
    }
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
        dialogs.insert(id);
    for (const uint32_t dialog : dialogs) {
        for (const uint16_t context : {0, 1, 2, 3, 4, 5, 6, 7, 8, 101, 201, 202, 203, 204}) {
            if (const uint32_t topic = help.GetDialogTopic(dialog, context); topic != 0)
                topics.insert(topic);
        }
    }
    for (uint32_t zone = 0; zone <= 0xFFFF; ++zone) {
        if (const uint32_t topic = help.GetZoneTopic(uint16_t(zone)); topic != 0)
            topics.insert(topic);
    }
    for (int command = 58528; command <= 58559; ++command) {
        uint32_t kind = 0;
        uint64_t data = 0;
        if (help.GetHelpFileCommand(kind, data, command) && kind == kKepHelpTopic)
            topics.insert(uint32_t(data));
    }
    return topics;
}

TEST(HelpPages, EveryTopicInUseHasAPageWithATitle)
{
    const std::map<std::string, std::string> pages = Pages();
    const std::set<uint32_t> topics = TopicsInUse();
    EXPECT_GT(topics.size(), 100u);
    for (const uint32_t topic : topics) {
        const std::string file = "topic" + std::to_string(topic) + ".html";
        const auto page = pages.find(file);
        if (page == pages.end()) {
            ADD_FAILURE() << "no page " << file << " for topic " << topic;
            continue;
        }
        EXPECT_NE(page->second.find("<title>"), std::string::npos) << file;
        EXPECT_EQ(page->second.find("<title></title>"), std::string::npos) << file;
    }
}

// The numbers of the topics the tutorials library holds ("#topic <number> | ..." lines).
std::set<std::string> TutorialTopics()
{
    std::set<std::string> topics;
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "content/tutorials/topics")) {
        std::istringstream lines(ReadText(entry.path()));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("#topic ", 0) == 0)
                topics.insert(line.substr(7, line.find(' ', 7) - 7));
        }
    }
    return topics;
}

TEST(HelpPages, EveryLinkAndPictureResolves)
{
    const std::map<std::string, std::string> pages = Pages();
    const std::set<std::string> tutorials = TutorialTopics();
    for (const auto& [file, html] : pages) {
        std::vector<std::string> targets = Attributes(html, "href");
        for (const std::string& source : Attributes(html, "src"))
            targets.push_back(source);
        for (const std::string& target : targets) {
            if (target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0 || target.rfind("mailto:", 0) == 0)
                continue;
            // A request to the program: help at start-up off, or a tutorials topic it has.
            if (target.rfind("request:", 0) == 0) {
                const std::string request = target.substr(8);
                EXPECT_TRUE(request == "65535" || tutorials.count(request) == 1)
                    << file << " asks for " << target << ", which the program does not have";
                continue;
            }
            const size_t hash = target.find('#');
            const std::string path = target.substr(0, hash);
            const std::string anchor = hash == std::string::npos ? std::string() : target.substr(hash + 1);
            EXPECT_EQ(path.find(".."), std::string::npos) << file << " leads out of the help: " << target;
            const fs::path resolved = path.empty() ? kHelp / file : kHelp / path;
            if (!fs::is_regular_file(resolved)) {
                ADD_FAILURE() << file << " links to " << target << ", which is not there";
                continue;
            }
            if (!anchor.empty()) {
                const std::string linked = ReadText(resolved);
                EXPECT_TRUE(linked.find("id=\"" + anchor + "\"") != std::string::npos
                    || linked.find("name=\"" + anchor + "\"") != std::string::npos)
                    << file << " links to " << target << ", which has no such place";
            }
        }
    }
}

TEST(HelpPages, TheContentsPageLeadsToEveryPage)
{
    const std::map<std::string, std::string> pages = Pages();
    ASSERT_EQ(pages.count("kestrova.html"), 1u);
    std::set<std::string> linked;
    for (const std::string& target : Attributes(pages.at("kestrova.html"), "href"))
        linked.insert(target.substr(0, target.find('#')));
    for (const auto& [file, html] : pages) {
        if (file != "kestrova.html") {
            EXPECT_EQ(linked.count(file), 1u) << "the contents page does not lead to " << file;
            // And every page leads back to the contents.
            EXPECT_NE(html.find("href=\"kestrova.html\""), std::string::npos) << file;
        }
    }
}

} // namespace
