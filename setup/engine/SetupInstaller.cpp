/*
 * Carries out an installation in steps: folders, carried files, stored values, launchers, file
 * types, time stamps and the uninstall record. The choices must be set before
 * CreateInstallFolders, which also opens the journal, and LoadSetupConfig must have filled the
 * file table before ExtractAppFile. Files, folders and launchers of the run go into log_, which a
 * rollback undoes; file types and the uninstall entry go into shellRecord_, which a rollback
 * leaves alone. RegisterUninstall reads both logs, so it has to follow the steps it records.
 * FinishInstall or AbortInstall then closes the run.
 */
#include "setup/engine/SetupInstaller.h"

#include "common/VrxFormat.h"
#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxUtility.h"
#include "platform/core/Cp1252.h"
#include "platform/registry/RegKey.h"
#include "setup/engine/SetupDesktopEntry.h"
#include "setup/engine/SetupFileOps.h"
#include "setup/engine/SetupPayload.h"
#include "setup/engine/SetupStringTable.h"
#include "setup/engine/SzddExpander.h"
#include "setup/engine/VrxSetupUtility.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Strings split at "|" into type name, extension and a flag that is "1" when the program is to
// open the type.
constexpr uint32_t kFileTypeIds[] = { 240, 241, 242 };
// Strings split at "|" into a launcher's name and its target. The first is the main program, whose
// target ProgramPath reads as well.
constexpr uint32_t kLinkIds[] = { 256, 257, 258 };
// The sub-folder names are the strings 512 to 517; SubFolder and the sample test in ExtractAppFile
// count from here.
constexpr uint32_t kFirstSubFolderId = 512;
constexpr int kSubFolderCount = 6;

struct ErrorRow {
    int code;
    uint32_t messageId;
};
// Maps an install error code to the string that explains it. A step that answers a new code needs
// a row here, or SetupErrorText falls back to its general text.
constexpr ErrorRow kErrorRows[] = { { 1, 26672 }, { 21, 26679 }, { 30, 26690 }, { 31, 26691 }, { 41, 26680 },
    { 42, 26681 }, { 43, 26682 }, { 44, 26683 }, { 45, 26684 }, { 46, 26685 }, { 47, 26673 }, { 48, 26678 },
    { 51, 26677 }, { 60, 26676 }, { 61, 26674 }, { 62, 26675 }, { 65, 26663 }, { 70, 26687 }, { 71, 26688 } };

uint32_t ProductValue(int selector)
{
    return VrxGetProductValue(VrxGetProductCode(), selector);
}

std::string ProductKeyName()
{
    return VrxGetProductName(VrxGetProductCode(), false);
}

