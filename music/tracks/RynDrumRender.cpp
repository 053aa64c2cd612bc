// Drum beats and rolls.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynDynamic.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynRenderRequest.h"
#include "music/tracks/RynRenderSupport.h"
#include "music/tracks/RynTrackWriter.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2148;
constexpr uint32_t kDrumBeat = 0x35120001;
constexpr uint32_t kDrumRoll = 0x35240002;
}  // namespace

// Checks the request, copies the part state, lets RenderBeat write each sounding event, then
// flushes and finishes the initial state. A refused request gets an empty track, not null.
std::unique_ptr<CRynMusicTrack> CRynDrumArray::Render(const RynRenderRequest& request) const {
    CVrxTraceScope trace(kFileId, 1);
    auto track = std::make_unique<CRynMusicTrack>();
    if (request.linkContext != nullptr || request.sectionState == nullptr || request.partState == nullptr ||
        !RynSpanIsInside(request, *this) || (!IsEmpty() && GetDrumSegment(0) == nullptr)) {
        AssertFail(2152);
        return track;
    }
    CKepEventState state(*request.partState);
    if (request.trackValue != 0 && !IsEmpty()) {
        // The channel volume of 0 goes into the local copy of the state, so the caller's part
        // state keeps its own volume.
        CKepEventKernel mute;
        mute.SetType(RYN_MUSIC_CHAN_VOLUME);
        mute.SetWord(0, 0);
        state.SetEvent(&mute);
    }
    CRynTrackWriter out(*track, CRynTrackWriter::Mode::Staged);
    RynWalkSounding(*this, request, [&](int32_t tick, const CKepEventKernel& beat, const CKepEventKernel*, int32_t) {
        RenderBeat(out, tick, beat, request);
    });
    // The writer works in staged mode, so its events are flushed to the track before the initial
    // state is finished on it.
    out.Flush();
    RynFinishInitialState(*track, state, request.start);
    return track;
}

void CRynDrumArray::RenderBeat(CRynTrackWriter& out, int32_t a, const CKepEventKernel& beat,
                               const RynRenderRequest& request) const {
                                   CVrxTraceScope trace(kFileId, 6);
    const uint32_t kind = beat.GetType();
    const uint32_t family = KepEventFamily(kind);
    // Events of these two families carry no drum note to check, so they are copied as they are
    // before pitch and length are read.
    if (family == 0x10 || family == 0x20) {
        out.Copy(a, beat);
        return;
    }
    const int32_t n = RynGetValue(beat, RYN_ATTR_PITCH);
    const int32_t v = std::clamp(RynGetValue(beat, RYN_ATTR_VELOCITY), 0, 127);
    const int32_t d = RynRenderLength(RynGetDuration(beat));
    // Velocity is clamped into range, but a pitch outside 0 to 127 or a rendered length of 0 or
    // less drops the event.
    if (d <= 0 || n < 0 || n > 127)
        return;
    // With noOrnament set, a roll takes the path of a plain beat: one note of the full length, and
    // none at velocity 0.
    if (kind == kDrumBeat || (kind == kDrumRoll && request.noOrnament != 0)) {
        if (v != 0)
            out.Note(a, uint8_t(n), uint8_t(v), d);
        return;
    }
    if (kind != kDrumRoll) {
        AssertFail(2153);
        return;
    }
    if (v == 0)
        return;
    const int32_t t = RynRenderTiming(RynGetValue(beat, RYN_ATTR_TIMING));
    // A roll without a timing plays one note of its whole length.
    const int32_t each = RynRollStride(d, t);
    // The curve spans every stroke of the roll; a span that ends inside it plays the first ones.
    const int32_t strokes = RynRollCount(a, d, each, a + d);
    const int32_t m = RynRollCount(a, d, each, request.end);
    CRynDynamic shape;
    shape.BuildBelow(std::clamp(RynGetValue(beat, RYN_ATTR_ROLL_DYNAMIC), 0, 5), strokes, v,
                     uint16_t(RynGetValue(beat, RYN_ATTR_DYN_DEPTH)), 127,
                     RynRenderDepth(RynGetValue(beat, RYN_ATTR_DYN_DEPTH)));
    // The last stroke is cut to what is left of the roll. With d 100 and each 30, four strokes
    // start at a, a + 30, a + 60 and a + 90 and last 30, 30, 30 and 10.
    int32_t remaining = d;
    for (int32_t i = 0; i < m; ++i) {
        out.Note(a + i * each, uint8_t(n), uint8_t(shape.GetValue(i) & 0xFF), std::min(each, remaining));
        remaining -= each;
    }
}
