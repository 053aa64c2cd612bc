/*
 * Runs the adjust dialog in two uses and turns its pages into one choice. For tracks it shows a
 * scope page and one fixed operation page, and each scope notice makes RefreshFromSelection update
 * that page's figures. For a segment it shows a page of operations, and each pick makes
 * RebuildOperationPage swap the second page. One of the two Init functions has to run first; a set
 * m_segment marks the segment use throughout. GetAdjustChoice finally joins the scope with the
 * values of the operation page.
 */
#include "music/songdialogs/RynAdjustSheet.h"

#include "common/VrxTrace.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/songdialogs/RynAdjustEventsPage.h"
#include "music/songdialogs/RynAdjustHumanizePage.h"
#include "music/songdialogs/RynAdjustNormalizePage.h"
#include "music/songdialogs/RynAdjustQuantizePage.h"
#include "music/songdialogs/RynAdjustSelectPage.h"
#include "music/songdialogs/RynAdjustShiftPage.h"
#include "music/songdialogs/RynAdjustStretchPage.h"
#include "music/songdialogs/RynAdjustSwingizePage.h"
#include "music/songdialogs/RynAdjustTransposePage.h"
#include "music/songdialogs/RynAdjustVelocityPage.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QPushButton>

namespace {
constexpr uint16_t kFileId = 2079;
}  // namespace

namespace {
constexpr int kCaptions = 10484;
constexpr size_t kTabWidth = 12;
constexpr int kNormalizeWindowDivisor = 8;

// Makes the page for the track use, with each Init told that this is not a segment. An unknown
// operation gives null, and the sheet then shows the scope page alone.
std::unique_ptr<CRynAdjustPage> MakePage(uint16_t operation, int32_t ticksPerQuarter)
{
    CVrxTraceScope trace(kFileId, 1);
    switch (operation) {
    case RYN_ADJUST_TRANSPOSE:
        return std::make_unique<CRynAdjustTransposePage>();
    case RYN_ADJUST_VELOCITIZE:
        return std::make_unique<CRynAdjustVelocityPage>();
    case RYN_ADJUST_QUANTIZE: {
        auto page = std::make_unique<CRynAdjustQuantizePage>();
        // The track use has no grid to pass on, so 0 leaves the choice to the page: 1/4 for
        // quantize here, 1/12 for humanize below.
        page->Init(false, 0);
        return page;
    }
    case RYN_ADJUST_HUMANIZE: {
        auto page = std::make_unique<CRynAdjustHumanizePage>();
        page->Init(false, 0);
        return page;
    }
    case RYN_ADJUST_SWINGIZE:
        return std::make_unique<CRynAdjustSwingizePage>();
    case RYN_ADJUST_SHIFT: {
        auto page = std::make_unique<CRynAdjustShiftPage>();
        page->Init(false, ticksPerQuarter, 0);
        return page;
    }
    case RYN_ADJUST_STRETCH: {
        auto page = std::make_unique<CRynAdjustStretchPage>();
        page->Init(false, ticksPerQuarter);
        return page;
    }
    case RYN_ADJUST_NORMALIZE: {
        auto page = std::make_unique<CRynAdjustNormalizePage>();
        page->Init(false, kNormalizeWindowDivisor);
        return page;
    }
    default:
        return nullptr;
    }
}

// The page of one operation for the selected events of a segment.
std::unique_ptr<CRynAdjustPage> MakeSegmentPage(uint16_t operation, int32_t ticksPerQuarter, int32_t gridDivisor)
{
    CVrxTraceScope trace(kFileId, 2);
    switch (operation) {
    case RYN_ADJUST_QUANTIZE: {
        auto page = std::make_unique<CRynAdjustQuantizePage>();
        page->Init(true, gridDivisor);
        return page;
    }
    case RYN_ADJUST_HUMANIZE: {
        auto page = std::make_unique<CRynAdjustHumanizePage>();
        page->Init(true, gridDivisor);
        return page;
    }
    case RYN_ADJUST_SHIFT: {
        auto page = std::make_unique<CRynAdjustShiftPage>();
        page->Init(true, ticksPerQuarter, gridDivisor);
        page->SetHarmony(false);
        return page;
    }
    case RYN_ADJUST_STRETCH: {
        auto page = std::make_unique<CRynAdjustStretchPage>();
        page->Init(true, ticksPerQuarter);
        page->SetHarmony(false);
        return page;
    }
    case RYN_ADJUST_NORMALIZE: {
        auto page = std::make_unique<CRynAdjustNormalizePage>();
        page->Init(true, gridDivisor);
        return page;
    }
    // These two pages have no Init that tells the uses apart, so both uses share the same
    // construction.
    case RYN_ADJUST_VELOCITIZE:
    case RYN_ADJUST_SWINGIZE:
        return MakePage(operation, ticksPerQuarter);
    // Transpose ends up here as well: it has a page in the track use but none for a segment.
    default:
        return nullptr;
    }
}

constexpr uint16_t kCheckRebuildInTrackUse = 426;
constexpr uint16_t kCheckRefreshInSegmentUse = 522;
} // namespace

