/*
 * Goes through a folder's .mid files in path order and builds a text log, either of the files that
 * cannot be read or of those with events matching a status and an optional value. SetFolder and
 * SetSeek have to be called before Run, which uses its term only as text in the heading. Run
 * resets the counters, and ScanFolder adds to them and to the same log at each level of
 * subfolders. Both modes read files through ReadTracks.
 */
#include "music/tools/dialogs/RynMidiFileBatch.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/exchange/RynMidiFile.h"
#include "platform/shell/DiskFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr uint16_t kFileId = 2237;
constexpr uint16_t kReadOptions = 0x10A0;

std::string Format(const char* format, int a, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 4);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a);
    // Only the formatted number passes through the fixed buffer; the path is appended as a string,
    // so its length does not matter.
    return buffer + text + "\r\n";
}

bool IsMidiName(const fs::path& path)
{
    CVrxTraceScope trace(kFileId, 5);
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return char(std::tolower(c)); });
    // The comparison is made in lower case, so SONG.MID is taken, while song.midi is not.
    return extension == ".mid";
}

// Hidden, read-only and non-regular entries are left out, as the batch's file pattern asks.
bool IsPlainFile(const fs::directory_entry& entry)
{
    CVrxTraceScope trace(kFileId, 6);
    std::error_code error;
    if (!entry.is_regular_file(error) || entry.path().filename().string().starts_with("."))
        return false;
    const fs::perms perms = entry.status(error).permissions();
    return (perms & fs::perms::owner_write) != fs::perms::none;
}

// Reads the file in two steps: the first finds the track chunks, the second fills a vector sized
// to their number. False means that opening or either step failed, and tracks should then be
// ignored.
bool ReadTracks(const std::string& path, std::vector<CKepMidiTrack>& tracks)
{
    CVrxTraceScope trace(kFileId, 7);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read))
        return false;
    CRynMidiFile midi;
    std::string error;
    const bool read = midi.Read(file, error);
    file.Close();
    if (!read)
        return false;
    // At least one track is provided, even when no chunks were counted.
    tracks = std::vector<CKepMidiTrack>(size_t(std::max(1, midi.CountTrackChunks())));
    return midi.ReadTracks(int(tracks.size()), tracks.data(), kReadOptions, false, nullptr, nullptr) != KEP_NONE;
}
} // namespace

// Accepts four hex digits for the status, optionally followed by a space and two more for the
// value; without them the value is kAnyValue. The outputs may already be written when the result
// is false, so use them only after true.
bool CRynMidiFileBatch::ParseSeekTerm(const std::string& term, uint16_t& status, uint8_t& value)
{
    CVrxTraceScope trace(kFileId, 1);
    value = kAnyValue;
    if (term.size() == 7 && term[4] == ' ') {
        if (!VrxTextToWord(status, term.substr(0, 4)) || !VrxTextToByte(value, term.substr(5, 2)))
            return false;
    } else if (term.size() == 4) {
        if (!VrxTextToWord(status, term))
            return false;
    } else {
        return false;
    }
    for (char c : term)
        if (c != ' ' && !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return KepIsMidiStatus(status);
}

bool CRynMidiFileBatch::ValidateMidiFile(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 8);
    std::vector<CKepMidiTrack> tracks;
    return ReadTracks(path, tracks);
}

int CRynMidiFileBatch::CountMatchingEvents(const std::string& path, uint16_t status, uint8_t value)
{
    CVrxTraceScope trace(kFileId, 2);
    std::vector<CKepMidiTrack> tracks;
    // An unreadable file counts 0, the same as a file without matches.
    if (!ReadTracks(path, tracks))
        return 0;
    int count = 0;
    for (const CKepMidiTrack& track : tracks) {
        for (int i = 0; i < track.GetCount(); ++i) {
            const CKepEventKernel* event = track.GetEvent(i);
            if (event == nullptr || KepEventStatus(event->GetType()) != status)
                continue;
            const uint32_t type = event->GetType();
            // The value is compared with the first data byte of events that carry data, and with
            // byte 1 of those that have at least two values. An event with fewer values has
            // nothing to compare and matches on its status alone.
            bool match = true;
            if (value != kAnyValue) {
                if (KepEventHasData(type))
                    match = event->GetDataSize() > 0 && event->GetDataByte(0) == value;
                else if (KepEventValueCount(type) >= 2)
                    match = uint8_t(event->GetByte(1)) == value;
            }
            count += match ? 1 : 0;
        }
    }
    return count;
}

