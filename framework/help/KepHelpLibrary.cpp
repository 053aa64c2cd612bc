/*
 * Turns a folder of HTML help pages into plain text that can be listed and searched, by looking
 * for a few tags rather than parsing the markup in full. Load reads the contents page and then the
 * pages beside it, passing them through ParseContents and ParsePage. Both find tags in a
 * lower-cased copy and cut their results from the original at the same offsets. Afterwards the
 * lookups, the index and the search answer from the page list, which Load leaves sorted by file
 * name. Page pointers they hand out point into that list, so another Load makes them invalid.
 */
#include "framework/help/KepHelpLibrary.h"

#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kFileId = 9260;
// A help page is a short text; anything larger is not one of ours.
constexpr std::uintmax_t kMaxPageBytes = 1 << 20;

// Changes single bytes, so the result is exactly as long as the input. Element, ParsePage and
// Attribute depend on this when they use an offset found in the lower-cased text on the original.
std::string Lower(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 6);
    std::string result(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which UTF-8 bytes above 127 are where char is signed.
    std::transform(result.begin(), result.end(), result.begin(),
        [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return result;
}

bool ReadFile(const fs::path& path, std::string& bytes)
{
    CVrxTraceScope trace(kFileId, 7);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    // The size is tested before the buffer is allocated. A file of exactly 1048576 bytes still
    // passes, and so does an empty one.
    if (error || size > kMaxPageBytes || !fs::is_regular_file(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short read, as when the file shrinks after its size was taken, counts as failure, so
    // callers do not use a text padded with zero bytes.
    return static_cast<std::uintmax_t>(in.gcount()) == size;
}

std::string DecodeEntities(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 8);
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
    std::string result;
    // One pass from left to right that does not look at its own output again: "&amp;lt;" becomes
    // "&lt;" and not "<". An entity that is not in the table is copied as it stands.
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, value] : kEntities) {
                // Near the end of the text substr returns fewer characters, so a cut-off entity
                // simply fails to match.
                if (text.substr(i, entity.size()) == entity) {
                    result += value;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += text[i++];
    }
    return result;
}

// The text without its tags, white space runs made one blank.
std::string PlainText(std::string_view html)
{
    CVrxTraceScope trace(kFileId, 9);
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>') {
            inTag = false;
            // The end of a tag leaves a blank, so "one<br>two" becomes "one two" and not "onetwo".
            // Surplus blanks are dropped further down.
            text += ' ';
        } else if (!inTag)
            text += c;
    }
    // Decoding has to follow the removal of tags, or "&lt;b&gt;" would be taken for a tag and
    // lost. It has to precede the merging of blanks, so that a blank from "&nbsp;" is merged too.
    text = DecodeEntities(text);
    std::string result;
    for (const char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        // The test for an empty result drops leading blanks; one blank can remain at the end,
        // which the loop below takes off.
        if (blank && (result.empty() || result.back() == ' '))
            continue;
        result += blank ? ' ' : c;
    }
    while (!result.empty() && result.back() == ' ')
        result.pop_back();
    return result;
}

// The text between the opening tag (any attributes) and its closing tag, from start on;
// npos in next when there is none.
std::string_view Element(std::string_view html, std::string_view lowerHtml, std::string_view name, size_t& next)
{
    // Both views must be the same text with equal offsets, and name must be in lower case because
    // it is sought in lowerHtml. On return next is the place to go on from.
    CVrxTraceScope trace(kFileId, 10);
    const std::string open = "<" + std::string(name);
    const std::string close = "</" + std::string(name) + ">";
    size_t at = next;
    while ((at = lowerHtml.find(open, at)) != std::string_view::npos) {
        // The name must end here, or looking for "a" would stop at "<abbr>". Such a longer name is
        // stepped over and the search goes on.
        const char after = at + open.size() < lowerHtml.size() ? lowerHtml[at + open.size()] : '\0';
        if (after == '>' || after == ' ')
            break;
        at += open.size();
    }
    // A failed step hands npos on to the next one, so a missing tag, a missing '>' and a missing
    // closing tag all end in the one test below.
    const size_t end = at == std::string_view::npos ? at : lowerHtml.find('>', at);
    const size_t stop = end == std::string_view::npos ? end : lowerHtml.find(close, end);
    if (stop == std::string_view::npos) {
        next = std::string_view::npos;
        return {};
    }
    next = stop + close.size();
    // The view starts at the '<' of the opening tag, so callers can still read its attributes. For
    // "<h2>Ab</h2>" from 0, stop is 6, next becomes 11 and the result is "<h2>Ab".
    return html.substr(at, stop - at);
}

