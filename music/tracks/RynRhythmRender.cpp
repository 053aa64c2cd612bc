// Chord hits voiced on the linked chord track: tones, velocity shapes, strums, human
// feel, ornaments, and what a note that outlasts its chord does at the change.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/ChordHitTiming.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynDynamic.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPitchBend.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynRenderRequest.h"
#include "music/tracks/RynRenderSupport.h"
#include "music/tracks/RynRhythmArray.h"
#include "music/tracks/RynTrackWriter.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2145;

constexpr uint32_t kChordHit = 0x32150001;
constexpr uint32_t kStrumChord = 0x32250002;
constexpr uint32_t kSlideChord = 0x32170003;
constexpr uint32_t kVibratoChord = 0x32170004;
constexpr uint32_t kBendChord = 0x32970005;
constexpr uint32_t kHumanChord = 0x32250006;
constexpr uint32_t kSustainChord = 0x32160007;

// Tone i of a voicing, or 128 when it has none.
uint8_t ToneOf(const CRynPitchArray& pitches, int i) {
    // The 128 lies just above the highest MIDI pitch, so callers detect a missing tone with pitch
    // < 128 alone.
    CVrxTraceScope trace(kFileId, 7);
    return i >= 0 && i < pitches.GetCount() ? pitches.GetAt(i) : uint8_t(128);
}

// Truncate (1) and Retrigger (2): the tone ends at each chord change, and in Retrigger
// sounds on as the same tone of each following chord.
void HoldTone(CRynTrackWriter& out, const CRynLinkContext& link, int item, int tone, uint8_t velocity, int32_t a,
              int32_t d, int32_t o, bool isLong, int mode, int32_t resolution) {
    CVrxTraceScope trace(kFileId, 8);
    // On either branch end equals c + length. With a = 0, d = 100 and o = 20, a tone of a long
    // strum sounds from 20 to 120, and a tone of any other hit from 20 to 100.
    const int64_t end = int64_t(a) + d + (isLong ? o : 0);
    bool firstTest = mode == 2;
    const int32_t c = a + o;
    const int32_t length = isLong ? d : d - o;
    const int count = link.GetItemCount();
    // With chords at 0-240 and 240-480 and a 480-tick hit at 0 without offset, Truncate writes one
    // note up to 240; Retrigger adds a second from 240 to 480 at the next chord's tone, if
    // RynIsSplitPartSignificant accepts both parts. A chord that lacks the tone is passed over in
    // both modes.
    for (int k = item; k < count && link.GetItemStart(k) < end;) {
        const int32_t pieceStart = std::max(c, link.GetItemStart(k));
        int32_t pieceEnd = int32_t(std::min<int64_t>(int64_t(c) + length, link.GetItemEnd(k)));
        // An offset can carry c past the end of the chord the hit began on; the piece then takes
        // its end from the link at c.
        if (pieceEnd <= c)
            pieceEnd = link.GetEndAt(c);
        const uint8_t pitch = ToneOf(link.GetItem(k).pitches, tone);
        if (pitch < 128) {
            // Only Retrigger may drop its first sounding piece as insignificant, since a later
            // chord can still carry the tone. Truncate has no later piece to fall back on.
            if (!(firstTest && !RynIsSplitPartSignificant(c, length, pieceEnd, resolution, true)) &&
                pieceEnd > pieceStart)
                out.Note(pieceStart, pitch, velocity, pieceEnd - pieceStart);
            firstTest = false;
            if (mode == 1)
                return;
            if (!RynIsSplitPartSignificant(c, length, pieceEnd, resolution, false))
                return;
        }
        const int32_t itemEndAtC = link.GetEndAt(c);
        ++k;
        while (k < count && link.GetItemEnd(k) < itemEndAtC)
            ++k;
    }
}
}  // namespace

