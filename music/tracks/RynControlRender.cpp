// The renders of the control track: tempo and volume jumps and ramps, signatures,
// markers and position marks; the metronome; the count-in.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynControlSegment.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynRenderRequest.h"
#include "music/tracks/RynTrackWriter.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2150;

// Clamps instead of letting the cast wrap: 70000 becomes 65535, where a bare uint16_t cast would
// give 4464.
uint16_t ToWord(int64_t value) {
    CVrxTraceScope trace(kFileId, 7);
    return uint16_t(std::clamp<int64_t>(value, 0, 0xFFFF));
}

// A tempo or master volume of that many tenths of a beat or volume steps. A tempo is never
// nothing: the slowest change of a very slow song still moves on.
uint16_t ToValue(uint32_t kind, int64_t value) {
    CVrxTraceScope trace(kFileId, 11);
    return kind == RYN_MUSIC_TEMPO ? uint16_t(std::clamp<int64_t>(value, 1, 0xFFFF)) : ToWord(value);
}

// What a render carries from bar to bar. The two bases stay fixed while the cells are walked, so
// factors do not compound: with a base of 1200, a factor of 1500000 gives 1800 and a later 1000000
// returns to 1200.
struct ControlState {
    CKepEventState state;
    uint16_t timeSig = 0;
    int32_t baseTempo = 0;
    int32_t baseVolume = 0;
};

// A tempo or volume change at tick t of a bar of length L: a jump, a ramp or both.
void RenderChange(CRynTrackWriter& out, const CKepEventKernel& change, uint32_t kind, uint16_t current, int32_t base,
                  int32_t t, int32_t length, int32_t step) {
                      CVrxTraceScope trace(kFileId, 5);
    // Mode 0 is a jump to the factor in long 1, mode 1 a ramp from the current value to the factor
    // in long 2, mode 2 the jump followed by the ramp.
    const int mode = change.GetByte(0);
    int64_t c = current;
    int64_t ramp = -1;
    if (mode == 0 || mode == 2) {
        const uint16_t jump = ToValue(kind, MulDiv(change.GetLong(1), base, 1000000));
        out.Pair(t, kind, jump, uint16_t(base));
        // In mode 2 the ramp starts from the jumped value, not from the one in force before the
        // bar.
        c = jump;
    }
    if (mode == 1 || mode == 2)
        ramp = MulDiv(change.GetLong(2), base, 1000000);
    if (mode < 0 || mode > 2)
        AssertFail(2151);
    // Still -1 after a plain jump or an unknown mode, so no ramp is written.
    if (ramp < 0)
        return;
    // One ramp point per step, at least one; without a positive step the ramp is a single change
    // at the end of the bar.
    const int32_t n = std::max(1, step > 0 ? length / step : 1);
    const int64_t d = ramp - c;
    // Points sit one tick before the end of their slice, so the last falls inside the bar and the
    // next bar's own change comes after it. For length 1920, step 480 and 1200 rising to 1400:
    // 1250 at t+479, 1300 at t+959, 1350 at t+1439, 1400 at t+1919.
    for (int32_t k = 1; k <= n; ++k)
        out.Pair(t - 1 + MulDiv(k, length, n), kind, ToValue(kind, c + MulDiv(int32_t(d), k, n)), uint16_t(base));
}

void RenderEvent(CRynTrackWriter& out, const CKepEventKernel& event, const ControlState& s, int32_t t, int32_t length,
                 int32_t step) {
    CVrxTraceScope trace(kFileId, 8);
    const uint32_t kind = event.GetType();
    const uint32_t family = KepEventFamily(kind);
    if (family == 0x10 || family == 0x20) {
        out.Copy(t, event);
    } else if (kind == CRynControlSegment::kTimeSig) {
        // Cells carry the signature bar by bar; only one that differs from the last applied is
        // written.
        if (event.GetWord(0) != s.timeSig)
            out.Word(t, RYN_MUSIC_TIME_SIG, event.GetWord(0));
    } else if (kind == CRynControlSegment::kTempoChange) {
        RenderChange(out, event, RYN_MUSIC_TEMPO, s.state.GetWord(RYN_MUSIC_TEMPO, 0), s.baseTempo, t, length, step);
    } else if (kind == CRynControlSegment::kVolumeChange) {
        RenderChange(out, event, RYN_MUSIC_MASTER_VOLUME, s.state.GetWord(RYN_MUSIC_MASTER_VOLUME, 0), s.baseVolume, t,
                     length, step);
    } else if (kind == CRynControlSegment::kSectionMarker) {
        const std::string label = event.GetDataString();
        if (!label.empty())
            out.Marker(t, label);
        if (event.GetWord(1) != 0)
            out.Word(t, RYN_MUSIC_KEY_SIG, event.GetWord(1));
    }
}

