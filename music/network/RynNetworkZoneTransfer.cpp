// The network zone's downloads and uploads.
#include "music/network/RynNetworkZone.h"

#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepView.h"
#include "framework/document/KepDoc.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepFileUtility.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/app/RynApp.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSong.h"
#include "music/document/RynSongDialogs.h"
#include "music/network/KepDownloadDlg.h"
#include "music/network/KepUploadDlg.h"
#include "music/network/RynDownloadActDlg.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/RynPackageSheet.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/MemoryFile.h"

#include <filesystem>

namespace {
constexpr uint16_t kFileId = 2357;
constexpr int kStrSongType = 10309;
constexpr int kStrStyleType = 10415;
constexpr int kStrSaveSong = 10492;
constexpr int kStrInstallStyle = 10493;
constexpr int kStrUploadCaption = 10496;
constexpr int kMsgNotRecognised = 10494;
constexpr int kMsgNoNewWindow = 10495;
constexpr int kMsgUploadFailed = 10502;
constexpr int kMsgWriteError = 6234;
constexpr int kCaptionSaveAs = 6230;
constexpr uint16_t kFolderSongs = 201;
constexpr uint16_t kFolderStyles = 202;
constexpr uint32_t kMaskPreventRepackage = 8192;
constexpr uint32_t kScopeStyles = 201;
constexpr char kBoundary[] = "---------------------------98765432109";

// Splits a string resource at the bar into a key and a name: "a|b" gives {a, b}, and a missing
// piece becomes an empty string. Download matches the key against an archive's Type entry and
// hands the name to the dialogs.
std::pair<std::string, std::string> TypeOf(int stringId)
{
    CVrxTraceScope trace(kFileId, 4);
    std::vector<std::string> pieces;
    VrxSplitText(pieces, KepLoadString(static_cast<uint32_t>(stringId)), "|");
    return {pieces.size() > 0 ? pieces[0] : std::string(), pieces.size() > 1 ? pieces[1] : std::string()};
}
} // namespace

int CRynNetworkZone::RunDownloadDialog(CKepDownloadDlg& dialog)
{
    CVrxTraceScope trace(kFileId, 5);
    return dialog.DoModal();
}

int CRynNetworkZone::RunActionDialog(CRynDownloadActDlg& dialog)
{
    CVrxTraceScope trace(kFileId, 6);
    return dialog.DoModal();
}

// Returns false and leaves options untouched unless the sheet ends with its Finish button, so the
// caller may use options only after true.
bool CRynNetworkZone::RunPackage(const RynPackageState& state, uint32_t member, RynPackageOptions& options)
{
    CVrxTraceScope trace(kFileId, 7);
    CRynPackageSheet sheet(kStrUploadCaption, GetView());
    sheet.Setup(state.fileTitle, state.songTitle, state.isStyle, state.creditsComplete, state.generalMidi,
                state.protectionFlags, state.publisher, member);
    if (sheet.DoModal() != ID_WIZFINISH)
        return false;
    sheet.GetPackageOptions(options);
    return true;
}

std::string CRynNetworkZone::GetStylesFolder() const
{
    CVrxTraceScope trace(kFileId, 8);
    std::string folder;
    if (CKepApp* app = KepGetApp())
        app->GetFolder(folder, kFolderStyles);
    return folder;
}

// The styles are refreshed before the broadcast, so that whoever reacts to it finds them up to
// date. With no application, or one of another class, nothing happens.
void CRynNetworkZone::StylesInstalled()
{
    CVrxTraceScope trace(kFileId, 9);
    if (auto* app = dynamic_cast<CRynApp*>(KepGetApp())) {
        app->RefreshStyles();
        app->BroadcastSettingsScope(kScopeStyles, false);
    }
}

// Runs one download to its end: a modal dialog fetches the body into memory, the archive header
// tells a song from a style, a second dialog asks what to do, and the bytes are then opened,
// opened in a new window or saved. An empty address or a cancelled dialog ends it without a
// message.
void CRynNetworkZone::Download(const std::string& address)
{
    CVrxTraceScope trace(kFileId, 1);
    if (address.empty())
        return;
    CKepDownloadDlg::TypeTable types;
    for (const int id : {kStrSongType, kStrStyleType})
        types.insert(TypeOf(id));
    // Keeps the text up to the last slash: "a/b/c.x" becomes "a/b/". With no slash, npos + 1 wraps
    // to 0 and the location is empty.
    std::string location = address.substr(0, address.rfind('/') + 1);
    // A backward search from position 0 can match only at the start, so this is a prefix test; the
    // community's name then replaces the site's own address.
    if (location.rfind(base_, 0) == 0)
        location = VrxGetCommunityName();
    // The member's token is the site's: a file linked from another host is fetched without it.
    const bool site = VrxStartsWithNoCase(address, base_);
    CKepDownloadDlg dialog(GetView());
    dialog.Setup(address, location, site ? "UserToken=" + userToken_ : std::string(), &types);
    if (RunDownloadDialog(dialog) != IDOK)
        return;
    CMemoryFile memory;
    dialog.TakeBody(memory);
    const std::string fileName = dialog.GetFileName();
    // The download is outside input: it must be an archive of the program of a known type.
    KepStringMap header;
    memory.SeekTo(0);
    const bool archive = CKepArchive::PeekHeader(header, memory, VrxGetArchiveSignature());
    // Each failure yields an end iterator, so no archive, no Type entry and an unlisted type all
    // reach the one test below; known may be dereferenced only after it.
    const auto type = archive ? header.find("Type") : header.end();
    const auto known = type != header.end() ? types.find(type->second) : types.end();
    if (known == types.end()) {
        Message(kMsgNotRecognised, {fileName}, kKepMbOk | kKepMbIconExclamation);
        return;
    }
    const bool style = known->first != "vrs";
    CRynDownloadActDlg action(GetView());
    action.Setup(fileName, known->second, style ? kStrInstallStyle : kStrSaveSong,
                 style ? CRynDownloadActDlg::kSaveOrInstall : CRynDownloadActDlg::kOpen);
    if (RunActionDialog(action) != IDOK)
        return;
    // The header check read from this same buffer, so it is rewound for the branches that read it
    // as a file.
    memory.SeekTo(0);
    switch (action.GetChoice()) {
    case CRynDownloadActDlg::kOpen:
        if (CKepDoc* document = GetView()->GetDocument())
            document->OpenFromFile(memory, fileName);
        break;
    case CRynDownloadActDlg::kOpenNewWindow: {
        // The new window takes a path, so the body goes to a temporary file first. An empty path
        // and a missing host share one message.
        const std::string path = KepSaveTempFile(memory, fileName);
        CKepDocHost* host = KepGetDocHost();
        if (!path.empty() && host != nullptr)
            host->NewWindow(path);
        else
            Message(kMsgNoNewWindow, {fileName}, kKepMbOk | kKepMbIconExclamation);
        break;
    }
    default:
        SaveDownload(memory.Bytes(), fileName, known->second, style);
        break;
    }
}

