/*
 * Turns the marked-up text of one topic into positioned output lines and pictures for a given
 * width. SetSource or Attach chooses the library, SetupFonts derives line heights and scale from a
 * reference size, and SetTopic fetches title and text; Layout needs all three and leaves an empty
 * layout when one is missing. It splits the text into source lines and passes those to be shown to
 * AddParagraph or AddPicture, which append to lines_ and answer the space they took. A change of
 * source, fonts or topic discards the layout, so Layout has to run again before lines, extent or
 * place lookups mean anything.
 */
#include "music/tutorials/topics/KepTopicDrawer.h"

#include "common/VrxTraceScope.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepDC.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 2161;
// In the order body, title, inset; a larger divisor gives smaller type. For a 1600 by 1200
// reference at 100 percent, SetupFonts turns the sum 2800 into 1474, and 69, 45 and 78 give line
// heights of 21, 32 and 18.
constexpr int32_t kScreenDivisors[3] = {69, 45, 78};
constexpr int32_t kPrintDivisors[3] = {40, 25, 45};
constexpr int32_t kMinimumHeights[3] = {13, 16, 12};
constexpr char kCentredMark = '\xA9';

struct Word {
    std::string text;
    // Counted in the paragraph's source characters, markup included, so that a line starting with
    // this word can be given its source position.
    size_t offset = 0;
    bool toggle = false;  // a single '*' followed it
};

// Words run up to and including a blank or a hyphen, or up to a single '*', which switches
// bold after the word; "**" stands for one '*', and a '*' at the very end is dropped.
std::vector<Word> SplitWords(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 34);
    std::vector<Word> words;
    Word word;
    const auto finish = [&](size_t next) {
        words.push_back(word);
        word = Word{};
        word.offset = next;
    };
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '*') {
            if (i + 1 < text.size() && text[i + 1] == '*') {
                word.text.push_back('*');
                i += 2;
                continue;
            }
            word.toggle = i + 1 < text.size();
            ++i;
            // The word ends here even when it has no text: "a *b* c" gives "a ", an empty word
            // with a toggle, "b" with a toggle, " " and "c".
            finish(i);
            continue;
        }
        word.text.push_back(c);
        ++i;
        if (c == ' ' || c == '-')
            finish(i);
    }
    if (!word.text.empty())
        words.push_back(word);
    return words;
}

// The topic text's lines: split at line feeds, the character before each line feed dropped.
std::vector<std::string> SourceLines(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 35);
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t feed = text.find('\n', start);
        if (feed == std::string::npos) {
            // The rest after the last line feed is kept whole, so empty text still gives one empty
            // line, and text ending in a line feed gives a last empty one.
            lines.push_back(text.substr(start));
            return lines;
        }
        // With "ab\r\n" this keeps "ab". The test covers a line feed directly at the start of a
        // line, where there is no character before it to drop and the length would wrap below
        // zero.
        lines.push_back(feed > start ? text.substr(start, feed - start - 1) : std::string());
        start = feed + 1;
    }
}
} // namespace

CKepTopicDrawer::CKepTopicDrawer()
{
    CVrxTraceScope trace(kFileId, 36);
    Reset();
}

CKepTopicDrawer::~CKepTopicDrawer()
{
    CVrxTraceScope trace(kFileId, 37);
    Reset();
}

void CKepTopicDrawer::Reset()
{
    CVrxTraceScope trace(kFileId, 38);
    manager_ = nullptr;
    markerSize_ = {};
    insets_ = false;
    numbering_ = 0;
    markers_[0] = KepBitmap();
    markers_[1] = KepBitmap();
    ClearFonts();
    ClearTopic();
}

void CKepTopicDrawer::ClearFonts()
{
    CVrxTraceScope trace(kFileId, 39);
    fontsReady_ = false;
    printing_ = false;
    referenceWidth_ = referenceHeight_ = penWidth_ = 0;
    scale_ = 0;
    for (int k = 0; k < 3; ++k) {
        lineHeights_[k] = 0;
        colours_[k] = 0;
        fonts_[k][0] = fonts_[k][1] = KepLogFont{};
    }
    // The lines were broken with the fonts just cleared, so the layout cannot outlive them. The
    // topic itself stays, and SetupFonts followed by Layout is enough to show it again.
    ClearLayout();
}