CRynAdjustSheet::CRynAdjustSheet(QWidget* parent)
    : CKepPropertySheet(std::string(), parent)
{
    CVrxTraceScope trace(kFileId, 3);
    SetHasApply(false);
}

// Destroying a unique_ptr needs the complete page type, and the page headers are included in this
// file.
CRynAdjustSheet::~CRynAdjustSheet() = default;

// Sets up the track use. A trackId of 0 means there is no current track, so the scope page gets an
// empty name and starts on all tracks. Only a pointer to the section is kept, so the section must
// outlive the sheet's work with it.
void CRynAdjustSheet::InitForTracks(
    int command, uint16_t trackId, bool singleTrack, const CRynSection& section, const RynBarSpanSetup& span)
{
    CVrxTraceScope trace(kFileId, 4);
    m_operation = AdjustOperationFromCommand(command);
    m_trackId = trackId;
    m_section = &section;
    const CRynSongParts& parts = section.GetParts();
    // IsAdjustable is asked about this very operation, so a track may be offered for one
    // adjustment and not for another.
    const bool takes = trackId != 0 && parts.IsAdjustable(trackId, m_operation);
    const RynPartRecord* part = trackId != 0 ? parts.Lookup(trackId) : nullptr;
    m_select = std::make_unique<CRynAdjustSelectPage>();
    m_select->Init(span, part != nullptr ? part->name : std::string(), takes, !singleTrack);
    AddPage(m_select.get());
    m_page = MakePage(m_operation, section.GetTicksPerQuarter());
    if (m_page)
        AddPage(m_page.get());
    PadPageTitles(kTabWidth);
}

// Sets up the segment use with the operations page alone; the second page follows when an
// operation is picked. The selection is copied, but the segment is kept by pointer and must stay
// alive.
void CRynAdjustSheet::InitForSegment(
    uint16_t trackId, const CRynSegment& segment, const std::vector<int32_t>& selection, int32_t gridDivisor)
{
    CVrxTraceScope trace(kFileId, 5);
    m_operation = 0;
    m_trackId = trackId;
    m_segment = &segment;
    m_selection = selection;
    m_gridDivisor = gridDivisor;
    m_events = std::make_unique<CRynAdjustEventsPage>();
    m_events->SetTrack(trackId);
    AddPage(m_events.get());
}

// Replaces the second page with that of the picked operation. It works only in segment use, since
// it needs both the segment and the operations page.
void CRynAdjustSheet::RebuildOperationPage()
{
    CVrxTraceScope trace(kFileId, 6);
    if (m_segment == nullptr || !m_events) {
        AssertFail(kCheckRebuildInTrackUse);
        return;
    }
    m_operation = m_events->GetOperation();
    // Pages go from the end until only the operations page is left. Their objects stay in
    // m_segmentPages.
    while (GetPageCount() > 1)
        RemovePage(GetPageCount() - 1);
    // Cleared before the early returns below, so no removed page is still taken for the shown one.
    m_shown = nullptr;
    // The operation indexes m_segmentPages, so 0 and anything past the table's end must stop here.
    if (m_operation == 0 || m_operation >= std::size(m_segmentPages))
        return;
    std::unique_ptr<CRynAdjustPage>& page = m_segmentPages[m_operation];
    // A page is made at its first pick only. Coming back to an operation finds the same page with
    // the settings the user left there.
    if (!page) {
        page = MakeSegmentPage(m_operation, m_segment->GetResolution(), m_gridDivisor);
        if (!page)
            return;
        page->PadTitle(kTabWidth);
    }
    m_shown = page.get();
    AddPage(m_shown);
    if (m_operation == RYN_ADJUST_VELOCITIZE) {
        uint8_t lowest = 128;
        uint8_t highest = 128;
        int32_t sum = 0;
        // GetVelocityRange is handed a vector of int, so the int32_t selection is copied into one.
        const std::vector<int> indices(m_selection.begin(), m_selection.end());
        RynAdjustStats stats;
        stats.eventCount = m_segment->GetVelocityRange(&indices, lowest, highest, sum);
        // Without any counted event, 128 is reported for the lowest, highest and mean values, and
        // the check also keeps the mean from dividing by zero. The mean is rounded down: a sum of
        // 250 over 3 events gives 83.
        stats.lowest = stats.eventCount > 0 ? lowest : 128;
        stats.highest = stats.eventCount > 0 ? highest : 128;
        stats.mean = stats.eventCount > 0 ? uint8_t(sum / stats.eventCount) : 128;
        m_shown->SetStats(stats);
    }
    EnableOK(!m_shown->IsNothingToDo());
}

