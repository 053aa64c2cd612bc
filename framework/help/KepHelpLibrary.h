#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One installed help page: its file (without folder), title, index terms and plain text.
struct KepHelpPage {
    std::string file;
    std::string title;
    uint32_t topic = 0; // the topic number of a page named "topic<N>.html", else 0
    std::vector<std::string> keywords;
    std::string text;
};

// A line of the table of contents: a heading (no file) or a page under the last heading.
struct KepHelpContentsLine {
    std::string title;
    std::string file;
    int level = 0;
};

struct KepHelpIndexEntry {
    std::string term;
    std::string file;
};

// The help pages installed with the program: the folder of the help file, which is the
// contents page, and every page beside it. Texts are UTF-8 as the pages are written.
class CKepHelpLibrary {
public:
    // Reads the help file and the pages of its folder; false (and nothing loaded) when the
    // help file cannot be read.
    bool Load(const std::string& helpFile);
    bool IsLoaded() const { return !contentsFile_.empty(); }
    const std::string& GetFolder() const { return folder_; }
    // The file name of the contents page.
    const std::string& GetContentsFile() const { return contentsFile_; }
    const std::vector<KepHelpPage>& GetPages() const { return pages_; }
    const std::vector<KepHelpContentsLine>& GetContents() const { return contents_; }
    // The file of a topic number; empty when no page has it.
    std::string GetTopicFile(uint32_t topic) const;
    const KepHelpPage* FindPage(std::string_view file) const;
    // Every title and keyword with its page, sorted without regard to case; a term once per page
    // title.
    std::vector<KepHelpIndexEntry> GetIndex() const;
    // The pages holding every word of the query (without regard to case), the most mentions
    // first, one per title; none for an empty query.
    std::vector<const KepHelpPage*> Search(std::string_view query) const;

    // The parts of a page's HTML the library uses.
    static KepHelpPage ParsePage(std::string_view html);
    static std::vector<KepHelpContentsLine> ParseContents(std::string_view html);
    // The topic number of a file name "topic<N>.html"; 0 for any other name.
    static uint32_t TopicOfFile(std::string_view file);

private:
    std::string folder_;
    std::string contentsFile_;
    std::vector<KepHelpPage> pages_;
    std::vector<KepHelpContentsLine> contents_;
};