// Must run after RenderEvent for the same event: a ramp starts from the value in force before it,
// and a signature is compared with the previous one.
void ApplyToState(ControlState& s, const CKepEventKernel& event) {
    CVrxTraceScope trace(kFileId, 9);
    const uint32_t kind = event.GetType();
    CKepEventKernel record;
    if (kind == CRynControlSegment::kTimeSig) {
        s.timeSig = event.GetWord(0);
    } else if (kind == CRynControlSegment::kTempoChange || kind == CRynControlSegment::kVolumeChange) {
        const bool tempo = kind == CRynControlSegment::kTempoChange;
        // What the change leaves in force is what it played: a jump its start factor, a
        // ramp (with or without a jump before it) its end factor.
        const int32_t factor = event.GetByte(0) == 0 ? event.GetLong(1) : event.GetLong(2);
        const int32_t base = tempo ? s.baseTempo : s.baseVolume;
        record.SetType(tempo ? RYN_MUSIC_TEMPO : RYN_MUSIC_MASTER_VOLUME);
        record.SetWord(0, ToValue(record.GetType(), MulDiv(factor, base, 1000000)));
        // Same layout as the pairs RenderChange writes: the value in word 0, the base in word 1.
        record.SetWord(1, uint16_t(base));
        s.state.SetEvent(&record);
    } else if (KepEventFamily(kind) == 0x20) {
        // Of the events copied through unchanged, only family 0x20 stays in force; family 0x10 is
        // played and leaves no state.
        s.state.SetEvent(&event);
    }
}
}  // namespace

std::unique_ptr<CRynMusicTrack> CRynControlArray::Render(const RynRenderRequest& request) const {
    CVrxTraceScope trace(kFileId, 1);
    auto track = std::make_unique<CRynMusicTrack>();
    // A refused request yields an empty track, not null. trackValue is the number of position
    // marks per quarter here, so it must be positive.
    if (request.linkContext != nullptr || request.trackValue <= 0 || request.sectionState == nullptr ||
        request.start < 0 || request.start >= request.end || request.end > GetTotalLength()) {
        AssertFail(2152);
        return track;
    }
    ControlState s;
    s.state.Copy(*request.sectionState);
    // The signature is tracked in s.timeSig instead. That starts at 0, so a render from bar 0
    // writes its first nonzero signature.
    s.state.Remove(RYN_MUSIC_TIME_SIG);
    const CKepEventKernel* tempo = s.state.Find(RYN_MUSIC_TEMPO);
    const CKepEventKernel* volume = s.state.Find(RYN_MUSIC_MASTER_VOLUME);
    if (tempo == nullptr || volume == nullptr) {
        AssertFail(2153);
        return track;
    }
    // The play's tempo percentage goes into the base, so later factors scale with it: 1200 at 80
    // percent gives 960, and a factor of 1500000 then plays 1440.
    s.baseTempo = ToValue(RYN_MUSIC_TEMPO, MulDiv(tempo->GetWord(0), request.tempoPercent, 100));
    s.baseVolume = volume->GetWord(0);
    CKepEventKernel record;
    record.SetType(RYN_MUSIC_TEMPO);
    record.SetWord(0, uint16_t(s.baseTempo));
    record.SetWord(1, uint16_t(s.baseTempo));
    s.state.SetEvent(&record);

    CRynTrackWriter out(*track);
    bool rendered = false;
    for (int bar = 0; bar < GetCount(); ++bar) {
        const int32_t t = GetStart(bar);
        const CRynSegment& cell = *GetAt(bar);
        if (bar == 0 && dynamic_cast<const CRynControlSegment*>(&cell) == nullptr) {
            AssertFail(2154);
            return track;
        }
        if (t >= request.end)
            break;
        // Called for bars before the start too; AddPositionMarks clips to the span and adds
        // nothing for a bar that ends before it.
        AddPositionMarks(*track, request.sectionId, bar, t, cell.GetLength(), request.start, request.end,
                         request.resolution, request.trackValue);
        for (int k = 0; k < cell.GetCount(); ++k) {
            const CKepEventKernel& event = *cell.GetEvent(k);
            // Events are placed at the bar start t, not at their own time, so a cell's events have
            // to be at time 0.
            if (cell.GetTime(k) != 0)
                AssertFail(2155);
            // Bars that begin before the start are not written but still go through ApplyToState,
            // so the initial state holds what they left in force. It is taken once, before the
            // first written event is applied.
            if (t >= request.start) {
                if (!rendered) {
                    track->SetInitialState(&s.state);
                    rendered = true;
                }
                RenderEvent(out, event, s, t, cell.GetLength(), request.step);
            }
            ApplyToState(s, event);
        }
    }
    // No event was written, for instance when the span lies inside one bar: the state reached by
    // the walk becomes the initial one.
    if (!rendered)
        track->SetInitialState(&s.state);
    return track;
}

void CRynControlArray::AddPositionMarks(CRynMusicTrack& track, uint16_t sectionId, int32_t bar, int32_t barStart,
                                        int32_t barLength, int32_t from, int32_t to, int32_t resolution,
                                        int32_t perQuarter) {
                                            CVrxTraceScope trace(kFileId, 6);
    if (perQuarter <= 0) {
        AssertFail(2156);
        return;
    }
    // More marks per quarter than ticks would make a zero step: one mark per tick then.
    const int32_t step = std::max(1, resolution / perQuarter);
    CRynTrackWriter out(track);
    // Summed in 64 bits, so a bar near the top of the tick range does not overflow.
    const int64_t barEnd = int64_t(barStart) + barLength;
    // A start inside the bar is rounded up to the bar's own grid of marks: with barStart 1920,
    // from 2000 and step 120, the first mark is at 2040, with offset 120 in the bar.
    for (int64_t p = std::max<int64_t>(barStart, barStart + (from > barStart ? (int64_t(from) - barStart + step - 1) / step * step : 0));
         p < barEnd && p < to; p += step)
        out.Position(int32_t(p), sectionId, int16_t(bar), uint16_t(p - barStart));
}

