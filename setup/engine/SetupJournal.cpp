#include "setup/engine/SetupJournal.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "platform/registry/RegKey.h"
#include "setup/engine/SetupInstaller.h"
#include "setup/engine/SetupUninstaller.h"
#include "setup/engine/VrxSetupUtility.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kPrefix[] = "setup-";

// Paths may hold any byte but a zero: backslash, tab and newline are escaped.
std::string Escape(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out.push_back(c);
    }
    return out;
}

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            fields.back().push_back(next == 't' ? '\t' : next == 'n' ? '\n' : next);
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

// The folder of journals must be the user's own and closed to others, or a journal in it
// could make Setup delete what another user chose.
bool IsPrivateFolder(const std::string& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

// Makes the folder and its missing parents; those it made are added to made.
bool MakePrivateFolder(const std::string& folder, std::vector<std::string>& made)
{
    if (folder.empty() || folder.front() != '/')
        return false;
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string at = slash == std::string::npos ? folder : folder.substr(0, slash);
        if (::mkdir(at.c_str(), slash == std::string::npos ? 0700 : 0755) == 0)
            made.push_back(at);
        if (slash == std::string::npos)
            break;
    }
    return IsPrivateFolder(folder);
}

void RemoveFolders(const std::vector<std::string>& outermostFirst)
{
    for (auto it = outermostFirst.rbegin(); it != outermostFirst.rend(); ++it)
        ::rmdir(it->c_str());
}

// Undoes one killed run: newest first, as a rollback does. With an earlier installation, or
// once the installation was complete, only the files kept aside go: an error over an earlier
// installation leaves everything in place too.
void UndoRun(const CSetupJournal::Contents& run, bool runTools)
{
    if (run.installedBefore || run.finished) {
        for (const SetupLogEntry& entry : run.entries) {
            if (entry.kind == kSetupLogReplaced && !entry.saved.empty())
                ::unlink(entry.saved.c_str());
        }
        return;
    }
    for (auto it = run.entries.rbegin(); it != run.entries.rend(); ++it) {
        if (it->kind != kSetupLogMachineKey)
            continue;
        const std::string store = CSetupInstaller::MachineStoreOf(run.folder);
        if (::access(store.c_str(), F_OK) != 0)
            continue;
        const std::string current = RegGetStoreFile(RegRoot::LocalMachine);
        RegSetStoreFile(RegRoot::LocalMachine, store);
        std::string makerKey;
        if (VrxBuildSoftwareKeyPath(makerKey, 260, VrxGetMakerKeyName().c_str())) {
            if (auto maker = VrxOpenRegKey(RegRoot::LocalMachine, makerKey, kRegKeyAllAccess, false))
                VrxDeleteRegKeyTree(*maker, it->text);
        }
        RegSetStoreFile(RegRoot::LocalMachine, current);
    }
    SetupShellFolders shell;
    shell.applications = run.applications;
    shell.mime = run.mime;
    CSetupUninstaller::RemoveRecorded(run.entries, shell, runTools);
}

} // namespace

CSetupJournal::~CSetupJournal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool CSetupJournal::Begin(const std::string& journals, const Contents& head)
{
    End();
    std::vector<std::string> made;
    if (!MakePrivateFolder(journals, made)) {
        RemoveFolders(made);
        return false;
    }
    std::string path = journals + "/" + kPrefix + "XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
        RemoveFolders(made);
        return false;
    }
    fd_ = fd;
    path_ = path;
    made_ = made;
    WriteLine("F\t" + Escape(head.folder));
    WriteLine(std::string("B\t") + (head.installedBefore ? "1" : "0"));
    WriteLine("A\t" + Escape(head.applications));
    WriteLine("M\t" + Escape(head.mime));
    for (const std::string& folder : made_)
        WriteLine("J\t" + Escape(folder));
    return true;
}

void CSetupJournal::WriteLine(const std::string& line)
{
    // One write a line: a kill leaves whole lines, and at most the last one cut.
    const std::string text = line + "\n";
    size_t written = 0;
    while (fd_ >= 0 && written < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
}

void CSetupJournal::Add(const SetupLogEntry& entry)
{
    std::string line = std::to_string(entry.kind) + "\t" + Escape(entry.text);
    if (entry.kind == kSetupLogReplaced)
        line += "\t" + Escape(entry.saved);
    WriteLine(line);
}

void CSetupJournal::MarkFinished()
{
    WriteLine("D\t1");
}

void CSetupJournal::End()
{
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
    // The folders made for the journal go when they hold nothing more.
    RemoveFolders(made_);
    made_.clear();
}

bool CSetupJournal::Read(const std::string& path, Contents& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    contents = {};
    bool folder = false;
    for (std::string line; std::getline(in, line);) {
        // A line a kill cut short has no newline; it is still whole up to its last field,
        // but a cut path must not be taken, so an unterminated last line is dropped.
        if (in.eof())
            break;
        const std::vector<std::string> fields = SplitFields(line);
        const std::string& tag = fields[0];
        const std::string value = fields.size() > 1 ? fields[1] : std::string();
        if (tag == "F") {
            contents.folder = value;
            folder = !value.empty();
        } else if (tag == "B") {
            contents.installedBefore = value == "1";
        } else if (tag == "D") {
            contents.finished = value == "1";
        } else if (tag == "A") {
            contents.applications = value;
        } else if (tag == "M") {
            contents.mime = value;
        } else if (tag == "J" && !value.empty() && value.front() == '/') {
            contents.journalFolders.push_back(value);
        } else if ((tag == "1" || tag == "2" || tag == "3" || tag == "4") && !value.empty()) {
            const int kind = tag[0] - '0';
            if (kind != kSetupLogMachineKey && value.front() != '/')
                continue;
            contents.entries.push_back({ kind, value, kind == kSetupLogReplaced && fields.size() > 2 ? fields[2] : "" });
        }
    }
    return folder;
}

int CSetupJournal::RecoverInterrupted(const std::string& journals, bool runTools, const std::string& onlyFolder)
{
    if (!IsPrivateFolder(journals))
        return 0;
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(journals.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::string(entry->d_name).rfind(kPrefix, 0) == 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    int undone = 0;
    for (const std::string& name : names) {
        const std::string path = journals + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        Contents run;
        // A journal whose Setup still runs is locked by it.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!Read(path, run)) {
                ::unlink(path.c_str()); // killed before it recorded anything
            } else if (onlyFolder.empty() || run.folder == onlyFolder) {
                UndoRun(run, runTools);
                ::unlink(path.c_str());
                RemoveFolders(run.journalFolders);
                ++undone;
            }
        }
        ::close(fd);
    }
    return undone;
}
