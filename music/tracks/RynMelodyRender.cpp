// Melody notes with their ornaments: rolls, dynamics, slides, vibrato, bends, pedal.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/theory/RynDynamic.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPitchBend.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynRenderRequest.h"
#include "music/tracks/RynRenderSupport.h"
#include "music/tracks/RynTrackWriter.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2147;

constexpr uint32_t kNote = 0x34120001;
constexpr uint32_t kNoteRoll = 0x34240002;
constexpr uint32_t kDynamicNote = 0x34140003;
constexpr uint32_t kSlideNote = 0x34140004;
constexpr uint32_t kVibratoNote = 0x34140005;
constexpr uint32_t kBendNote = 0x34940006;
constexpr uint32_t kSustainNote = 0x34130007;

// Brings a stored shape number into 0-5 before it selects a curve.
int Shape(int32_t value) {
    CVrxTraceScope trace(kFileId, 7);
    return std::clamp(value, 0, 5);
}
}  // namespace

// Unlike the lyric track, this one needs a part state. A refused request asserts and returns an
// empty track; a track without cells still gets its initial state, so the channel setup is kept.
std::unique_ptr<CRynMusicTrack> CRynMelodyArray::Render(const RynRenderRequest& request) const {
    CVrxTraceScope trace(kFileId, 1);
    auto track = std::make_unique<CRynMusicTrack>();
    if (request.sectionState == nullptr || request.partState == nullptr || !RynSpanIsInside(request, *this)) {
        AssertFail(2149);
        return track;
    }
    // A working copy, since muting below changes it and the request's state is only borrowed.
    CKepEventState state(*request.partState);
    if (IsEmpty()) {
        track->SetInitialState(&state);
        return track;
    }
    const int32_t tempo = RynGetStateWord(request.sectionState, RYN_MUSIC_TEMPO);
    // A tempo word of 1200 at resolution 480 gives 1200 * 480 / 600 = 960 ticks per second, so the
    // word counts tenths of a beat per minute.
    const int32_t ticksPerSecond = MulDiv(tempo, request.resolution, 600);
    CRynTrackWriter out(*track, CRynTrackWriter::Mode::Staged);
    // A muted track still writes its notes; only the channel volume in its starting state is set
    // to zero.
    if (request.trackValue != 0) {
        CKepEventKernel mute;
        mute.SetType(RYN_MUSIC_CHAN_VOLUME);
        mute.SetWord(0, 0);
        state.SetEvent(&mute);
    }
    // Any nonzero mode pedals along the harmony changes. Mode 1 also switches off the pedal of
    // single sustain notes in RenderNote.
    if (RynGetStateWord(&state, RYN_MUSIC_SUSTAIN_MODE) != 0)
        RynAddAutoPedal(out, request);
    if (GetMelodySegment(0) == nullptr) {
        AssertFail(2150);
        return track;
    }
    // The walk also gives notes that began before the span and still sound in it, so a tick can
    // lie below request.start.
    RynWalkSounding(*this, request,
                    [&](int32_t tick, const CKepEventKernel& note, const CKepEventKernel* previous, int32_t) {
                        RenderNote(out, state, tick, note, previous, ticksPerSecond, request);
                    });
    // The staged events must reach the track before its state at the start is captured.
    out.Flush();
    RynFinishInitialState(*track, state, request.start);
    return track;
}

