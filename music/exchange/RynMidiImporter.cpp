/*
 * Turns a list of MIDI source tracks into bars, control and lyric music, and parts with music of
 * their own. The sources, division and end tick must be set before Import runs. Import sorts
 * events into tracks in source ticks, builds the bars, moves and rescales everything to the chosen
 * origin and resolution, picks the level control and last derives the controller states of the
 * music parts. Later steps read what earlier ones left, so their order matters. The options are
 * input and output: settings left open come back filled in. While logging is on, left-over events
 * are listed in one growing text.
 */
#include "music/exchange/RynMidiImporter.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/exchange/MidiListing.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/MemoryFile.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr uint16_t kFileId = 2094;
// Channels count from 0, so this is MIDI channel 10, which General MIDI gives to percussion.
// Sources marked 128 have no channel.
constexpr uint8_t kDrumChannel = 9;
constexpr uint32_t kStrLyricsPart = 10391;

// A part name from a source name: no blanks, at most its last 10 characters. A cut name does
// not start on the punctuation that joined its words ("Honky-tonk Piano" gives "tonkPiano",
// not "-tonkPiano"), unless nothing else is left.
std::string PartName(const std::string& source)
{
    CVrxTraceScope trace(kFileId, 12);
    std::string name;
    for (char c : source) {
        if (c != ' ')
            name += c;
    }
    if (name.size() <= 10)
        return name;
    // Keeps the end of the name. "Honky-tonk Piano" is 15 characters without its blank, loses the
    // first 5 and becomes "-tonkPiano", from which the next step takes the hyphen.
    name.erase(0, name.size() - 10);
    // The cast matters for names with bytes above 127: std::ispunct is undefined for negative
    // values other than EOF.
    const auto word =
        std::find_if(name.begin(), name.end(), [](char c) { return std::ispunct(static_cast<unsigned char>(c)) == 0; });
    if (word != name.end())
        name.erase(name.begin(), word);
    return name;
}
} // namespace

void InitMidiImportOptions(MidiImportOptions& options)
{
    CVrxTraceScope trace(kFileId, 13);
    options = MidiImportOptions();
}

CRynMidiImporter::~CRynMidiImporter()
{
    CVrxTraceScope trace(kFileId, 1);
}

void CRynMidiImporter::ClearSources()
{
    CVrxTraceScope trace(kFileId, 2);
    m_sources.clear();
    m_division = KEP_NONE;
    m_endTick = KEP_NONE;
}

void CRynMidiImporter::SetSources(const std::vector<const MidiImportSource*>& sources, int32_t division,
                                  int32_t endTick)
{
    CVrxTraceScope trace(kFileId, 3);
    ClearSources();
    // Only the pointers are copied, so the source objects must outlive the import.
    m_sources = sources;
    m_division = division;
    m_endTick = endTick;
}

void CRynMidiImporter::SetLogging(bool on, uint16_t preference, bool lowerOctave, const MidiNameLookup* names)
{
    CVrxTraceScope trace(kFileId, 4);
    // Switching logging on starts an empty log even when one exists, so a pointer from an earlier
    // GetLog call no longer holds. The name lookup is borrowed, not owned.
    m_log.reset(on ? new std::string : nullptr);
    m_preference = preference;
    m_lowerOctave = lowerOctave;
    m_names = names;
}

void CRynMidiImporter::ClearLogging()
{
    CVrxTraceScope trace(kFileId, 5);
    m_log.reset();
    m_preference = 4256;
    m_lowerOctave = false;
    m_names = nullptr;
}

void CRynMidiImporter::LogText(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 14);
    if (m_log != nullptr)
        *m_log += text;
}

void CRynMidiImporter::LogSectionHeader(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 15);
    std::string line = "\r\n[" + name + "]";
    // The leading line break takes two characters that do not count towards the width. "[Control
    // Track]" is 15 characters and gets 25 dashes to fill 40; a longer name is left whole.
    if (line.size() - 2 < 40)
        line.append(40 - (line.size() - 2), '-');
    LogText(line + "\r\n\r\n");
}

void CRynMidiImporter::LogDiscarded(const std::string& name, const CKepEventArray& events)
{
    CVrxTraceScope trace(kFileId, 16);
    if (m_log == nullptr || events.IsEmpty())
        return;
    LogSectionHeader(name);
    CMemoryFile listing;
    WriteMidiListing(listing, events, m_preference, m_lowerOctave, m_names);
    *m_log += listing.Bytes();
}

// Applies the same rules as the music loop in Import and has to change with it. Channels 0, 9, 9
// and 128 give kinds 4 and 5 when drums are combined, and 4, 5, 5 when not.
int CRynMidiImporter::CountDestinations(const MidiImportOptions& options, std::vector<uint8_t>& kinds) const
{
    CVrxTraceScope trace(kFileId, 6);
    kinds.clear();
    bool drums = false;
    for (const MidiImportSource* source : m_sources) {
        if (source->channel == 128)
            continue;
        if (source->channel == kDrumChannel) {
            if (options.combineDrums != 0 && drums)
                continue;
            drums = true;
            kinds.push_back(5);
        } else {
            kinds.push_back(4);
        }
    }
    return int(kinds.size());
}

