// The topic drawer's printing: cutting the chosen topics into pages and drawing a page.
#include "music/tutorials/topics/KepTopicDrawer.h"

#include "common/VrxTraceScope.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "music/tutorials/topics/KepTopicPages.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2161;
} // namespace

bool CKepTopicDrawer::IsHeadingForScope(int32_t index, int scope) const
{
    CVrxTraceScope trace(kFileId, 52);
    // In scope 0 no topic counts as a heading, so titles stay in normal weight and get contents
    // level 0. Paginate and DrawPage both use this test, so a title is measured and drawn in the
    // same weight.
    return scope != 0 && manager_->IsTutorialTopic(index);
}

bool CKepTopicDrawer::FitLines(int32_t& lineIndex, int32_t& remaining, bool& newPage) const
{
    CVrxTraceScope trace(kFileId, 32);
    const auto count = static_cast<int32_t>(lines_.size());
    // An index equal to the count is accepted and means nothing is left to place; the loop is then
    // skipped and the answer is false.
    if (lineIndex < 0 || lineIndex > count) {
        AssertFail(1192);
        return false;
    }
    const int32_t startIndex = lineIndex;
    const bool startedFresh = newPage;
    int32_t boxStart = -1;
    int32_t boxRemaining = 0;
    bool full = false;
    while (lineIndex < count) {
        const KepTopicLine& line = *lines_[static_cast<size_t>(lineIndex)];
        // Height is the distance to the next line's y, so the space below a title counts with its
        // last line. The last line is measured against the end of the layout.
        const int32_t next = lineIndex + 1 < count ? lines_[static_cast<size_t>(lineIndex + 1)]->y : extent_.cy;
        const int32_t height = next - line.y;
        if (line.kind != 2) {
            boxStart = -1;
        } else if (boxStart < 0) {
            boxStart = lineIndex;
            // Remembers the space as it was before the box, so that it can be given back if the
            // box moves to the next page.
            boxRemaining = remaining;
        }
        // Every page keeps at least one body line free at its bottom.
        if (height < remaining - lineHeights_[0]) {
            ++lineIndex;
            remaining -= height;
            newPage = false;
            continue;
        }
        full = true;
        if (newPage) {
            // The first line of a fresh page is placed whatever its height.
            ++lineIndex;
            remaining = 0;
            newPage = false;
        }
        break;
    }
    // All lines were placed, so the topic is done, even if the last one was forced onto a fresh
    // page and left no space.
    if (lineIndex >= count)
        return false;
    // A box is never split over two pages: it moves whole to the next one. A box that
    // already starts a fresh page is split, so that one taller than a page cannot stop the
    // pagination.
    if (full && boxStart >= 0 && lines_[static_cast<size_t>(lineIndex)]->kind == 2
        && !(startedFresh && boxStart == startIndex)) {
        lineIndex = boxStart;
        remaining = boxRemaining;
    }
    return full;
}