void CKepTopicDrawer::ClearTopic()
{
    CVrxTraceScope trace(kFileId, 40);
    topicSet_ = false;
    topicNumber_ = 0;
    titleBold_ = false;
    titleText_.clear();
    topicText_.clear();
    ClearLayout();
}

void CKepTopicDrawer::ClearLayout()
{
    CVrxTraceScope trace(kFileId, 41);
    laidOut_ = false;
    lines_.clear();
    pictures_.clear();
    extent_ = {};
}

void CKepTopicDrawer::SetSource(const CKepTopicManager* manager, bool insets, int numbering)
{
    CVrxTraceScope trace(kFileId, 1);
    manager_ = nullptr;
    markers_[0] = KepBitmap();
    markers_[1] = KepBitmap();
    markerSize_ = {};
    // Title and text came from the old library and numbering, so SetTopic must be called again
    // after a change of source. The fonts are left as they are.
    ClearTopic();
    manager_ = manager;
    insets_ = insets;
    numbering_ = numbering;
    if (manager_ == nullptr)
        return;
    manager_->LoadHotSpotBitmap(markerSize_, markers_[0], false);
    // The second marker's size goes into a local, so markerSize_ keeps the size reported for the
    // first one.
    KepSize fullSize;
    manager_->LoadHotSpotBitmap(fullSize, markers_[1], true);
}

void CKepTopicDrawer::Attach(const CKepTopicDrawer& other)
{
    CVrxTraceScope trace(kFileId, 42);
    SetSource(other.manager_, other.insets_, other.numbering_);
}

void CKepTopicDrawer::SetupFonts(bool printing, int32_t referenceWidth, int32_t referenceHeight,
                                 const KepLogFont fonts[3], const KepColor colours[3], const int percents[3])
{
    CVrxTraceScope trace(kFileId, 2);
    ClearFonts();
    printing_ = printing;
    referenceWidth_ = referenceWidth;
    referenceHeight_ = referenceHeight;
    for (int k = 0; k < 3; ++k) {
        const int32_t a = MulDiv(referenceWidth + referenceHeight, percents[k], 190);
        // The minimum keeps small references readable: 800 by 600 at 100 percent gives 737, and
        // 737 / 69 is 10, which is raised to 13 for body text.
        lineHeights_[k] = std::max(a / (printing ? kPrintDivisors[k] : kScreenDivisors[k]), kMinimumHeights[k]);
        for (int bold = 0; bold < 2; ++bold) {
            fonts_[k][bold] = fonts[k];
            fonts_[k][bold].height = lineHeights_[k];
            fonts_[k][bold].weight = bold != 0 ? FW_BOLD : FW_NORMAL;
        }
        colours_[k] = colours[k];
    }
    // Whole-number enlargement for pictures, never below 1. A printed width of 2400 gives 4; on
    // the screen 1600 still gives 1 and 1602 gives 2. The pen width follows it.
    scale_ = std::max(referenceWidth / (printing ? 600 : 801), 1);
    penWidth_ = scale_;
    fontsReady_ = true;
}

void CKepTopicDrawer::SetTopic(int32_t number, bool titleBold)
{
    CVrxTraceScope trace(kFileId, 3);
    // Clearing comes before the manager check, so without a source the drawer is left with no
    // topic instead of the previous one.
    ClearTopic();
    if (manager_ == nullptr)
        return;
    titleBold_ = titleBold;
    topicNumber_ = number;
    manager_->FormatTopicTitle(titleText_, number, numbering_);
    manager_->LoadTopicText(topicText_, number);
    // Set without asking whether the library holds the number; IsKnownTopic answers that by
    // looking the number up.
    topicSet_ = true;
}

int32_t CKepTopicDrawer::CurrentIndex() const
{
    CVrxTraceScope trace(kFileId, 43);
    // The index is looked up on each call and not stored. An answer other than KEP_NONE requires a
    // source, which is why callers use manager_ without a further check once they have tested the
    // index.
    return manager_ != nullptr && topicSet_ ? manager_->FindTopic(topicNumber_) : KEP_NONE;
}

