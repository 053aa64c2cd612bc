#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One printed page of a report: where it starts and ends in the drawer's items, and how
// it prints. kNone marks a position that does not apply (banner, contents and blank pages).
struct ReportPage {
    static constexpr int32_t kNone = INT32_MIN;
    static inline const void* const kNoObject = reinterpret_cast<const void*>(intptr_t(-1));

    const void* startObject = nullptr;
    int32_t firstItem = kNone;
    const void* endObject = nullptr;
    int32_t lastItem = kNone;
    int32_t showFooter = 0;
    int32_t banner = 0;
    int32_t nextPageOdd = 0;
};

// A heading for the table of contents, remembering the page it falls on.
struct ReportEntry {
    static constexpr int32_t kBold = 1;
    static constexpr int32_t kGapBefore = 2;

    int32_t pageIndex = 0;
    std::string text;
    const void* item = nullptr;
    int32_t flags = 0;
};

// The page list of a report under pagination, filled by the drawers and read back by the
// report manager to print page n, plus the contents entries that point into it.
class CKepReportIndex {
public:
    CKepReportIndex();
    virtual ~CKepReportIndex();
    CKepReportIndex(const CKepReportIndex&) = delete;
    CKepReportIndex& operator=(const CKepReportIndex&) = delete;

    void AddPage(const void* startObject, int32_t firstItem, const void* endObject, int32_t lastItem,
                 bool showFooter, bool banner, bool nextPageOdd);
    // The entry falls on the page that will be added next.
    void AddEntry(const std::string& text, const void* item, int32_t flags);

    int GetPageCount() const { return int(pages_.size()); }
    int GetEntryCount() const { return int(entries_.size()); }
    bool HasOddPageCount() const { return (pages_.size() & 1) != 0; }
    // A page or entry outside the lists fails an internal check and answers an empty record.
    const ReportPage& GetPage(int index) const;
    const ReportEntry& GetEntry(int index) const;

    // Inserts a blank page after each page that wants the next page odd where that page
    // would otherwise fall on an even physical page; parity tells that an odd number of
    // printed pages precede these.
    void InsertOddPageBreaks(bool parity);

    void RemovePages();
    void RemoveEntries();
    void Reset();

private:
    std::vector<std::unique_ptr<ReportPage>> pages_;
    std::vector<std::unique_ptr<ReportEntry>> entries_;
};