int32_t CRynMidiImporter::ChooseResolution(int32_t division)
{
    CVrxTraceScope trace(kFileId, 17);
    static constexpr int32_t kAllowed[] = {24,  48,  72,  96,  120, 144, 192, 216, 240, 288, 360,
                                           384, 432, 480, 576, 600, 648, 720, 768, 864, 960};
    // The list must stay in ascending order for the first match to be the nearest one. A division
    // of 100 gives 120; 1024 passes the whole list and gives 960.
    for (int32_t resolution : kAllowed) {
        if (resolution >= division)
            return resolution;
    }
    return 960;
}

int CRynMidiImporter::ImportControlTracks(MidiImportResult& result, int32_t end)
{
    CVrxTraceScope trace(kFileId, 40);
    int discarded = 0;
    CRynMusicTrack scratch;
    CKepMidiTrack leftovers;
    for (const MidiImportSource* source : m_sources) {
        if (source->channel != 128)
            continue;
        // Emptied per source so that each log section lists that source's leftovers alone.
        leftovers.RemoveAll();
        discarded += scratch.ReadMidiTrack(source->events, 128, end, &leftovers);
        for (int i = 0; i < scratch.GetCount(); ++i) {
            CRynMusicTrack& target = scratch.GetTypeAt(i) == RYN_MUSIC_LYRIC ? result.lyrics : result.control;
            target.Insert(scratch.GetTime(i), scratch.GetEvent(i), false);
        }
        LogDiscarded(source->name, leftovers);
    }
    return discarded;
}