// The value of an attribute of the tag text ("<a href=...>"); empty when absent.
std::string Attribute(std::string_view tag, std::string_view name)
{
    CVrxTraceScope trace(kFileId, 11);
    const std::string lowerTag = Lower(tag);
    // The quote is part of the key, so just values in double quotes are found.
    const std::string key = std::string(name) + "=\"";
    size_t at = 0;
    while ((at = lowerTag.find(key, at)) != std::string::npos) {
        // White space must stand before the name; otherwise "name" would also match the end of
        // "data-name".
        if (at > 0 && std::isspace(static_cast<unsigned char>(lowerTag[at - 1])) != 0)
            break;
        at += key.size();
    }
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size();
    const size_t end = tag.find('"', start);
    // The value is cut from the original tag, not the lower-cased one, to keep its case. Without a
    // closing quote it counts as absent.
    return end == std::string_view::npos ? std::string() : DecodeEntities(tag.substr(start, end - start));
}

// Only plain file names of pages beside the contents page; nothing that leaves the folder.
bool IsPageName(std::string_view file)
{
    CVrxTraceScope trace(kFileId, 12);
    // The tests run in this order because front needs a name that is not empty and the last substr
    // needs at least five characters. The ending is compared without regard to case, and a link
    // such as "topic3.html#part" is refused because it does not end in ".html".
    return !file.empty() && file.find('/') == std::string_view::npos && file.find('\\') == std::string_view::npos
        && file.find(':') == std::string_view::npos && file.front() != '.' && file.size() > 5
        && Lower(file.substr(file.size() - 5)) == ".html";
}

} // namespace

uint32_t CKepHelpLibrary::TopicOfFile(std::string_view file)
{
    CVrxTraceScope trace(kFileId, 13);
    constexpr std::string_view prefix = "topic";
    constexpr std::string_view suffix = ".html";
    // Prefix and suffix take 10 characters, so "topic.html" fails here for want of a digit. The
    // comparison respects case, unlike IsPageName.
    if (file.size() <= prefix.size() + suffix.size() || file.substr(0, prefix.size()) != prefix
        || file.substr(file.size() - suffix.size()) != suffix)
        return 0;
    const std::string_view digits = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    uint32_t topic = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), topic);
    // The number must use up all the digits and fit 32 bits: "topic12.html" gives 12, while
    // "topic12a.html" and "topic4294967296.html" give 0.
    return error == std::errc() && end == digits.data() + digits.size() ? topic : 0;
}

KepHelpPage CKepHelpLibrary::ParsePage(std::string_view html)
{
    CVrxTraceScope trace(kFileId, 1);
    KepHelpPage page;
    const std::string lower = Lower(html);
    size_t next = 0;
    page.title = PlainText(Element(html, lower, "title", next));
    // Index terms: <meta name="keywords" content="first, second">.
    for (size_t at = 0; (at = lower.find("<meta", at)) != std::string::npos; ++at) {
        const size_t end = lower.find('>', at);
        if (end == std::string::npos)
            break;
        const std::string_view tag = html.substr(at, end - at);
        if (Lower(Attribute(tag, "name")) != "keywords")
            continue;
        const std::string terms = Attribute(tag, "content");
        size_t start = 0;
        // For "first, second" the comma is at 5, so the second term is cut from 6 on and PlainText
        // takes off its blank. Then start becomes 14, beyond the length of 13, and the loop ends.
        // Empty terms are skipped.
        while (start <= terms.size()) {
            size_t comma = terms.find(',', start);
            if (comma == std::string::npos)
                comma = terms.size();
            std::string term = PlainText(terms.substr(start, comma - start));
            if (!term.empty())
                page.keywords.push_back(std::move(term));
            start = comma + 1;
        }
    }
    // The search starts afresh, as a page without a title has left next at npos.
    next = 0;
    const std::string_view body = Element(html, lower, "body", next);
    // A page without a complete body element is taken whole, so its text can still be searched.
    page.text = PlainText(next == std::string_view::npos ? html : body);
    return page;
}

