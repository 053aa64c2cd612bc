#include "platform/shell/DiskFile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kTempInfix[] = ".tmp";
constexpr size_t kTempSuffixLength = 8;
constexpr char kTempChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// The longest file name the folder of the path takes.
size_t NameLimitBeside(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : 255;
}

// The base name as the temporary name starts: cut so that the whole temporary name fits the
// folder's name limit, so that every name the folder takes can be saved.
std::string TempPrefixOf(const std::string& base, size_t limit)
{
    const size_t room = limit > sizeof(kTempInfix) - 1 + kTempSuffixLength
        ? limit - (sizeof(kTempInfix) - 1) - kTempSuffixLength
        : 1;
    return base.substr(0, room) + kTempInfix;
}

std::string TempNameBeside(const std::string& path)
{
    static std::mt19937 generator { std::random_device {}() };
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name = folder + TempPrefixOf(base, NameLimitBeside(path));
    for (size_t i = 0; i < kTempSuffixLength; ++i)
        name.push_back(kTempChars[generator() % 36]);
    return name;
}

// A name TempNameBeside makes for the file with this base name.
bool IsTempNameOf(const std::string& entry, const std::string& base, size_t limit)
{
    const std::string prefix = TempPrefixOf(base, limit);
    if (entry.size() != prefix.size() + kTempSuffixLength || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    return entry.find_first_not_of(kTempChars, prefix.size()) == std::string::npos;
}

bool SameFile(int fd, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// Removes the temporary files that earlier saves of this target left when they were killed
// or lost power. A save in progress holds a lock on its temporary file, so only files no
// one holds are taken, and only those named after this target.
void RemoveStaleTempFiles(const std::string& target, const std::string& own)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> stale;
    const size_t limit = NameLimitBeside(target);
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTempNameOf(entry->d_name, base, limit))
            stale.push_back((slash == std::string::npos ? std::string() : folder) + entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& path : stale) {
        if (path == own)
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && SameFile(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// The file a save must replace: a symbolic link is followed to the file it names (also one
// that does not exist yet), so the rename replaces that file and the link stays a link.
std::string ResolveLinks(const std::string& path)
{
    std::string resolved = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return resolved;
        std::string target(size_t(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(resolved.c_str(), target.data(), target.size());
        if (n <= 0 || size_t(n) >= target.size())
            return resolved;
        target.resize(size_t(n));
        if (target.front() != '/') {
            const size_t slash = resolved.rfind('/');
            target = (slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1)) + target;
        }
        resolved = target;
    }
    return resolved;
}

// An existing target the user may not write, or has marked read-only, is not replaced: the
// rename needs only the folder's permission, so the file's own is checked here.
bool MayReplace(const std::string& path, const struct stat& target)
{
    if (target.st_mode == 0)
        return true;
    if (!S_ISREG(target.st_mode) || (target.st_mode & 0222) == 0)
        return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

DiskFileStamp DiskFileStampOf(const std::string& path)
{
    struct stat info {};
    DiskFileStamp stamp;
    if (::stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.device = uint64_t(info.st_dev);
    stamp.inode = uint64_t(info.st_ino);
    stamp.size = int64_t(info.st_size);
    stamp.seconds = int64_t(info.st_mtim.tv_sec);
    stamp.nanoseconds = int64_t(info.st_mtim.tv_nsec);
    return stamp;
}

CDiskFile::~CDiskFile()
{
    Abort();
}

bool CDiskFile::Open(const std::string& path, Mode mode)
{
    Abort();
    m_mode = mode;
    m_failed = false;
    m_error = 0;
    m_path = path;
    if (mode != Mode::Save) {
        m_fd = ::open(path.c_str(), (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        if (m_fd < 0)
            m_error = errno;
        if (m_fd >= 0) {
            struct stat info {};
            if (::fstat(m_fd, &info) != 0 || S_ISDIR(info.st_mode)) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
        return m_fd >= 0;
    }
    m_path = ResolveLinks(path);
    // A new, exclusive name beside the target; the target keeps its permissions.
    struct stat target {};
    const mode_t permissions = ::stat(m_path.c_str(), &target) == 0 ? (target.st_mode & 07777) : 0666;
    if (!MayReplace(m_path, target))
        return false;
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_tempPath = TempNameBeside(m_path);
        m_fd = ::open(m_tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (m_fd < 0)
            m_error = errno;
        if (m_fd < 0 && errno != EEXIST)
            break;
        // Held until the save ends, so another save sees the file is in use. Another save
        // may have taken the file for stale between the open and the lock: then try anew.
        if (m_fd >= 0 && (::flock(m_fd, LOCK_EX) != 0 || !SameFile(m_fd, m_tempPath))) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    if (m_fd < 0) {
        m_tempPath.clear();
        return false;
    }
    RemoveStaleTempFiles(m_path, m_tempPath);
    if (target.st_mode != 0)
        (void)::fchmod(m_fd, permissions);
    return true;
}

bool CDiskFile::Close()
{
    if (m_fd < 0)
        return false;
    bool ok = !m_failed;
    const auto failed = [this] {
        if (m_error == 0)
            m_error = errno;
        return false;
    };
    if (m_mode == Mode::Save && ok)
        ok = ::fsync(m_fd) == 0 || failed();
    ok = (::close(m_fd) == 0 || failed()) && ok;
    m_fd = -1;
    if (m_mode == Mode::Save) {
        if (ok)
            ok = ::rename(m_tempPath.c_str(), m_path.c_str()) == 0 || failed();
        if (!ok)
            ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    return ok;
}

void CDiskFile::Abort()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    if (m_mode == Mode::Save && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

int64_t CDiskFile::Read(void* buffer, size_t size)
{
    if (m_fd < 0)
        return -1;
    size_t total = 0;
    while (total < size) {
        const ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + total, size - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(total);
}

bool CDiskFile::Write(const void* data, size_t size)
{
    if (m_fd < 0 || m_mode == Mode::Read)
        return false;
    size_t total = 0;
    while (total < size) {
        const ssize_t n = ::write(m_fd, static_cast<const char*>(data) + total, size - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!m_failed)
                m_error = n < 0 ? errno : ENOSPC;
            m_failed = true;
            return false;
        }
        total += static_cast<size_t>(n);
    }
    return true;
}

bool CDiskFile::SeekTo(uint64_t position)
{
    return m_fd >= 0 && ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

int64_t CDiskFile::GetLength()
{
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool CDiskFile::SetLength(uint64_t length)
{
    return m_fd >= 0 && m_mode != Mode::Read && ::ftruncate(m_fd, static_cast<off_t>(length)) == 0;
}