// A carried file's path must stay inside the installation.
bool IsInsideTarget(const std::string& target)
{
    if (target.empty() || target.front() == '/')
        return false;
    // The test is <= so that the piece after a closing slash is looked at too: "a/" gives "a" and
    // then an empty part, which is refused, as is the middle of "a//b".
    size_t start = 0;
    while (start <= target.size()) {
        size_t end = target.find('/', start);
        if (end == std::string::npos)
            end = target.size();
        const std::string_view part(target.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// "/a/b" gives "/a"; both "/a" and "a" give an empty string, as no folder below the root is left.
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The MIME type of a file type name: "Vorlane.Song" is application/x-kestrova-song.
std::string MimeTypeOf(const std::string& typeName)
{
    // Without a dot find_last_of answers npos, and npos + 1 wraps to 0, so the whole name is
    // taken.
    std::string kind = typeName.substr(typeName.find_last_of('.') + 1);
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "application/x-kestrova-" + kind;
}

// Deletes every entry of a folder that is not itself a folder.
void RemoveFilesIn(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    // The names are gathered first and deleted after the folder is closed, so it does not change
    // while being read. lstat makes a link to a folder count as a file: the link goes, its target
    // stays.
    std::vector<std::string> files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            files.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& path : files)
        ::unlink(path.c_str());
}

std::string EscapeXml(std::string_view text)
{
    // One pass over the input, so the ampersands this adds are not escaped again: "a&b" becomes
    // "a&amp;b".
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

} // namespace

// The string table and the payload are held by reference and must outlive the installer.
CSetupInstaller::CSetupInstaller(const CSetupStringTable& strings, const CSetupPayload& payload, SetupShellFolders shell)
    : strings_(strings), payload_(payload), shell_(std::move(shell))
{
}

bool CSetupInstaller::LoadSetupConfig()
{
    targets_.clear();
    sizes_.clear();
    totalSize_ = 0;
    if (payload_.Count() == 0)
        return false;
    // Rows are added in payload order, so one index serves targets_, sizes_ and payload_.Row;
    // ExtractAppFile relies on this. One bad row fails the whole load, and the rows before it stay
    // in the tables, so the answer has to be checked.
    for (int i = 0; i < payload_.Count(); ++i) {
        const SetupPayloadRow* row = payload_.Row(i);
        if (row == nullptr || !IsInsideTarget(row->target) || row->size == 0)
            return false;
        targets_.push_back(row->target);
        sizes_.push_back(row->size);
        totalSize_ += row->size;
    }
    return true;
}

int64_t CSetupInstaller::GetAppFileSize(int index) const
{
    if (index >= 0 && index < FileCount())
        return sizes_[static_cast<size_t>(index)];
    return index == FileCount() ? totalSize_ : 0;
}

void CSetupInstaller::AbortInstall()
{
    if (!installedBefore_)
        RollbackInstall();
    else
        log_.DiscardSaved();
    // Ended last, so a run killed while it is still undoing leaves its journal on disk.
    journal_.End();
}

void CSetupInstaller::FinishInstall()
{
    log_.DiscardSaved();
    journal_.End();
}

// Opens the journal once per run; a second call finds it open and returns. The head copies the
// folder and the installedBefore_ flag, so both must be set by then. Both logs are given the same
// journal, so it also holds the entries a rollback does not undo. Without a journals folder the
// run goes on with the logs in memory only.
void CSetupInstaller::BeginJournal()
{
    if (journal_.IsOpen() || shell_.journals.empty())
        return;
    CSetupJournal::Contents head;
    head.folder = choices_.folder;
    head.installedBefore = installedBefore_;
    head.applications = shell_.applications;
    head.mime = shell_.mime;
    journal_.Begin(shell_.journals, head);
    log_.SetJournal(&journal_);
    shellRecord_.SetJournal(&journal_);
}

bool CSetupInstaller::LogTarget(const std::string& target)
{
    struct stat info {};
    // lstat judges a symbolic link itself, not the file it points to, so a link takes the branch
    // for targets that are not regular files and is not kept aside.
    if (::lstat(target.c_str(), &info) != 0) {
        log_.AddLogEntry(kSetupLogFile, target);
        return true;
    }
    if (!S_ISREG(info.st_mode)) {
        log_.AddLogEntry(kSetupLogFile, target);
        return true;
    }
    // Logged before it is made, so that a run killed in between still finds it.
    const std::string saved = SetupFileOps::UnusedNameBeside(target, ".vrs-keep");
    if (saved.empty())
        return false;
    log_.AddReplaced(target, saved);
    if (SetupFileOps::KeepAside(target, saved))
        return true;
    // No old file lies at the saved path, so the entry is taken back; otherwise a rollback would
    // try to restore from it.
    std::string text;
    log_.PopLogEntry(&text);
    return false;
}

bool CSetupInstaller::PlaceFile(const std::string& path, std::string_view bytes, unsigned mode)
{
    // When an existing file could not be kept aside, the write is not tried and the old file is
    // left alone.
    return LogTarget(path) && SetupFileOps::WriteFile(path, bytes, mode);
}

std::string CSetupInstaller::ExpandSetupText(std::string_view text) const
{
    return VrxExpandPlaceholders(text, VrxGetProductCode(), kSetupBuildWord);
}

std::string CSetupInstaller::LoadSetupText(uint32_t id) const
{
    return ExpandSetupText(strings_.Load(id));
}

std::string CSetupInstaller::SetupErrorText(int code) const
{
    // Code 47 finds string 26673, which goes with the number into frame 26658. A code without a
    // row, such as 50, gets 26625 with just the number.
    for (const ErrorRow& row : kErrorRows) {
        if (row.code == code)
            return ExpandSetupText(VrxFormatText(strings_.Load(26658), { code, strings_.Load(row.messageId) }));
    }
    return ExpandSetupText(VrxFormatText(strings_.Load(26625), { code }));
}

std::string CSetupInstaller::Field(uint32_t id, int field) const
{
    std::vector<std::string> fields;
    VrxSplitText(fields, strings_.Load(id), "|");
    // A string with too few parts gives an empty field, not an error.
    return field < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(field)] : std::string();
}

std::string CSetupInstaller::ProgramPath() const
{
    return VrxJoinPath(choices_.folder, Field(256, 1));
}

std::string CSetupInstaller::IconPath() const
{
    return VrxJoinPath(choices_.folder, kProgramIcon);
}

std::string CSetupInstaller::SubFolder(int index) const
{
    return VrxJoinPath(choices_.folder, strings_.Load(kFirstSubFolderId + static_cast<uint32_t>(index)));
}

std::string CSetupInstaller::LinkName()
{
    return VrxGetProductName(VrxGetProductCode(), ProductValue(2) != 0);
}

std::string CSetupInstaller::MachineStoreOf(const std::string& folder)
{
    return VrxJoinPath(folder, kMachineStore);
}

uint16_t CSetupInstaller::CreateInstallFolders()
{
    BeginJournal();
    // Climbs from the chosen folder to the nearest one that exists. With only /opt present,
    // /opt/a/b puts /opt/a/b and then /opt/a into missing.
    std::vector<std::string> missing;
    std::string path = choices_.folder;
    while (!SetupFileOps::Exists(path)) {
        missing.push_back(path);
        const std::string parent = VrxPathFolder(path);
        // There is nothing higher to climb to, so the loop would not end without this.
        if (parent.empty() || parent == path)
            return 30;
        path = parent;
    }
    // The climb stopped at something that exists but is not a folder, so nothing can be made below
    // it.
    if (!SetupFileOps::IsFolder(path))
        return 31;
    // Read backwards, so a parent is made before its child. The log gets the same order, and a
    // rollback then removes the inner folder first, as rmdir needs an empty one.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0755) != 0)
            return 30;
        // Logged as soon as it exists. The chmod is needed because the umask cuts the mode given
        // to mkdir: under 077 the folder would be 0700 and closed to other users.
        log_.AddLogEntry(kSetupLogFolder, *it);
        ::chmod(it->c_str(), 0755);
    }
    for (int i = 0; i < kSubFolderCount; ++i) {
        const std::string sub = SubFolder(i);
        if (!SetupFileOps::Exists(sub)) {
            if (::mkdir(sub.c_str(), 0755) != 0)
                return 30;
            log_.AddLogEntry(kSetupLogFolder, sub);
            ::chmod(sub.c_str(), 0755);
        } else if (!SetupFileOps::IsFolder(sub)) {
            return 31;
        }
    }
    return 0;
}

