// The printing templates of CKepReportManager: listing, saving and loading ".vrt" files.
#include "framework/reports/KepReportManager.h"
#include "framework/reports/KepPrintTemplate.h"

#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepArchive.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/DiskFile.h"

#include <cstring>
#include <filesystem>

namespace {
constexpr uint16_t kFileId = 9241;
constexpr int kMsgSaveFirst = 6254;
constexpr int kMsgCannotCreate = 6233;
constexpr int kMsgWriteError = 6234;
constexpr int kMsgCannotOpen = 6235;
constexpr int kMsgReadError = 6236;
constexpr int kCustomSettings = 6256;
constexpr int kCaptionSaveAs = 6230;
constexpr int kTemplateFilter = 6302;
// The same id reads the folder's path from the general settings and tells the save dialog its
// folder, so listing and saving refer to one place.
constexpr uint16_t kTemplateFolder = 101;
constexpr std::string_view kExtension = ".vrt";

// Without a document host nobody can be asked and the answer is Cancel. LoadTemplate's question
// about custom options then ends the load and leaves the settings as they are.
int Message(int id, const std::vector<KepMessageField>& fields, unsigned style)
{
    CVrxTraceScope trace(kFileId, 24);
    CKepDocHost* host = KepGetDocHost();
    return host != nullptr ? host->ShowMessage(id, fields, style) : kKepIdCancel;
}

std::string Creator()
{
    CVrxTraceScope trace(kFileId, 25);
    return VrxGetProductName(VrxGetProductCode(), false) + " " + VrxFormatVersion(VrxGetBuildWord());
}

// The file error's own text: the file and the system's reason, at most 260 characters.
std::string WriteErrorText(const std::string& path, int error)
{
    CVrxTraceScope trace(kFileId, 33);
    const std::string shown = FileNameToCp1252(path);
    // An error code of 0 carries no system reason, so the text is then the file name alone.
    std::string text = error != 0 ? shown + ": " + std::strerror(error) : shown;
    if (text.size() > 260)
        text.resize(260);
    return text;
}

// A template of the type: a readable archive header naming it, however the file is called.
bool IsTemplateOf(const std::string& path, uint16_t type)
{
    CVrxTraceScope trace(kFileId, 26);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read))
        return false;
    KepStringMap header;
    const bool readable = CKepArchive::PeekHeader(header, file, VrxGetArchiveSignature());
    file.Close();
    uint16_t subtype = 0;
    // The fields count only when the header could be read. "Subtype" must parse as a number and
    // equal the wanted type, so a template saved for another report in the same folder is passed
    // over.
    return readable && header["Type"] == kKepTemplateType && VrxTextToWord(subtype, header["Subtype"]) &&
           subtype == type;
}
} // namespace

std::string CKepReportManager::GetTemplateFolder() const
{
    CVrxTraceScope trace(kFileId, 27);
    const CKepGeneralSettings* general = settings_ != nullptr ? settings_->GetGeneralSettings() : nullptr;
    return general != nullptr ? general->GetString(kTemplateFolder) : std::string();
}

std::string CKepReportManager::TemplatePath(const std::string& name) const
{
    CVrxTraceScope trace(kFileId, 34);
    // The name as the list shows it: the file whose name reads so, else its UTF-8 spelling.
    const std::string folder = GetTemplateFolder();
    std::error_code error;
    if (!folder.empty() && name.find('/') == std::string::npos) {
        // The error_code overloads report a missing or unreadable folder through error instead of
        // throwing. The scan then just ends and the spelling built below is used.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::filesystem::path& file = it->path();
            // Both sides are compared in the program's own text, because that is what the list
            // showed. An accented letter takes two bytes in a UTF-8 file name but one in
            // Windows-1252, so the raw stem would not match. If two files read alike, the first
            // one met wins.
            if (file.extension() == kExtension && FileNameToCp1252(file.stem().string()) == name)
                return file.string();
        }
    }
    // Nothing checks that this file exists. LoadTemplate finds that out when it opens the path,
    // and the user then gets the message that it cannot be opened.
    return folder + "/" + Cp1252ToUtf8(name) + std::string(kExtension);
}

// The list is rebuilt from nothing on each call. A missing folder leaves only the custom entry, so
// the caller gets at least one item and a valid selection.
bool CKepReportManager::FillTemplateList(KepTemplateList& list, uint16_t type, std::string_view current) const
{
    CVrxTraceScope trace(kFileId, 1);
    list = {};
    const std::string folder = GetTemplateFolder();
    std::error_code error;
    if (!folder.empty()) {
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            // A separate error code keeps a failed query on one entry from ending the whole scan;
            // that entry is merely skipped.
            std::error_code kind;
            if (!it->is_regular_file(kind) || !IsTemplateOf(it->path().string(), type))
                continue;
            // Listed as the program's text; a name remembered as the file system spells it
            // (as older versions kept it) is still the current one.
            const std::string stem = it->path().stem().string();
            const std::string name = FileNameToCp1252(stem);
            // The index is taken before the item is appended: with two items already listed, a
            // match becomes selection 2. Once something is selected, later files that read the
            // same are listed but do not move the selection.
            if ((name == current || stem == current) && list.selected < 0)
                list.selected = int(list.items.size());
            list.items.push_back(" " + name);
        }
    }
    if (list.selected >= 0)
        return true;
    std::string custom = KepLoadString(kCustomSettings);
    // Putting this entry in front shifts the others by one, which is harmless here because none of
    // them was selected. The literal text stands in when the string resource is empty.
    list.items.insert(list.items.begin(), " " + (custom.empty() ? std::string("(custom settings)") : custom));
    list.selected = 0;
    return false;
}