void CRynMidiFileBatch::SetFolder(const std::string& folder, bool includeSubfolders)
{
    CVrxTraceScope trace(kFileId, 9);
    folder_ = folder;
    subfolders_ = includeSubfolders;
}

void CRynMidiFileBatch::SetSeek(uint16_t status, uint8_t value, bool invert)
{
    CVrxTraceScope trace(kFileId, 10);
    status_ = status;
    value_ = value;
    invert_ = invert;
}

std::string CRynMidiFileBatch::Run(Mode mode, const std::string& term,
    const std::function<void(const std::string&)>& progress)
{
    CVrxTraceScope trace(kFileId, 3);
    mode_ = mode;
    // The counters cover one run, including its subfolders, so they are reset here and not in
    // ScanFolder.
    scanned_ = invalid_ = found_ = 0;
    const char recursion = subfolders_ ? 'Y' : 'N';
    std::string log;
    if (mode == kValidate)
        log = "Validate Midi Files\r\nIn Folder :  " + folder_ + "\r\nRecursion :  " + recursion + "\r\n\r\n";
    else
        log = std::string("Seek Event :  ") + (invert_ ? "(NOT) " : "") + term + "\r\nIn Folder  :  " + folder_ +
            "\r\nRecursion  :  " + recursion + "\r\n\r\n";
    ScanFolder(folder_, log, progress);
    char tail[96];
    if (mode == kValidate)
        std::snprintf(tail, sizeof tail, "\r\n%d files scanned, %d files invalid.\r\n", scanned_, invalid_);
    else
        std::snprintf(tail, sizeof tail, "\r\n%d files scanned, %d files found.\r\n", scanned_, found_);
    return log + tail;
}

void CRynMidiFileBatch::ScanFolder(const std::string& folder, std::string& log,
    const std::function<void(const std::string&)>& progress)
{
    CVrxTraceScope trace(kFileId, 11);
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    // With the error argument, a folder that cannot be opened gives an empty iteration, so it adds
    // nothing to the log.
    for (const auto& entry : fs::directory_iterator(folder, error))
        entries.push_back(entry);
    // The file system promises no order, so sorting makes the log the same from run to run.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
    for (const auto& entry : entries) {
        if (!IsMidiName(entry.path()) || !IsPlainFile(entry))
            continue;
        const std::string path = entry.path().string();
        if (progress)
            progress(" " + path);
        ++scanned_;
        if (mode_ == kValidate) {
            if (!ValidateMidiFile(path)) {
                ++invalid_;
                log += "Error :   " + path + "\r\n";
            }
        } else {
            const int n = CountMatchingEvents(path, status_, value_);
            // Inversion flips the test: normally 3 matches list the file and 0 do not, while with
            // invert_ only a count of 0 does.
            if ((n != 0) != invert_) {
                ++found_;
                log += Format("Found %4d :   ", n, path);
            }
        }
    }
    // An empty text marks the end of this folder's own files and is sent before any subfolder is
    // entered.
    if (progress)
        progress("");
    if (!subfolders_)
        return;
    for (const auto& entry : entries) {
        std::error_code kind;
        // is_directory follows links, so links are ruled out separately; one pointing to a parent
        // folder would otherwise lead round in circles.
        if (entry.is_directory(kind) && !entry.is_symlink(kind))
            ScanFolder(entry.path().string(), log, progress);
    }
}