// Writes the packed bytes to a temporary file in the installation folder, expands that into a
// second one beside the target and renames it into place. The answers tell where it stopped: 21
// bad index, 41 payload not read, 44 no temporary file, 46 packed bytes not written, 47 not
// expanded or not put in place.
uint16_t CSetupInstaller::ExtractAppFile(int index)
{
    if (index < 0 || index >= FileCount())
        return 21;
    std::string packed;
    if (!payload_.ReadPacked(index, packed))
        return 41;
    std::string temporary = VrxJoinPath(choices_.folder, "vrsXXXXXX");
    // mkstemp writes the real name over the XXXXXX, so temporary holds the actual path from here
    // on.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return 44;
    // In the journal only, since success deletes the file below. The failure paths add it to the
    // log instead, and a rollback then removes it.
    log_.NoteTemporary(temporary);
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from what was taken. An error or
    // a zero leaves written short, which the size test below catches.
    while (written < packed.size()) {
        const ssize_t n = ::write(fd, packed.data() + written, packed.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // close is called first, so the descriptor is released in either case; its answer counts
    // because a write error may show up only there.
    if (::close(fd) != 0 || written != packed.size()) {
        log_.AddLogEntry(kSetupLogFile, temporary);
        return 46;
    }

    const std::string& relative = targets_[static_cast<size_t>(index)];
    const std::string target = VrxJoinPath(choices_.folder, relative);
    // Sample files are the ones in the standard sub-folders; the programs are always replaced.
    bool inSampleFolder = false;
    for (int i = 0; i < kSubFolderCount; ++i) {
        // The slash makes the match end at a whole folder name: "A/" matches "A/x" but not "AB/x".
        const std::string sub = strings_.Load(kFirstSubFolderId + static_cast<uint32_t>(i)) + "/";
        inSampleFolder = inSampleFolder || relative.compare(0, sub.size(), sub) == 0;
    }
    // A sample that is not there yet is extracted even when samples are to be preserved; only an
    // existing one is left as it is.
    const bool keep = choices_.preserveSamples && inSampleFolder && SetupFileOps::Exists(target);
    if (!keep) {
        // Expanded beside the target and renamed over it, so a running program is never
        // overwritten in place and a failure leaves no half file.
        std::string expanded = ParentOf(target) + "/.vrsXXXXXX";
        // Stays -1 when the folder or the temporary file could not be made, which tells the code
        // below that there is nothing to close or unlink.
        int out = -1;
        const bool ready = SetupFileOps::MakeFolders(ParentOf(target), &log_) && (out = ::mkstemp(expanded.data())) >= 0;
        if (out >= 0) {
            ::close(out);
            log_.NoteTemporary(expanded);
        }
        // Takes write permission from group and others and drops the set-id bits: 0775 and 04755
        // both become 0755, 0666 becomes 0644. The chmod that follows is needed because mkstemp
        // makes files with mode 0600.
        const mode_t mode = payload_.Row(index)->mode & 0755;
        // LogTarget comes last, once the new file is complete, so a failed expansion leaves an
        // existing target neither logged nor kept aside.
        const bool done = ready && SzddExpandFile(temporary, expanded) && ::chmod(expanded.c_str(), mode) == 0
            && LogTarget(target);
        // Both names are in the same folder, so the rename replaces the target in one step.
        if (!done || ::rename(expanded.c_str(), target.c_str()) != 0) {
            if (out >= 0)
                ::unlink(expanded.c_str());
            log_.AddLogEntry(kSetupLogFile, temporary);
            return 47;
        }
    } else {
        log_.AddLogEntry(kSetupLogFile, target);
    }
    ::unlink(temporary.c_str());
    return 0;
}

uint16_t CSetupInstaller::WriteInstallValues()
{
    const std::string keyName = ProductKeyName();
    std::string keyPath;
    if (!VrxBuildSoftwareKeyPath(keyPath, 260, VrxGetMakerKeyName().c_str(), keyName.c_str()))
        return 70;
    // The machine store is a file inside the installation, made like everything else here.
    const std::string store = MachineStoreOf(choices_.folder);
    if (!SetupFileOps::MakeFolders(ParentOf(store), &log_))
        return 70;
    // Asked before the key is created, because only a store this run made may be logged; a
    // rollback would otherwise delete the store of an earlier installation.
    const bool storeExisted = SetupFileOps::Exists(store);
    // Has to come before the key calls below, which are to work on this installation's store.
    RegSetStoreFile(RegRoot::LocalMachine, store);
    const bool created = VrxCreateOpenMachineKey(keyPath);
    // Stands before the test of created, so a store file left by a failed creation is logged too.
    // It also precedes the key's entry, so a rollback deletes the key before the file.
    if (!storeExisted && SetupFileOps::Exists(store))
        log_.AddLogEntry(kSetupLogFile, store);
    if (!created)
        return 70;
    const auto key = VrxOpenInstallKey(keyName, true);
    if (!key)
        return 70;
    log_.AddLogEntry(kSetupLogMachineKey, keyName);

    const std::time_t now = clock_ != 0 ? clock_ : std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    const std::string stamp = VrxFormatTimeStamp(local);

    // True when the earlier workspace is not preserved. When false, the level, instrument and MIDI
    // values are left out of the map, and what the store already holds for them is not touched.
    const bool choices = !choices_.preserveWorkspace;
    const bool level = ProductValue(7) != 0;
    const bool instrument = ProductValue(8) != 0;
    std::map<std::string, std::string> values;
    if (choices)
        values["Regstamp"] = stamp;
    if (!choices_.preserveSamples)
        values["Filestamp"] = stamp;
    values["AppFolder"] = choices_.folder;
    // Stored counting from 1: index 0 is written as "1".
    if (level && choices)
        values["Level"] = VrxFormatText("%u", { choices_.levelIndex + 1 });
    if (level && instrument && choices) {
        std::vector<std::string> levels;
        VrxSplitText(levels, strings_.Load(26636), "|");
        // The cast turns a negative index into a huge one, so the one comparison below covers both
        // ends; an index outside the list gives an empty level name.
        const auto at = static_cast<size_t>(choices_.levelIndex);
        values["InitLib"] = VrxFormatText(strings_.Load(26644),
            { at < levels.size() ? levels[at] : std::string(), choices_.instrumentName });
    }
    if (instrument && choices) {
        values["Instrum"] = choices_.instrumentValue;
        values["Tuning"] = choices_.tuningValue;
        values["HeadLeft"] = VrxFormatText("%u", { choices_.headLeft != 0 ? 1 : 0 });
        values["BassTop"] = VrxFormatText("%u", { choices_.bassTop != 0 ? 1 : 0 });
    }
    if ((ProductValue(5) != 0 || ProductValue(4) != 0) && choices) {
        values["MidiOut"] = choices_.midiOut;
        values["MidiIn"] = choices_.midiIn;
    }
    // The map runs in name order, not in the order filled above. A value that fails ends the step
    // with 71, and those before it stay set.
    for (const auto& [name, text] : values) {
        if (!key->SetString(name, text))
            return 71;
    }
    // Every user's start reads these values, whatever the umask of the one who installed.
    RegProtectMachineStore();
    return 0;
}

// A path that already exists is written over without an entry and without keeping the old file,
// unlike PlaceFile. The callers pass shellRecord_, so what is logged here reaches the uninstall
// record but not the rollback.
bool CSetupInstaller::WriteDesktopEntry(const std::string& path, const std::string& text, CSetupInstallLog* record)
{
    // Recorded before it is written, so that a run killed in between still finds it.
    if (record != nullptr && !SetupFileOps::Exists(path))
        record->AddLogEntry(kSetupLogFile, path);
    return SetupFileOps::WriteFile(path, text, 0644);
}

uint16_t CSetupInstaller::CreateShortcuts()
{
    const std::string linkName = LinkName();
    const std::string program = ProgramPath();
    const std::string icon = IconPath();
    uint16_t result = 0;
    // Cleared on each call, so the answer of DesktopLinkSkipped belongs to the latest one.
    desktopSkipped_ = false;
    if (choices_.desktopIcon) {
        if (shell_.desktop.empty() || !SetupFileOps::IsFolder(shell_.desktop)) {
            // Many desktops have no desktop folder: the program is in the menu all the
            // same, so only the shortcut is left out, and the last page says so.
            desktopSkipped_ = true;
        } else {
            // The file name is converted from code page 1252 to UTF-8; the entry builder gets the
            // name as it was loaded.
            const std::string link = VrxJoinPathExt(shell_.desktop, Cp1252ToUtf8(linkName), "desktop");
            // A launcher on the desktop must be executable to be trusted; a failed link is
            // passed over, as in the program group.
            PlaceFile(link, SetupDesktopEntry::Application(linkName, program, icon, true), 0755);
        }
    }
    if (choices_.programGroup) {
        if (shell_.applications.empty())
            return 61;
        // Logged in log_, so a rollback takes these folders away again; RegisterFileTypes logs the
        // same folder in shellRecord_ when it has to make it.
        if (!SetupFileOps::MakeFolders(shell_.applications, &log_))
            return 62;
        // An empty link name would make this the applications folder itself, so the emptying below
        // is tied to a name that is not empty; without that test the user's other launchers would
        // be deleted.
        const std::string group = VrxJoinPath(shell_.applications, Cp1252ToUtf8(linkName));
        if (!SetupFileOps::IsFolder(group)) {
            // Something other than a folder already has the group's name, or the folder could not
            // be made.
            if (SetupFileOps::Exists(group) || ::mkdir(group.c_str(), 0755) != 0)
                return 62;
            log_.AddLogEntry(kSetupLogFolder, group);
            ::chmod(group.c_str(), 0755);
        } else if (!linkName.empty()) {
            // The group of an earlier installation starts empty again: launchers it held that
            // this release no longer makes do not stay in the menu. Its folders stay.
            RemoveFilesIn(group);
        }
        for (const uint32_t id : kLinkIds) {
            const std::string name = ExpandSetupText(Field(id, 0));
            const std::string target = Field(id, 1);
            const std::string link = VrxJoinPathExt(group, Cp1252ToUtf8(name), "desktop");
            // The group's items stand together in the menu, under the program's categories.
            const std::string_view categories = "Categories=AudioVideo;Audio;Midi;\n";
            // Three cases: a target beginning with "http", which takes in https, is opened as an
            // address; the first id starts the installed program; the others open a file of the
            // installation. The address test must come first, because the other two join the
            // target to the installation folder.
            std::string text;
            if (target.compare(0, 4, "http") == 0)
                text = SetupDesktopEntry::Opener(name, target, icon, categories);
            else if (id == kLinkIds[0])
                text = SetupDesktopEntry::Application(name, VrxJoinPath(choices_.folder, target), icon, true, categories);
            else
                text = SetupDesktopEntry::Opener(name, VrxJoinPath(choices_.folder, target), icon, categories);
            PlaceFile(link, text, 0644);
        }
    }
    return result;
}

uint16_t CSetupInstaller::RegisterFileTypes()
{
    const std::string program = ProgramPath();
    uint16_t result = 0;
    const std::string packages = shell_.mime + "/packages";
    // The && chain stops at an empty folder name, so the "/packages" that an empty mime folder
    // would give is never created.
    const bool folders = !shell_.mime.empty() && !shell_.applications.empty()
        && SetupFileOps::MakeFolders(packages, &shellRecord_) && SetupFileOps::MakeFolders(shell_.applications, &shellRecord_);
    for (const uint32_t id : kFileTypeIds) {
        const std::string typeName = Field(id, 0);
        const std::string extension = Field(id, 1);
        const bool opens = Field(id, 2) == "1";
        const std::string mimeType = MimeTypeOf(typeName);
        // Cuts off everything through "x-": "application/x-kestrova-song" gives "kestrova-song",
        // the base name of both the type's .xml file and its .desktop handler.
        const std::string kind = mimeType.substr(mimeType.find("x-") + 2);
        std::string description = typeName;
        // "Vorlane.Song" is shown to the user as "Vorlane Song".
        std::replace(description.begin(), description.end(), '.', ' ');
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                "  <mime-type type=\"" + mimeType + "\">\n"
                                "    <comment>" + EscapeXml(Cp1252ToUtf8(description)) + "</comment>\n"
                                "    <glob pattern=\"*" + EscapeXml(Cp1252ToUtf8(extension)) + "\"/>\n"
                                "  </mime-type>\n"
                                "</mime-info>\n";
        // One type that fails does not stop the loop: the others are still registered, and the
        // step answers 65 at the end.
        bool registered = folders && WriteDesktopEntry(packages + "/" + kind + ".xml", xml, &shellRecord_);
        if (registered && opens) {
            // The handler: a hidden entry that opens files of the type with the program.
            const std::string extra = "NoDisplay=true\nMimeType=" + mimeType + ";\n";
            const std::string handler = shell_.applications + "/" + kind + ".desktop";
            registered = WriteDesktopEntry(handler,
                SetupDesktopEntry::Application(description, program, IconPath(), true, extra), &shellRecord_);
        }
        if (!registered)
            result = 65;
    }
    // The indexes are rebuilt only when something was registered.
    if (shell_.runTools && folders && result == 0) {
        SetupFileOps::RunTool("update-mime-database", { shell_.mime });
        SetupFileOps::RunTool("update-desktop-database", { shell_.applications });
    }
    return result;
}

uint16_t CSetupInstaller::StampFileTimes()
{
    // 6 May 2013, 03:01:00, local time.
    std::tm release {};
    // tm_year counts from 1900 and tm_mon from 0, so 4 is May.
    release.tm_year = 2013 - 1900;
    release.tm_mon = 4;
    release.tm_mday = 6;
    release.tm_hour = 3;
    release.tm_min = 1;
    // Leaves it to mktime to find out whether daylight saving time applies on that date.
    release.tm_isdst = -1;
    const std::time_t when = std::mktime(&release);
    std::vector<std::string> folders;
    // Preserved samples keep their own times, so their folders are left out.
    if (!choices_.preserveSamples) {
        for (int i = 0; i < kSubFolderCount; ++i)
            folders.push_back(SubFolder(i));
    }
    // The programs live in bin/ here, where the original kept them in the folder itself.
    folders.push_back(VrxJoinPath(choices_.folder, "bin"));
    folders.push_back(choices_.folder);
    // Only files directly in a listed folder are stamped, not those in folders below it. A folder
    // that cannot be opened is skipped and is not an error.
    for (const std::string& folder : folders) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            continue;
        uint16_t result = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string path = VrxJoinPath(folder, entry->d_name);
            struct stat info {};
            // Passes over sub-folders, links and the "." and ".." entries.
            if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            // O_NOFOLLOW makes the open fail if the name has become a link since lstat looked at
            // it, so a file outside is not stamped through it.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            // The access time is left as it is; only the modification time is set.
            const timespec times[2] = { { 0, UTIME_OMIT }, { when, 0 } };
            const bool stamped = fd >= 0 && ::futimens(fd, times) == 0;
            if (fd >= 0)
                ::close(fd);
            // The first file that cannot be stamped ends the step with 48; breaking out of the
            // loop lets the folder be closed first.
            if (!stamped) {
                result = 48;
                break;
            }
        }
        ::closedir(dir);
        if (result != 0)
            return result;
    }
    return 0;
}

