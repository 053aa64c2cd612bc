/*
 * Runs a wizard whose pages put their questions to the sheet as messages; the sheet answers from
 * what Setup stored or passes the request on to the page that holds the data. The destination page
 * comes first and the preview last, with a chord page between them while one is wanted. Setup
 * stores the addresses of section and settings, so both must outlive the sheet's use of them.
 */
#include "music/songdialogs/RynExchangeSheet.h"

#include "common/VrxFormat.h"
#include "music/exchange/RynImportRequest.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/SongDialogText.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2366;
}  // namespace

namespace {
constexpr int kCaption = 10473;
constexpr int kStepCaption = 10474;
} // namespace

CRynExchangeSheet::CRynExchangeSheet(QWidget* parent)
    : CKepPropertySheet(RynDialogText(kCaption), parent)
{
    CVrxTraceScope trace(kFileId, 1);
    SetWizardMode(true);
    m_preview = std::make_unique<CRynImportPreviewPage>(1);
    AddPage(&m_destinations);
    AddPage(m_preview.get());
}

CRynExchangeSheet::~CRynExchangeSheet() = default;

void CRynExchangeSheet::Setup(const CRynSection& section, const CRynSongSettings& settings, const std::string& title)
{
    CVrxTraceScope trace(kFileId, 2);
    m_section = &section;
    m_settings = &settings;
    m_title = title;
    m_destinations.SetSongSettings(&settings);
}

void CRynExchangeSheet::SetChordPage(bool want)
{
    CVrxTraceScope trace(kFileId, 3);
    if (want == (m_chord != nullptr))
        return;
    // Taking pages off from the end down to index 1 leaves the destination page in place. The
    // sheet lets go of the pages here, before the resets below destroy them.
    while (GetPageCount() > 1)
        RemovePage(GetPageCount() - 1);
    m_chord.reset();
    m_preview.reset();
    if (want) {
        m_chord = std::make_unique<CRynImportChordPage>(1);
        AddPage(m_chord.get());
    }
    // The preview is made anew so that it lands behind the chord page; a reference taken earlier
    // from GetPreviewPage is dead after this.
    m_preview = std::make_unique<CRynImportPreviewPage>(1);
    AddPage(m_preview.get());
    // The page count has changed, so the step title is written again.
    if (auto* page = dynamic_cast<CKepPropertyPage*>(GetActivePage()))
        OnPageActivated(page);
}

void CRynExchangeSheet::OnPageActivated(CKepPropertyPage* page)
{
    CVrxTraceScope trace(kFileId, 4);
    const int index = GetPageIndex(page);
    // A page the sheet does not know counts as the last step; index 0 gives step 1.
    const int position = index < 0 ? GetPageCount() : index + 1;
    SetTitle(VrxFormatText(RynDialogText(kStepCaption), {position, GetPageCount(), page->GetTitle()}));
}

LRESULT CRynExchangeSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 5);
    if (message != KEP_PAGE_ASK_SHEET)
        return CKepPropertySheet::OnMessage(message, wParam, lParam);
    switch (int(wParam)) {
    case kRynAskSettingsClass:
        return m_settings != nullptr ? reinterpret_cast<LRESULT>(&m_settings->GetClass()) : 0;
    case kRynAskSourceName:
        return reinterpret_cast<LRESULT>(&m_title);
    case kRynAskRequest: {
        if (lParam == 0)
            return 0;
        auto& request = *reinterpret_cast<CRynImportRequest*>(lParam);
        const int counter = m_destinations.GetSetup(request);
        request.section = const_cast<CRynSection*>(m_section);
        return counter;
    }
    case kRynAskChordRequest:
        return lParam != 0 && m_chord ? m_chord->GetResult(*reinterpret_cast<CRynImportRequest*>(lParam)) : 0;
    case kRynAskExchangeChordPage:
        SetChordPage(lParam != 0);
        return 0;
    default:
        return 0;
    }
}
