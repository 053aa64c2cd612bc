/*
 * Connects the song commands to their dialogs, the loop chooser and song export, and runs some of
 * them on a given song. Install hands out pointers to objects this class owns through static
 * setters of the song, view and export classes, and Uninstall takes them back before the objects
 * are destroyed. Run and RunAsSongStep are static and use nothing that Install set up. Both return
 * false for an id that is not theirs, so that the caller can try elsewhere.
 */
#include "app/shell/KestrovaSongCommands.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "app/shell/KestrovaSong.h"
#include "app/shell/SongSheet.h"
#include "common/VrxSystem.h"
#include "framework/settings/KepGeneralSettings.h"
#include "music/compiler/RynSoundServices.h"
#include "music/document/RynSong.h"
#include "music/settings/RynConfigManager.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/songdialogs/RynPlayLoopDlg.h"
#include "music/songdialogs/RynSongDialogSet.h"
#include "music/songexport/RynSongExport.h"
#include "music/tools/dialogs/RynDevToolsDlg.h"
#include "music/views/RynSongView.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QMenu>

namespace {
constexpr uint16_t kFileId = 9219;
}  // namespace


namespace {
constexpr uint16_t kFolderExport = 204;
// The undo list's names of the two steps.
constexpr uint16_t kUndoUnprotect = 139;
constexpr uint16_t kUndoMeter = 141;

// Fills choice only when the dialog ends with OK; on any other result it stays as the caller
// passed it.
bool ChoosePlaySpecial(QWidget* window, const RynPlaySpecialRequest& request, RynPlaySpecialChoice& choice)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynPlayLoopDlg dialog(window);
    dialog.Setup({request.pickupBars, request.barCount, request.markers, request.firstBar, request.lastBar},
                 request.trackName, request.trackHasNotes, true, request.loopChoice, request.transpose);
    if (dialog.DoModal() != IDOK)
        return false;
    choice.allTracks = dialog.GetAllTracks();
    choice.firstBar = dialog.GetSpanBar(true);
    choice.lastBar = dialog.GetSpanBar(false);
    choice.loopChoice = dialog.GetLoopChoice();
    choice.transpose = dialog.GetTranspose();
    return true;
}
} // namespace

CKestrovaSongCommands::CKestrovaSongCommands() = default;

CKestrovaSongCommands::~CKestrovaSongCommands()
{
    CVrxTraceScope trace(kFileId, 2);
    Uninstall();
}

// May be called again: the earlier installation is withdrawn first, so no static pointer is left
// to an object that is about to be replaced.
void CKestrovaSongCommands::Install(CRynConfigManager* store, QWidget* window)
{
    CVrxTraceScope trace(kFileId, 3);
    Uninstall();
    m_dialogs = std::make_unique<CRynSongDialogSet>(window);
    CRynSong::SetDialogs(m_dialogs.get());
    // The chooser keeps the plain window pointer, so the window has to outlive the installation.
    CRynSongView::SetPlaySpecialChooser(
        [window](const RynPlaySpecialRequest& request, RynPlaySpecialChoice& choice) {
            return ChoosePlaySpecial(window, request, choice);
        });
    m_playSpecial = true;
    // Without a store, or without its sound or MIDI settings, the dialogs and the chooser stay
    // installed but export is not set up.
    if (store == nullptr || store->GetSoundSettings() == nullptr || store->GetMidiSettings() == nullptr)
        return;
    m_sound = std::make_unique<CRynSoundServices>(*store->GetSoundSettings(), *store->GetMidiSettings());
    m_environment = std::make_unique<RynExportEnvironment>();
    m_environment->exportSettings = store->GetExportSettings();
    m_environment->store = store;
    m_environment->sound = m_sound.get();
    m_environment->midi = store->GetMidiSettings();
    // Without general settings the export folder keeps its initial value.
    if (const CKepGeneralSettings* general = store->GetGeneralSettings())
        m_environment->exportFolder = general->GetString(kFolderExport);
    VrxGetProgramFolder(m_environment->programFolder);
    // Comes last, when every field of the environment has been filled.
    CRynSongExport::Install(m_environment.get());
}

