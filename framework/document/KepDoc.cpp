/*
 * Carries a document through its New, Open, Save and Save As sequences and keeps path, title,
 * serial, stamp and modified flag in step with them. New and the two open routes go through
 * SaveModified first, so a refusal or a failed save ends them before the old document is touched.
 * Reading runs ReadFromFile, then the archive, then ReadContents; saving runs WriteNewFile,
 * WriteToFile, then WriteContents. The members that describe the file change after the read or
 * write has succeeded. The stamp taken then lets a later Save notice that the file was changed
 * elsewhere.
 */
#include "framework/document/KepDoc.h"

#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepTextUtility.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/DiskFile.h"
#include "platform/shell/ShellFolders.h"

#include <algorithm>
#include <cerrno>
#include <cctype>

namespace {

constexpr uint16_t kFileId = 1019;

std::string ToUpper(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 15);
    std::string upper(text);
    // The lambda takes unsigned char because toupper is undefined for negative values, which bytes
    // from 0x80 up would be where char is signed.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

std::string ToLower(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 16);
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The result is a view into the caller's text, so that text must outlive it. Both kinds of slash
// count as separators; a path without one is returned whole.
std::string_view FileNameOf(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 17);
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FolderOf(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 19);
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool StartsWithFolder(std::string_view path, std::string folder)
{
    CVrxTraceScope trace(kFileId, 20);
    if (folder.empty())
        return false;
    // The closing slash keeps a sibling with the same beginning out: "/tmp" becomes "/tmp/", which
    // "/tmpfiles/a" does not match. The comparison ignores case, and a path shorter than the
    // folder simply compares unequal.
    if (folder.back() != '/')
        folder += '/';
    return ToUpper(path.substr(0, folder.size())) == ToUpper(folder);
}

// Files in the temporary folders are handed to the program (downloads, attachments); a
// document opened from one keeps no path, so a later Save asks where to keep it.
bool IsTemporaryPath(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 21);
    std::string privateFolder;
    return StartsWithFolder(path, ShellTempFolder())
        || (ShellPrivateTempFolder(privateFolder) && StartsWithFolder(path, privateFolder));
}

// Keeps the host's progress bar and wait cursor up for the length of a scope. End may be called
// early and again by the destructor: it clears m_host, so the host is told once. An inactive
// object or a missing host leaves m_host null and every step does nothing.
class HostProgress {
public:
    explicit HostProgress(bool active)
        : m_host(active ? KepGetDocHost() : nullptr)
    {
        CVrxTraceScope trace(kFileId, 22);
        if (m_host) {
            m_host->BeginStatusProgress(kKepMsgLoading, 100);
            m_host->BeginWaitCursor();
        }
    }
    ~HostProgress() {
        CVrxTraceScope trace(kFileId, 23);
        End();
    }
    HostProgress(const HostProgress&) = delete;
    HostProgress& operator=(const HostProgress&) = delete;
    void End()
    {
        CVrxTraceScope trace(kFileId, 24);
        if (m_host) {
            m_host->EndWaitCursor();
            m_host->EndStatusProgress();
            m_host = nullptr;
        }
    }

private:
    CKepDocHost* m_host;
};

} // namespace

CKepDoc::CKepDoc(bool interactive)
    : m_interactive(interactive)
{
}

CKepDoc::~CKepDoc() = default;

int CKepDoc::Message(int stringId, const std::vector<KepMessageField>& fields, unsigned style) const
{
    CVrxTraceScope trace(kFileId, 25);
    CKepDocHost* host = KepGetDocHost();
    if (!m_interactive || !host)
        return kKepIdCancel;
    return host->ShowMessage(stringId, fields, style);
}

void CKepDoc::SetPathAndTitle(std::string_view path, std::string_view title)
{
    CVrxTraceScope trace(kFileId, 26);
    m_path = path;
    m_title = title;
    // A document without a path gets an empty stamp, which makes ConfirmReplaceChanged go on
    // without asking.
    m_stamp = m_path.empty() ? DiskFileStamp() : DiskFileStampOf(m_path);
}