void CKepTopicDrawer::Paginate(KepDC& dc, KepTopicPages& index, const KepTopicPrintOptions& options,
                               int32_t topicNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               bool skipCover, int32_t pageOption, int32_t firstPageReserve)
{
    CVrxTraceScope trace(kFileId, 30);
    if (manager_ == nullptr)
        return;
    const int32_t first = manager_->GetRangeStart(topicNumber, options.scope, skipCover);
    const int32_t last = manager_->GetRangeEnd(topicNumber, options.scope);
    if (first == KEP_NONE || last == KEP_NONE || first > last)
        return;
    // The reserve shortens only the first page; later pages start again with the full height.
    int32_t remaining = bottom - top - firstPageReserve;
    int32_t startTopic = manager_->GetTopicNumber(first);
    int32_t startLine = 0;
    // Declared outside the topic loop, like remaining and the start values, because one page can
    // hold several topics.
    bool newPage = true;
    for (int32_t t = first; t <= last; ++t) {
        const int32_t number = manager_->GetTopicNumber(t);
        const bool heading = IsHeadingForScope(t, options.scope);
        SetTopic(number, heading);
        // The width and fonts here have to be the same when DrawPage lays the topic out again,
        // since pages record line indexes and not the lines.
        Layout(dc, right - left);
        int level = 0;
        if (heading)
            level = index.contents.empty() ? 1 : 3;
        // A page is recorded when it ends, so the number of pages so far is the zero-based index
        // of the page this topic starts on.
        index.contents.push_back({static_cast<int32_t>(index.pages.size()), titleText_, number, level});
        int32_t lineIndex = 0;
        bool pageEnded = false;
        for (;;) {
            const bool full = FitLines(lineIndex, remaining, newPage);
            newPage = false;
            bool odd = false;
            if (!full) {
                if (t != last) {
                    const int breakKind = manager_->GetTutorialEnd(t) == t ? options.tutorialBreak : options.topicBreak;
                    if (breakKind == 0) {
                        remaining = std::max(0, remaining - 2 * lineHeights_[1]);
                        // The gap of two title heights is already taken off. With a body line of
                        // 40 and a one-line title of 60, at least 180 must remain; the title takes
                        // 100, below the 140 FitLines allows, so the next topic can place its
                        // title here.
                        if (remaining >= lineHeights_[1] + 3 * lineHeights_[0]) {
                            // An earlier page of this topic may have ended, but the current one
                            // stays open, so its recorded start must not move on to the next
                            // topic.
                            pageEnded = false;
                            break;
                        }
                    }
                    odd = breakKind == 2;
                }
            }
            newPage = true;
            // The last line is inclusive, hence lineIndex - 1. The page may have begun in an
            // earlier topic, which is what startTopic and startLine hold.
            index.pages.push_back({startTopic, startLine, number, lineIndex - 1, pageOption,
                                   index.pages.empty() && firstPageReserve > 0, odd});
            remaining = bottom - top;
            pageEnded = true;
            if (!full)
                break;
            // A continued page does not start with blank lines.
            const auto count = static_cast<int32_t>(lines_.size());
            // Done after the page is recorded, so the skipped blank lines belong to no page. If
            // nothing but blank lines was left, the topic ends here.
            while (lineIndex < count && lines_[static_cast<size_t>(lineIndex)]->kind == 0
                   && lines_[static_cast<size_t>(lineIndex)]->runs.empty())
                ++lineIndex;
            if (lineIndex >= count)
                break;
            startTopic = number;
            startLine = lineIndex;
        }
        if (pageEnded && t != last) {
            startTopic = manager_->GetTopicNumber(t + 1);
            startLine = 0;
        }
    }
}

void CKepTopicDrawer::DrawPage(KepDC& dc, const KepTopicPageRecord& page, const KepTopicPrintOptions& options,
                               int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    CVrxTraceScope trace(kFileId, 31);
    if (manager_ == nullptr || page.firstTopic == KEP_NONE || page.firstLine == KEP_NONE || page.lastTopic == KEP_NONE
        || page.lastLine == KEP_NONE)
        return;
    const int32_t first = manager_->FindTopic(page.firstTopic);
    const int32_t last = manager_->FindTopic(page.lastTopic);
    if (first == KEP_NONE || last == KEP_NONE)
        return;
    for (int32_t t = first; t <= last; ++t) {
        SetTopic(manager_->GetTopicNumber(t), IsHeadingForScope(t, options.scope));
        // Replaces the drawer's current topic and layout, so after this call the drawer holds the
        // last topic laid out for the page.
        Layout(dc, right - left);
        if (lines_.empty())
            continue;
        // The recorded lines limit only the first and last topic of the page; topics between them
        // are drawn whole.
        const int32_t firstLine = t == first ? page.firstLine : 0;
        const int32_t lastLine = t == last ? page.lastLine : static_cast<int32_t>(lines_.size()) - 1;
        const int32_t height = DrawLines(dc, left, top, right, bottom, 0, 0, firstLine, lastLine, false);
        // The same gap of two title heights that Paginate took off between topics sharing a page;
        // the two must change together.
        if (t != last)
            top = std::min(bottom, top + height + 2 * lineHeights_[1]);
    }
}
