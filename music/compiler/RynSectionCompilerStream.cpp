/*
 * Turns a range of a section's bars into a playable MIDI stream and, when asked, a second stream
 * holding the repeat that follows it. Tracks are compiled one by one on the section's own time
 * line, cropped, transposed, extended with copies of the loop body and shifted so that the range
 * starts at zero or after the count-in. They are then written as MIDI tracks once, and both
 * streams are cut from those same tracks as two adjoining tick windows.
 */
#include "music/compiler/RynSectionCompiler.h"

#include "common/VrxTrace.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynPartRecord.h"
#include "music/song/RynSection.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2321;
}  // namespace

namespace {

// Divides the progress steps over the tracks; a single track never divides by zero.
int32_t Step(int i, int n, int32_t span)
{
    CVrxTraceScope trace(kFileId, 24);
    // Rises from 0 to the whole span: with 5 tracks and a span of 45 the steps are 0, 11, 22, 33
    // and 45.
    return i * span / std::max(1, n - 1);
}

void InsertPairAhead(CRynMusicTrack& track, int32_t tick, uint32_t kind, uint16_t value, uint16_t base)
{
    CVrxTraceScope trace(kFileId, 25);
    CKepEventKernel e;
    e.SetType(kind);
    e.SetWord(0, value);
    e.SetWord(1, base);
    track.Insert(tick, &e, true);
}

} // namespace

