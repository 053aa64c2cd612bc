// Rhythm hits played as melody notes on the chords they follow, for tracks that an
// exchange turns from rhythm into melody.
#include "music/exchange/RynSectionImporter.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/ChordHitTiming.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/theory/RynDynamic.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynLinkContext.h"
#include "music/tracks/RynRenderSupport.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Turns a rhythm segment into one melody segment that replaces the contents of the target array.
// Each hit names a range of voices; the chord sounding at the hit's time, resolved to pitches
// through a link context, supplies a pitch for each voice. Timing offsets, velocities and the hit
// kind then shape the notes, and the part's chord-change mode decides whether a note rings on, is
// cut or is struck again when the chord changes. The result is built aside and stored last.
constexpr uint16_t kFileId = 2160;

constexpr uint32_t kChordHit = 0x32150001;
constexpr uint32_t kStrumChord = 0x32250002;
constexpr uint32_t kSlideChord = 0x32170003;
constexpr uint32_t kVibratoChord = 0x32170004;
constexpr uint32_t kBendChord = 0x32970005;
constexpr uint32_t kHumanChord = 0x32250006;
constexpr uint32_t kSustainChord = 0x32160007;

// Gives 128, one past the highest pitch, for a voice the chord does not have, so callers can skip
// it with a range test.
uint8_t ToneOf(const CRynPitchArray& pitches, int i)
{
    CVrxTraceScope trace(kFileId, 65);
    return i >= 0 && i < pitches.GetCount() ? pitches.GetAt(i) : uint8_t(128);
}
} // namespace

