/*
 * Runs the song commands' dialogs and wizards modally: each method loads one from the caller's
 * state, shows it and copies the answers out. A false return means the user did not confirm, or
 * that a wizard finished without a section, and the output arguments are then left as they were.
 * Plain dialogs confirm with IDOK, wizards with ID_WIZFINISH. The import and exchange wizards are
 * kept in members because the section handed to the caller comes from them; the others live on the
 * stack.
 */
#include "music/songdialogs/RynSongDialogSet.h"

#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynConvertMeterDlg.h"
#include "music/songdialogs/RynExchangeSheet.h"
#include "music/songdialogs/RynExportSheet.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynPackageSheet.h"
#include "music/songdialogs/RynRenderWaveDlg.h"
#include "music/songdialogs/RynSongProtectionDlg.h"
#include "music/songdialogs/RynStyleVerifyDlg.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "platform/vrmulti/VrmSession.h"
#include "platform/vrmulti/Vrmulti.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2181;
}  // namespace

namespace {
constexpr int kPackageCaption = 10497;
} // namespace

CRynSongDialogSet::CRynSongDialogSet(QWidget* parent)
    : m_parent(parent)
{
}

// Defined here, where the sheet headers are included: the unique_ptr members need complete types
// to delete what they hold.
CRynSongDialogSet::~CRynSongDialogSet() = default;

bool CRynSongDialogSet::ConvertMeter(const RynMeterDialogState& state, RynMeterChoice& choice)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynConvertMeterDlg dialog(m_parent);
    dialog.Setup(state.meter, state.tempo, state.pickupBars);
    if (dialog.DoModal() != IDOK)
        return false;
    choice.meter = dialog.GetTimeSignature();
    choice.tempo = dialog.GetTempo();
    choice.fromDouble = dialog.IsBarsHalved();
    choice.toDouble = dialog.IsBarsDoubled();
    return true;
}

// There is nothing to copy back; the result only tells whether the dialog was closed with OK.
bool CRynSongDialogSet::VerifyStyle(const std::string& path, const CRynSectionArray& sections)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynStyleVerifyDlg dialog(m_parent);
    dialog.Setup(path, sections);
    return dialog.DoModal() == IDOK;
}

bool CRynSongDialogSet::ImportMidi(const std::string& path, const KepSettingsClass& settingsClass,
                                   RynImportChoice& choice)
{
    CVrxTraceScope trace(kFileId, 3);
    // Replacing the member destroys the previous wizard straight away, even if the user then
    // cancels this one. A section taken from the last import must therefore no longer be in use
    // when this is called.
    m_import = std::make_unique<CRynImportSheet>(m_parent);
    m_import->Setup(path, settingsClass);
    // Finishing is not enough: without a section there is nothing to import, and the caller sees
    // the same false as for a cancel.
    if (m_import->DoModal() != ID_WIZFINISH || m_import->GetSection() == nullptr)
        return false;
    choice.section = m_import->GetSection();
    choice.properties = m_import->GetSongProperties();
    choice.title = m_import->GetSongTitle();
    choice.comments = m_import->GetCreditText(0);
    choice.copyright = m_import->GetCreditText(1);
    return true;
}

bool CRynSongDialogSet::ExchangeTracks(const CRynSection& section, const CRynSongSettings& settings,
                                       const std::string& fileTitle, RynExchangeChoice& choice)
{
    CVrxTraceScope trace(kFileId, 4);
    // Kept in its own member, so an exchange does not disturb the section of the last import, nor
    // the other way round.
    m_exchange = std::make_unique<CRynExchangeSheet>(m_parent);
    m_exchange->Setup(section, settings, fileTitle);
    if (m_exchange->DoModal() != ID_WIZFINISH || m_exchange->GetSection() == nullptr)
        return false;
    choice.properties = m_exchange->GetSongProperties();
    choice.section = m_exchange->GetSection();
    return true;
}

bool CRynSongDialogSet::PackageSong(const RynPackageState& state, RynPackageOptions& options)
{
    CVrxTraceScope trace(kFileId, 5);
    CRynPackageSheet sheet(kPackageCaption, m_parent);
    sheet.Setup(state.fileTitle, state.songTitle, state.isStyle, state.creditsComplete, state.generalMidi,
                state.protectionFlags, state.publisher, 0);
    if (sheet.DoModal() != ID_WIZFINISH)
        return false;
    sheet.GetPackageOptions(options);
    return true;
}

bool CRynSongDialogSet::ShowProtection(CRynSong& song, const std::string& kindWord)
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynSongSettings& settings = song.GetSongSettings();
    CRynSongProtectionDlg dialog(m_parent);
    // The dialog learns only whether a password exists and tests what is typed through the
    // callback. Capturing the song by reference is sound because the dialog ends before this
    // method returns.
    dialog.Setup(kindWord, settings.protectionFlags, !settings.protectionPassword.empty(),
                 [&song](std::string_view typed) { return song.CheckProtectionPassword(typed); },
                 settings.publisher != 0);
    // True reports the confirmation; this method does not clear the protection flags itself.
    return dialog.DoModal() == IDOK;
}

// The options and the two bars go both ways: they preset the wizard and are overwritten when it
// finishes. The gain is input only.
bool CRynSongDialogSet::ExportSong(RynExportOptions& options, const CRynSection& section, int32_t& firstBar,
                                   int32_t& lastBar, int32_t gain)
{
    CVrxTraceScope trace(kFileId, 7);
    CRynExportSheet sheet(m_parent);
    sheet.Setup(options, section, firstBar, lastBar, gain);
    if (sheet.DoModal() != ID_WIZFINISH)
        return false;
    options = sheet.GetOptions();
    sheet.GetSpanBars(firstBar, lastBar);
    return true;
}

bool CRynSongDialogSet::RenderAudio(const std::vector<CKepMidiTrack>& tracks, const RynRenderRequest& request,
                                    const RynExportOptions& options, int32_t& gain)
{
    CVrxTraceScope trace(kFileId, 8);
    CRynRenderWaveDlg dialog(m_parent);
    // Rendered with the SoundFont the song plays with.
    dialog.Setup(tracks, request, options, Vrm_Session().Config().soundFont);
    if (dialog.DoModal() != IDOK)
        return false;
    // The gain is output only here: its incoming value is not passed to the dialog, and it changes
    // only after OK.
    gain = dialog.GetAppliedGain();
    return true;
}
