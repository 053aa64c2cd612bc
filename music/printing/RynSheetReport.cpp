/*
 * Paginates one song sheet and prints its pages, as chords, lyrics or staves. The constructor used
 * sets one settings pointer, and that pointer selects the drawer in both steps. Paginate copies
 * the source, computes the page frame and footer fonts, lays the music out and fills the page
 * list. PrintPage only reads that state, so Paginate must come first and the settings must stay
 * alive until the last page is drawn.
 */
#include "music/printing/RynSheetReport.h"

#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynFrameSettings.h"
#include "music/notation/RynStaffSettings.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2278;
}  // namespace

namespace {

// A span of KEP_NONE bars prints the whole section.
template <typename Request>
void SetSpan(Request& request, const RynSheetSource& source)
{
    CVrxTraceScope trace(kFileId, 1);
    // One unset bound is enough to ignore both. The request then keeps its defaults, which for the
    // chord sheet are 0 and -1.
    if (source.firstBar == INT32_MIN || source.lastBar == INT32_MIN)
        return;
    request.firstBar = source.firstBar;
    request.lastBar = source.lastBar;
}

} // namespace

CRynSheetReport::CRynSheetReport(const CKepPageSettings& page, const CKepFormatSettings& format,
                                 const CRynFrameSettings& chords)
    : page_(page), format_(format), sheet_(&chords), type_(kChordSheet)
{
}

CRynSheetReport::CRynSheetReport(const CKepPageSettings& page, const CKepFormatSettings& format,
                                 const CRynBriefSettings& lyrics)
    : page_(page), format_(format), lyrics_(&lyrics), type_(kLyricSheet)
{
}

CRynSheetReport::CRynSheetReport(const CKepPageSettings& page, const CKepFormatSettings& format,
                                 const CRynStaffSettings& staff)
    : page_(page), format_(format), staff_(&staff), type_(kStaffSheet)
{
}

// Empties the drawers and page lists but keeps the copied source and notice, which Paginate
// overwrites next.
void CRynSheetReport::Reset()
{
    CVrxTraceScope trace(kFileId, 2);
    drawer_.Reset();
    brief_.Reset();
    staffDrawer_.Reset(true);
    staffPages_.clear();
    pages_.Reset();
}

const CRynStaffSettings& CRynSheetReport::StaffInForce() const
{
    CVrxTraceScope trace(kFileId, 3);
    // Layout and drawing both ask here, so they use the same settings as long as the song's staff
    // settings outlive the printing. Valid only for a staff sheet, since staff_ is dereferenced
    // unchecked.
    return staff_->IsUsingSong() && source_.songStaff != nullptr ? *source_.songStaff : *staff_;
}

// The parts the staff sheet shows, as the printout lists them. A song that has none of the note
// parts listed (an imported song without a melody) shows the note parts it has, those its own
// staff view shows, rather than chord names over nothing.
const CRynStaffSettings& CRynSheetReport::StaffParts()
{
    CVrxTraceScope trace(kFileId, 9);
    const CRynSection& section = *source_.section;
    const auto isNotePart = [&section](uint16_t trackId) {
        // The high byte of a track id is its kind: 0x0203 gives 2 and passes if the section has
        // that track, while 0x0301 gives 3 and is rejected.
        const int kind = trackId >> 8;
        return (kind == 2 || kind == 4) && section.FindTrack(trackId) >= 0;
    };
    // A single active note part that the section really has is enough to use the printout's own
    // list unchanged.
    for (int i = 0; i < staff_->GetItemCount(); ++i)
        if (staff_->GetItem(i).active && isNotePart(staff_->GetItem(i).trackId))
            return *staff_;
    std::vector<uint16_t> held;
    if (source_.songStaff != nullptr) {
        for (int i = 0; i < source_.songStaff->GetItemCount(); ++i) {
            const StaffTrackItem& item = source_.songStaff->GetItem(i);
            if (item.active && isNotePart(item.trackId))
                held.push_back(item.trackId);
        }
    } else {
        // Without staff settings from the song, each note track in the section counts as shown.
        for (int t = 0; t < section.GetTrackCount(); ++t)
            if (isNotePart(section.GetTrackId(t)))
                held.push_back(section.GetTrackId(t));
    }
    if (held.empty())
        return *staff_;
    // The additions go into a copy, so the stored print options stay as they are. The member owns
    // it because a reference to it is returned; the next call that gets this far replaces it.
    songParts_ = std::make_unique<CRynStaffSettings>();
    songParts_->CopyFrom(*staff_, true);
    for (const uint16_t trackId : held) {
        const int index = songParts_->FindItem(trackId);
        // A part already listed is switched on in place, which keeps its position and avoids a
        // second entry; others are appended.
        if (index != KEP_NONE) {
            songParts_->SetItemActive(index, true);
            continue;
        }
        auto item = CRynStaffSettings::NewTrackItem();
        item->trackId = trackId;
        item->active = true;
        songParts_->AppendItem(std::move(item));
    }
    return *songParts_;
}