std::string CRynAdjustSheet::GetCaption() const
{
    CVrxTraceScope trace(kFileId, 7);
    // The segment use keeps the caption "Adjust Events" whatever operation is picked.
    return RynTextField(RynDialogText(kCaptions), m_segment != nullptr ? 0 : m_operation);
}

bool CRynAdjustSheet::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 8);
    const bool result = CKepPropertySheet::OnInitDialog();
    // The sheet applies only when it closes with OK.
    if (QPushButton* apply = GetButton(ID_APPLY_NOW))
        apply->hide();
    // The title is set here and again at each page activation.
    SetTitle(GetCaption());
    return result;
}

void CRynAdjustSheet::OnPageActivated(CKepPropertyPage* page)
{
    CVrxTraceScope trace(kFileId, 9);
    CKepPropertySheet::OnPageActivated(page);
    SetTitle(GetCaption());
    // Only the operation page knows whether there is something to do, so activating the other page
    // does not recompute OK here.
    if (CRynAdjustPage* shown = GetOperationPage(); shown != nullptr && page == shown)
        EnableOK(!shown->IsNothingToDo());
}

LRESULT CRynAdjustSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 10);
    // The pages' notices arrive as one message with the notice code in wParam. Codes other than
    // these two go on to the base class.
    if (message == KEP_PAGE_ASK_SHEET && (wParam == kRynAdjustScopeChanged || wParam == kRynAdjustOperationPicked))
        return OnAdjustNotify(wParam);
    return CKepPropertySheet::OnMessage(message, wParam, lParam);
}

LRESULT CRynAdjustSheet::OnAdjustNotify(WPARAM code)
{
    CVrxTraceScope trace(kFileId, 14);
    if (code == kRynAdjustOperationPicked)
        RebuildOperationPage();
    else if (code == kRynAdjustScopeChanged)
        RefreshFromSelection();
    return 0;
}

// Brings the sheet's copy of the scope up to date and passes its effects to the operation page.
// The bars and the track choice are stored before the check for a page, so they are current even
// without one.
void CRynAdjustSheet::RefreshFromSelection()
{
    CVrxTraceScope trace(kFileId, 11);
    if (m_segment != nullptr)
        AssertFail(kCheckRefreshInSegmentUse);
    if (m_section == nullptr || !m_select)
        return;
    m_firstBar = m_select->GetBar(true);
    m_lastBar = m_select->GetBar(false);
    m_allTracks = m_select->IsAllTracks();
    const CRynSongParts& parts = m_section->GetParts();
    bool harmony = false;
    if (m_allTracks) {
        harmony = parts.HasOnlyHarmonyParts();
    } else {
        // The kind sits in the high byte of the track id: 0x0503 >> 8 gives kind 5.
        harmony = KindIsHarmony(GetKindTraits(m_trackId >> 8)) != 0;
    }
    if (!m_page)
        return;
    RynAdjustStats stats;
    // Track id 0 asks for all tracks, the same convention that GetAdjustChoice uses.
    m_section->GetAdjustStats(stats, m_operation, m_allTracks ? 0 : m_trackId, m_firstBar, m_lastBar);
    if (m_operation == RYN_ADJUST_TRANSPOSE || m_operation == RYN_ADJUST_VELOCITIZE)
        m_page->SetStats(stats);
    if (m_operation == RYN_ADJUST_SHIFT || m_operation == RYN_ADJUST_STRETCH)
        m_page->SetHarmony(harmony);
    // Comes after SetStats and SetHarmony, so that the page answers with the new scope already
    // applied.
    EnableOK(!m_page->IsNothingToDo());
}

// Fills the choice in layers: first the scope, then the page's own values through ReadInto. The
// result is false when there is no page or the page has nothing to do, yet the scope fields are
// filled in either way.
bool CRynAdjustSheet::GetAdjustChoice(RynAdjustChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 12);
    // Starts from defaults, because a page writes only the fields it uses and old values would
    // otherwise remain.
    choice = RynAdjustChoice {};
    choice.operation = m_operation;
    choice.trackId = m_allTracks ? 0 : m_trackId;
    choice.firstBar = m_firstBar;
    choice.lastBar = m_lastBar;
    // A segment's events belong to one track and are chosen by selection, not by bars. The track
    // is therefore always named, and INT32_MIN marks both bars as unset.
    if (m_segment != nullptr) {
        choice.trackId = m_trackId;
        choice.firstBar = INT32_MIN;
        choice.lastBar = INT32_MIN;
    }
    const CRynAdjustPage* page = GetOperationPage();
    if (page == nullptr)
        return false;
    page->ReadInto(choice);
    return !page->IsNothingToDo();
}

bool CRynAdjustSheet::GetAdjustParams(RynAdjustParams& params) const
{
    CVrxTraceScope trace(kFileId, 13);
    RynAdjustChoice choice;
    const bool something = GetAdjustChoice(choice);
    // The parameters are filled even when the result is false, so callers must go by the return
    // value and not by the contents.
    RynFillAdjustParams(choice, params);
    return something;
}
