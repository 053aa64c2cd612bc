#include "music/songdialogs/RynTrackKeys.h"

#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSongSettings.h"

uint32_t RynTrackKey(const RynPartRecord& part)
{
    uint32_t key = part.trackId;
    // A rhythm's first link is the chord track whose voicing it plays.
    if (RynTrackKind(part.trackId) == 2 && part.firstLink != 0)
        key |= uint32_t(part.firstLink) << 16;
    return key;
}

std::vector<RynLayoutTrack> RynLayoutTracks(const CRynSongSettings& settings)
{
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
    for (int i = 0; i < layout.GetCount(); ++i)
        tracks.push_back({RynTrackKey(*layout.GetAt(i)), layout.GetAt(i)->name});
    return tracks;
}