void CKepTopicDrawer::SelectFont(KepDC& dc, int kind, bool bold) const
{
    CVrxTraceScope trace(kFileId, 44);
    dc.SelectFont(fonts_[kind][bold ? 1 : 0]);
}

void CKepTopicDrawer::Layout(KepDC& dc, int32_t width)
{
    CVrxTraceScope trace(kFileId, 4);
    ClearLayout();
    if (manager_ == nullptr || !fontsReady_ || !topicSet_)
        return;
    // AddParagraph selects fonts into the context to measure words, so the caller's font is kept
    // here and put back after the last line.
    const KepLogFont previous = dc.GetFont();
    int32_t y = printing_ ? 0 : lineHeights_[0] / 2;
    // Three percent on each side on the screen: a width of 640 gives a margin of 19 and leaves 602
    // for text. Printed pages use the full width they are given.
    const int32_t margin = printing_ ? 0 : MulDiv(width, 3, 100);
    const int32_t textWidth = width - 2 * margin;
    int32_t documentWidth = width;
    int32_t position = 0;
    // The size is worked out with the old y before y moves down, so each paragraph or picture
    // starts where the one before it ended. Wide pictures can push the document beyond the given
    // width.
    const auto place = [&](KepSize size) {
        y += size.cy;
        documentWidth = std::max(documentWidth, size.cx);
    };

    // The topic at index 0 is the cover and shows no title. Elsewhere the title takes part in the
    // position count, one extra for its line end, so the body's positions start after it.
    if (CurrentIndex() != 0) {
        place(AddParagraph(dc, 1, titleText_, y, position, textWidth));
        position += static_cast<int32_t>(titleText_.size()) + 1;
    }
    bool afterText = true;         // the line before was not empty (the title counts)
    bool droppingInset = false;    // a hidden inset was dropped: its blank lines go too
    std::vector<int32_t> heldBack; // positions of blank lines waiting for the next paragraph
    const auto flushHeld = [&] {
        for (int32_t held : heldBack)
            place(AddParagraph(dc, 0, std::string(), y, held, textWidth));
        heldBack.clear();
    };
    for (const std::string& line : SourceLines(topicText_)) {
        const int32_t linePosition = position;
        // Dropped and held lines advance the position too, so the position of a given line does
        // not depend on whether insets are shown.
        position += static_cast<int32_t>(line.size()) + 1;
        if (line.empty()) {
            if (droppingInset)
                continue;
            // The first blank line after text is placed at once; further ones wait to see what
            // follows. With insets off, "A", "", "", ">box", "", "B" comes out as A, one blank
            // line, B: the second blank is discarded with the inset and the third is skipped.
            // Blank lines still held at the end of the text are not placed.
            if (afterText)
                place(AddParagraph(dc, 0, std::string(), y, linePosition, textWidth));
            else
                heldBack.push_back(linePosition);
            afterText = false;
            continue;
        }
        if (line[0] == '>' && !insets_) {
            heldBack.clear();
            droppingInset = true;
            continue;
        }
        droppingInset = false;
        // Held blank lines must go in before this line is added, since lines_ has to stay ordered
        // by both y and position for the lookups.
        flushHeld();
        afterText = true;
        if (line[0] == '@' || line[0] == kCentredMark)
            place(AddPicture(line, y, linePosition, margin));
        else
            place(AddParagraph(dc, line[0] == '>' ? 2 : 0, line, y, linePosition, textWidth));
    }
    dc.SelectFont(previous);
    extent_ = {documentWidth, y};

    // The cover: one picture shown alone, centred both ways when it is a centred picture.
    if (lines_.size() <= 2 && pictures_.size() == 1) {
        if (lines_.size() == 2 && lines_[1]->runs.empty())
            lines_.pop_back();
        KepTopicPicture& picture = *pictures_[0];
        if (picture.x == -1) {
            // The -1 marks the picture as a cover for drawing, and the extent shrinks to the
            // scaled picture alone, without margins or the space above. A left-aligned picture
            // keeps its place and extent.
            picture.y = -1;
            extent_ = {picture.width * scale_, picture.height * scale_};
        }
    }
    laidOut_ = true;
}

