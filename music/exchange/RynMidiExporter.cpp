// The MIDI file half of a song export.
#include "music/exchange/RynMidiExporter.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/exchange/ExchangeMessages.h"
#include "music/exchange/RynMidiFile.h"
#include "music/settings/RynExportSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/DiskFile.h"

#include <algorithm>

namespace {
// Turns compiled tracks into MIDI files, either one file of format 0 or 1 or one format 0 file per
// track. Prepare comes before Write: it copies the tempo and signature events of the first track,
// and Write merges them into the separate files of later tracks. Each file goes through WriteFile,
// which adds its name to the list GetSuccessText shows or sets the error text. Write clears both
// at its start, so they tell of the last call only.
constexpr uint16_t kFileId = 2090;
constexpr int kMaxFileTracks = 64;
constexpr uint32_t kTimeSignature = KEP_MIDI_META + 0x58;
constexpr uint32_t kKeySignature = KEP_MIDI_META + 0x59;
// The bullet of the file list, in Windows-1252 like every text shown.
constexpr std::string_view kBullet = "\x95 ";

// The track as a file carries it: its name first, so that a sequencer shows which part it is.
void CopyNamed(CKepMidiTrack& named, const CKepMidiTrack& track, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 4);
    named.Copy(track, true);
    if (!name.empty()) {
        CKepMidiEvent event;
        // Goes in last and at the front, so the name precedes credits already standing at tick 0.
        named.Insert(0, event.SetTrackName(name), true);
    }
}

std::string FileNameOf(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 5);
    const size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
} // namespace

void CRynMidiExporter::Prepare(std::vector<CKepMidiTrack>& tracks, const std::vector<CKepEventKernel>& credits)
{
    CVrxTraceScope trace(kFileId, 1);
    // Cleared before the empty check, so an export without tracks keeps nothing of an earlier one.
    m_tempo.RemoveAll();
    m_signatures.RemoveAll();
    if (tracks.empty())
        return;
    CKepMidiTrack& first = tracks.front();
    for (int i = 0; i < first.GetCount(); ++i) {
        const uint32_t kind = first.GetTypeAt(i);
        if (kind == KEP_MIDI_META_TEMPO)
            m_tempo.Insert(first.GetTime(i), first.GetEvent(i), false);
        else if (kind == kTimeSignature || kind == kKeySignature)
            m_signatures.Insert(first.GetTime(i), first.GetEvent(i), false);
    }
    // Before the first track's own events at tick 0, in the order given.
    for (auto credit = credits.rbegin(); credit != credits.rend(); ++credit)
        first.Insert(0, &*credit, true);
}

std::string CRynMidiExporter::TrackFileName(std::string_view name, int index)
{
    CVrxTraceScope trace(kFileId, 6);
    std::string clean = KepCleanFileName(name);
    const auto blank = [](char c) { return c == ' '; };
    // all_of is also true for an empty string, so a name that cleaning leaves empty or blank
    // becomes "Track 3" for index 2.
    if (std::all_of(clean.begin(), clean.end(), blank))
        return "Track " + std::to_string(index + 1);
    return clean;
}

bool CRynMidiExporter::WriteFile(const std::string& path, const std::vector<const CKepEventArray*>& tracks,
                                 int16_t format, int32_t division, int32_t endTick)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynMidiFile midi;
    if (format == 0 && tracks.size() > 1) {
        // Merged here so that any number of tracks makes one chunk.
        CKepMidiTrack merged;
        merged.Merge(int(tracks.size()), tracks.data());
        const CKepEventArray* one = &merged;
        midi.Build(1, &one, 0, division, endTick);
    } else {
        midi.Build(int(tracks.size()), tracks.data(), format, division, endTick);
    }
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Save)) {
        m_errorText = VrxFormatText(KepLoadString(kMsgCannotCreate), {FileNameToCp1252(path)});
        return false;
    }
    if (!midi.Write(file)) {
        file.Abort();
        m_errorText = VrxFormatText(KepLoadString(kMsgWriteError), {FileNameToCp1252(path)});
        return false;
    }
    // Closing can still fail after the writing succeeded, so the name is listed only once it has
    // gone through.
    if (!file.Close()) {
        m_errorText = VrxFormatText(KepLoadString(kMsgWriteError), {FileNameToCp1252(path)});
        return false;
    }
    // Shown in the program's text: the file system spells its names in UTF-8.
    m_fileNames.push_back(FileNameToCp1252(FileNameOf(path)));
    return true;
}