// A style goes straight into the styles folder if that is known and no file of this name is found
// there. A song, or a style whose name is taken, goes through the Save As dialog. False means no
// host, a cancelled dialog or a failed write; only the last shows a message.
bool CRynNetworkZone::SaveDownload(const std::string& bytes, const std::string& fileName, const std::string& typeName,
                                   bool style)
{
    CVrxTraceScope trace(kFileId, 2);
    std::string path;
    const std::string folder = style ? GetStylesFolder() : std::string();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::exists(VrxJoinPath(folder, fileName), error))
        path = VrxJoinPath(folder, fileName);
    if (path.empty()) {
        CKepDocHost* host = KepGetDocHost();
        KepFileDialogRequest request;
        request.open = false;
        request.captionId = kCaptionSaveAs;
        request.typeName = typeName;
        request.folderId = style ? kFolderStyles : kFolderSongs;
        request.filters = {{style ? kStrStyleType : kStrSongType, request.folderId}};
        request.initialName = fileName;
        KepFileDialogResult result;
        if (host == nullptr || !host->PromptFileName(request, result) || result.path.empty())
            return false;
        path = result.path;
    }
    CMemoryFile source(bytes);
    const bool written = KepWriteFile(source, path);
    if (!written)
        Message(kMsgWriteError, {FileNameToCp1252(path)}, kKepMbOk | kKepMbIconExclamation);
    if (style)
        StylesInstalled();
    return written;
}

// Takes the current song through the packaging sheet, writes it to memory and sends it as a
// multipart form. A refused edit check or a cancelled sheet ends the upload before anything is
// written.
void CRynNetworkZone::Upload()
{
    CVrxTraceScope trace(kFileId, 3);
    CRynSong* song = GetSong();
    if (song == nullptr || browser_ == nullptr)
        return;
    std::string kindName;
    std::string extension;
    song->GetTypeNames(kindName, extension);
    if (!song->CheckEditAllowed(kMaskPreventRepackage, false))
        return;
    const CRynSongSettings& settings = song->GetSongSettings();
    RynPackageState state;
    state.fileTitle = song->GetTitle();
    state.songTitle = song->GetCredits().GetTitle();
    state.path = song->GetPath();
    state.isStyle = song->IsStyle();
    state.creditsComplete = song->GetCredits().IsComplete(settings.HasLyricTrack());
    state.generalMidi = settings.IsGeneralMidiLayout();
    state.protectionFlags = settings.protectionFlags;
    state.publisher = settings.publisher;
    RynPackageOptions options;
    if (!RunPackage(state, static_cast<uint32_t>(memberId_), options))
        return;
    // Cleaning can leave nothing of the title, in which case the song's default file name is used.
    std::string name = KepCleanFileName(options.title);
    if (name.empty())
        name = song->GetDefaultFileName();
    song->UpdateFormulaSets();
    CMemoryFile memory;
    // An empty buffer counts as a failure even when the writer reports success.
    if (!song->WriteToMemory(memory, options) || memory.Bytes().empty()) {
        Message(kMsgUploadFailed, {}, kKepMbOk | kKepMbIconExclamation);
        return;
    }
    // The body holds one form field, UploadFile. The double line break ends the part's headers,
    // and the song's raw bytes follow it.
    std::string body = std::string("--") + kBoundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"UploadFile\"; filename=\"" + name + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += memory.Bytes();
    body += std::string("--") + kBoundary + "--\r\n";
    // The upload window is opened before the request starts, and the wait for the site begins only
    // after the request has been handed to the browser.
    upload_->Open(kindName, VrxPathWithoutExtension(name), VrxGetCommunityName(), 25, 75, GetView());
    browser_->Navigate(base_ + "Member/Upload", {}, body, std::string("Content-Type: multipart/form-data; boundary=") + kBoundary);
    WaitForSite(SiteWait::kUpload);
}
