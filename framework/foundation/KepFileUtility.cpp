/*
 * Lists folders, reads text files into lines and copies open files to new paths. The three writing
 * functions form a chain: KepSaveTempFile reduces a name to a plain file name and picks the
 * folder, KepWriteFile passes on no header or trailer, and KepWriteFileFrom does the copying.
 * Failures come back as false, an empty string or a count of 0. The two functions that fill a list
 * clear it first, so earlier content is lost even when they fail.
 */
#include "framework/foundation/KepFileUtility.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/shell/DiskFile.h"
#include "platform/shell/ShellFolders.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr uint16_t kFileId = 1044;
constexpr size_t kCopyBlock = 1024;

namespace fs = std::filesystem;

bool IsTextByte(unsigned char b)
{
    CVrxTraceScope trace(kFileId, 6);
    return b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b <= 0x7E);
}

// Typographic single quotes and the acute accent read as an apostrophe, not as a double quote, so that
// "don't" typed in a word processor stays "don't"; the double quotes read as a double quote.
char LenientChar(unsigned char b)
{
    CVrxTraceScope trace(kFileId, 7);
    switch (b) {
    case 0x91:
    case 0x92:
    case 0xB4: return '\'';
    case 0x93:
    case 0x94: return '"';
    default: return ' ';
    }
}

std::string_view TrimSpace(std::string_view line)
{
    CVrxTraceScope trace(kFileId, 8);
    // The range from tab to CR also covers LF, vertical tab and form feed. The result is a view
    // into the caller's text, so it must be copied before that text changes.
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!line.empty() && isSpace(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isSpace(line.back()))
        line.remove_suffix(1);
    return line;
}

// A name that stays inside its folder: the part after the last separator of either kind,
// without control characters; empty for "." and "..".
std::string SafeFileName(std::string_view name)
{
    CVrxTraceScope trace(kFileId, 9);
    const size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    std::string safe;
    for (const char c : name) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and be
        // dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            safe.push_back(c);
    }
    // Tested after the control characters are gone, since removing one from between two dots
    // leaves "..". A name ending in a separator also comes out empty.
    return safe == "." || safe == ".." ? std::string() : safe;
}

} // namespace

int KepListFolder(std::vector<std::string>& names, std::string_view folder, bool folders, bool skipReadOnly,
    bool includeHidden)
{
    CVrxTraceScope trace(kFileId, 1);
    names.clear();
    std::error_code error;
    fs::directory_iterator entries(fs::path(folder), error);
    // A folder that cannot be opened gives 0, the same answer as an empty one.
    if (error)
        return 0;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        const bool isFolder = entry.is_directory(error);
        if (isFolder != folders)
            continue;
        // The read-only and hidden filters apply to files alone; sub-folders whose names start
        // with a dot are always listed.
        if (!folders) {
            const fs::file_status status = entry.status(error);
            // Judged by the owner's write permission, not by whether this process could write the
            // file.
            const bool readOnly = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
            // A link whose target is missing is no directory and no regular file, so it is listed
            // among the files only with includeHidden.
            const bool hiddenOrSystem = name.front() == '.' || !fs::is_regular_file(status);
            if ((skipReadOnly && readOnly) || (!includeHidden && hiddenOrSystem))
                continue;
        }
        names.push_back(name);
    }
    return static_cast<int>(names.size());
}

bool KepReadTextLines(std::vector<std::string>& lines, std::string_view path, bool trim, bool lenient)
{
    CVrxTraceScope trace(kFileId, 2);
    lines.clear();
    CDiskFile file;
    if (!file.Open(std::string(path), CDiskFile::Mode::Read))
        return false;
    const int64_t length = file.GetLength();
    if (length < 0)
        return false;
    std::string data(static_cast<size_t>(length), '\0');
    if (file.Read(data.data(), data.size()) != length)
        return false;
    // An empty file is a success with no lines, while any other file gives at least one.
    if (data.empty())
        return true;

    std::string line;
    const auto endLine = [&]() {
        lines.emplace_back(trim ? TrimSpace(line) : std::string_view(line));
        line.clear();
    };
    for (size_t i = 0; i < data.size(); ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (!IsTextByte(b)) {
            // Lines completed before the bad byte remain in the list when a strict read fails.
            if (!lenient)
                return false;
            // Replaced before the line is trimmed, so a byte that became a blank at either end is
            // trimmed away too.
            line.push_back(LenientChar(b));
        } else if (b == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
            ++i;
            endLine();
        } else {
            line.push_back(static_cast<char>(b));
        }
    }
    // The last line needs no CR LF. Text that does end in one gets an extra empty line: "a", CR,
    // LF gives "a" and "".
    endLine();
    return true;
}

bool KepWriteFileFrom(CPlatformFile& source, std::string_view path, std::optional<std::string_view> header,
    std::optional<std::string_view> trailer)
{
    CVrxTraceScope trace(kFileId, 3);
    const int64_t length = source.GetLength();
    // Checked before the target is opened, so an empty or unseekable source leaves a file at the
    // path untouched.
    if (length <= 0 || !source.SeekTo(0))
        return false;
    CDiskFile target;
    if (!target.Open(std::string(path), CDiskFile::Mode::Save))
        return false;
    if (header && !target.Write(header->data(), header->size()))
        return false;
    char block[kCopyBlock];
    // Short reads are fine, as only the bytes received are counted: 2500 bytes may arrive as 1024,
    // 1024 and 452. A source that ends before its stated length makes the whole write fail.
    for (int64_t left = length; left > 0;) {
        const int64_t read = source.Read(block, sizeof block);
        if (read <= 0 || !target.Write(block, static_cast<size_t>(read)))
            return false;
        left -= read;
    }
    if (trailer && !target.Write(trailer->data(), trailer->size()))
        return false;
    // Success is reported only if closing the target succeeds too.
    return target.Close();
}

bool KepWriteFile(CPlatformFile& source, std::string_view path)
{
    CVrxTraceScope trace(kFileId, 4);
    return KepWriteFileFrom(source, path, std::nullopt, std::nullopt);
}

std::string KepSaveTempFile(CPlatformFile& source, std::string_view name)
{
    CVrxTraceScope trace(kFileId, 5);
    const std::string fileName = SafeFileName(name);
    std::string folder;
    // An unusable name is turned down before the temporary folder is asked for.
    if (fileName.empty() || !ShellPrivateTempFolder(folder))
        return {};
    const std::string path = VrxJoinPath(folder, fileName);
    return KepWriteFile(source, path) ? path : std::string();
}
