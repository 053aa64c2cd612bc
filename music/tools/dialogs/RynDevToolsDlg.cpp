/*
 * Runs batch jobs over a folder: validating MIDI files, seeking an event in them, and resaving
 * song files into the parent folder. The two MIDI jobs share batch_, folder_ and subfolders_ and
 * leave their text in log_, which ShowLog then presents. Resaving asks for a folder of its own and
 * loads and saves each file through a single CRynSong. The jobs run to their end inside the
 * button's handler, under a BatchWait, and report each path through Progress, which keeps the
 * window painted meanwhile.
 */
#include "music/tools/dialogs/RynDevToolsDlg.h"

#include "common/VrxSystem.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepTextLogDlg.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepColors.h"
#include "framework/foundation/KepPathUtility.h"
#include "framework/windows/KepBrowseFolder.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "platform/ui/VrxMessageBox.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>

#include <filesystem>
#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr uint16_t kFileId = 2035;
// The longest form the help text shows, such as "00B0 07", has seven characters.
constexpr int kSeekTermLength = 7;
constexpr int kMidiFolderItem = 203;
constexpr int kSongFolderItem = 201;

std::string FolderOfItem(int item)
{
    CVrxTraceScope trace(kFileId, 5);
    std::string path;
    if (CRynApp* app = GetRynApp())
        app->GetFolder(path, uint16_t(item));
    return path;
}

// The extension counts its dot, so four characters mean ".vr" plus one more. ".vrs" and ".VRs"
// pass; ".Vrs" fails on its mixed case and ".vrsx" on its length.
bool IsSongName(const fs::path& path)
{
    CVrxTraceScope trace(kFileId, 6);
    const std::string extension = path.extension().string();
    return extension.size() == 4 && (extension.compare(0, 3, ".vr") == 0 || extension.compare(0, 3, ".VR") == 0);
}

// Folders, names that start with a dot and files their owner may not write are passed over without
// a message.
bool IsWritablePlainFile(const fs::directory_entry& entry)
{
    CVrxTraceScope trace(kFileId, 7);
    std::error_code error;
    if (!entry.is_regular_file(error) || entry.path().filename().string().starts_with("."))
        return false;
    return (entry.status(error).permissions() & fs::perms::owner_write) != fs::perms::none;
}
// The wait cursor while a batch runs; it ends before a message asks the user anything.
class BatchWait {
public:
    BatchWait()
    {
        CVrxTraceScope trace(kFileId, 8);
        if (CKepDocHost* host = KepGetDocHost())
            host->BeginWaitCursor();
        on_ = true;
    }
    // Ends the wait on every way out of the scope, early returns included.
    ~BatchWait() {
        CVrxTraceScope trace(kFileId, 9);
        End();
    }
    // A copy would end the same wait cursor a second time.
    BatchWait(const BatchWait&) = delete;
    BatchWait& operator=(const BatchWait&) = delete;
    void End()
    {
        CVrxTraceScope trace(kFileId, 10);
        // End may be called by hand and again by the destructor; the flag lets only the first call
        // through, so one begin is matched by one end.
        if (!on_)
            return;
        on_ = false;
        if (CKepDocHost* host = KepGetDocHost())
            host->EndWaitCursor();
    }

private:
    bool on_ = false;
};

} // namespace

// The three class objects are kept by reference and must outlive the dialog.
CRynDevToolsDlg::CRynDevToolsDlg(const KepSettingsClass& songSettings, const KepSettingsClass& staffSettings,
    const RynRefexClass& refexClass, QWidget* parent)
    : CKepDialog(kDialogId, parent), songSettings_(songSettings), staffSettings_(staffSettings), refexClass_(refexClass)
{
}

bool CRynDevToolsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    caption_ = windowTitle().toStdString();
    subfolders_ = true;
    CheckDlgButton(kSubfolders, true);
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kSeekTerm)))
        edit->setMaxLength(kSeekTermLength);
    // SetFolder may have been called before the controls existed; calling it again puts the stored
    // folder on screen.
    if (!folder_.empty())
        SetFolder(folder_);
    return true;
}

// The leading spaces are for display alone. The batches use folder_, so the path must not be read
// back from the control.
void CRynDevToolsDlg::SetFolder(const std::string& folder)
{
    CVrxTraceScope trace(kFileId, 11);
    folder_ = folder;
    SetDlgItemText(kFolder, "   " + folder);
}

// Without a document host nothing can be shown and the answer is cancel, so a question counts as
// refused.
int CRynDevToolsDlg::Message(const std::string& text, unsigned style)
{
    CVrxTraceScope trace(kFileId, 12);
    CKepDocHost* host = KepGetDocHost();
    return host != nullptr ? host->ShowMessage(0, {KepMessageField(text)}, style) : kKepIdCancel;
}

void CRynDevToolsDlg::Progress(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 13);
    SetDlgItemText(kProgress, text);
    // The batch does not return to the event loop, so the new text would not be painted without
    // this. User input is held back, or a click could start a second batch or close the dialog in
    // the middle of the first.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool CRynDevToolsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 14);
    switch (id) {
    case kChooseFolder:
        OnChooseFolder();
        return true;
    case kSubfolders:
        OnIncludeSubfolders();
        return true;
    case kSeekHelp:
        OnSeekHelp();
        return true;
    case kValidate:
        OnValidateFiles();
        return true;
    case kSeek:
        OnSeekEvent();
        return true;
    case kResave:
        OnResaveSongs();
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}

