#include "music/songdialogs/RynSongDialogSet.h"

#include "music/songdialogs/RynExportSheet.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"

namespace {
constexpr int kMsgNoAudio = 26690;
} // namespace

CRynSongDialogSet::CRynSongDialogSet(QWidget* parent)
    : m_parent(parent)
{
}

CRynSongDialogSet::~CRynSongDialogSet() = default;

bool CRynSongDialogSet::ConvertMeter(const RynMeterDialogState& state, RynMeterChoice& choice)
{
    return CRynSongDialogs::ConvertMeter(state, choice);
}

bool CRynSongDialogSet::VerifyStyle(const std::string& path, const CRynSectionArray& sections)
{
    return CRynSongDialogs::VerifyStyle(path, sections);
}

bool CRynSongDialogSet::ImportMidi(const std::string& path, const KepSettingsClass& settingsClass,
                                   RynImportChoice& choice)
{
    m_import = std::make_unique<CRynImportSheet>(m_parent);
    m_import->Setup(path, settingsClass);
    if (m_import->DoModal() != ID_WIZFINISH || m_import->GetSection() == nullptr)
        return false;
    choice.section = m_import->GetSection();
    choice.properties = m_import->GetSongProperties();
    choice.title = m_import->GetSongTitle();
    choice.comments = m_import->GetCreditText(0);
    choice.copyright = m_import->GetCreditText(1);
    return true;
}

bool CRynSongDialogSet::PackageSong(const RynPackageState& state, RynPackageOptions& options)
{
    return CRynSongDialogs::PackageSong(state, options);
}

bool CRynSongDialogSet::ShowProtection(CRynSong& song, const std::string& kindWord)
{
    return CRynSongDialogs::ShowProtection(song, kindWord);
}

bool CRynSongDialogSet::ExportSong(RynExportOptions& options, const CRynSection& section, int32_t& firstBar,
                                   int32_t& lastBar, int32_t gain)
{
    CRynExportSheet sheet(m_parent);
    sheet.Setup(options, section, firstBar, lastBar, gain);
    if (sheet.DoModal() != ID_WIZFINISH)
        return false;
    options = sheet.GetOptions();
    sheet.GetSpanBars(firstBar, lastBar);
    return true;
}

bool CRynSongDialogSet::RenderAudio(const std::vector<CKepMidiTrack>& tracks, const RynExportOptions& options,
                                    int32_t& gain)
{
    (void)tracks;
    (void)options;
    (void)gain;
    // No audio renderer on this system yet: say so rather than pretend the file was written.
    RynAsk(kMsgNoAudio, {}, kKepMbOk | kKepMbIconExclamation);
    return false;
}