// The chords, the rhythm and the melody must all have the same length, and the first two must be
// of the expected classes; otherwise melody is left as it was.
void CRynSectionImporter::RenderRhythm(CRynSegmentArray& melody, const CRynSegmentArray& chords,
                                       const CKepEventKernel& chordRange, const CRynSegment& rhythm,
                                       const CKepEventState& partState, const CRynFormulaSettings& formulas)
{
    CVrxTraceScope trace(kFileId, 66);
    if (dynamic_cast<const CRynChordArray*>(&chords) == nullptr) {
        AssertFail(1195);
        return;
    }
    if (dynamic_cast<const CRynRhythmSegment*>(&rhythm) == nullptr) {
        AssertFail(1196);
        return;
    }
    // The old melody supplies only its length, which has to be read before RemoveAll empties it.
    const int32_t length = melody.GetTotalLength();
    if (chords.GetTotalLength() != length) {
        AssertFail(1197);
        return;
    }
    if (rhythm.GetLength() != length) {
        AssertFail(1198);
        return;
    }
    const int32_t resolution = rhythm.GetResolution();
    CRynLinkContext link;
    link.Link(0x0100, &chordRange, chords, nullptr, nullptr, 0, length, &formulas);
    const int mode = RynGetStateWord(&partState, RYN_MUSIC_CHANGE_MODE);

    CRynMelodySegment notes;
    notes.SetLength(length, resolution);
    notes.SetFillMode(CRynSegment::kFillEvents);
    CRynSegmentEvent hit;
    CRynSegmentEvent made;
    std::vector<int32_t> offsets;
    for (int e = 0; e < rhythm.GetCount(); ++e) {
        const int32_t t = rhythm.GetTime(e);
        const uint32_t kind = rhythm.GetTypeAt(e);
        const int item = link.FindItem(t);
        // A hit that falls on no chord, or on a chord without pitches, gives no notes.
        if (item == KEP_NONE || item < 0 || link.GetItem(item).pitches.GetCount() == 0)
            continue;
        hit.AttachKernel(rhythm.GetEvent(e));
        const int32_t lo = hit.GetLowTone();
        const int32_t hi = hit.GetHighTone();
        // Both ends count: tones 2 to 4 make three voices.
        const int32_t n = hi - lo + 1;
        const int32_t d = hit.GetDuration();
        const int32_t v = std::clamp(hit.GetVelocity(), 0, 127);
        const int32_t timing = hit.GetTiming();
        if (n < 1 || n > 128 || d < 1)
            continue;
        CRynDynamic voices;
        if (n > 1)
            voices.BuildAround(std::clamp(hit.GetEqualize(), 0, 5), n, v, uint16_t(GetHumanSeed(t)), 127,
                               VelocityToPercent(hit.GetEqDepth()));
        // Hits that are neither strummed nor humanized leave this empty, and their voices all
        // start at t.
        offsets.clear();
        if (kind == kStrumChord)
            MakeStrumOffsets(offsets, n, timing);
        else if (kind == kHumanChord)
            MakeHumanOffsets(offsets, n, timing, d, t);
        // Voices normally end together: with t 480, d 240 and offset 30, a note runs from 510 for
        // 210 ticks to 720. In a long strum it keeps all 240 and ends at 750.
        const bool isLong = kind == kStrumChord && IsLongStrum(timing, d, n);
        const CRynPitchArray& pitches = link.GetItem(item).pitches;
        for (int32_t j = 0; j < n; ++j) {
            const int32_t voice = lo + j;
            const uint8_t pitch = ToneOf(pitches, voice);
            if (pitch > 127)
                continue;
            const int32_t velocity = n > 1 ? voices.GetValue(j) : v;
            if (velocity <= 0)
                continue;
            const int32_t offset = j < int32_t(offsets.size()) ? offsets[size_t(j)] : 0;
            int32_t start = t + offset;
            int32_t duration = isLong ? d : d - offset;
            // The sum is widened so it cannot overflow; a note that is over by tick 0 is dropped.
            if (int64_t(start) + duration <= 0 || duration <= 0)
                continue;
            // A negative offset can start a note before the song. From -20 for 130 ticks it
            // becomes 0 for 110, so its end stays put.
            if (start < 0) {
                duration += start;
                start = 0;
            }
            if (start >= length)
                continue;
            const CKepEventKernel* note = nullptr;
            if (kind == kSlideChord) {
                int32_t interval = hit.GetInterval();
                // Without an interval of its own the slide comes from the same voice of the
                // preceding chord: 60 before 64 gives -4. A result of zero or over an octave falls
                // through to a plain note.
                if (interval == 0 && item > 0) {
                    const uint8_t before = ToneOf(link.GetItem(item - 1).pitches, voice);
                    interval = before < 128 ? int32_t(before) - pitch : 0;
                }
                if (interval != 0 && std::abs(interval) <= 12)
                    note = made.MakeSlideNote(duration, pitch, velocity, interval, hit.GetSlideRate());
            } else if (j == 0) {
                // Only the hit's first voice carries the sustain, vibrato or bend; the voices
                // above it become plain notes below.
                switch (kind) {
                case kSustainChord: note = made.MakeSustainNote(duration, pitch, velocity, hit.GetSustain()); break;
                case kVibratoChord:
                    note = made.MakeVibratoNote(duration, pitch, velocity, hit.GetDynamic(), hit.GetDynDepth());
                    break;
                case kBendChord: {
                    CKepEventKernel* bend =
                        made.MakeBendNote(duration, pitch, velocity, hit.GetBendLimit(), hit.GetPrecision(), nullptr);
                    bend->SetDataArray(rhythm.GetEvent(e)->GetDataArray());
                    note = bend;
                    break;
                }
                case kChordHit:
                case kStrumChord:
                case kHumanChord: break;
                default: continue;  // other hit kinds sound nothing on their first voice
                }
            }
            if (note == nullptr)
                note = made.MakeNote(duration, pitch, velocity);
            // Copied because made is used again for the parts built below.
            CKepEventKernel piece(*note);
            if (mode == 0) {
                notes.Insert(start, &piece, false);
                continue;
            }
            // Truncate (1) and retrigger (2): the note ends at its chord's end; a retriggered
            // note goes on as the same voice of each following chord.
            const int32_t noteEnd = start + duration;
            // Searched from start, not t, as an offset may carry the note into another chord; the
            // first part still keeps the pitch found at t.
            int k = link.FindItem(start);
            int32_t pieceStart = start;
            bool first = true;
            while (k != KEP_NONE && k < link.GetItemCount() && pieceStart < noteEnd) {
                const int32_t chordEnd = link.GetItemEnd(k);
                const int32_t pieceEnd = std::min(noteEnd, chordEnd);
                const uint8_t piecePitch = first ? pitch : ToneOf(link.GetItem(k).pitches, voice);
                const bool significant = RynIsSplitPartSignificant(start, duration, pieceEnd, resolution, first);
                // In retrigger mode a part too slight to matter is left out unless it reaches the
                // note's end. A chord lacking this voice leaves a gap, and the loop goes on to the
                // next.
                if (piecePitch < 128 && pieceEnd > pieceStart && (mode == 1 || significant || pieceEnd == noteEnd)) {
                    // Later parts are plain notes, so a slide or bend is not repeated; the zero
                    // duration is replaced just below.
                    const CKepEventKernel part = first ? piece : *made.MakeNote(0, piecePitch, velocity);
                    made.SetKernel(&part);
                    made.SetDuration(pieceEnd - pieceStart);
                    notes.Insert(pieceStart, made.GetKernel(), false);
                }
                if (mode == 1 || pieceEnd >= noteEnd)
                    break;
                // Asked again as for a later part: if the split here is not significant, the note
                // is not carried into the next chord.
                if (!RynIsSplitPartSignificant(start, duration, pieceEnd, resolution, false))
                    break;
                pieceStart = pieceEnd;
                first = false;
                ++k;
            }
        }
        hit.AttachKernel(nullptr);
    }
    melody.RemoveAll();
    melody.Add(notes);
}