void CRynDevToolsDlg::OnChooseFolder()
{
    CVrxTraceScope trace(kFileId, 16);
    // Browsing starts from the program's own MIDI folder, not from the folder chosen last.
    std::string folder = FolderOfItem(kMidiFolderItem);
    if (KepBrowseFolder(folder, "Select Folder", this))
        SetFolder(folder);
}

void CRynDevToolsDlg::OnIncludeSubfolders()
{
    CVrxTraceScope trace(kFileId, 17);
    subfolders_ = IsDlgButtonChecked(kSubfolders);
}

void CRynDevToolsDlg::OnSeekHelp()
{
    CVrxTraceScope trace(kFileId, 18);
    Message("ChanVol(c)=00B0 07\r\nPitchBend=00E0\r\nLyric=FF05\r\nSysEx=00F0", MB_ICONASTERISK);
}

void CRynDevToolsDlg::OnResaveSongs()
{
    CVrxTraceScope trace(kFileId, 19);
    std::string folder = FolderOfItem(kSongFolderItem);
    if (KepBrowseFolder(folder, "Select Folder", this))
        ResaveSongs(folder);
}

void CRynDevToolsDlg::OnValidateFiles()
{
    CVrxTraceScope trace(kFileId, 2);
    if (folder_.empty()) {
        QApplication::beep();
        return;
    }
    // Folder and subfolder choice are handed over at each run, since both may have changed since
    // the last one.
    batch_.SetFolder(folder_, subfolders_);
    {
        // The inner scope ends the wait cursor before ShowLog opens a modal dialog.
        BatchWait wait;
        log_ = batch_.Run(CRynMidiFileBatch::kValidate, {}, [this](const std::string& path) { Progress(path); });
    }
    ShowLog(" Validate Midi Files", log_);
}

void CRynDevToolsDlg::OnSeekEvent()
{
    CVrxTraceScope trace(kFileId, 3);
    if (folder_.empty()) {
        QApplication::beep();
        return;
    }
    const std::string term = GetDlgItemText(kSeekTerm);
    uint16_t status = 0;
    uint8_t value = CRynMidiFileBatch::kAnyValue;
    // A term that does not parse stops here, before the batch is touched, so log_ and heading_
    // still describe the previous run.
    if (!CRynMidiFileBatch::ParseSeekTerm(term, status, value)) {
        Message("Invalid seek term.", MB_ICONEXCLAMATION);
        return;
    }
    const bool invert = IsDlgButtonChecked(kNot);
    batch_.SetFolder(folder_, subfolders_);
    batch_.SetSeek(status, value, invert);
    {
        BatchWait wait;
        log_ = batch_.Run(CRynMidiFileBatch::kSeek, term, [this](const std::string& path) { Progress(path); });
    }
    ShowLog(std::string(" Seek Event : ") + (invert ? "(NOT) " : "") + term, log_);
}

void CRynDevToolsDlg::ShowLog(const std::string& heading, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 15);
    // Stored before the test below, so the heading can be read even when no log window is shown.
    heading_ = heading;
    if (!showLogs_)
        return;
    CKepTextLogDlg dialog(this);
    dialog.SetContent(caption_.c_str(), heading, text, QFontDatabase::systemFont(QFontDatabase::FixedFont),
        GetStandardColor(8), GetStandardColor(1), 80, 30);
    dialog.DoModal();
}

// Each song goes to the same name one level up: music/old/a.vrs is written as music/a.vrs, and the
// source folder is only read from. Subfolders are not entered.
int CRynDevToolsDlg::ResaveSongs(const std::string& folder)
{
    CVrxTraceScope trace(kFileId, 4);
    std::string parent;
    if (!KepParentFolder(parent, folder)) {
        Message("The conversion folder must have a parent folder", MB_ICONEXCLAMATION);
        return -1;
    }
    // The question comes up only when the parent has entries. Any answer but OK leaves before a
    // file is written.
    if (VrxCountFolderEntries(parent, true, {}) > 0 &&
        Message("The parent folder has existing files which may be replaced.  Proceed?", MB_OKCANCEL | MB_ICONQUESTION) !=
            kKepIdOk)
        return -1;
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    // With the error code, a folder that cannot be opened yields an empty list instead of an
    // exception, and the run reports 0 files.
    for (const auto& entry : fs::directory_iterator(folder, error))
        entries.push_back(entry);
    // Directory order is unspecified; sorting gives the same sequence on each run.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    CRynSong song(false, songSettings_, staffSettings_, refexClass_);
    int count = 0;
    BatchWait wait;
    for (const auto& entry : entries) {
        if (!IsSongName(entry.path()) || !IsWritablePlainFile(entry))
            continue;
        const std::string source = entry.path().string();
        Progress(source);
        const std::string target = (fs::path(parent) / entry.path().filename()).string();
        // A failed load skips the save. The first failure ends the batch with -1, and songs
        // resaved before it stay in the parent folder.
        if (!song.OnOpenDocument(source) || !song.DoSaveAs(target)) {
            wait.End();
            Message("Error while resaving file\n" + source, MB_ICONEXCLAMATION);
            Progress({});
            return -1;
        }
        ++count;
    }
    Progress({});
    wait.End();
    Message(std::to_string(count) + " song files resaved to\n" + parent, MB_OK);
    return count;
}