void CKepDoc::ShowWriteError(std::string_view path, const CPlatformFile& file) const
{
    CVrxTraceScope trace(kFileId, 27);
    const int error = file.GetError();
    // A full disk or an exhausted quota gets the longer text with its cause; other errors get the
    // plain message.
    if (error != ENOSPC && error != EDQUOT) {
        Message(kKepMsgWriteError, {FileNameToCp1252(path)}, kKepMbOk | kKepMbIconExclamation);
        return;
    }
    // The message and its cause, as one text.
    std::string text = KepLoadString(kKepMsgWriteError);
    // The combined text is shown under string id 0, which takes the field as it stands, so the
    // file name has to be put in here.
    const size_t field = text.find("%s");
    if (field != std::string::npos)
        text.replace(field, 2, FileNameToCp1252(path));
    text += "\n\n" + KepLoadString(kKepMsgDiskFull);
    Message(0, {text}, kKepMbOk | kKepMbIconExclamation);
}

bool CKepDoc::ConfirmReplaceChanged()
{
    CVrxTraceScope trace(kFileId, 28);
    if (!m_interactive || m_stamp.IsNone() || m_path.empty())
        return true;
    const DiskFileStamp now = DiskFileStampOf(m_path);
    // Without a current stamp there is nothing to compare, so the save goes on as it does for an
    // unchanged file.
    if (now.IsNone() || now == m_stamp)
        return true;
    std::string typeName;
    std::string extension;
    GetTypeNames(typeName, extension);
    const int answer = Message(kKepMsgChangedOnDisk, {FileNameToCp1252(m_path), ToLower(typeName)}, kKepMbYesNo | kKepMbIconExclamation);
    // Anything but Yes stops the save, including the Cancel that Message answers when no host is
    // installed.
    return answer == kKepIdYes;
}

std::string CKepDoc::GetTitle() const
{
    CVrxTraceScope trace(kFileId, 1);
    if (!m_title.empty())
        return m_title;
    std::string title = KepLoadString(kKepMsgUntitled);
    // The serial is the count before this document was added, so the first one shows the bare text
    // and serial 1 gets a "2" appended.
    if (m_serial != 0)
        title += std::to_string(m_serial + 1);
    return title;
}

std::string CKepDoc::GetDefaultFileName() const
{
    CVrxTraceScope trace(kFileId, 2);
    if (!m_title.empty())
        return m_title;
    // Without a title, the derived document's suggestion is used if cleaning leaves anything of
    // it; otherwise GetTitle supplies the untitled text with its number.
    std::string clean = KepCleanFileName(GetDefaultName());
    return clean.empty() ? GetTitle() : clean;
}

std::string CKepDoc::MakeTitleFromPath(std::string_view path) const
{
    CVrxTraceScope trace(kFileId, 3);
    // File names are the file system's bytes; a title is the program's own text.
    const std::string converted = FileNameToCp1252(FileNameOf(path));
    std::string_view name = converted;
    std::string typeName;
    std::string extension;
    GetTypeNames(typeName, extension);
    const size_t dot = name.rfind('.');
    // Removes the document kind's own extension and no other, ignoring case and accepting it with
    // or without its dot. With ".abc" as own extension, "plan.ABC" becomes "plan" while "plan.v2"
    // stays whole; with no own extension the name is kept as it is.
    if (dot != std::string_view::npos && !extension.empty()) {
        std::string_view own = extension;
        if (!own.empty() && own.front() == '.')
            own.remove_prefix(1);
        if (ToUpper(name.substr(dot + 1)) == ToUpper(own))
            return std::string(name.substr(0, dot));
    }
    return std::string(name);
}