KepSize CKepTopicDrawer::AddParagraph(KepDC& dc, int kind, const std::string& source, int32_t y, int32_t position,
                                      int32_t width)
{
    CVrxTraceScope trace(kFileId, 45);
    std::string text = source;
    if (kind == 2) {
        // The '>' is markup and not shown, so the position moves past it. The box text gets 70
        // percent of the width: 602 becomes 421.
        text = source.substr(1);
        ++position;
        width -= MulDiv(width, 30, 100);
    }
    bool bold = kind == 1 ? titleBold_ : false;
    SelectFont(dc, kind, bold);
    KepSize size{0, 0};
    if (text.empty()) {
        auto line = std::make_unique<KepTopicLine>();
        line->position = position;
        line->y = y;
        line->kind = kind;
        lines_.push_back(std::move(line));
        size.cy = lineHeights_[kind];
        // A title carries one body line of space below it, here for an empty title and at the end
        // of the method for the others.
        if (kind == 1)
            size.cy += lineHeights_[0];
        return size;
    }
    KepTopicLine* current = nullptr;
    std::string pending;
    int32_t x = 0;
    const auto finishLine = [&] {
        // Called only while a line is open. The text gathered since the last bold switch becomes
        // the line's last run.
        if (!pending.empty())
            current->runs.push_back(pending);
        pending.clear();
        size.cx = std::max(size.cx, x);
        size.cy += lineHeights_[kind];
        x = 0;
        current = nullptr;
    };
    for (const Word& word : SplitWords(text)) {
        // Measured in the weight now selected: a toggle takes effect after its word, so the font
        // is changed further down, once the word is added.
        const int32_t w = dc.GetTextExtent(word.text).cx;
        // The x > 0 test lets a word wider than the whole line stand on a line of its own instead
        // of leaving an empty line before it.
        if (current != nullptr && x > 0 && x + w > width) {
            // A word stays if only its closing blank sticks out. With width 100 and x at 70, "abc
            // " measuring 34 with a blank of 6 ends its letters at 98 and stays; x becomes 104,
            // and the next word starts a new line.
            const bool blankOnly = !word.text.empty() && word.text.back() == ' '
                && x + dc.GetTextExtent(std::string_view(word.text).substr(0, word.text.size() - 1)).cx <= width;
            if (!blankOnly)
                finishLine();
        }
        if (current == nullptr) {
            auto line = std::make_unique<KepTopicLine>();
            line->position = position + static_cast<int32_t>(word.offset);
            line->y = y + size.cy;
            line->kind = kind;
            line->boldStart = bold;
            current = line.get();
            lines_.push_back(std::move(line));
        }
        pending += word.text;
        if (word.toggle) {
            if (!pending.empty()) {
                current->runs.push_back(pending);
                pending.clear();
            }
            bold = !bold;
            SelectFont(dc, kind, bold);
            // A switch before any text on the line changes the starting weight instead of adding
            // an empty run, which keeps the runs strictly alternating. "*Note* this" starts bold
            // with the runs "Note" and " this".
            if (current->runs.empty())
                current->boldStart = bold;
        }
        x += w;
    }
    if (current != nullptr)
        finishLine();
    if (kind == 1)
        size.cy += lineHeights_[0];
    return size;
}