void CRynSheetReport::PaginateStaff(KepDC& dc, const KepRect& content)
{
    CVrxTraceScope trace(kFileId, 4);
    // The drawer lays the systems out from the area's corner; pages draw them at the corner
    // of their own (odd or even) area.
    std::vector<uint16_t> elements = source_.partElements;
    const size_t parts = size_t(source_.section->GetParts().GetCount());
    // Gives each part an entry, with 0 for those the source left out; a longer list is not cut.
    if (elements.size() < parts)
        elements.resize(parts, 0);
    // Two staff settings go in: StaffInForce may be the song's own, while StaffParts starts from
    // the printout's and decides which parts appear.
    staffDrawer_.LayoutSong(dc, source_.gridKind, *source_.section, source_.firstBar, source_.lastBar, elements, 0,
                            0, content.right - content.left, content.bottom - content.top, 0, 0, StaffInForce(),
                            StaffParts(), source_.blackKeys, source_.display, &format_);
    staffDrawer_.AddPages(staffPages_, 0);
    // The system range is stored as the page's first and last item, and PrintPage turns it back
    // into a StaffPage.
    for (const StaffPage& page : staffPages_)
        pages_.AddPage(nullptr, page.firstSystem, nullptr, page.lastSystem, Page().footer, false, false);
}

std::string CRynSheetReport::GetReportNote() const
{
    CVrxTraceScope trace(kFileId, 5);
    // Other sheets, and a staff sheet not yet laid out, have no note.
    if (staff_ == nullptr || !staffDrawer_.HasSong())
        return {};
    std::string format = KepLoadString(10372);
    if (format.empty())
        format = "%d ignored events, %d octaved events";
    char text[160];
    // The loaded text serves as the format, so it must take two ints, ignored events first. Output
    // beyond the 160-byte buffer is cut off.
    std::snprintf(text, sizeof text, format.c_str(), int(staffDrawer_.GetEventCount(true)),
                  int(staffDrawer_.GetEventCount(false)));
    return text;
}