bool CKepDoc::IsModified() const
{
    CVrxTraceScope trace(kFileId, 29);
    return m_modified;
}

std::string CKepDoc::GetDefaultName() const
{
    CVrxTraceScope trace(kFileId, 30);
    return {};
}

std::string CKepDoc::GetDisplayName(std::string_view text) const
{
    CVrxTraceScope trace(kFileId, 31);
    return text.empty() ? GetTitle() : std::string(text);
}

std::vector<KepFileFilter> CKepDoc::GetFileFilter(int& folderId, std::string& typeName, bool) const
{
    CVrxTraceScope trace(kFileId, 32);
    folderId = 0;
    typeName = KepLoadString(kKepMsgFileType);
    return {};
}

int CKepDoc::GetTypeNames(std::string& typeName, std::string& extension) const
{
    CVrxTraceScope trace(kFileId, 33);
    typeName.clear();
    extension.clear();
    // PromptFileName clamps this -1 to the first row of the table.
    return -1;
}

// Resets what this class keeps; the content itself belongs to the derived document. OnOpenDocument
// does not call this, so replacing the old content there is left to the read hooks.
void CKepDoc::DeleteContents()
{
    CVrxTraceScope trace(kFileId, 4);
    m_modified = false;
    m_serial = 0;
    m_path.clear();
    m_title.clear();
    m_stamp = {};
}

bool CKepDoc::SetModifiedFlag(bool modified)
{
    CVrxTraceScope trace(kFileId, 34);
    m_modified = modified;
    return modified;
}

// True means the caller may discard the present content. Yes gives the result of the save, so a
// failed or cancelled save also stops the caller; No goes on without saving. A document that is
// not interactive goes on at once, modified or not.
bool CKepDoc::SaveModified()
{
    CVrxTraceScope trace(kFileId, 5);
    if (!m_interactive || !IsModified())
        return true;
    std::string typeName;
    std::string extension;
    GetTypeNames(typeName, extension);
    // A question that could not be shown answers Cancel, so nothing is ever lost unasked.
    const int answer = Message(kKepMsgSaveChanges, {ToLower(typeName), GetTitle()}, kKepMbYesNoCancel | kKepMbIconQuestion);
    if (answer == kKepIdYes)
        return DoFileSave();
    return answer == kKepIdNo;
}

bool CKepDoc::OnNewDocument()
{
    CVrxTraceScope trace(kFileId, 6);
    if (!SaveModified())
        return false;
    DeleteContents();
    if (m_interactive) {
        if (CKepDocHost* host = KepGetDocHost()) {
            // Must follow DeleteContents, which zeroes the serial, and come before the title
            // update, since GetTitle builds the untitled name from it.
            m_serial = host->GetNewDocCount(1);
            host->UpdateFrameTitle();
        }
        OnDocumentReplaced();
    }
    return true;
}