std::vector<KepHelpContentsLine> CKepHelpLibrary::ParseContents(std::string_view html)
{
    CVrxTraceScope trace(kFileId, 2);
    std::vector<KepHelpContentsLine> lines;
    const std::string lower = Lower(html);
    size_t at = 0;
    while (true) {
        const size_t heading = lower.find("<h2", at);
        const size_t link = lower.find("<a ", at);
        if (heading == std::string::npos && link == std::string::npos)
            break;
        // npos is the largest value, so a missing heading or link compares as later than one that
        // was found. Whichever comes first is handled, which keeps the lines in page order.
        if (heading < link) {
            size_t next = heading;
            const std::string_view text = Element(html, lower, "h2", next);
            if (next == std::string::npos)
                break;
            const size_t open = text.find('>');
            lines.push_back({PlainText(open == std::string_view::npos ? text : text.substr(open + 1)), {}, 0});
            at = next;
            continue;
        }
        size_t next = link;
        const std::string_view text = Element(html, lower, "a", next);
        if (next == std::string::npos)
            break;
        const size_t open = text.find('>');
        // Just the opening tag is passed on, so that nothing in the link's text can be mistaken
        // for its href.
        const std::string file = Attribute(text.substr(0, open), "href");
        if (IsPageName(file) && open != std::string_view::npos)
            lines.push_back({PlainText(text.substr(open + 1)), file, 1});
        // Links that are not listed are passed over as well, which keeps the loop moving forward.
        at = next;
    }
    return lines;
}