bool CRynMidiExporter::Write(const std::vector<CKepMidiTrack>& tracks, const std::vector<std::string>& names,
                             int32_t endTick, int32_t division, const RynExportOptions& options)
{
    CVrxTraceScope trace(kFileId, 3);
    m_fileNames.clear();
    m_errorText.clear();
    // Index of the first track exported; without the control track, track 0 is left out together
    // with the credits Prepare put there.
    const size_t first = options.controlTrack ? 0 : 1;
    const auto nameOf = [&names](size_t i) { return i < names.size() ? names[i] : std::string(); };
    if (options.midiLayout != kOneFilePerTrack) {
        // Layout 0 merges the parts into one track; any other value that reaches this line gives
        // format 1.
        const int16_t format = options.midiLayout == 0 ? 0 : 1;
        // Format 0 has one track for all parts: no part's name fits it.
        std::vector<CKepMidiTrack> named(format == 1 && tracks.size() > first ? tracks.size() - first : 0);
        for (size_t i = 0; i < named.size(); ++i)
            CopyNamed(named[i], tracks[first + i], nameOf(first + i));
        // Holds pointers into named and tracks; named got its full size beforehand, since growing
        // it now could leave them dangling.
        std::vector<const CKepEventArray*> list;
        for (size_t i = first; i < tracks.size(); ++i)
            list.push_back(format == 1 ? &named[i - first] : &tracks[i]);
        // Nothing to export, for instance the control track alone with its option off, counts as
        // success without a file.
        if (list.empty())
            return true;
        // The limit counts the control track when it is exported; format 0 ends as a single track
        // and is not limited.
        if (format == 1 && list.size() > size_t(kMaxFileTracks)) {
            m_errorText = kTextTooManyTracks;
            return false;
        }
        return WriteFile(DefaultExportPath(options), list, format, division, endTick);
    }
    // Starts at first like the loop below, so paths[i - first] is the path of track i. That index
    // needs one path per name, which FilePaths gives only for type 1 in this layout.
    std::vector<std::string> content;
    for (size_t i = first; i < tracks.size(); ++i)
        content.push_back(nameOf(i));
    const std::vector<std::string> paths = FilePaths(content, options);
    for (size_t i = first; i < tracks.size(); ++i) {
        // A part's file is read in the song's meter and key wherever it is opened; the tempo
        // goes with it when the options ask for it. They stand before the part's own events.
        std::vector<const CKepEventArray*> parts;
        // Track 0 is the one Prepare copied these events from, so adding them there would double
        // them.
        if (i > 0) {
            parts.push_back(&m_signatures);
            if (options.exportTempo)
                parts.push_back(&m_tempo);
        }
        parts.push_back(&tracks[i]);
        CKepMidiTrack merged;
        merged.Merge(int(parts.size()), parts.data());
        // Named after the merge, so the name also stands before the signatures and the tempo.
        CKepMidiTrack track;
        CopyNamed(track, merged, nameOf(i));
        const std::vector<const CKepEventArray*> list {&track};
        if (!WriteFile(paths[i - first], list, 0, division, endTick))
            return false;
    }
    return true;
}

std::vector<std::string> CRynMidiExporter::FilePaths(const std::vector<std::string>& names,
                                                     const RynExportOptions& options)
{
    CVrxTraceScope trace(kFileId, 7);
    if (names.empty())
        return {};
    // Any other type or layout makes a single file, however many names there are.
    if (options.type != 1 || options.midiLayout != kOneFilePerTrack)
        return {DefaultExportPath(options)};
    std::vector<std::string> used;
    std::vector<std::string> paths;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name = TrackFileName(names[i], int(i));
        // Two tracks of one name would write one file; the later ones are numbered.
        const std::string base = name;
        // Searches again after each numbering, since a numbered name may be taken too: Piano,
        // Piano and Piano (2) become Piano, Piano (2) and Piano (2) (2).
        for (int n = 2; std::find(used.begin(), used.end(), name) != used.end(); ++n)
            name = base + " (" + std::to_string(n) + ")";
        used.push_back(name);
        paths.push_back(TrackExportPath(options, name));
    }
    return paths;
}

std::string CRynMidiExporter::GetSuccessText(const RynExportOptions& options) const
{
    CVrxTraceScope trace(kFileId, 8);
    std::string list;
    for (const std::string& name : m_fileNames) {
        if (!list.empty())
            list += '\n';
        list += kBullet;
        list += name;
    }
    std::string folder = options.folder;
    // /Music/Songs// becomes /Music/Songs; the size check keeps the root / from turning empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return VrxFormatText(KepLoadString(kMsgExported), {FileNameToCp1252(folder), list});
}