bool CKepDoc::OnOpenDocument(std::string_view pathIn)
{
    CVrxTraceScope trace(kFileId, 7);
    std::string path(pathIn);
    bool temporary = false;
    if (!path.empty()) {
        // A quoted path loses its quotes and whatever follows the closing one: "/a b.abc" -x in
        // that form becomes /a b.abc.
        if (path.front() == '"') {
            path.erase(0, 1);
            const size_t quote = path.find('"');
            if (quote != std::string::npos)
                path.erase(quote);
            if (path.empty() && !m_interactive)
                return false;
        }
        temporary = !path.empty() && IsTemporaryPath(path);
    } else {
        bool newWindow = false;
        PromptFileName(path, newWindow, true);
        if (path.empty())
            return false;
        // The file goes to another window and this document stays as it was, hence false although
        // nothing failed.
        if (newWindow) {
            if (CKepDocHost* host = KepGetDocHost())
                host->NewWindow(path);
            return false;
        }
    }
    // Asked once a path is known, so cancelling the dialog raises no question about changes. It
    // also comes before the file is opened: if the user saves into that same file now, the read
    // below gets the new content.
    if (!SaveModified())
        return false;
    CDiskFile file;
    if (path.empty() || !file.Open(path, CDiskFile::Mode::Read)) {
        Message(kKepMsgCannotOpen, {FileNameToCp1252(path)}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    // Taken before reading, so that a change made by another program during the read differs from
    // this stamp and is noticed at the next Save.
    const DiskFileStamp opened = DiskFileStampOf(path);
    if (!ReadFromFile(file, path)) {
        file.Abort();
        return false;
    }
    file.Close();
    m_path = temporary ? std::string() : path;
    m_stamp = temporary ? DiskFileStamp() : opened;
    if (m_interactive && !temporary) {
        if (CKepDocHost* host = KepGetDocHost())
            host->AddRecentFile(path);
    }
    // A temporary file still gives its name to the title, which Save As then proposes.
    m_title = MakeTitleFromPath(path);
    if (m_interactive) {
        if (CKepDocHost* host = KepGetDocHost())
            host->UpdateFrameTitle();
        OnDocumentReplaced();
    }
    // Cleared last, so that modifications flagged while OnDocumentReplaced runs do not leave a
    // freshly opened document marked as changed.
    SetModifiedFlag(false);
    return true;
}

// Reads from a file the caller has opened and leaves closing it to the caller. The name serves the
// title and the error message; the path stays empty, so the next Save becomes Save As.
bool CKepDoc::OpenFromFile(CPlatformFile& file, std::string_view name)
{
    CVrxTraceScope trace(kFileId, 8);
    if (!SaveModified())
        return false;
    if (!ReadFromFile(file, name))
        return false;
    m_path.clear();
    m_stamp = {};
    m_title = MakeTitleFromPath(name);
    if (m_interactive) {
        if (CKepDocHost* host = KepGetDocHost())
            host->UpdateFrameTitle();
        OnDocumentReplaced();
    }
    SetModifiedFlag(false);
    return true;
}

// Called when the archive could not be read normally. An override that answers true lets
// ReadContents run all the same, and its result then replaces the archive's error.
bool CKepDoc::AcceptArchiveError(CKepArchive&, CPlatformFile&)
{
    CVrxTraceScope trace(kFileId, 35);
    return false;
}

bool CKepDoc::ReadFromFile(CPlatformFile& file, std::string_view path)
{
    CVrxTraceScope trace(kFileId, 9);
    CKepArchive archive(VrxGetArchiveSignature());
    HostProgress progress(m_interactive);
    // Reading the archive and reading the contents each get 50 of the 100 steps announced by
    // HostProgress; a span of 0 goes with no progress display.
    const int span = m_interactive ? 50 : 0;
    int result = archive.Read(file, span);
    if (result == 0 || AcceptArchiveError(archive, file))
        result = ReadContents(archive, span);
    // Ends the progress and wait cursor before the message box appears, rather than at the end of
    // the scope.
    progress.End();
    if (result != 0)
        Message(kKepMsgReadError, {FileNameToCp1252(path), KepMessageField::FromString(result)}, kKepMbOk | kKepMbIconExclamation);
    return result == 0;
}

bool CKepDoc::WriteToFile(CPlatformFile& file, std::string_view path, std::string_view)
{
    CVrxTraceScope trace(kFileId, 10);
    CKepArchive archive(VrxGetArchiveSignature());
    // The contents are gathered in the archive before the file is handed over for writing. The
    // extension is ignored here; an override can use it to choose another format.
    WriteContents(archive);
    if (!archive.Write(file)) {
        ShowWriteError(path, file);
        return false;
    }
    return true;
}

// Writes a copy into the caller's file and reports a name for it. Path, stamp and modified flag
// stay as they are, so the document still counts as unsaved.
bool CKepDoc::SaveToFile(CPlatformFile& file, std::string& name)
{
    CVrxTraceScope trace(kFileId, 11);
    name = m_path.empty() ? GetDefaultFileName() : std::string(FileNameOf(m_path));
    return WriteToFile(file, name, {});
}

// Writes into a temporary file beside the target and renames it over the target only when
// everything was written and flushed: a failed save leaves the old file byte for byte.
bool CKepDoc::WriteNewFile(std::string_view path, std::string_view extension)
{
    CVrxTraceScope trace(kFileId, 36);
    CDiskFile file;
    if (!file.Open(std::string(path), CDiskFile::Mode::Save)) {
        Message(kKepMsgCannotCreate, {FileNameToCp1252(path)}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    if (!WriteToFile(file, path, extension)) {
        file.Abort();
        return false;
    }
    // Closing can still fail after every write succeeded, so its result decides whether the save
    // counts.
    if (!file.Close()) {
        ShowWriteError(path, file);
        return false;
    }
    return true;
}

bool CKepDoc::DoFileSave()
{
    CVrxTraceScope trace(kFileId, 12);
    if (m_path.empty())
        return DoSaveAs({});
    if (!ConfirmReplaceChanged())
        return false;
    if (!WriteNewFile(m_path, {}))
        return false;
    // The save itself changed the file, so without a new stamp the next Save would ask about the
    // document's own change.
    m_stamp = DiskFileStampOf(m_path);
    SetModifiedFlag(false);
    return true;
}

bool CKepDoc::DoSaveAs(std::string_view pathIn)
{
    CVrxTraceScope trace(kFileId, 13);
    std::string path(pathIn);
    std::string extension;
    if (path.empty()) {
        if (!m_interactive)
            return false;
        bool newWindow = false;
        extension = PromptFileName(path, newWindow, false);
        if (path.empty())
            return false;
    }
    if (!WriteNewFile(path, extension))
        return false;
    // From here on the document belongs to the new file. A failure above returns earlier and
    // leaves it modified under its old path.
    SetModifiedFlag(false);
    m_path = path;
    m_stamp = DiskFileStampOf(m_path);
    m_title = MakeTitleFromPath(path);
    if (m_interactive) {
        if (CKepDocHost* host = KepGetDocHost()) {
            host->AddRecentFile(path);
            host->UpdateFrameTitle();
        }
    }
    return true;
}

std::string CKepDoc::PromptFileName(std::string& path, bool& openInNewWindow, bool open)
{
    CVrxTraceScope trace(kFileId, 14);
    openInNewWindow = false;
    CKepDocHost* host = KepGetDocHost();
    if (!m_interactive || !host) {
        path.clear();
        return {};
    }
    KepFileDialogRequest request;
    request.open = open;
    request.filters = GetFileFilter(request.folderId, request.typeName, open);
    if (open) {
        request.captionId = kKepMsgOpenCaption;
        request.filterIndex = 0;
    } else {
        request.captionId = kKepMsgSaveCaption;
        std::string typeName;
        std::string extension;
        // The document's own type, or the only one offered.
        const int last = std::max(0, int(request.filters.size()) - 1);
        // Clamping turns -1 into row 0 and an index past the end into the last row; an empty table
        // gives last = 0 and so index 0.
        request.filterIndex = std::clamp(GetTypeNames(typeName, extension), 0, last);
        if (!m_path.empty()) {
            request.initialFolder = FolderOf(m_path);
            request.initialName = FileNameOf(m_path);
        } else {
            // The title is the program's text; the dialog proposes names as the file system
            // spells them.
            request.initialName = Cp1252ToUtf8(GetDefaultFileName());
        }
    }
    KepFileDialogResult result;
    if (!host->PromptFileName(request, result) || result.path.empty()) {
        path.clear();
        return {};
    }
    path = result.path;
    // The new-window choice counts for opening; a save reports false whatever the dialog returned.
    openInNewWindow = open && result.openInNewWindow;
    return result.extension;
}
