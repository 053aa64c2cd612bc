/*
 * Checks CKepHelpLibrary, which reads a folder of HTML help pages and answers with pages, contents
 * lines, an index and a word search. The fixture writes a small help folder before each of its
 * tests and deletes it afterwards, and each of those tests loads its own library from there. The
 * last two tests need no folder: they call the parsing functions directly on literal text and file
 * names.
 */
#include "framework/help/KepHelpLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class KepHelpLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Removing the folder first clears what a run with the same id may have left if it ended
        // before TearDown.
        folder_ = fs::temp_directory_path() / ("kes-help-library-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // One link for each case the contents must sort out: a page in the folder, a title with an
        // entity, a path that climbs out of the folder, and a web address.
        Write(folder_ / "prog.html",
            "<html><head><title>Contents</title></head><body><h2>Getting Started</h2>"
            "<ul><li><a href=\"topic101.html\">Welcome</a></li></ul><h2>Dialogs</h2>"
            "<a href=\"topic2048.html\">Playing &amp; Level</a> <a href=\"../secret.html\">Out</a>"
            "<a href=\"http://example.org/x.html\">Web</a></body></html>");
        Write(folder_ / "topic101.html",
            "<html><head><title>Welcome</title><meta name=\"keywords\" content=\"start, first steps, welcome\"></head>"
            "<body><p>Start with a <b>song</b>. A song has tracks.</p></body></html>");
        Write(folder_ / "topic2048.html",
            "<html><head><title>Playing Level</title></head><body><p>The song plays at your level.</p></body></html>");
        // Repeats the title and text of topic2048 and is not linked from prog.html, so it can be
        // found only by reading the folder.
        Write(folder_ / "topic2049.html",
            "<html><head><title>Playing Level</title></head><body><p>The song plays at your level.</p></body></html>");
        Write(folder_ / "notes.txt", "not a page");
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(KepHelpLibraryTest, LoadsThePagesBesideTheHelpFileWithTheirTopicsAndContents)
{
    CKepHelpLibrary library;
    ASSERT_TRUE(library.Load((folder_ / "prog.html").string()));
    EXPECT_EQ(library.GetContentsFile(), "prog.html");
    // prog.html and the three topic pages, linked or not; notes.txt does not count.
    ASSERT_EQ(library.GetPages().size(), 4u);
    EXPECT_EQ(library.GetTopicFile(101), "topic101.html");
    EXPECT_EQ(library.GetTopicFile(2048), "topic2048.html");
    EXPECT_EQ(library.GetTopicFile(2049), "topic2049.html");
    EXPECT_EQ(library.GetTopicFile(2050), "");
    // 0 means "no topic", and prog.html has no topic number, so asking for 0 must not return it.
    EXPECT_EQ(library.GetTopicFile(0), "");
    // Headings, then the pages under them; links that leave the folder or the site are no pages.
    const auto& contents = library.GetContents();
    // Two headings and two links in page order: 0 Getting Started, 1 Welcome, 2 Dialogs, 3 Playing
    // & Level. Headings have level 0 and the pages under them level 1.
    ASSERT_EQ(contents.size(), 4u);
    EXPECT_EQ(contents[0].title, "Getting Started");
    EXPECT_EQ(contents[0].level, 0);
    EXPECT_EQ(contents[1].file, "topic101.html");
    EXPECT_EQ(contents[3].title, "Playing & Level");
    EXPECT_EQ(contents[3].level, 1);
}

TEST_F(KepHelpLibraryTest, AMissingHelpFileLoadsNothing)
{
    CKepHelpLibrary library;
    EXPECT_FALSE(library.Load((folder_ / "other.html").string()));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_TRUE(library.GetPages().empty());
}

// Two topics that share one text (topic2048 and topic2049) give one index line.
TEST_F(KepHelpLibraryTest, IndexListsTitlesAndKeywordsOnceWithoutTheContentsPage)
{
    CKepHelpLibrary library;
    ASSERT_TRUE(library.Load((folder_ / "prog.html").string()));
    std::vector<std::string> terms;
    for (const KepHelpIndexEntry& entry : library.GetIndex())
        terms.push_back(entry.term + ">" + entry.file);
    // The order ignores case, or "first steps" would come after the capitals. The keyword
    // "welcome" folds into the title "Welcome", which keeps its spelling.
    EXPECT_EQ(terms, (std::vector<std::string>{"first steps>topic101.html", "Playing Level>topic2048.html",
                         "start>topic101.html", "Welcome>topic101.html"}));
}

TEST_F(KepHelpLibraryTest, SearchFindsPagesWithEveryWordMostMentionsFirst)
{
    CKepHelpLibrary library;
    ASSERT_TRUE(library.Load((folder_ / "prog.html").string()));
    const auto titles = [&](std::string_view query) {
        std::vector<std::string> found;
        for (const KepHelpPage* page : library.Search(query))
            found.push_back(page->title);
        return found;
    };
    // Welcome mentions "song" twice and Playing Level once, which decides the order. The twin page
    // topic2049 adds no second result.
    EXPECT_EQ(titles("SONG"), (std::vector<std::string>{"Welcome", "Playing Level"}));
    EXPECT_EQ(titles("song level"), (std::vector<std::string>{"Playing Level"}));
    EXPECT_EQ(titles("tracks"), (std::vector<std::string>{"Welcome"}));
    // Tags are no text.
    EXPECT_TRUE(titles("<b>").empty());
    // A query without words gives nothing, although every page would trivially contain all of its
    // words.
    EXPECT_TRUE(titles("   ").empty());
}

TEST(KepHelpPageTest, ParsesTitleKeywordsAndPlainText)
{
    // Upper-case tags and attribute names count too, the empty keywords around the last commas are
    // dropped, and line breaks, runs of spaces and &nbsp; each become one space.
    const KepHelpPage page = CKepHelpLibrary::ParsePage(
        "<HTML><HEAD><TITLE>Note &lt;Names&gt;</TITLE><META NAME=\"Keywords\" CONTENT=\"sharps, flats,, \"></HEAD>"
        "<BODY><h1>Note Names</h1>\n<p>Sharps&nbsp;or   flats.</p></BODY></HTML>");
    EXPECT_EQ(page.title, "Note <Names>");
    EXPECT_EQ(page.keywords, (std::vector<std::string>{"sharps", "flats"}));
    EXPECT_EQ(page.text, "Note Names Sharps or flats.");
}

TEST(KepHelpPageTest, TopicNumbersComeOnlyFromTopicPageNames)
{
    // The name must be lower-case "topic", then digits alone, then ".html". 99999999999 does not
    // fit in 32 bits (at most 4294967295) and gives 0 rather than a wrapped number.
    const std::pair<const char*, uint32_t> cases[] = {{"topic2105.html", 2105}, {"topic.html", 0}, {"topic12a.html", 0},
        {"Topic5.html", 0}, {"topic5.htm", 0}, {"topic99999999999.html", 0}, {"welcome.html", 0}};
    for (const auto& [file, topic] : cases)
        EXPECT_EQ(CKepHelpLibrary::TopicOfFile(file), topic) << file;
}

} // namespace
