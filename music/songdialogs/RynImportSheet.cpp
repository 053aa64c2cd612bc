/*
 * Keeps the wizard's pages in step order and answers the questions they put to the sheet. A
 * request arrives in OnMessage as KEP_PAGE_ASK_SHEET with its code in wParam, and is answered from
 * the sheet's own fields or by the page that holds the data. The source and destination pages live
 * as long as the sheet, while SetChordPage replaces the others. Until Setup runs, the settings
 * class is answered as null.
 */
#include "music/songdialogs/RynImportSheet.h"

#include "common/VrxFormat.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2128;
}  // namespace

namespace {
constexpr int kCaption = 10287;
constexpr int kStepCaption = 10340;
} // namespace

CRynImportSheet::CRynImportSheet(QWidget* parent)
    : CKepPropertySheet(RynDialogText(kCaption), parent)
{
    CVrxTraceScope trace(kFileId, 1);
    SetWizardMode(true);
    m_preview = std::make_unique<CRynImportPreviewPage>(0);
    AddPage(&m_sources);
    AddPage(&m_destinations);
    AddPage(m_preview.get());
}

CRynImportSheet::~CRynImportSheet() = default;

void CRynImportSheet::Setup(const std::string& path, const KepSettingsClass& settingsClass)
{
    CVrxTraceScope trace(kFileId, 2);
    m_settingsClass = &settingsClass;
    m_sources.SetFilePath(path);
}

// Destroys the chord and preview pages, so a request that changes the state must come from one of
// the two fixed pages. Pages leave the sheet before their objects are reset, so it never holds a
// dangling pointer.
void CRynImportSheet::SetChordPage(bool want)
{
    CVrxTraceScope trace(kFileId, 3);
    if (want == (m_chord != nullptr))
        return;
    // The two fixed pages stay; whatever follows them is made anew.
    while (GetPageCount() > 2)
        RemovePage(GetPageCount() - 1);
    m_chord.reset();
    m_preview.reset();
    if (want) {
        m_chord = std::make_unique<CRynImportChordPage>(0);
        AddPage(m_chord.get());
    }
    m_preview = std::make_unique<CRynImportPreviewPage>(0);
    AddPage(m_preview.get());
    // The page count has changed under the active page, so its title is rewritten: step 2 of 3
    // becomes step 2 of 4.
    if (auto* page = dynamic_cast<CKepPropertyPage*>(GetActivePage()))
        OnPageActivated(page);
}

void CRynImportSheet::OnPageActivated(CKepPropertyPage* page)
{
    CVrxTraceScope trace(kFileId, 4);
    const int index = GetPageIndex(page);
    const int position = index < 0 ? GetPageCount() : index + 1;
    SetTitle(VrxFormatText(RynDialogText(kStepCaption), {position, GetPageCount(), page->GetTitle()}));
}

LRESULT CRynImportSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 5);
    if (message != KEP_PAGE_ASK_SHEET)
        return CKepPropertySheet::OnMessage(message, wParam, lParam);
    switch (int(wParam)) {
    case kRynAskSettingsClass:
        return reinterpret_cast<LRESULT>(m_settingsClass);
    case kRynAskSourceName:
        // The pages show it (a title, a log's heading): the program's text, not the file system's.
        m_sourceName = FileNameToCp1252(m_sources.GetFilePath());
        // The address outlives this call because the string is a member; the next such request
        // overwrites it.
        return reinterpret_cast<LRESULT>(&m_sourceName);
    case kRynAskFileTitle:
        return reinterpret_cast<LRESULT>(&m_sources.GetFileTitle());
    case kRynAskSelection:
        return lParam != 0 ? m_sources.GetSelection(*reinterpret_cast<RynSourceSelection*>(lParam)) : 0;
    case kRynAskRequest:
        return lParam != 0 ? m_destinations.GetSetup(*reinterpret_cast<CRynImportRequest*>(lParam)) : 0;
    // Here lParam is a flag, not a pointer.
    case kRynAskChordPage:
        SetChordPage(lParam != 0);
        return 0;
    case kRynAskChordRequest:
        return lParam != 0 && m_chord ? m_chord->GetResult(*reinterpret_cast<CRynImportRequest*>(lParam)) : 0;
    default:
        return 0;
    }
}
