// The song commands that take the song in or out of the program or act on its protection
// and its parts: what they show, in which order, and what they do with the user's choices.
#include "music/document/RynSong.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepMidiMap.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSongDialogs.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/shell/DiskFile.h"
#include "platform/shell/MemoryFile.h"

namespace {

constexpr uint16_t kFileId = 2071;
constexpr int kItemPlayingLevel = 216;
constexpr int kFolderImport = 203;
constexpr int kFolderPackage = 205;
constexpr int kMsgImportTitle = 10287;
constexpr int kMidiFileType = 10304;
constexpr int kAllFilesType = 6251;
constexpr int kMsgLimitedChords = 10620;
constexpr int kMsgPackageTitle = 10500;
constexpr int kMsgPackaged = 10501;
constexpr int kMsgNotProtected = 10498;
constexpr int kMsgWriteError = 6234;
constexpr int kSongFileType = 10309;
constexpr int kStyleFileType = 10415;

// Borrowed, since nothing here deletes it: whoever installs the dialogs must keep them alive until
// another pointer or null is set. The commands below test it for null and treat null like Cancel.
CRynSongDialogs* g_dialogs = nullptr;
CRynSong::SongExporter g_exporter;

} // namespace

void CRynSong::SetDialogs(CRynSongDialogs* dialogs)
{
    CVrxTraceScope trace(kFileId, 7);
    g_dialogs = dialogs;
}

CRynSongDialogs* CRynSong::GetDialogs()
{
    CVrxTraceScope trace(kFileId, 8);
    return g_dialogs;
}

void CRynSong::SetSongExporter(SongExporter exporter)
{
    CVrxTraceScope trace(kFileId, 9);
    // Replaces the earlier exporter; installing an empty function switches ExportSong off, because
    // that tests the function before calling it.
    g_exporter = std::move(exporter);
}

void CRynSong::ExportSong(uint16_t sectionId, int32_t firstBar, int32_t lastBar)
{
    CVrxTraceScope trace(kFileId, 10);
    // The section and bar values go through unchecked, including section 0 and INT32_MIN for no
    // bar span, so the exporter has to resolve them.
    if (IsInteractive() && g_exporter)
        g_exporter(*this, sectionId, firstBar, lastBar);
}

void CRynSong::OnSongSetup()
{
    CVrxTraceScope trace(kFileId, 6);
    // A song class without a properties sheet is a programming fault: reported, nothing shown.
    AssertFail(939);
}

void CRynSong::ImportMidi()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDocHost* host = KepGetDocHost();
    if (!IsInteractive() || !host)
        return;
    // This message only informs; the import goes on after it.
    if (host->GetGeneralItem(kItemPlayingLevel, 1) == 1)
        Message(kMsgLimitedChords, {}, kKepMbOk | kKepMbIconInformation);
    KepFileDialogRequest request;
    request.open = true;
    request.captionId = kMsgImportTitle;
    request.folderId = kFolderImport;
    request.filters = {{kMidiFileType, kFolderImport}, {kAllFilesType, kFolderImport}};
    KepFileDialogResult result;
    if (!host->PromptFileName(request, result) || result.path.empty())
        return;
    // Without a track layout the import stops before the wizard runs, and the song stays as it
    // was.
    if (!m_songSettings->HasTrackLayout()) {
        AssertFail(620);
        return;
    }
    RynImportChoice choice;
    // Both pointers are tested because ApplyImport receives references. The section and settings
    // stay the wizard's, so they are used at once and not kept.
    if (!g_dialogs || !g_dialogs->ImportMidi(result.path, m_songSettingsClass, choice) || !choice.section
        || !choice.properties)
        return;
    ApplyImport(*choice.section, *choice.properties, choice.title, choice.copyright, choice.comments);
}

void CRynSong::PackageSong()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDocHost* host = KepGetDocHost();
    if (!IsInteractive() || !host || !g_dialogs)
        return;
    // The wizard gets a snapshot of the song and answers in separate options, so neither its
    // choices nor a Cancel touch the open song.
    RynPackageState state;
    state.fileTitle = GetTitle();
    state.songTitle = m_credits->GetTitle();
    state.path = GetPath();
    state.isStyle = IsStyle();
    state.creditsComplete = m_credits->IsComplete(m_songSettings->HasLyricTrack());
    state.generalMidi = m_songSettings->IsGeneralMidiLayout();
    state.protectionFlags = m_songSettings->protectionFlags;
    state.publisher = m_songSettings->publisher;
    RynPackageOptions options;
    if (!g_dialogs->PackageSong(state, options))
        return;
    // The proposed file name comes from the title chosen in the wizard. When cleaning leaves
    // nothing of it, the document's default name steps in, converted from code page 1252 to UTF-8.
    std::string name = KepCleanFileName(options.title);
    if (name.empty())
        name = Cp1252ToUtf8(GetDefaultFileName());
    KepFileDialogRequest request;
    request.open = false;
    request.captionId = kMsgPackageTitle;
    request.folderId = kFolderPackage;
    request.filters = {{IsStyle() ? kStyleFileType : kSongFileType, kFolderPackage}};
    request.initialName = name;
    KepFileDialogResult result;
    if (!host->PromptFileName(request, result) || result.path.empty())
        return;
    // Runs only after the last chance to cancel, and before WriteToMemory, so that the copy is
    // written from updated chord and scale sets.
    UpdateFormulaSets();
    // The package is built completely in memory first; if that fails, the target file is never
    // opened.
    CMemoryFile memory;
    bool written = WriteToMemory(memory, options);
    if (written) {
        // Written beside the target and renamed over it, so a failure leaves an older file whole.
        CDiskFile file;
        const std::string& bytes = memory.Bytes();
        // Write runs only after a successful Open, and a failing Close also counts as a failed
        // write, so the success message waits for all three.
        written = file.Open(result.path, CDiskFile::Mode::Save) && file.Write(bytes.data(), bytes.size());
        if (written)
            written = file.Close();
        else
            file.Abort();
    }
    // The file system spells the path; the message shows the program's text.
    const std::string shown = FileNameToCp1252(result.path);
    if (written)
        Message(kMsgPackaged, {shown}, kKepMbOk | kKepMbIconInformation);
    else
        Message(kMsgWriteError, {shown}, kKepMbOk | kKepMbIconExclamation);
}