bool CKepReportManager::UpdateTemplateList(KepTemplateList& list, uint16_t type) const
{
    CVrxTraceScope trace(kFileId, 28);
    const CKepHiddenSettings* hidden = settings_ != nullptr ? settings_->GetHiddenSettings() : nullptr;
    // Without settings the current name is empty, the same value LoadTemplate takes to mean custom
    // options.
    return FillTemplateList(list, type, hidden != nullptr ? hidden->GetReportText(type) : std::string());
}

bool CKepReportManager::AskTemplatePath(std::string& path)
{
    CVrxTraceScope trace(kFileId, 29);
    CKepDocHost* host = KepGetDocHost();
    if (host == nullptr)
        return false;
    KepFileDialogRequest request;
    request.open = false;
    request.captionId = kCaptionSaveAs;
    request.typeName = VrxListField(KepLoadString(kTemplateFilter), 1);
    request.folderId = kTemplateFolder;
    request.filters = {{kTemplateFilter, kTemplateFolder}};
    KepFileDialogResult result;
    // The caller's path is written only after a confirmed, non-empty choice, so a cancelled dialog
    // leaves it unchanged.
    if (!host->PromptFileName(request, result) || result.path.empty())
        return false;
    path = result.path;
    return true;
}

// The type is checked before the user is asked for a file, and the name is remembered last.
// Cancelling or failing at any step therefore keeps the previous current template.
bool CKepReportManager::SaveTemplate(uint16_t type)
{
    CVrxTraceScope trace(kFileId, 2);
    const std::vector<KepTemplateGroup> groups = GetTemplateGroups(type);
    if (settings_ == nullptr || groups.empty())
        return false;
    std::string path;
    if (!AskTemplatePath(path))
        return false;
    // The archive is filled completely before the target file is opened, so options that cannot be
    // gathered never touch a file on disk.
    CKepArchive archive(VrxGetArchiveSignature());
    if (!KepWriteTemplate(archive, type, groups, *settings_, VrxGetBuildWord(), Creator()))
        return false;
    if (!WriteTemplateFile(path, archive))
        return false;
    // Only the stem is kept, in the program's text: "/t/monthly.vrt" is remembered as "monthly",
    // which is the form FillTemplateList compares.
    settings_->SetReportText(type, FileNameToCp1252(std::filesystem::path(path).stem().string()));
    return true;
}

// Control runs from the offer to save, through opening and reading the file, to applying it.
// Settings are stored, renamed and announced only after the whole template was accepted.
bool CKepReportManager::LoadTemplate(uint16_t type, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 3);
    const std::vector<KepTemplateGroup> groups = GetTemplateGroups(type);
    if (settings_ == nullptr || groups.empty())
        return false;
    const CKepHiddenSettings* hidden = settings_->GetHiddenSettings();
    // Custom options are offered for saving only when someone changed them.
    const bool custom = hidden == nullptr || hidden->GetReportText(type).empty();
    // Options that still equal the defaults hold nothing to lose, so no question is asked. Missing
    // hidden settings count as custom.
    if (custom && !KepTemplateGroupsAtDefaults(groups, *settings_)) {
        const int answer = Message(kMsgSaveFirst, {}, kKepMbYesNoCancel | kKepMbIconQuestion);
        if (answer == kKepIdCancel)
            return false;
        // Answering Yes and then cancelling or failing the save stops the load too, since going on
        // would overwrite the options the user wanted to keep. No goes on without saving.
        if (answer == kKepIdYes && !SaveTemplate(type))
            return false;
    }
    const std::string path = TemplatePath(name);
    // The name is a file of the templates folder, never a way out of it.
    if (name.empty() || name.find('/') != std::string::npos) {
        Message(kMsgCannotOpen, {FileNameToCp1252(path)}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    CKepArchive archive(VrxGetArchiveSignature());
    if (!ReadTemplateFile(archive, path))
        return false;
    if (!KepApplyTemplate(archive, type, groups, *settings_)) {
        Message(kMsgReadError, {FileNameToCp1252(path), KepMessageField::FromString(kKepArchiveBadLayout)},
                kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    // The groups are stored and the name is set before the broadcast, so whoever responds to it
    // finds the new options and the new name together.
    for (const KepTemplateGroup& group : groups)
        settings_->SaveGroups(group.id);
    settings_->SetReportText(type, name);
    settings_->BroadcastScope(kKepScopeReports, false);
    return true;
}

bool CKepReportManager::WriteTemplateFile(const std::string& path, CKepArchive& archive)
{
    CVrxTraceScope trace(kFileId, 30);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Save)) {
        Message(kMsgCannotCreate, {FileNameToCp1252(path)}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    if (!archive.Write(file)) {
        // The error is read while the file still holds the failure, and the file is given up
        // before the message opens, so it is not held while the user reads.
        const std::string error = WriteErrorText(path, file.GetError());
        file.Abort();
        Message(kMsgWriteError, {error}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    // Closing can be the first step to report a failure, so the write counts as done only when
    // Close succeeds too.
    if (!file.Close()) {
        Message(kMsgWriteError, {WriteErrorText(path, file.GetError())}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    return true;
}

bool CKepReportManager::ReadTemplateFile(CKepArchive& archive, const std::string& path)
{
    CVrxTraceScope trace(kFileId, 31);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        Message(kMsgCannotOpen, {FileNameToCp1252(path)}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    const int result = archive.Read(file, 0);
    // The file is closed before the result is judged, so success and failure both release it.
    file.Close();
    if (result != 0) {
        Message(kMsgReadError, {FileNameToCp1252(path), KepMessageField::FromString(result)},
                kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    return true;
}
