/*
 * Runs a wizard whose number of steps changes while it is open, and gathers the results of its
 * pages into one options structure. Setup hands the data to all three pages but adds only the
 * preparation page. That page later sends KEP_PAGE_ASK_SHEET, which OnMessage unpacks for
 * SetOptionalPages to rebuild the steps behind it. GetPackageOptions reads the page objects
 * directly, whether or not they are in the sheet at that moment.
 */
#include "music/songdialogs/RynPackageSheet.h"

#include "common/VrxFormat.h"
#include "framework/document/KepDocHost.h"
#include "music/document/RynSong.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2135;
}  // namespace

namespace {
constexpr int kPageWidth = 218; // dialog units of the pages
} // namespace

CRynPackageSheet::CRynPackageSheet(int captionId, QWidget* parent)
    : CKepPropertySheet(RynDialogText(captionId), parent)
    , m_caption(RynDialogText(captionId))
{
    CVrxTraceScope trace(kFileId, 1);
    SetWizardMode(true);
}

CRynPackageSheet::~CRynPackageSheet() = default;

void CRynPackageSheet::Setup(const std::string& documentTitle, const std::string& songTitle, bool isStyle,
                             bool creditsComplete, bool generalMidi, uint32_t protectionFlags, uint32_t publisher,
                             uint32_t member, const CRynNetworkSettings* network)
{
    CVrxTraceScope trace(kFileId, 2);
    m_generalMidi = generalMidi;
    // All three pages are prepared here, so the optional ones already have their data whenever
    // SetOptionalPages adds them.
    m_prepare.Setup(documentTitle, songTitle, isStyle, protectionFlags, publisher, member);
    m_protect.Setup(creditsComplete, protectionFlags);
    m_publish.Setup(publisher, member, network);
    AddPage(&m_prepare);
}

int CRynPackageSheet::DoModal()
{
    CVrxTraceScope trace(kFileId, 3);
    if (!m_generalMidi) {
        CKepDocHost* host = KepGetDocHost();
        // Without a document host the answer counts as Yes, and the sheet opens without a
        // question.
        const int answer = host != nullptr
            ? host->ConfirmOption(kGeneralMidiItem, kKepMbYesNo | kKepMbIconQuestion, kKepIdYes)
            : kKepIdYes;
        if (answer == kKepIdNo)
            return IDCANCEL;
    }
    return CKepPropertySheet::DoModal();
}

bool CRynPackageSheet::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepPropertySheet::OnInitDialog();
    FitWidth(kPageWidth);
    return true;
}

// The optional pages keep their values after leaving the sheet, so the preparation page's switches
// decide what counts. The protection flags, for instance, start at kNewPackageFlags even if that
// page never appears; without the switch they go out as 0. A read-only protection page passes on
// its flags but an empty password.
void CRynPackageSheet::GetPackageOptions(RynPackageOptions& options) const
{
    CVrxTraceScope trace(kFileId, 5);
    options.title = m_prepare.GetTitle();
    options.detachStyles = m_prepare.GetDetachStyles();
    options.joinSegments = m_prepare.GetJoinSegments();
    options.fixNoteNames = m_prepare.GetFixNoteNames();
    options.optimizeVelocities = m_prepare.GetOptimizeVelocities();
    const bool protect = m_prepare.GetApplyProtection();
    options.protectionFlags = protect ? m_protect.GetFlags() : 0;
    options.password = protect && !m_protect.IsReadOnly() ? m_protect.GetPassword() : std::string();
    options.publisher = m_prepare.GetLinkPublisher() ? m_publish.GetChosen() : 0;
}

void CRynPackageSheet::SetOptionalPages(bool protect, bool publish)
{
    CVrxTraceScope trace(kFileId, 6);
    bool hasProtect = GetPageIndex(&m_protect) >= 0;
    bool hasPublish = GetPageIndex(&m_publish) >= 0;
    if (hasProtect == protect && hasPublish == publish)
        return;
    // Strips everything behind page 0 and adds again in a fixed order. Going from publisher alone
    // to both would otherwise put protection last.
    while (GetPageCount() > 1)
        RemovePage(GetPageCount() - 1);
    if (protect)
        AddPage(&m_protect);
    if (publish)
        AddPage(&m_publish);
    // The current page may have just become the last one or stopped being it, so its button is
    // switched between Finish and Next.
    SetWizardButtons(GetPageCount() > 1 ? PSWIZB_NEXT : PSWIZB_FINISH);
    // The title contains the page count, so it is rebuilt although the active page stays the same,
    // for example from step 1 of 1 to step 1 of 3.
    OnPageActivated(&m_prepare);
}

void CRynPackageSheet::SetWizardButtonsFor(CKepPropertyPage* page)
{
    CVrxTraceScope trace(kFileId, 7);
    const int index = GetPageIndex(page);
    // Pages before the last get the base class's buttons. The last gets Finish, plus Back unless
    // it is also the first: index 2 of 3 shows both, index 0 of 1 Finish alone.
    if (index != GetPageCount() - 1) {
        CKepPropertySheet::SetWizardButtonsFor(page);
        return;
    }
    KepPostMessage(this, PSM_SETWIZBUTTONS, 0, LPARAM(PSWIZB_FINISH | (index > 0 ? PSWIZB_BACK : 0)));
}

void CRynPackageSheet::OnPageActivated(CKepPropertyPage* page)
{
    CVrxTraceScope trace(kFileId, 8);
    const int position = GetPageIndex(page) + 1;
    // m_caption serves as a format string that takes the position counted from 1, the page count
    // and the page's title.
    SetTitle(VrxFormatText(m_caption, {position, GetPageCount(), page->GetTitle()}));
}

LRESULT CRynPackageSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    if (message == KEP_PAGE_ASK_SHEET) {
        // The low word of lParam asks for protection, the high word for the publisher: 0x10000
        // means publisher only, 0x10001 both.
        if (int(wParam) == CRynPackagePreparePage::kAskOptionalPages)
            SetOptionalPages((lParam & 0xFFFF) != 0, ((lParam >> 16) & 0xFFFF) != 0);
        return 0;
    }
    return CKepPropertySheet::OnMessage(message, wParam, lParam);
}