// Writes the menu entry that starts the uninstaller and then the list it works from. That list is
// built from what log_ and shellRecord_ hold at this moment, so something logged later would be
// missing from it.
uint16_t CSetupInstaller::RegisterUninstall()
{
    if (shell_.applications.empty() || !SetupFileOps::MakeFolders(shell_.applications, &shellRecord_))
        return 51;
    const std::string entryName = VrxGetProductName(VrxGetProductCode(), true);
    const std::string uninstaller = VrxJoinPath(choices_.folder, kUninstaller);
    const std::string entryPath = shell_.applications + "/" + kUninstallEntry;
    // The folder line lets a later Setup find this installation.
    const std::string extra = "Categories=Settings;\nX-Kestrova-AppFolder=" + SetupDesktopEntry::EscapeValue(choices_.folder) + "\n";
    const std::string text = SetupDesktopEntry::Application("Uninstall " + entryName, uninstaller, IconPath(), false, extra);
    if (!WriteDesktopEntry(entryPath, text, &shellRecord_))
        return 51;

    // The uninstall record: what the uninstaller removes, oldest first. A record of an
    // earlier installation into the same folder is kept in front.
    const std::string recordPath = VrxJoinPath(choices_.folder, kUninstallRecord);
    std::vector<std::string> lines;
    if (FILE* old = std::fopen(recordPath.c_str(), "r")) {
        char buffer[8192];
        while (std::fgets(buffer, sizeof buffer, old) != nullptr) {
            std::string line(buffer);
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            // The A and M lines name the applications and mime folders and are written anew at the
            // top. Entry lines begin with their kind's digit, so this test does not drop them.
            if (!line.empty() && line[0] != 'A' && line[0] != 'M')
                lines.push_back(line);
        }
        std::fclose(old);
    }
    // A line looks like "2", a tab and the path. One that is already present keeps its earlier
    // place, so installing again into the same folder does not list things twice.
    auto add = [&lines](int kind, const std::string& path) {
        const std::string line = std::to_string(kind) + "\t" + path;
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    };
    for (const SetupLogEntry& entry : log_.Entries()) {
        // The machine key is left out because it lives in the store file, which is listed below. A
        // replaced file is listed as a plain file: its old copy is kept only until the run ends,
        // so there is nothing to put back at uninstall.
        if (entry.kind != kSetupLogMachineKey)
            add(entry.kind == kSetupLogReplaced ? kSetupLogFile : entry.kind, entry.text);
    }
    for (const SetupLogEntry& entry : shellRecord_.Entries())
        add(entry.kind, entry.text);
    // Added whether or not this run created it, since log_ names the store only when it was new.
    add(kSetupLogFile, MachineStoreOf(choices_.folder));
    // The record lists itself, so the uninstaller can remove it as well.
    add(kSetupLogFile, recordPath);
    std::string record = "A\t" + shell_.applications + "\nM\t" + shell_.mime + "\n";
    for (const std::string& line : lines)
        record += line + "\n";
    if (!SetupFileOps::WriteFile(recordPath, record, 0644))
        return 51;
    // Marked only after the record has been written; the failures above return with the journal
    // unmarked.
    journal_.MarkFinished();
    if (shell_.runTools)
        SetupFileOps::RunTool("update-desktop-database", { shell_.applications });
    return 0;
}