KepSize CKepTopicDrawer::AddPicture(const std::string& line, int32_t y, int32_t position, int32_t margin)
{
    CVrxTraceScope trace(kFileId, 33);
    auto picture = std::make_unique<KepTopicPicture>();
    picture->name = line.substr(1);
    picture->x = line[0] == kCentredMark ? -1 : margin;
    picture->y = y;
    KepSize size;
    // A picture the library does not list, or one without a bitmap, is a damaged library: it
    // is reported, then shows as nothing, and the topic still reads.
    std::string entry;
    const bool listed = manager_->LoadImageEntryByName(entry, picture->name);
    if (!listed)
        AssertFail(963);
    else if (!manager_->LoadImageBitmap(picture->bitmap, size, picture->name))
        AssertFail(970);
    picture->width = size.cx;
    picture->height = size.cy;
    if (listed) {
        size_t start = entry.find('|');
        while (start != std::string::npos) {
            const size_t end = entry.find('|', start + 1);
            const std::string spot = entry.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            if (spot.empty())
                break;
            int hx = 0;
            int hy = 0;
            unsigned sound = 0;
            char tail = 0;
            // The trailing %c catches leftovers: "10,20,5" converts three fields and is kept,
            // "10,20,5x" converts four and is skipped. The kept spot is packed as 20 << 16 | 10,
            // which is 1310730, and its sound goes to the same index in sounds.
            if (std::sscanf(spot.c_str(), "%d,%d,%u%c", &hx, &hy, &sound, &tail) == 3) {
                picture->hotSpots.push_back(static_cast<uint32_t>(hy) << 16 | (static_cast<uint32_t>(hx) & 0xFFFF));
                picture->sounds.push_back(sound);
            }
            start = end;
        }
    }
    auto record = std::make_unique<KepTopicLine>();
    record->position = position;
    record->y = y;
    record->kind = 3;
    // Must be read before the picture is appended below, while the size is still the index it will
    // get. A picture without height gets -1, although its entry is still added to pictures_.
    record->picture = picture->height > 0 ? static_cast<int32_t>(pictures_.size()) : -1;
    lines_.push_back(std::move(record));
    const KepSize drawn{picture->width * scale_ + 2 * margin, picture->height * scale_};
    pictures_.push_back(std::move(picture));
    return drawn;
}

int32_t CKepTopicDrawer::GetLinePos(int32_t y) const
{
    CVrxTraceScope trace(kFileId, 46);
    if (lines_.empty())
        return 0;
    // Finds the last line starting at or above y. With lines at 10, 30 and 50, a y of 35 answers
    // the position of the line at 30, and a y above the first line answers the first.
    for (size_t i = 1; i < lines_.size(); ++i) {
        if (lines_[i]->y > y)
            return lines_[i - 1]->position;
    }
    return lines_.back()->position;
}

int32_t CKepTopicDrawer::GetLineY(int32_t position) const
{
    CVrxTraceScope trace(kFileId, 47);
    for (size_t i = 1; i < lines_.size(); ++i) {
        if (lines_[i]->position > position)
            return lines_[i - 1]->y;
    }
    return 0;
}

bool CKepTopicDrawer::IsKnownTopic() const
{
    CVrxTraceScope trace(kFileId, 60);
    return CurrentIndex() != KEP_NONE;
}

bool CKepTopicDrawer::IsCoverTopic() const
{
    CVrxTraceScope trace(kFileId, 48);
    return CurrentIndex() == 0;
}

bool CKepTopicDrawer::IsLastTopic() const
{
    CVrxTraceScope trace(kFileId, 49);
    const int32_t index = CurrentIndex();
    return index != KEP_NONE && index == manager_->GetTopicCount() - 1;
}

bool CKepTopicDrawer::IsTutorialHeading() const
{
    CVrxTraceScope trace(kFileId, 50);
    const int32_t index = CurrentIndex();
    return index != KEP_NONE && manager_->IsTutorialTopic(index);
}

std::string CKepTopicDrawer::GetTopicTitle() const
{
    CVrxTraceScope trace(kFileId, 51);
    const int32_t index = CurrentIndex();
    if (index == KEP_NONE)
        return {};
    // This is the title of the topic that starts the surrounding tutorial, not the current topic's
    // own, which is in titleText_. It stays empty when the topic belongs to no tutorial.
    const int32_t start = manager_->GetTutorialStart(index);
    std::string title;
    if (start != KEP_NONE)
        manager_->FormatTopicTitle(title, manager_->GetTopicNumber(start), numbering_);
    return title;
}

const void* CKepTopicDrawer::GetResourceInstance() const
{
    CVrxTraceScope trace(kFileId, 56);
    return manager_ != nullptr ? manager_->GetResourceInstance() : nullptr;
}

int32_t CKepTopicDrawer::GetFirstImageResourceId() const
{
    CVrxTraceScope trace(kFileId, 57);
    return manager_ != nullptr && manager_->GetImageCount() > 0 ? manager_->GetImageResourceId(0) : 0;
}