int CRynSheetReport::Paginate(KepDC& dc, const KepPrinterMetrics& printer, const RynSheetSource& source,
                                   const std::string& notice)
{
    CVrxTraceScope trace(kFileId, 6);
    // Runs before the null check, so a call without a section does not keep the earlier layout.
    Reset();
    source_ = source;
    notice_ = notice;
    if (source.section == nullptr)
        return 0;
    lockedPage_.reset();
    // Locked footers must print even if the page options turn them off. The flag is set on a
    // private copy, leaving the caller's settings alone, and before the frame is computed because
    // the steps below read Page().
    if (source.lockedFooters && page_.UsesFixedFooters() && !page_.footer) {
        lockedPage_.reset(static_cast<CKepPageSettings*>(page_.CreateCopy().release()));
        lockedPage_->footer = true;
    }
    KepComputePageFrame(frame_, Page(), format_, printer, !notice.empty());
    footer_.CreateFonts(dc, frame_, format_, !notice.empty());
    // The odd page's area sets the layout size for all pages; PrintPage later places each page at
    // the corner of its own area.
    const KepPageRect& odd = frame_.odd;
    const KepRect content {odd.left, odd.top, odd.right, odd.bottom};
    if (staff_ != nullptr) {
        PaginateStaff(dc, content);
    } else if (lyrics_ != nullptr) {
        CRynBriefDrawer::Request request;
        request.section = source.section;
        request.chordTrack = source.chordTrack;
        request.lyricTrack = source.lyricTrack;
        request.content = content;
        request.preference = source.blackKeys;
        request.naming = source.chordNaming;
        SetSpan(request, source);
        brief_.Layout(dc, request, *lyrics_, format_);
        brief_.AddPages(pages_, *lyrics_, Page().footer);
    } else {
        CRynFrameDrawer::Request request;
        request.section = source.section;
        request.songLineQuarters = source.songLineQuarters;
        request.preference = source.blackKeys;
        request.naming = source.chordNaming;
        request.chordTrack = source.chordTrack;
        request.lyricTrack = source.lyricTrack;
        request.content = content;
        SetSpan(request, source);
        drawer_.Layout(dc, request, *sheet_, format_);
        drawer_.AddPages(pages_, *sheet_, Page().footer);
    }
    return pages_.GetPageCount();
}

std::string CRynSheetReport::FooterText(uint16_t code, int pageNumber) const
{
    CVrxTraceScope trace(kFileId, 7);
    switch (code) {
    case kFooterCredits:
        return source_.creditLine;
    case kFooterCopyright:
        return source_.copyright;
    default:
        // A nonzero moment_ fixes the time shown in the footer; otherwise the clock is read for
        // each field.
        return KepFormatFooterField(code, source_.title, pageNumber, pages_.GetPageCount(),
                                    moment_ != 0 ? moment_ : std::time(nullptr));
    }
}

void CRynSheetReport::PrintPage(KepDC& dc, int pageNumber) const
{
    CVrxTraceScope trace(kFileId, 8);
    // Page numbers start at 1 and the list at 0, so page 1 reads entry 0. Numbers outside the list
    // draw nothing.
    if (pageNumber < 1 || pageNumber > pages_.GetPageCount())
        return;
    const ReportPage& page = pages_.GetPage(pageNumber - 1);
    const KepPageRect& area = frame_.AreaOf(pageNumber);
    if (staff_ != nullptr) {
        const StaffPage systems {page.firstItem, page.lastItem, 0};
        // The staff sheet recognises its first page by system 0, the other two sheets by the page
        // number. That page also gets the title and credits.
        if (page.firstItem == 0)
            staffDrawer_.DrawFirstPage(dc, systems, StaffInForce(), area.left, area.top, area.right, area.bottom,
                                       source_.title, source_.credits);
        else
            staffDrawer_.DrawPage(dc, systems, StaffInForce(), area.left, area.top, area.right, area.bottom);
    } else if (lyrics_ != nullptr) {
        if (pageNumber == 1)
            brief_.DrawFirstPage(dc, page, *lyrics_, area.left, area.top, source_.title, source_.credits);
        else
            brief_.DrawPage(dc, page, *lyrics_, area.left, area.top, false);
    } else if (pageNumber == 1) {
        drawer_.DrawFirstPage(dc, page, *sheet_, area.left, area.top, source_.title, source_.credits);
    } else {
        drawer_.DrawPage(dc, page, *sheet_, area.left, area.top, false);
    }
    // The texts are built even for a page that hides its footer; the flag passed to Draw carries
    // that choice. Their order must match the one Draw expects.
    const std::string texts[3] = {
        FooterText(Page().GetFooter(source_.lockedFooters, true, false), pageNumber),
        FooterText(Page().GetFooter(source_.lockedFooters, false, false), pageNumber),
        FooterText(Page().GetFooter(source_.lockedFooters, false, true), pageNumber),
    };
    footer_.Draw(dc, frame_, Page(), format_, pageNumber, texts, page.showFooter != 0, notice_);
}