// Returns -1 either before the result is touched, for too many tracks, or after it is partly
// filled, for too many bars, so a caller must not use the result then.
int CRynMidiImporter::Import(MidiImportResult& result, std::string& text, std::string& copyright,
                             MidiImportOptions& options, std::string& errorText)
{
    CVrxTraceScope trace(kFileId, 7);
    errorText.clear();
    if (m_sources.empty() || m_division == KEP_NONE || m_division <= 0) {
        AssertFail(238);
        return 0;
    }
    std::vector<uint8_t> kinds;
    if (CountDestinations(options, kinds) > kMaxDestinations) {
        errorText = "The file has more tracks than a song can hold.";
        return -1;
    }
    if (m_log != nullptr) {
        m_log->clear();
        CMemoryFile banner;
        WriteMidiListingBanner(banner, "DISCARDED MIDI EVENTS");
        *m_log += banner.Bytes();
    }
    int discarded = 0;
    const int32_t end = m_endTick == KEP_NONE ? 0 : m_endTick;

    // Control sources: lyrics apart, everything else to the control music.
    result.resolution = 0;
    result.length = 0;
    result.bars.Reset(m_division);
    result.control.Clear(false);
    result.lyrics.Clear(false);
    result.music.clear();
    result.parts.clear();
    discarded += ImportControlTracks(result, end);
    CRynMusicTrack scratch;
    CKepMidiTrack leftovers;

    // Music sources: one part per channel source, drums combined on request.
    int drumIndex = -1;
    const int sourceCount = int(m_sources.size());
    int sourceNumber = 0;
    for (const MidiImportSource* source : m_sources) {
        ++sourceNumber;
        if (source->channel == 128)
            continue;
        // Import covers the first 55 of 100 progress points. Control sources count towards the
        // number but report nothing here: the third of four sources gives 41.
        Step(55 * sourceNumber / sourceCount);
        leftovers.RemoveAll();
        const bool drum = source->channel == kDrumChannel;
        // The first drum source takes the other branch and makes the part; later ones are merged
        // into it. "Drums" replaces the name only once there is something to merge.
        if (drum && options.combineDrums != 0 && drumIndex >= 0) {
            discarded += scratch.ReadMidiTrack(source->events, kDrumChannel, end, &leftovers);
            result.music[size_t(drumIndex)]->InsertRange(scratch, KEP_NONE, KEP_NONE, 0);
            result.parts[size_t(drumIndex)].name = "Drums";
        } else {
            auto music = std::make_unique<CRynMusicTrack>();
            discarded += music->ReadMidiTrack(source->events, source->channel, end, &leftovers);
            RynPartRecord part;
            // The high byte is the kind and the low byte the index among all parts, so melody,
            // drum, melody give 0x0400, 0x0501, 0x0402. The limit of 255 destinations keeps the
            // index from spilling into the kind.
            part.trackId = uint16_t((drum ? 0x0500 : 0x0400) + int(result.music.size()));
            // The file's own name of the track, when it has one, rather than the row text
            // whose channel label would push it out of the ten characters.
            part.name = PartName(source->trackName.empty() ? source->name : source->trackName);
            part.channel = source->channel;
            part.stylePart = kRynNoStylePart;
            // Taken before the push, while the size is still the index this part will get.
            if (drum && drumIndex < 0)
                drumIndex = int(result.music.size());
            result.music.push_back(std::move(music));
            result.parts.push_back(std::move(part));
        }
        LogDiscarded(source->name, leftovers);
    }

    if (options.firstNoteTick == KEP_NONE) {
        // Starts from the last tick before the end, which stands when no track has a note; an
        // earlier note replaces it.
        options.firstNoteTick = end - 1;
        for (const auto& music : result.music) {
            const int index = music->FindType(RYN_MUSIC_NOTE, 0, true);
            if (index >= 0 && index < music->GetCount())
                options.firstNoteTick = std::min(options.firstNoteTick, music->GetTime(index));
        }
    }

    const int32_t start = BuildBars(result.bars, result.control, options);
    // Bars stop at the most a song holds; music beyond them would be lost without a word.
    const int32_t lastBarEnd = start + result.bars.GetLength();
    for (const auto& music : result.music) {
        // Looks at the last event only, which relies on tracks being in time order. In 4/4 at
        // division 480 the limit of 999 bars lies 1918080 ticks after the start.
        if (music->GetCount() > 0 && music->GetTime(music->GetCount() - 1) >= lastBarEnd
            && result.bars.GetBarCount() >= kMaxBars) {
            errorText = "The file is longer than a song can hold (" + std::to_string(kMaxBars) + " bars).";
            return -1;
        }
    }
    // One missing value replaces both. The bars are still in source ticks here, so a first bar of
    // 4/4 at division 480 gives a lowest origin of -1920.
    if (options.originTick == KEP_NONE || options.ticksPerQtn == KEP_NONE) {
        options.originTick = start;
        options.lowestOrigin = result.bars.GetBarCount() > 0 ? -result.bars.GetBarStart(1) : 0;
        options.ticksPerQtn = ChooseResolution(m_division);
    }

    // The bars now carry the meter. Removing these events before BuildBars would leave it only the
    // 4/4 default.
    result.control.RemoveType(RYN_MUSIC_TIME_SIG);
    std::vector<CRynMusicTrack*> moved = {&result.control, &result.lyrics};
    for (const auto& music : result.music)
        moved.push_back(music.get());
    for (CRynMusicTrack* track : moved) {
        // The origin is in source ticks, so the shift comes before the scaling. With origin 1920,
        // division 1024 and resolution 960, tick 2944 becomes 1024 and then 960. The bars need no
        // shift because BuildBars counts them from the start.
        if (options.originTick != 0)
            track->ShiftTimes(-options.originTick);
        if (options.ticksPerQtn != m_division)
            track->ScaleTime(m_division, options.ticksPerQtn);
    }
    if (options.ticksPerQtn != m_division)
        result.bars.SetResolution(m_division, options.ticksPerQtn);
    result.resolution = options.ticksPerQtn;
    result.length = result.bars.GetLength();

    if (m_log != nullptr) {
        CMemoryFile banner;
        WriteMidiListingBanner(banner, "IGNORED MUSIC EVENTS");
        *m_log += "\r\n\r\n\r\n" + banner.Bytes();
    }

    text = result.control.CollectTexts(RYN_MUSIC_COMMENT, false, true);
    copyright = result.control.CollectTexts(RYN_MUSIC_COPYRIGHT, true, true);
    result.control.RemoveType(RYN_MUSIC_COPYRIGHT);

    // Needs the final length and resolution, and must run before the part states are captured: it
    // can replace a controller with a single event at tick 0, which the capture then picks up.
    ChooseLevelControl(result, options);

    // The parts start with the first set-up of their music and its loudest volume.
    const std::vector<uint32_t> firstKinds = {RYN_MUSIC_PAN, RYN_MUSIC_VOICE_BANK, RYN_MUSIC_VOICE, RYN_MUSIC_REVERB,
                                              RYN_MUSIC_CHORUS};
    const std::vector<uint32_t> loudestKinds = {RYN_MUSIC_CHAN_VOLUME};
    for (size_t j = 0; j < result.parts.size(); ++j) {
        RynPartRecord& part = result.parts[j];
        CKepEventState first(false);
        CKepEventState loudest(false);
        result.music[j]->CaptureFirstState(&first, &firstKinds);
        result.music[j]->CaptureMaxState(&loudest, &loudestKinds);
        part.controllerState.Copy(first);
        part.controllerState.Append(loudest);
        part.controllerState.Remove(RYN_MUSIC_BEND_LIMITS);
        if (options.voiceBank == 0) {
            part.controllerState.Remove(RYN_MUSIC_VOICE_BANK);
            if (RynTrackKind(part.trackId) == 5)
                part.controllerState.Remove(RYN_MUSIC_VOICE);
        }
    }
    // The lyrics part is appended last and has no entry in the music list, so the parts can be one
    // longer than the music.
    if (!result.lyrics.IsEmpty()) {
        RynPartRecord part;
        part.trackId = 0x0600;
        part.name = KepLoadString(kStrLyricsPart);
        if (part.name.empty())
            part.name = "Lyrics";
        part.channel = kRynNoChannel;
        part.stylePart = kRynNoStylePart;
        result.parts.push_back(std::move(part));
    }
    return discarded;
}
