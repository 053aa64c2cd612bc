#include "music/printing/RynSheetReport.h"

#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynFrameSettings.h"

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

void CRynSheetReport::Reset()
{
    drawer_.Reset();
    brief_.Reset();
    pages_.Reset();
}

int CRynSheetReport::Paginate(KepDC& dc, const KepPrinterMetrics& printer, const RynSheetSource& source,
                                   const std::string& notice)
{
    Reset();
    source_ = source;
    notice_ = notice;
    if (source.section == nullptr)
        return 0;
    KepComputePageFrame(frame_, page_, format_, printer, !notice.empty());
    footer_.CreateFonts(dc, frame_, format_, !notice.empty());
    const KepPageRect& odd = frame_.odd;
    const KepRect content {odd.left, odd.top, odd.right, odd.bottom};
    if (lyrics_ != nullptr) {
        CRynBriefDrawer::Request request;
        request.section = source.section;
        request.chordTrack = source.chordTrack;
        request.lyricTrack = source.lyricTrack;
        request.content = content;
        brief_.Layout(dc, request, *lyrics_, format_);
        brief_.AddPages(pages_, *lyrics_, page_.footer);
    } else {
        CRynFrameDrawer::Request request;
        request.section = source.section;
        request.songLineQuarters = source.songLineQuarters;
        request.chordTrack = source.chordTrack;
        request.lyricTrack = source.lyricTrack;
        request.content = content;
        drawer_.Layout(dc, request, *sheet_, format_);
        drawer_.AddPages(pages_, *sheet_, page_.footer);
    }
    return pages_.GetPageCount();
}

std::string CRynSheetReport::FooterText(uint16_t code, int pageNumber) const
{
    switch (code) {
    case kFooterCredits: {
        std::string all;
        for (const std::string& line : source_.credits)
            all += (all.empty() ? "" : ", ") + line;
        return all;
    }
    case kFooterCopyright:
        return source_.copyright;
    default:
        return KepFormatFooterField(code, source_.title, pageNumber, pages_.GetPageCount(),
                                    moment_ != 0 ? moment_ : std::time(nullptr));
    }
}

void CRynSheetReport::PrintPage(KepDC& dc, int pageNumber) const
{
    if (pageNumber < 1 || pageNumber > pages_.GetPageCount())
        return;
    const ReportPage& page = pages_.GetPage(pageNumber - 1);
    const KepPageRect& area = frame_.AreaOf(pageNumber);
    if (lyrics_ != nullptr) {
        if (pageNumber == 1)
            brief_.DrawFirstPage(dc, page, *lyrics_, area.left, area.top, source_.title, source_.credits);
        else
            brief_.DrawPage(dc, page, *lyrics_, area.left, area.top, false);
    } else if (pageNumber == 1) {
        drawer_.DrawFirstPage(dc, page, *sheet_, area.left, area.top, source_.title, source_.credits);
    } else {
        drawer_.DrawPage(dc, page, *sheet_, area.left, area.top, false);
    }
    const std::string texts[3] = {
        FooterText(page_.GetFooter(source_.lockedFooters, true, false), pageNumber),
        FooterText(page_.GetFooter(source_.lockedFooters, false, false), pageNumber),
        FooterText(page_.GetFooter(source_.lockedFooters, false, true), pageNumber),
    };
    footer_.Draw(dc, frame_, page_, format_, pageNumber, texts, page.showFooter != 0, notice_);
}
