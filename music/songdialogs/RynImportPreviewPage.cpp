#include "music/songdialogs/RynImportPreviewPage.h"

#include "common/VrxUtility.h"
#include "framework/document/KepDocHost.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/exchange/RynImportRequest.h"
#include "music/exchange/RynSectionImporter.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongSettingsOf.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "music/events/RynSegment.h"

#include <QLineEdit>
#include <QListWidget>

CRynImportPreviewPage::CRynImportPreviewPage()
    : CKepPropertyPage(kDialogId, 0)
    , m_refex(std::make_unique<CRynSectionRefex>())
    , m_undo(std::make_unique<CRynUndoManager>())
{
}

CRynImportPreviewPage::~CRynImportPreviewPage() = default;

std::string CRynImportPreviewPage::GetSongTitle() const
{
    if (HasWindow())
        return RynWidgetText(GetDlgItem(kTitle)).substr(0, kTitleLimit);
    return m_title;
}

void CRynImportPreviewPage::Rebuild()
{
    CRynImportRequest request;
    const int revision = int(SendToSheet(kRynAskRequest, reinterpret_cast<LPARAM>(&request)));
    if (m_built && revision == m_revision)
        return;
    m_revision = revision;
    if (!m_settings)
        m_settings = RynMakeSongSettings(reinterpret_cast<const KepSettingsClass*>(SendToSheet(kRynAskSettingsClass, 0)));
    m_built = false;
    if (!m_settings || request.section == nullptr || request.items.empty())
        return;
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    const auto* source = reinterpret_cast<const std::string*>(SendToSheet(kRynAskSourceName, 0));
    // The file's own title when it carries one, else its name.
    const auto* fileTitle = reinterpret_cast<const std::string*>(SendToSheet(kRynAskFileTitle, 0));
    m_title = fileTitle != nullptr && !fileTitle->empty()
            ? fileTitle->substr(0, kTitleLimit)
            : VrxPathWithoutExtension(VrxPathFileName(source != nullptr ? *source : std::string()));
    m_section = std::make_unique<CRynSection>(m_refex.get(), m_undo.get());
    CRynSectionImporter importer;
    importer.Setup(&request, nullptr);
    importer.SetLogging(false, 4256, false);
    importer.BuildImport(*m_section, *m_settings);
    m_built = true;
    if (host != nullptr)
        host->EndWaitCursor();
}

void CRynImportPreviewPage::Show()
{
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kTracks));
    if (list == nullptr)
        return;
    list->clear();
    if (m_built) {
        const CRynSongParts& parts = m_section->GetParts();
        for (int i = 0; i < parts.GetCount(); ++i) {
            const int track = m_section->FindTrack(parts.GetAt(i)->trackId);
            int events = 0;
            for (int s = 0; track != KEP_NONE && s < m_section->GetSegmentCount(track); ++s)
                events += m_section->GetSegment(track, s)->GetCount();
            list->addItem(QString::fromStdString(Cp1252ToUtf8(parts.GetAt(i)->name) + "  (" + std::to_string(events)
                                                 + " events)"));
        }
    }
    auto* title = qobject_cast<QLineEdit*>(GetDlgItem(kTitle));
    title->setMaxLength(int(kTitleLimit));
    RynSetWidgetText(title, m_title);
    title->setEnabled(m_built);
    RynSetWidgetText(GetDlgItem(kSummary), m_built
            ? std::to_string(m_section->GetBarCount()) + " bars of " + FormatTimeSig(m_section->GetMeter())
                + ", tempo " + std::to_string(m_section->GetTempo() / 10)
            : std::string("Nothing to import."));
}

bool CRynImportPreviewPage::OnSetActive()
{
    const int before = m_revision;
    const bool built = m_built;
    Rebuild();
    // Coming back without a change keeps the title the user typed.
    if (!(built && m_built && before == m_revision))
        Show();
    const bool answer = CKepPropertyPage::OnSetActive();
    if (!m_built && GetSheet() != nullptr)
        KepPostMessage(GetSheet(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
    return answer;
}

bool CRynImportPreviewPage::OnWizardFinish()
{
    if (!m_built)
        return false;
    m_title = GetSongTitle();
    return CKepPropertyPage::OnWizardFinish();
}