bool CRynSectionCompiler::CompileStream(CKepMidiStream& stream, CKepMidiStream* loop,
                                        const std::vector<uint16_t>& given, int firstBar, int lastBar,
                                        int32_t countIn, int32_t metronomeMode, uint16_t outputMode,
                                        int32_t transpose) const
{
    CVrxTraceScope trace(kFileId, 27);
    const CRynControlArray& bars = m_section.GetBarArray();
    // An empty bar array is refused here too, as no bar index is below a count of 0.
    if (firstBar < 0 || firstBar > lastBar || lastBar >= bars.GetCount()) {
        AssertFail(381);
        return false;
    }
    const uint16_t meter = m_section.GetMeter();
    const int32_t resolution = m_section.GetTicksPerQuarter();
    // A count-in is played only ahead of the section's first bar. With bars of 1920 ticks and a
    // countIn of 2 the music starts at tick 3840.
    const int32_t countInTicks = firstBar == 0 ? countIn * GetBarTicks(meter, resolution) : 0;
    const bool withCountIn = countInTicks > 0;

    std::vector<uint16_t> ids;
    CollectTracks(ids, true, given, true, false, true, metronomeMode, withCountIn ? countIn : 0);
    if (ids.empty())
        return false;
    Progress(0);

    const KepRange span = bars.GetSpan(firstBar, lastBar);
    const int32_t a = span.first;
    const int32_t e = span.last;
    const int32_t length = e - a;
    const int pickupBars = m_section.GetDescriptor().pickupBars;
    const int32_t pickupEnd = pickupBars > 0 && pickupBars < bars.GetCount() ? bars.GetStart(pickupBars) : 0;
    int32_t pickupPart = 0;
    int loopBar = firstBar;
    // Only a pickup that ends inside the range shortens the repeat. With a range of 0 to 9600 and
    // a pickup ending at 1920, a repeat is 7680 long and takes its tempo and volume from the first
    // bar after the pickup.
    if (pickupEnd > a && pickupEnd < e) {
        pickupPart = pickupEnd - a;
        loopBar = pickupBars;
    }
    // Held within what the events carry: a tempo is never nothing, and neither wraps round.
    const uint16_t loopTempo =
        uint16_t(std::clamp(MulDiv(m_tempo, bars.GetFactorAt(true, loopBar), 1000000), 1, 0xFFFF));
    const uint16_t loopVolume =
        uint16_t(std::clamp(MulDiv(m_volume, bars.GetFactorAt(false, loopBar), 1000000), 0, 0xFFFF));

    const int n = int(ids.size());
    std::vector<std::unique_ptr<CRynMusicTrack>> compiled(n);
    std::vector<std::unique_ptr<CRynMusicTrack>> output(n);
    for (int i = 0; i < n; ++i) {
        Progress(Step(i, n, 45));
        const uint16_t id = ids[i];
        compiled[i] = CompileTrack(id, a, e, KEP_NONE, nullptr, nullptr, 100, metronomeMode, false);
        if (compiled[i] == nullptr) {
            AssertFail(425);
            // An empty track keeps the indices in step with ids and lets the later loops use each
            // entry without a null check.
            compiled[i] = std::make_unique<CRynMusicTrack>();
        }
        CRynMusicTrack& track = *compiled[i];
        track.Crop(a, e, m_cropMode);
        if (id == kControlTrack && withCountIn)
            StartAtFirstTempo(track, a);
        if (transpose != 0 && IsTransposed(id))
            track.Transpose(transpose);
        output[i] = std::make_unique<CRynMusicTrack>();
        CRynMusicTrack& out = *output[i];
        if (loop != nullptr)
            out.Copy(track, true);
        else
            // Without a loop the compiled events are needed only once: move them.
            static_cast<CKepEventArray&>(out) = std::move(static_cast<CKepEventArray&>(track));

        if (loop != nullptr) {
            const int32_t bound = a + pickupPart;
            // A looped pickup keeps its notes and loses just its position, tempo and volume
            // events, which would otherwise act inside the previous pass. Without it the repeat
            // starts bare at bound.
            if (m_pickupLoop) {
                track.RemoveRangeOfType(KEP_NONE, bound, RYN_MUSIC_SONG_POS, false);
                track.RemoveRangeOfType(KEP_NONE, bound, RYN_MUSIC_TEMPO, false);
                track.RemoveRangeOfType(KEP_NONE, bound, RYN_MUSIC_MASTER_VOLUME, false);
            } else {
                track.RemoveRange(KEP_NONE, bound);
            }
            if (id == kControlTrack) {
                // The first repeat begins at e, so the loop's own volume and tempo are set at that
                // tick.
                InsertPairAhead(out, e, RYN_MUSIC_MASTER_VOLUME, loopVolume, m_volume);
                InsertPairAhead(out, e, RYN_MUSIC_TEMPO, loopTempo, m_tempo);
            }
            // The second copy's body starts exactly where the loop ends and is cropped below. What
            // remains of it is a looped pickup: with the range 0 to 9600 and a 1920 pickup, a note
            // at 1440 moves by 15360 to 16800, still before the loop's end at 17280.
            out.InsertRange(track, KEP_NONE, KEP_NONE, length - pickupPart);
            out.InsertRange(track, KEP_NONE, KEP_NONE, 2 * (length - pickupPart));
        }
        if (withCountIn) {
            out.ShiftTimes(countInTicks - a);
            if (id == kMetronomeTrack) {
                AddCountIn(out, meter, countIn, metronomeMode);
                track.SetInitialState(&m_metronome.state);
                AddTimeSig(*output[0], meter);
            }
        } else {
            out.ShiftTimes(-a);
        }
    }

    int32_t end1 = length + countInTicks;
    int32_t end2 = loop != nullptr ? end1 + length - pickupPart : end1;
    // Only the part of the lead-in that the count-in does not cover is added: a lead-in of 500
    // after a count-in of 300 delays everything by 200.
    const int32_t late = countInTicks < m_leadIn ? m_leadIn - countInTicks : 0;
    for (int i = 0; i < n; ++i) {
        // Cropped before the late shift, while 0 and end2 still fit the events' times; both ends
        // move by late afterwards.
        output[i]->Crop(0, KEP_NONE, 1);
        output[i]->Crop(KEP_NONE, end2, 2);
        if (late > 0)
            output[i]->ShiftTimes(late);
    }
    end1 += late;
    end2 += late;

    std::vector<CKepMidiTrack> midi(n);
    for (int i = 0; i < n; ++i) {
        // The state goes in at tick 0 after all shifting, so it stands ahead of delayed music. It
        // is read from compiled, which must therefore live until here even when its events were
        // moved out.
        output[i]->InsertState(0, compiled[i]->GetInitialState());
        compiled[i].reset();
        Progress(45 + Step(i, n, 40));
        const uint8_t channel = ChannelOf(ids[i]);
        if (ids[i] == kMetronomeTrack && channel >= 16)
            AssertFail(515);
        output[i]->WriteMidiTrack(midi[i], channel, KEP_NONE, outputMode);
        output[i].reset();
    }
    Progress(100);
    // The first stream covers 0 to end1 and the loop end1 to end2, so the loop takes over at the
    // very tick where the first one stops.
    stream.BuildFromTracks(n, midi.data(), m_tempo, m_volume, m_reverb, resolution, 0, end1, false, kPlayStream);
    if (loop != nullptr)
        loop->BuildFromTracks(n, midi.data(), m_tempo, m_volume, m_reverb, resolution, end1, end2, false,
                              kPlayStream);
    return true;
}
