/*
 * Builds the keys that identify tracks and lists the song's layout with a key, name and middle
 * pitch for each track. RynLayoutTracks first gathers the layout's records, then applies the
 * links, and only then asks RynTrackKey for keys, because a key can depend on a link.
 */
#include "music/songdialogs/RynTrackKeys.h"

#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/song/RynSongSettings.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2193;
}  // namespace

uint32_t RynTrackKey(const RynPartRecord& part)
{
    CVrxTraceScope trace(kFileId, 1);
    // A rhythm with id 0x0021 and first link 0x0011 gets the key 0x00110021; with no link it keeps
    // its plain id.
    uint32_t key = part.trackId;
    // A rhythm's first link is the chord track whose voicing it plays.
    if (RynTrackKind(part.trackId) == 2 && part.firstLink != 0)
        key |= uint32_t(part.firstLink) << 16;
    return key;
}

std::vector<RynLayoutTrack> RynLayoutTracks(const CRynSongSettings& settings)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynSongParts layout;
    for (int i = 0; i < settings.GetLayoutCount(); ++i) {
        RynPartRecord record;
        settings.GetLayoutEntry(i, &record);
        layout.Add(record);
    }
    int count = 0;
    const RynLinkEntry* links = settings.GetLinkTable(count);
    layout.ApplyLinks(links, count, 0);
    std::vector<RynLayoutTrack> tracks;
    for (int i = 0; i < layout.GetCount(); ++i) {
        const RynPartRecord& part = *layout.GetAt(i);
        // 128 lies just above the highest MIDI note, so it cannot be taken for a real middle. A
        // range of 48 to 72 gives 60.
        uint8_t middle = 128;
        if (RynTrackKind(part.trackId) == 4 && part.rangeSetting.GetType() == RYN_SEG_NOTE_RANGE)
            middle = uint8_t((part.rangeSetting.GetByte(0) + part.rangeSetting.GetByte(1)) / 2);
        // A paired track reads with its partner's name first, as the song settings name it.
        std::string name;
        if (settings.GetPartCaption(name, part.trackId) == 0)
            name = part.name;
        tracks.push_back({RynTrackKey(part), name, middle});
    }
    return tracks;
}