// Can be called at any time and more than once, as each step checks whether there is something to
// withdraw.
void CKestrovaSongCommands::Uninstall()
{
    CVrxTraceScope trace(kFileId, 4);
    // Dialogs that someone else has set since are left in place.
    if (m_dialogs && CRynSong::GetDialogs() == m_dialogs.get())
        CRynSong::SetDialogs(nullptr);
    // The chooser is not compared with the current one as the dialogs are; the flag records that
    // this object set it.
    if (m_playSpecial)
        CRynSongView::SetPlaySpecialChooser(nullptr);
    m_playSpecial = false;
    if (m_environment)
        CRynSongExport::Install(nullptr);
    // The environment holds a pointer to m_sound, so it goes first.
    m_environment.reset();
    m_sound.reset();
    m_dialogs.reset();
}

bool CKestrovaSongCommands::Run(int id, CRynSong& song)
{
    CVrxTraceScope trace(kFileId, 5);
    // Song Protection and Convert Meter go on to the song view, which makes each one undoable
    // step of the song and checks the song's protection first.
    switch (id) {
    case kKesCmdDevTools: {
        // The same three classes that CKestrovaSong hands to its base class.
        CRynDevToolsDlg dialog(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass(),
                               QApplication::activeWindow());
        dialog.DoModal();
        return true;
    }
    case kRynCommandPartSheetApply:
        song.OnPartSheetApply();
        return true;
    // OnSongSheetApply exists only in CKestrovaSong; for any other song the command counts as
    // handled and nothing happens. No transaction is opened here, so the caller must have one
    // open.
    case CSongSheet::kApplyCommand:
        if (auto* product = dynamic_cast<CKestrovaSong*>(&song))
            product->OnSongSheetApply();
        return true;
    default:
        return false;
    }
}

bool CKestrovaSongCommands::RunAsSongStep(int id, CRynSong& song)
{
    CVrxTraceScope trace(kFileId, 7);
    if (id != kKesCmdSongProtection && id != kKesCmdConvertMeter)
        return false;
    // Checked before the transaction begins, so a refusal leaves no open step behind. It still
    // returns true, because the command has been dealt with.
    if (id == kKesCmdConvertMeter && !song.CheckEditAllowed(RYN_PROTECT_PREVENT_EDITING, true))
        return true;
    CRynUndoManager& undo = song.GetUndoManager();
    // Every path from here must reach EndTransaction; an early return in between would leave the
    // step open.
    undo.BeginTransaction(id == kKesCmdSongProtection ? kUndoUnprotect : kUndoMeter, 0, RynCell(), kRynNoneCellRange,
                          nullptr);
    if (id == kKesCmdSongProtection)
        song.ShowProtection();
    else
        song.ConvertMeter();
    undo.EndTransaction(0, RynCell(), kRynNoneCellRange, nullptr);
    return true;
}

// These texts go to the menu without the placeholder expansion of CKestrovaMenus::Append, so they
// must not contain "#Bar#".
void CKestrovaSongCommands::AppendFileItems(QMenu* file)
{
    CVrxTraceScope trace(kFileId, 6);
    file->addSeparator();
    KepAppendMenuCommand(file, kKesCmdImportMidi, "&Import Midi File...");
    KepAppendMenuCommand(file, kKesCmdExportSong, "&Export Song...");
    KepAppendMenuCommand(file, kKesCmdPackageSong, "Pac&kage Song...");
    KepAppendMenuCommand(file, kKesCmdSongProtection, "Song P&rotection...");
    file->addSeparator();
    KepAppendMenuCommand(file, kKesCmdConvertMeter, "Convert &Meter...");
}