// Turns one stored note into its note and controller events. The previous event is used only by
// slides. With velocity 0, sustain, dynamic, vibrato and bend notes still write their controllers,
// while slides and rolls write nothing.
void CRynMelodyArray::RenderNote(CRynTrackWriter& out, const CKepEventState& state, int32_t a,
                                 const CKepEventKernel& note, const CKepEventKernel* previous, int32_t ticksPerSecond,
                                 const RynRenderRequest& request) const {
                                     CVrxTraceScope trace(kFileId, 6);
    uint32_t kind = note.GetType();
    const uint32_t family = KepEventFamily(kind);
    if (family == 0x10 || family == 0x20) {
        out.Copy(a, note);
        return;
    }
    const int32_t n = RynGetValue(note, RYN_ATTR_PITCH);
    const int32_t v = std::clamp(RynGetValue(note, RYN_ATTR_VELOCITY), 0, 127);
    const int32_t d = RynRenderLength(RynGetDuration(note));
    // A note without length or with a pitch outside 0-127 writes nothing; the casts to uint8_t
    // below rely on this.
    if (d <= 0 || n < 0 || n > 127)
        return;
    const int32_t depth = RynRenderDepth(RynGetValue(note, RYN_ATTR_DYN_DEPTH));
    const int32_t steps = RynCurveSteps(d, request.step);
    // Only rolls are turned into plain notes here; the other kinds keep their controllers.
    if (request.noOrnament != 0 && kind == kNoteRoll)
        kind = kNote;
    const auto play = [&]() {
        // In MIDI a note-on of velocity 0 means note-off, so such a note is never sent.
        if (v != 0)
            out.Note(a, uint8_t(n), uint8_t(v), d);
    };
    switch (kind) {
    case kNote:
        play();
        break;
    case kSustainNote:
        if (RynGetStateWord(&state, RYN_MUSIC_SUSTAIN_MODE) != 1)
            RynAddSustainPedal(out, a, d, RynGetValue(note, RYN_ATTR_SUSTAIN));
        play();
        break;
    case kDynamicNote: {
        // The curve needs at least two whole steps. For d = 480 and a step of 120, m is 4 and
        // expression is written at 0, 120, 240 and 360 ticks after the note's start.
        const int32_t m = request.step > 0 && d >= request.step ? std::min(d / request.step, kRynMaxCurveSteps) : 0;
        if (m > 1) {
            CRynDynamic shape;
            shape.BuildBelow(Shape(RynGetValue(note, RYN_ATTR_DYNAMIC)), m, 0x3FFF, 0, 0x3FFF, depth);
            for (int32_t k = 0; k < m; ++k)
                out.Word(a + MulDiv(d, k, m), RYN_MUSIC_EXPRESSION, uint16_t(shape.GetValue(k)));
            // Expression must be full again for later notes. If the curve ends lower, the reset
            // waits a fifteenth of a second, 64 ticks at 960 per second, so that the fading note
            // does not swell as it stops.
            const int last = shape.GetValue(m - 1);
            if (last < 0x3FFF)
                out.Word(a + d + ticksPerSecond / 15, RYN_MUSIC_EXPRESSION, 0x3FFF);
            else
                out.Word(a + d, RYN_MUSIC_EXPRESSION, uint16_t(last));
        }
        play();
        break;
    }
    case kSlideNote: {
        if (v == 0)
            break;
        const int32_t interval = std::clamp(RynGetValue(note, RYN_ATTR_INTERVAL), -127, 127);
        // 128 stands for no source pitch. A stored interval wins: pitch 60 with interval -5 slides
        // from 55. Otherwise the event just before supplies its pitch, if its kind has one.
        int32_t source = 128;
        if (interval != 0)
            source = std::clamp(n + interval, 0, 127);
        else if (previous != nullptr && RynKindHas(previous->GetType(), RYN_ATTR_PITCH))
            source = RynGetValue(*previous, RYN_ATTR_PITCH);
        const bool slide = source >= 0 && source < 128;
        if (slide) {
            // The source pitch is struck at velocity 1, barely audible, to give the glide a place
            // to start. Portamento goes on after it and off after the real note, all at the same
            // tick, so the order of these calls matters.
            out.Note(a, uint8_t(source), 1, d);
            out.Byte(a, RYN_MUSIC_PORTAMENTO, 127);
            out.Word(a, RYN_MUSIC_PORTA_TIME, uint16_t(RynGetValue(note, RYN_ATTR_SLIDE_RATE)));
        }
        play();
        if (slide)
            out.Byte(a, RYN_MUSIC_PORTAMENTO, 0);
        break;
    }
    case kVibratoNote: {
        CRynDynamic shape;
        shape.BuildFromMax(Shape(RynGetValue(note, RYN_ATTR_DYNAMIC)), steps, 0x3FFF, depth);
        // One round more than the curve has values: the last one returns the wheel to 0 a tick
        // after the note, so the vibrato does not carry on.
        for (int32_t k = 0; k <= steps; ++k) {
            if (k == steps)
                out.Word(a + d + 1, RYN_MUSIC_MOD_WHEEL, 0);
            else
                out.Word(a + MulDiv(d, k, steps), RYN_MUSIC_MOD_WHEEL, uint16_t(shape.GetValue(k)));
        }
        play();
        break;
    }
    case kNoteRoll: {
        if (v == 0)
            break;
        const int32_t t = RynRenderTiming(RynGetValue(note, RYN_ATTR_TIMING));
        // A roll without a timing plays one note of its whole length.
        const int32_t each = RynRollStride(d, t);
        // The curve spans every stroke of the roll; a span that ends inside it plays the first ones.
        const int32_t strokes = RynRollCount(a, d, each, a + d);
        // For d = 480, a stride of 120 and a span ending 200 ticks after the note's start, strokes
        // is 4 and m is 2: the two strokes keep the loudness they have in the full roll.
        const int32_t m = RynRollCount(a, d, each, request.end);
        CRynDynamic shape;
        shape.BuildBelow(Shape(RynGetValue(note, RYN_ATTR_ROLL_DYNAMIC)), strokes, v,
                         uint16_t(RynGetValue(note, RYN_ATTR_DYN_DEPTH)), 127, depth);
        int32_t remaining = d;
        for (int32_t i = 0; i < m; ++i) {
            // The length is limited by what is left of the note: a note of 100 with timing 120
            // plays one stroke of 100. A note of 500 plays four strokes of 120 and leaves the last
            // 20 ticks silent.
            out.Note(a + i * each, uint8_t(n), uint8_t(shape.GetValue(i) & 0xFF), std::min(each, remaining));
            remaining -= each;
        }
        break;
    }
    case kBendNote: {
        // The bend limits go out first, because they set how far the following bend values reach.
        out.BendLimits(a, uint8_t(RynGetValue(note, RYN_ATTR_BEND_LIMIT)), 0);
        CRynPitchBend curve;
        curve.SetFromData(d, RynBendPointCount(note, RynGetValue(note, RYN_ATTR_PRECISION)), note.GetData());
        // As with vibrato, the extra last round recentres the bend one tick after the note, so
        // later notes are in tune.
        for (int32_t k = 0; k <= steps; ++k) {
            const int32_t t = MulDiv(d, k, steps);
            if (k == steps)
                out.Short(a + d + 1, RYN_MUSIC_PITCH_BEND, 0);
            else
                out.Short(a + t, RYN_MUSIC_PITCH_BEND, int16_t(std::clamp(curve.GetValue(t), -8191, 8191)));
        }
        play();
        break;
    }
    default:
        AssertFail(2151);
        break;
    }
}
