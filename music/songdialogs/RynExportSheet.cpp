/*
 * Runs the export wizard on a private copy of the caller's options. Setup fills that copy and
 * gives both pages a pointer to it, so a change on one page is seen by the other and GetOptions
 * returns the combined result. The bar span is held by the content page and read back from there.
 * A page that needs the span or the track names sends KEP_PAGE_ASK_SHEET, which OnMessage answers.
 */
#include "music/songdialogs/RynExportSheet.h"

#include "common/VrxFormat.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songedits/BarSpanChooser.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2124;
}  // namespace

namespace {

constexpr int kCaption = 10380;
constexpr int kStepCaption = 10381;
constexpr int kTypeNames = 10395;
constexpr int32_t kLyricKind = 6;

} // namespace

// Types count from 1 but text fields from 0, so type 2 reads field 1.
std::string RynExportTypeName(uint16_t type)
{
    CVrxTraceScope trace(kFileId, 1);
    return RynTextField(RynDialogText(kTypeNames), int(type) - 1);
}

CRynExportSheet::CRynExportSheet(QWidget* parent)
    : CKepPropertySheet(RynDialogText(kCaption), parent)
{
    CVrxTraceScope trace(kFileId, 2);
    SetWizardMode(true);
    AddPage(&m_content);
    AddPage(&m_format);
}

CRynExportSheet::~CRynExportSheet() = default;

void CRynExportSheet::Setup(const RynExportOptions& options, const CRynSection& section, int32_t firstBar,
                            int32_t lastBar, int32_t manualGain)
{
    CVrxTraceScope trace(kFileId, 3);
    m_options = options;
    // Only the address is kept, so the section must outlive the use of this sheet.
    m_section = &section;
    RynBarSpanSetup span;
    span.pickups = section.GetDescriptor().pickupBars;
    span.bars = section.GetBarCount();
    section.GetMarkerText(span.markers, 0);
    // The inner max keeps the upper limit from falling below 0 when there are no bars, since clamp
    // needs ordered limits. With 8 bars, a firstBar of 12 becomes 7.
    span.first = std::clamp(firstBar, 0, std::max(0, span.bars - 1));
    span.last = lastBar;
    m_content.Setup(span, &m_options);
    m_format.Setup(&m_options, manualGain, section.GetParts().FindKind(kLyricKind) != KEP_NONE, &section);
}

const RynExportOptions& CRynExportSheet::GetOptions() const
{
    CVrxTraceScope trace(kFileId, 4);
    return m_options;
}

void CRynExportSheet::GetSpanBars(int32_t& first, int32_t& last) const
{
    CVrxTraceScope trace(kFileId, 5);
    first = m_content.GetBound(true);
    last = m_content.GetBound(false);
}

// Names are appended to what the vector already holds; before Setup nothing is added.
void CRynExportSheet::ListTrackNames(std::vector<std::string>& names) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (m_section == nullptr)
        return;
    // The compiler's own list, so that the files shown are the files written.
    std::vector<std::string> compiled = CRynSectionCompiler::ExportTrackNames(*m_section, m_options);
    // Entry 0 is taken as the control track and left out when that option is off.
    const size_t first = m_options.controlTrack ? 0 : 1;
    for (size_t i = first; i < compiled.size(); ++i)
        names.push_back(std::move(compiled[i]));
}

void CRynExportSheet::OnPageActivated(CKepPropertyPage* page)
{
    CVrxTraceScope trace(kFileId, 7);
    const int position = GetPageIndex(page) + 1;
    std::string title = page->GetTitle();
    // This page's title is a template for the type name, filled at each activation so that a type
    // changed in between is shown.
    if (page == &m_format)
        title = VrxFormatText(title, {RynExportTypeName(m_options.type)});
    SetTitle(VrxFormatText(RynDialogText(kStepCaption), {position, GetPageCount(), title}));
}

LRESULT CRynExportSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    if (message != KEP_PAGE_ASK_SHEET)
        return CKepPropertySheet::OnMessage(message, wParam, lParam);
    switch (int(wParam)) {
    // A nonzero lParam asks for the first bar, zero for the last.
    case kRynAskSpanBound:
        return m_content.GetBound(lParam != 0);
    case kRynAskTrackNames:
        // Here lParam carries the address of the asking page's vector, and the names come back
        // through it.
        if (auto* names = reinterpret_cast<std::vector<std::string>*>(lParam))
            ListTrackNames(*names);
        return 0;
    default:
        return 0;
    }
}
