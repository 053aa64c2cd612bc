/*
 * Brings a user's folder in line with a shipped one, file by file. CopyMissing adds names the
 * target lacks, RepairDamaged replaces empty or cut copies, and both write through Copy. A failure
 * is remembered in the result while the loop goes on to the remaining files.
 */
#include "framework/settings/KepUserFiles.h"

#include "common/VrxUtility.h"
#include "framework/foundation/KepFileUtility.h"
#include "platform/shell/DiskFile.h"
#include "common/VrxTraceScope.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {
constexpr uint16_t kFileId = 1080;
}  // namespace

namespace {

bool IsPlainFile(const std::string& path, struct stat& info)
{
    CVrxTraceScope trace(kFileId, 1);
    // lstat does not follow a symbolic link, so a link is not a plain file here and is never
    // repaired.
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// True when the copy holds the first bytes of the shipped file and nothing else.
bool IsCutCopy(const std::string& shipped, const std::string& copy, int64_t copySize)
{
    CVrxTraceScope trace(kFileId, 2);
    CDiskFile original;
    CDiskFile damaged;
    // A file that cannot be opened or fully read counts as no match, which leaves the copy alone.
    if (!original.Open(shipped, CDiskFile::Mode::Read) || !damaged.Open(copy, CDiskFile::Mode::Read))
        return false;
    char expected[16384];
    char found[16384];
    for (int64_t left = copySize; left > 0;) {
        // A copy of 20000 bytes is compared as 16384 and then 3616.
        const size_t chunk = left < int64_t(sizeof found) ? size_t(left) : sizeof found;
        if (original.Read(expected, chunk) != int64_t(chunk) || damaged.Read(found, chunk) != int64_t(chunk)
            || std::memcmp(expected, found, chunk) != 0)
            return false;
        left -= int64_t(chunk);
    }
    return true;
}

} // namespace

bool CKepUserFiles::Copy(const std::string& from, const std::string& to)
{
    CVrxTraceScope trace(kFileId, 3);
    CDiskFile source;
    return source.Open(from, CDiskFile::Mode::Read) && KepWriteFile(source, to);
}

bool CKepUserFiles::CopyMissing(const std::string& source, const std::string& target)
{
    CVrxTraceScope trace(kFileId, 4);
    std::vector<std::string> names;
    KepListFolder(names, source, false, false, false);
    bool copied = true;
    for (const std::string& name : names) {
        const std::string to = VrxJoinPath(target, name);
        struct stat info {};
        // Also succeeds for a link whose target is gone, so such a name counts as present.
        if (::lstat(to.c_str(), &info) == 0)
            continue;
        // Copy stands left of && so that it still runs after an earlier failure.
        copied = Copy(VrxJoinPath(source, name), to) && copied;
    }
    return copied;
}

bool CKepUserFiles::RepairDamaged(const std::string& source, const std::string& target)
{
    CVrxTraceScope trace(kFileId, 5);
    std::vector<std::string> names;
    KepListFolder(names, source, false, false, false);
    bool repaired = true;
    for (const std::string& name : names) {
        const std::string from = VrxJoinPath(source, name);
        const std::string to = VrxJoinPath(target, name);
        struct stat shipped {};
        struct stat copy {};
        // Only a copy shorter than the shipped file can be a cut one. A missing copy is skipped
        // too; adding it is left to CopyMissing.
        if (!IsPlainFile(from, shipped) || !IsPlainFile(to, copy) || copy.st_size >= shipped.st_size)
            continue;
        if (copy.st_size == 0 || IsCutCopy(from, to, int64_t(copy.st_size)))
            repaired = Copy(from, to) && repaired;
    }
    return repaired;
}
