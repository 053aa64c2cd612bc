/*
 * Copies the notes of a track into plain values, in track order, so that two results compare with
 * == field by field. Events of other types are skipped.
 */
#pragma once
// The notes of a music track as (tick, pitch, velocity, length), for exact comparisons.
#include "framework/foundation/KepEventKernel.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"

#include <cstdint>
#include <vector>

struct TrackNote {
    int32_t tick;
    int pitch;
    int velocity;
    int32_t length;
    bool operator==(const TrackNote&) const = default;
};

inline std::vector<TrackNote> TrackNotes(const CRynMusicTrack& track)
{
    std::vector<TrackNote> notes;
    for (int i = 0; i < track.GetCount(); ++i) {
        if (track.GetTypeAt(i) == RYN_MUSIC_NOTE) {
            const CKepEventKernel* e = track.GetEvent(i);
            // The length is read as the integer at 0, pitch and velocity as bytes 1 and 2.
            notes.push_back({track.GetTime(i), e->GetByte(1), e->GetByte(2), e->GetInt(0)});
        }
    }
    return notes;
}