std::unique_ptr<CRynMusicTrack> CRynRhythmArray::Render(const RynRenderRequest& request) const {
    CVrxTraceScope trace(kFileId, 1);
    auto track = std::make_unique<CRynMusicTrack>();
    if (request.linkContext == nullptr || request.sectionState == nullptr || request.partState == nullptr ||
        !RynSpanIsInside(request, *this)) {
        AssertFail(2146);
        return track;
    }
    // The render works on its own copy, so the mute below and the values joined at the end never
    // reach the request's part state.
    CKepEventState state(*request.partState);
    if (!IsEmpty()) {
        CRynTrackWriter out(*track, CRynTrackWriter::Mode::Staged);
        // A nonzero track value mutes through a channel volume of 0 in the initial state; the
        // notes are still rendered.
        if (request.trackValue != 0) {
            CKepEventKernel mute;
            mute.SetType(RYN_MUSIC_CHAN_VOLUME);
            mute.SetWord(0, 0);
            state.SetEvent(&mute);
        }
        if (RynGetStateWord(&state, RYN_MUSIC_SUSTAIN_MODE) != 0)
            RynAddAutoPedal(out, request);
        if (GetRhythmSegment(0) == nullptr) {
            AssertFail(2147);
            return track;
        }
        RynWalkSounding(*this, request,
                        [&](int32_t tick, const CKepEventKernel& hit, const CKepEventKernel*, int32_t resolution) {
                            RenderHit(out, state, tick, resolution, hit, request);
                        });
        // The staged events must be in the track before RynFinishInitialState collects the state
        // at the span's start from it.
        out.Flush();
        RynFinishInitialState(*track, state, request.start);
    } else {
        track->SetInitialState(&state);
    }
    return track;
}