bool CKepHelpLibrary::Load(const std::string& helpFile)
{
    CVrxTraceScope trace(kFileId, 3);
    // Everything is emptied before the first read, so a failed Load does not leave the previous
    // help behind, and IsLoaded answers false because contentsFile_ is empty.
    folder_.clear();
    contentsFile_.clear();
    pages_.clear();
    contents_.clear();
    const fs::path path(helpFile);
    std::string contents;
    if (!ReadFile(path, contents))
        return false;
    folder_ = path.parent_path().string();
    contentsFile_ = path.filename().string();
    contents_ = ParseContents(contents);
    std::error_code error;
    // The error_code forms keep a folder that cannot be listed from throwing; the pages read up to
    // then are kept. The contents page is met here too and joins pages_ when its name passes
    // IsPageName.
    for (fs::directory_iterator it(path.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::string html;
        if (!IsPageName(name) || !ReadFile(it->path(), html))
            continue;
        KepHelpPage page = ParsePage(html);
        page.file = name;
        page.topic = TopicOfFile(name);
        if (page.title.empty())
            page.title = name;
        pages_.push_back(std::move(page));
    }
    // Directory order is not specified. Sorting makes the results repeatable, including which page
    // GetTopicFile finds first: "topic07.html" comes before "topic7.html", and both have topic 7.
    std::sort(pages_.begin(), pages_.end(), [](const KepHelpPage& a, const KepHelpPage& b) { return a.file < b.file; });
    return true;
}

std::string CKepHelpLibrary::GetTopicFile(uint32_t topic) const
{
    CVrxTraceScope trace(kFileId, 14);
    // 0 marks pages without a topic number, so looking for it would return one of those.
    if (topic == 0)
        return {};
    const auto it = std::find_if(pages_.begin(), pages_.end(), [topic](const KepHelpPage& page) { return page.topic == topic; });
    return it != pages_.end() ? it->file : std::string();
}

const KepHelpPage* CKepHelpLibrary::FindPage(std::string_view file) const
{
    CVrxTraceScope trace(kFileId, 15);
    const auto it = std::find_if(pages_.begin(), pages_.end(), [file](const KepHelpPage& page) { return page.file == file; });
    return it != pages_.end() ? &*it : nullptr;
}

std::vector<KepHelpIndexEntry> CKepHelpLibrary::GetIndex() const
{
    CVrxTraceScope trace(kFileId, 4);
    std::vector<KepHelpIndexEntry> index;
    for (const KepHelpPage& page : pages_) {
        if (page.file == contentsFile_)
            continue;
        index.push_back({page.title, page.file});
        for (const std::string& keyword : page.keywords)
            index.push_back({keyword, page.file});
    }
    // Equal terms must be neighbours for the std::unique below. Being stable, the sort keeps a
    // page's title ahead of a keyword that differs from it just in case, so the title's spelling
    // is the one kept.
    std::stable_sort(index.begin(), index.end(), [](const KepHelpIndexEntry& a, const KepHelpIndexEntry& b) {
        const std::string left = Lower(a.term);
        const std::string right = Lower(b.term);
        return left != right ? left < right : a.file < b.file;
    });
    // A term once per page; pages of the same title (one text for two topics) count as one.
    const auto title = [this](const std::string& file) {
        const KepHelpPage* page = FindPage(file);
        return page != nullptr ? page->title : file;
    };
    index.erase(std::unique(index.begin(), index.end(),
                    [&title](const KepHelpIndexEntry& a, const KepHelpIndexEntry& b) {
                        return Lower(a.term) == Lower(b.term) && (a.file == b.file || title(a.file) == title(b.file));
                    }),
        index.end());
    return index;
}

std::vector<const KepHelpPage*> CKepHelpLibrary::Search(std::string_view query) const
{
    CVrxTraceScope trace(kFileId, 5);
    std::vector<std::string> words;
    const std::string lowerQuery = Lower(query);
    for (size_t at = 0; at < lowerQuery.size();) {
        while (at < lowerQuery.size() && std::isspace(static_cast<unsigned char>(lowerQuery[at])) != 0)
            ++at;
        size_t end = at;
        while (end < lowerQuery.size() && std::isspace(static_cast<unsigned char>(lowerQuery[end])) == 0)
            ++end;
        // Blanks at the end of the query leave end equal to at and add no word.
        if (end > at)
            words.push_back(lowerQuery.substr(at, end - at));
        at = end;
    }
    std::vector<std::pair<size_t, const KepHelpPage*>> found;
    if (words.empty())
        return {};
    for (const KepHelpPage& page : pages_) {
        // Keywords are not searched. The blank keeps the last word of the title apart from the
        // first of the text.
        const std::string text = Lower(page.title + " " + page.text);
        size_t mentions = 0;
        bool all = true;
        for (const std::string& word : words) {
            size_t count = 0;
            // Counts parts of words too, so "mix" is found in "mixer", but hits do not overlap:
            // "aa" occurs twice in "aaaa".
            for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
                ++count;
            all = all && count > 0;
            mentions += count;
        }
        // For "echo delay" a page with three and two hits scores 5; one with nine hits for "echo"
        // and none for "delay" is left out.
        if (all)
            found.emplace_back(mentions, &page);
    }
    // Pages with equal counts stay in file name order. As the best come first, the page kept for a
    // shared title below is the one with the most mentions.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const KepHelpPage*> pages;
    for (const auto& [mentions, page] : found) {
        // One text for two topics is one result.
        const std::string& title = page->title;
        if (std::none_of(pages.begin(), pages.end(), [&title](const KepHelpPage* kept) { return kept->title == title; }))
            pages.push_back(page);
    }
    return pages;
}