bool CRynSong::ShowProtection()
{
    CVrxTraceScope trace(kFileId, 3);
    const std::string word = KindWord();
    if (!IsProtected()) {
        Message(kMsgNotProtected, {word}, kKepMbOk | kKepMbIconInformation);
        return false;
    }
    // The dialog checks the password; its true answer is all that leads to RemoveProtection. With
    // no dialogs installed the song stays protected.
    if (!g_dialogs || !g_dialogs->ShowProtection(*this, word))
        return false;
    RemoveProtection();
    return true;
}

void CRynSong::SetupPart(uint16_t partId, int page, int option, uint32_t sheetFlags)
{
    CVrxTraceScope trace(kFileId, 4);
    const bool readOnly = (m_songSettings->protectionFlags & RYN_PROTECT_PREVENT_EDITING) != 0;
    // A sheet already on show also ends the call: m_partSheet can track just one, and a second
    // would cut the first off from its Apply.
    if (m_songSettings->GetParts().Find(partId) == KEP_NONE || m_partSheet != nullptr) {
        AssertFail(1023);
        return;
    }
    RynPartContext context;
    GetPartContext(context, partId);
    CKepMidiMap notes;
    // KEP_NONE as the segment index leaves no segment out, so the notes cover the part across the
    // whole song.
    CollectPartNotes(notes, partId, 0, KEP_NONE);
    // Kind 1 works with the song's chord set and kind 3 with its scale set; for other kinds the
    // sheet gets null.
    CRynFormulaSettings* formulas = nullptr;
    if (RynTrackKind(partId) == 1)
        formulas = m_songChords.get();
    else if (RynTrackKind(partId) == 3)
        formulas = m_songScales.get();
    std::unique_ptr<CRynPartSheet> sheet = g_dialogs ? g_dialogs->CreatePartSheet(sheetFlags) : nullptr;
    if (!sheet)
        return;
    // Set before DoModal because Apply arrives while the sheet is still open and OnPartSheetApply
    // finds the sheet through this pointer. It is cleared before the unique_ptr destroys the
    // sheet, so it does not dangle.
    m_partSheet = sheet.get();
    sheet->Setup(context, notes, formulas, page, option, readOnly);
    sheet->DoModal();
    m_partSheet = nullptr;
}

void CRynSong::OnPartSheetApply()
{
    CVrxTraceScope trace(kFileId, 5);
    if (!IsInteractive()) {
        AssertFail(2554);
        return;
    }
    // Apply has meaning only while SetupPart is inside DoModal, the one time this pointer is set.
    if (m_partSheet == nullptr) {
        AssertFail(2555);
        return;
    }
    const uint16_t partId = m_partSheet->GetPartId();
    CRynSongParts& parts = m_songSettings->GetParts();
    const int index = parts.Find(partId);
    if (index == KEP_NONE)
        return;
    // The edits go into a copy that SetAt stores. RecordPart must come before the two Get calls,
    // while the copy still holds the old values; afterwards undo would be handed the edited ones.
    RynPartRecord copy = *parts.GetAt(index);
    m_undo->RecordPart(partId, &copy);
    m_partSheet->GetRangeEvents(copy.rangeSetting);
    m_partSheet->GetSetupEvents(copy.controllerState);
    parts.SetAt(index, copy);
    const int32_t kind = RynTrackKind(partId);
    if (kind == 1 || kind == 3) {
        // The set is recorded before GetFormulas overwrites it. For example, kind 3 passes false,
        // so the scale types are recorded and m_songScales is then filled from the sheet.
        RecordFormulaSet(kind == 1);
        m_partSheet->GetFormulas(kind == 1 ? *m_songChords : *m_songScales);
        UpdateFormulaSets();
    }
    // Follows the part and formula changes so that the sections are refreshed from the new values;
    // a kind 1 track then has the sections revoiced as well.
    RefreshAllSections();
    if (kind == 1)
        RevoiceAllSections(partId);
    SetModifiedFlag(true);
    // Sent last, so that a receiver reading the song finds the part, formulas and sections already
    // updated.
    SendNotice(kRynNoticePartRecord);
}
