/*
 * Keeps the pages of a report in print order, with the headings that point to them by zero-based
 * index. A drawer adds a heading before the page it falls on, and InsertOddPageBreaks runs once
 * the pages are in, moving the headings' indexes along with the pages. Records are held by
 * pointer, so a reference from GetPage or GetEntry survives later additions and ends when the
 * lists are cleared.
 */
#include "framework/reports/KepReportIndex.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1121;
}  // namespace

namespace {
constexpr uint16_t kBadPage = 187;
constexpr uint16_t kBadEntry = 208;
// Shared records with static lifetime, so that a failed lookup can still return a reference.
const ReportPage kEmptyPage {};
const ReportEntry kEmptyEntry {};
} // namespace

CKepReportIndex::CKepReportIndex()
{
    CVrxTraceScope trace(kFileId, 1);
    Reset();
}

CKepReportIndex::~CKepReportIndex()
{
    CVrxTraceScope trace(kFileId, 2);
    Reset();
}

void CKepReportIndex::AddPage(const void* startObject, int32_t firstItem, const void* endObject, int32_t lastItem,
                              bool showFooter, bool banner, bool nextPageOdd)
{
    CVrxTraceScope trace(kFileId, 3);
    auto page = std::make_unique<ReportPage>();
    page->startObject = startObject;
    page->firstItem = firstItem;
    page->endObject = endObject;
    page->lastItem = lastItem;
    page->showFooter = showFooter ? 1 : 0;
    page->banner = banner ? 1 : 0;
    page->nextPageOdd = nextPageOdd ? 1 : 0;
    pages_.push_back(std::move(page));
}

void CKepReportIndex::AddEntry(const std::string& text, const void* item, int32_t flags)
{
    CVrxTraceScope trace(kFileId, 4);
    auto entry = std::make_unique<ReportEntry>();
    // The count before the page is added is that page's index: after two pages a heading gets 2.
    // If no page follows, GetPage will reject this index.
    entry->pageIndex = GetPageCount();
    entry->text = text;
    entry->item = item;
    entry->flags = flags;
    entries_.push_back(std::move(entry));
}

const ReportPage& CKepReportIndex::GetPage(int index) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= GetPageCount()) {
        AssertFail(kBadPage);
        return kEmptyPage;
    }
    return *pages_[size_t(index)];
}

const ReportEntry& CKepReportIndex::GetEntry(int index) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= GetEntryCount()) {
        AssertFail(kBadEntry);
        return kEmptyEntry;
    }
    return *entries_[size_t(index)];
}

void CKepReportIndex::InsertOddPageBreaks(bool parity)
{
    CVrxTraceScope trace(kFileId, 7);
    // The count is read again on each pass because the list grows; an inserted blank has no
    // nextPageOdd mark and is passed over.
    for (int i = 0; i < GetPageCount(); ++i) {
        ReportPage& page = *pages_[size_t(i)];
        if (!page.nextPageOdd)
            continue;
        const bool odd = (i & 1) != 0;
        // Without pages before these, index 0 is page 1 and the next would be page 2, so a blank
        // takes that place and the next becomes 3. With an odd number before them the parities
        // swap: index 1 is then an odd page.
        if ((odd && parity) || (!odd && !parity)) {
            auto blank = std::make_unique<ReportPage>();
            blank->startObject = ReportPage::kNoObject;
            blank->endObject = ReportPage::kNoObject;
            blank->showFooter = page.showFooter;
            pages_.insert(pages_.begin() + i + 1, std::move(blank));
            // Headings of the pages behind the blank move by one; those on page i or earlier keep
            // their index.
            for (auto& entry : entries_)
                if (entry->pageIndex > i)
                    ++entry->pageIndex;
        }
        // The wish is now met, so a second call inserts nothing more.
        pages_[size_t(i)]->nextPageOdd = 0;
    }
}

void CKepReportIndex::RemovePages()
{
    CVrxTraceScope trace(kFileId, 8);
    pages_.clear();
}

void CKepReportIndex::RemoveEntries()
{
    CVrxTraceScope trace(kFileId, 9);
    entries_.clear();
}

void CKepReportIndex::Reset()
{
    CVrxTraceScope trace(kFileId, 10);
    RemovePages();
    RemoveEntries();
}