void CRynRhythmArray::RenderHit(CRynTrackWriter& out, const CKepEventState& state, int32_t a, int32_t resolution,
                                const CKepEventKernel& hit, const RynRenderRequest& request) const {
                                    CVrxTraceScope trace(kFileId, 6);
    const uint32_t kind = hit.GetType();
    const uint32_t family = KepEventFamily(kind);
    // Events of these two families are copied as they stand, even at a tick where the link has no
    // chord.
    if (family == 0x10 || family == 0x20) {
        out.Copy(a, hit);
        return;
    }
    const CRynLinkContext& link = *request.linkContext;
    const int item = link.FindItem(a);
    if (item == KEP_NONE || link.GetSpanStart() != 0)
        return;
    const uint16_t autoSustain = RynGetStateWord(&state, RYN_MUSIC_SUSTAIN_MODE);
    // 0 lets a tone sound on through chord changes; 1 and 2 are the Truncate and Retrigger of
    // HoldTone.
    const int mode = RynGetStateWord(&state, RYN_MUSIC_CHANGE_MODE);
    const int32_t seed = GetHumanSeed(a);
    const int32_t v = std::clamp(RynGetValue(hit, RYN_ATTR_VELOCITY), 0, 127);
    const int32_t d = RynRenderLength(RynGetDuration(hit));
    const int32_t timing = RynRenderTiming(RynGetValue(hit, RYN_ATTR_TIMING));
    const int32_t lo = RynGetValue(hit, RYN_ATTR_LOW_TONE);
    const int32_t hi = RynGetValue(hit, RYN_ATTR_HIGH_TONE);
    // Both bounds are inclusive, so tones 1 to 3 make three tones. Past this check the count lies
    // between 1 and 128.
    if (lo < 0 || hi > 127 || hi < lo)
        return;
    const int32_t tones = hi - lo + 1;
    const bool isLong = IsLongStrum(timing, d, tones);
    CRynDynamic voices;
    // The shape spreads the velocity over several tones; a single tone skips it and uses v
    // directly in the loop below.
    if (tones > 1)
        voices.BuildAround(std::clamp(RynGetValue(hit, RYN_ATTR_EQUALIZE), 0, 5), tones, v, uint16_t(seed), 127,
                           RynRenderDepth(RynGetValue(hit, RYN_ATTR_EQ_DEPTH)));
    if (d < 1)
        return;
    const int32_t steps = RynCurveSteps(d, request.step);
    std::vector<int32_t> offsets;
    switch (kind) {
    case kSustainChord:
        // Mode 1 leaves the pedal to the automatic one that Render has already added; in any other
        // mode the hit writes its own.
        if (autoSustain != 1)
            RynAddSustainPedal(out, a, d, RynGetValue(hit, RYN_ATTR_SUSTAIN));
        break;
    case kVibratoChord:
        if (RynGetValue(hit, RYN_ATTR_DYN_DEPTH) != 0) {
            CRynDynamic shape;
            shape.BuildFromMax(std::clamp(RynGetValue(hit, RYN_ATTR_DYNAMIC), 0, 5), steps, 0x3FFF,
                               RynRenderDepth(RynGetValue(hit, RYN_ATTR_DYN_DEPTH)));
            // With d = 480 and 4 steps the wheel moves at a + 120, a + 240 and a + 360. The last
            // step writes 0 at a + 481 instead of a shape value, so the modulation does not carry
            // on after the hit.
            for (int32_t k = 1; k <= steps; ++k) {
                if (k == steps)
                    out.Word(a + d + 1, RYN_MUSIC_MOD_WHEEL, 0);
                else
                    out.Word(a + MulDiv(d, k, steps), RYN_MUSIC_MOD_WHEEL, uint16_t(shape.GetValue(k)));
            }
        }
        break;
    case kStrumChord:
        // A long strum keeps its offsets even when ornaments are off. Where no offsets are made,
        // all tones start together at a.
        if (request.noOrnament == 0 || isLong)
            MakeStrumOffsets(offsets, tones, timing);
        break;
    case kHumanChord:
        if (request.noOrnament == 0) {
            int32_t barStart = 0;
            if (request.controlArray != nullptr) {
                const int bar = request.controlArray->IndexAt(a);
                if (bar != KEP_NONE)
                    barStart = request.controlArray->GetStart(bar);
            }
            // The last argument is the hit's position in its bar: a hit at 2400 in a bar starting
            // at 1920 passes 480. Without a control array or a bar at a, the position counts from
            // tick 0.
            MakeHumanOffsets(offsets, tones, timing, d, a - barStart);
        }
        break;
    case kBendChord: {
        out.BendLimits(a, uint8_t(RynGetValue(hit, RYN_ATTR_BEND_LIMIT)), 0);
        CRynPitchBend curve;
        curve.SetFromData(d, RynBendPointCount(hit, RynGetValue(hit, RYN_ATTR_PRECISION)), hit.GetData());
        // Unlike the vibrato loop this one starts at 0, so the curve's first value sounds with the
        // hit. The last step recentres the bend one tick after the hit's end, and the others are
        // clamped to the symmetric range of a 14-bit bend.
        for (int32_t k = 0; k <= steps; ++k) {
            const int32_t t = MulDiv(d, k, steps);
            if (k == steps)
                out.Short(a + d + 1, RYN_MUSIC_PITCH_BEND, 0);
            else
                out.Short(a + t, RYN_MUSIC_PITCH_BEND, int16_t(std::clamp(curve.GetValue(t), -8191, 8191)));
        }
        break;
    }
    case kChordHit:
    case kSlideChord:
        break;
    default:
        AssertFail(2148);
        return;
    }
    const CRynPitchArray& pitches = link.GetItem(item).pitches;
    for (int32_t i = lo; i <= hi; ++i) {
        const int32_t j = i - lo;
        const int32_t o = tones >= 2 && j < int32_t(offsets.size()) ? offsets[size_t(j)] : 0;
        const int32_t u = tones < 2 ? v : voices.GetValue(j);
        // A tone shaped down to velocity 0 is left out, because MIDI reads a note-on of velocity 0
        // as a note-off.
        if (u == 0)
            continue;
        if (kind == kSlideChord) {
            const int32_t interval = std::clamp(RynGetValue(hit, RYN_ATTR_INTERVAL), -127, 127);
            // An interval of 0 slides from the same tone of the previous chord; the first chord
            // has none before it and uses itself. Any other interval starts that far from the
            // chord's own tone: 60 with -2 starts at 58.
            const int source = interval == 0 && item > 0 ? item - 1 : item;
            const uint8_t from = ToneOf(link.GetItem(source).pitches, i);
            if (from < 128) {
                // A note at velocity 1 gives the synthesizer a pitch to glide from. It is written
                // before the portamento is switched on and before the real note, all at tick a.
                out.Note(a, uint8_t(std::clamp(from + interval, 0, 127)), 1, d);
                out.Byte(a, RYN_MUSIC_PORTAMENTO, 127);
                out.Word(a, RYN_MUSIC_PORTA_TIME, uint16_t(RynGetValue(hit, RYN_ATTR_SLIDE_RATE)));
            }
        }
        const uint8_t p = ToneOf(pitches, i);
        if (p < 128) {
            // With d = 480 and o = 30 the tone lasts 450 ticks and ends together with the
            // unshifted tones; in a long strum it keeps all 480 and ends 30 ticks after them.
            if (mode == 0)
                out.Note(a + o, p, uint8_t(u), isLong ? d : d - o);
            else if (mode == 1 || mode == 2)
                HoldTone(out, link, item, i, uint8_t(u), a, d, o, isLong, mode, resolution);
            if (kind == kSlideChord)
                out.Byte(a, RYN_MUSIC_PORTAMENTO, 0);
        }
    }
}