void CRynControlArray::AddMetronomeBar(CRynMusicTrack& track, uint16_t timeSig, uint16_t groupMask, int32_t barStart,
                                       int32_t from, int32_t to, int32_t resolution, const RynMetronomeClicks& clicks) {
    CVrxTraceScope trace(kFileId, 10);
    const int32_t barLength = GetBarTicks(timeSig, resolution);
    const int32_t denominator = TimeSigDenominator(timeSig);
    // The beat is the signature's denominator in ticks: at resolution 480, 480 for 4/4 and 240 for
    // 6/8.
    const int32_t beat = denominator > 0 ? MulDiv(resolution, 4, denominator) : 0;
    // A zero beat would keep the loop below from ever advancing.
    if (beat <= 0 || barLength <= 0 || from >= barStart + barLength)
        return;
    CRynTrackWriter out(track);
    // Beats are counted from the bar start, so a play that starts inside a bar still
    // accents the beats that begin its groups.
    int n = 0;
    for (int32_t p = barStart; p < barStart + barLength && p < to; p += beat, ++n) {
        if (p < from)
            continue;
        uint16_t click = clicks.normal;
        // The first beat takes the downbeat click whatever the mask says. Bit 15 of the mask
        // stands for beat 0, bit 14 for beat 1: in 6/8 an accent on the fourth beat is bit 12,
        // 0x1000. Beats past the sixteenth have no bit and stay normal.
        if (p == barStart)
            click = clicks.downbeat;
        else if (n < 16 && (groupMask & (1u << (15 - n))) != 0)
            click = clicks.accent;
        out.Note(p, uint8_t(click >> 8), uint8_t(click & 0xFF), resolution / 6);
    }
}

std::unique_ptr<CRynMusicTrack> CRynControlArray::RenderMetronome(const RynRenderRequest& request,
                                                                  const RynMetronomeClicks& clicks) const {
    CVrxTraceScope trace(kFileId, 2);
    auto track = std::make_unique<CRynMusicTrack>();
    if (request.linkContext != nullptr || request.controlArray == nullptr || request.sectionState == nullptr ||
        request.partState == nullptr || request.start < 0 || request.start >= request.end ||
        request.end > GetTotalLength()) {
        AssertFail(2157);
        return track;
    }
    // Works on a copy, so the mute below does not reach the caller's part state.
    CKepEventState state(*request.partState);
    // trackValue is a mode here: 0 returns the initial state without clicks, 1 writes the clicks
    // with the channel volume at 0, other values leave the part's volume as it is.
    if (request.trackValue == 1) {
        CKepEventKernel mute;
        mute.SetType(RYN_MUSIC_CHAN_VOLUME);
        mute.SetWord(0, 0);
        state.SetEvent(&mute);
    }
    track->SetInitialState(&state);
    if (request.trackValue == 0)
        return track;
    // Starts from bar 0 even for a later start; AddMetronomeBar drops the beats before the span.
    for (int bar = 0; bar < GetCount() && GetStart(bar) < request.end; ++bar) {
        const uint16_t timeSig = GetTimeSig(bar);
        AddMetronomeBar(*track, timeSig, GetTimeSigGroups(timeSig), GetStart(bar), request.start, request.end,
                        request.resolution, clicks);
    }
    return track;
}

void CRynControlArray::AddCountIn(CRynMusicTrack& track, uint16_t sectionId, int32_t start, uint16_t timeSig,
                                  uint16_t groupMask, int32_t resolution, int32_t bars, int32_t perQuarter,
                                  const RynMetronomeClicks& clicks) {
    CVrxTraceScope trace(kFileId, 3);
    const int32_t length = GetBarTicks(timeSig, resolution);
    const int32_t denominator = TimeSigDenominator(timeSig);
    if (length <= 0 || denominator <= 0 || bars <= 0 || bars > 99)
        return;
    for (int32_t i = 0; i < bars; ++i) {
        const int32_t b = start + i * length;
        // Count-in bars get negative numbers that run up to the section's bar 0: two bars are
        // numbered -2 and -1.
        AddPositionMarks(track, sectionId, i - bars, b, length, b, b + length, resolution, perQuarter);
        AddMetronomeBar(track, timeSig, groupMask, b, b, b + length, resolution, clicks);
    }
    const int32_t beat = MulDiv(resolution, 4, denominator);
    CRynTrackWriter out(track);
    // The count ends half a beat before the music starts: two bars of 4/4 from tick 0 at
    // resolution 480 last 3840 ticks, so the mark is at 3600.
    out.EndCount(start + bars * length - beat / 2);
}
