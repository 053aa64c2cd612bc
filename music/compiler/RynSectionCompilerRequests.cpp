/*
 * Builds short playback streams from a span or from single events of a section, and renders one
 * track for notation. The requests share a path: check the arguments, compile tracks over section
 * ticks, then shift them so the music starts near tick 0. The two stream builders also make room
 * for the lead-in, insert state at tick 0 and a reset at the end, and write MIDI tracks into the
 * stream. They hold no state between calls, and the stream is touched only in the last step, so a
 * false return leaves it as it was.
 */
#include "music/compiler/RynSectionCompiler.h"

#include "common/VrxTrace.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
// The export methods trace under this same id, so scope numbers are kept apart: 15 to 20 and 28
// there, 21 to 23 here.
constexpr uint16_t kFileId = 2321;
}  // namespace


// Picks the span, compiles the collected tracks over it and puts the count-in or lead-in in front.
// countInTicks returns the tick at which the span starts in the stream, and is 0 on failure.
bool CRynSectionCompiler::CompileSpanStream(CKepMidiStream& stream, int32_t& countInTicks, uint16_t trackId,
                                            bool addTrack, bool barFlag, int segmentIndex, int bar,
                                            int32_t metronomeMode, int32_t countIn, int32_t tempoPercent,
                                            bool noLeadIn, const CRynSegment* override,
                                            const CKepEventState* stateOverride) const
{
    CVrxTraceScope trace(kFileId, 21);
    countInTicks = 0;
    const CRynControlArray& bars = m_section.GetBarArray();
    const int track = trackId == kControlTrack ? -1 : m_section.FindTrack(trackId);
    if (trackId != kControlTrack && track < 0) {
        AssertFail(584);
        return false;
    }
    if (barFlag && (bar == KEP_NONE || bar < 0 || bar >= bars.GetCount())) {
        AssertFail(585);
        return false;
    }
    // A count-in cannot go with noLeadIn: the end worked out below would leave out the count-in
    // while the music had still been shifted by it.
    if (countIn != 0 && noLeadIn) {
        AssertFail(586);
        return false;
    }
    // Without a segment index the bar has to tell which segment is meant, which works only for a
    // track that has segments, not for the control track.
    if (segmentIndex == KEP_NONE) {
        if (!barFlag || trackId == kControlTrack) {
            AssertFail(590);
            return false;
        }
        segmentIndex = m_section.CellAtBar(track, bar, false).segment;
    }
    // For the control track the segment index is a bar index.
    const KepRange cell = trackId == kControlTrack ? bars.GetRange(segmentIndex)
                                                   : m_section.GetSegmentRange(track, segmentIndex);
    // The count-in takes the meter of the bar asked for, or else of the bar in which the cell
    // starts.
    const int meterBar = bar != KEP_NONE ? bar : bars.IndexAt(cell.first);
    const uint16_t meter = bars.GetTimeSig(std::max(0, meterBar));
    const int32_t resolution = m_section.GetTicksPerQuarter();
    const int32_t countInLength = countIn * GetBarTicks(meter, resolution);
    // An edited segment takes the place of the cell, so it must be exactly as long.
    if (override != nullptr && override->GetLength() != cell.last - cell.first) {
        AssertFail(607);
        return false;
    }
    // Three cases: the whole cell, one bar of it, or from a bar to the cell's end. For a cell at
    // 7680 to 15360 and a bar at 11520 to 13440, barFlag gives 11520 to 13440; the bar without the
    // flag gives 11520 to 15360.
    KepRange span = cell;
    if (barFlag)
        span = bars.GetRange(bar);
    else if (bar != KEP_NONE)
        span.first = bars.GetStart(bar);

    std::vector<uint16_t> given;
    if (addTrack)
        given.push_back(trackId);
    std::vector<uint16_t> ids;
    CollectTracks(ids, true, given, true, false, false, metronomeMode, countIn);
    if (ids.empty())
        return false;

    const int n = int(ids.size());
    std::vector<std::unique_ptr<CRynMusicTrack>> compiled(n);
    for (int i = 0; i < n; ++i) {
        // The segment being edited and its state replace only the requested track's own music; the
        // other tracks play what the section holds.
        const bool own = ids[i] == trackId;
        compiled[i] = CompileTrack(ids[i], span.first, span.last, segmentIndex, own ? override : nullptr,
                                   own ? stateOverride : nullptr, tempoPercent, metronomeMode, false);
        if (compiled[i] == nullptr) {
            AssertFail(639);
            compiled[i] = std::make_unique<CRynMusicTrack>();
        }
        // The crop and the first tempo work in section ticks, so both precede the shift. With a
        // span from 7680 and a count-in of 1920 the shift is -5760, which puts the music at 1920
        // and leaves the ticks before it to the clicks.
        compiled[i]->Crop(span.first, span.last, m_cropMode);
        if (ids[i] == kControlTrack && countInLength > 0)
            StartAtFirstTempo(*compiled[i], span.first);
        compiled[i]->ShiftTimes(countInLength - span.first);
        if (ids[i] == kMetronomeTrack && countInLength > 0) {
            AddCountIn(*compiled[i], meter, countIn, metronomeMode);
            AddTimeSig(*compiled[0], meter);
        }
    }
    countInTicks = noLeadIn ? 0 : countInLength;
    int32_t end = span.last - span.first + countInTicks;
    // Only what the count-in lacks is added, so the music starts at the longer of the two: a
    // count-in of 1920 covers a lead-in of 480, while no count-in leaves all 480 to add.
    const int32_t late = !noLeadIn && countInLength < m_leadIn ? m_leadIn - countInLength : 0;
    for (int i = 0; i < n; ++i) {
        compiled[i]->Crop(0, end, 1);
        if (late > 0)
            compiled[i]->ShiftTimes(late);
    }
    countInTicks += late;
    end += late;

    std::vector<CKepMidiTrack> midi(n);
    for (int i = 0; i < n; ++i) {
        CRynMusicTrack& t = *compiled[i];
        // The state goes in after the last shift, or it would move away from tick 0 with the
        // music; the reset uses the end that already includes the lead-in.
        t.InsertState(0, nullptr);
        if (ids[i] != kControlTrack)
            t.InsertResetState(end);
        const uint8_t channel = ChannelOf(ids[i]);
        if (ids[i] == kMetronomeTrack && channel >= 16)
            AssertFail(696);
        t.WriteMidiTrack(midi[i], channel, end, 2);
    }
    // The base tempo is scaled here: 120 at 50 percent starts the stream at 60.
    stream.BuildFromTracks(n, midi.data(), uint16_t(MulDiv(m_tempo, tempoPercent, 100)), m_volume, m_reverb,
                           resolution, 0, KEP_NONE, true, kSpanStream);
    return true;
}

// Puts the events into a temporary segment of the same length as the real one and compiles that in
// its place, so they sound with the control track and state that apply at their position.
bool CRynSectionCompiler::CompileEventPreview(CKepMidiStream& stream, uint16_t trackId, int segmentIndex,
                                              int32_t tick, const CKepEventState* stateOverride,
                                              const CKepEventKernel& event, const CKepEventKernel* second) const
{
    CVrxTraceScope trace(kFileId, 22);
    if (segmentIndex == KEP_NONE || tick == KEP_NONE) {
        AssertFail(753);
        return false;
    }
    const int track = m_section.FindTrack(trackId);
    if (track < 0 || segmentIndex < 0 || segmentIndex >= m_section.GetSegmentCount(track)) {
        AssertFail(755);
        return false;
    }
    const CRynSegmentArray& array = *m_section.GetTrackArray(track);
    // The facade needs a kernel it may change, so it looks at a copy. It is detached once the
    // spread and interval are read, since the kernel is a local it does not own.
    CKepEventKernel own(event);
    CRynSegmentEvent facade;
    facade.AttachKernel(&own);
    int32_t before = 0;
    int32_t spread = 0;
    facade.GetSpread(before, spread);
    const bool interval = facade.HasInterval();
    facade.AttachKernel(nullptr);
    std::unique_ptr<CRynSegment> segment = array.CreateSegment();
    if (segment == nullptr) {
        AssertFail(763);
        return false;
    }
    const KepRange range = m_section.GetSegmentRange(track, segmentIndex);
    segment->SetFillMode(0);
    segment->SetLength(range.last - range.first, m_section.GetTicksPerQuarter());
    // The second event counts only when the first has an interval, and goes in with a duration of
    // 0. The adopted kernel is a copy, so the caller's event keeps its duration.
    if (second != nullptr && interval) {
        CRynSegmentEvent copy;
        copy.AdoptKernel(new CKepEventKernel(*second));
        copy.SetDuration(0);
        segment->Insert(tick, copy.GetOwnedKernel(), false);
    }
    segment->Insert(tick, &event, false);

    // The tick is relative to the segment; from here on the section's ticks count. A segment at
    // 7680 and a tick of 240 give 7920, and the tracks are compiled over 7920 to 7921.
    const int32_t sectionTick = range.first + tick;
    if (sectionTick < 0 || sectionTick >= m_section.GetLength()) {
        AssertFail(755);
        return false;
    }
    std::unique_ptr<CRynMusicTrack> control
        = CompileTrack(kControlTrack, sectionTick, sectionTick + 1, KEP_NONE, nullptr, nullptr, 100, 0, false);
    std::unique_ptr<CRynMusicTrack> notes = CompileTrack(trackId, sectionTick, sectionTick + 1, segmentIndex,
                                                         segment.get(), stateOverride, 100, 0, false);
    segment.reset();
    if (control == nullptr)
        control = std::make_unique<CRynMusicTrack>();
    if (notes == nullptr)
        notes = std::make_unique<CRynMusicTrack>();
    // Moves the event's position to tick 0; a position of 0 is there already.
    if (sectionTick > 0) {
        control->ShiftTimes(-sectionTick);
        notes->ShiftTimes(-sectionTick);
    }
    // The tracks are not cropped, so an event may lie ahead of the position, at a negative tick.
    // Starting from 0 means that only such early events change the shift.
    int32_t earliest = 0;
    if (!control->IsEmpty())
        earliest = std::min(earliest, control->GetFirstTime());
    if (!notes->IsEmpty())
        earliest = std::min(earliest, notes->GetFirstTime());
    int32_t soundEnd = spread;
    // Both tracks move by the same amount to stay aligned. With an earliest event at -30 and a
    // lead-in of 480 the shift is 510: the early event lands at 480 and the position at 510.
    if (earliest < m_leadIn) {
        control->ShiftTimes(m_leadIn - earliest);
        notes->ShiftTimes(m_leadIn - earliest);
        soundEnd += m_leadIn - earliest;
    }
    control->InsertState(0, nullptr);
    notes->InsertState(0, nullptr);
    // The reset waits for the later of the event's spread and the last compiled event, so that it
    // does not come in the middle of the sound.
    notes->InsertResetState(std::max(soundEnd, notes->IsEmpty() ? 0 : notes->GetLastTime()));
    std::vector<CKepMidiTrack> midi(2);
    control->WriteMidiTrack(midi[0], 128, KEP_NONE, 1);
    notes->WriteMidiTrack(midi[1], ChannelOf(trackId), KEP_NONE, 1);
    stream.BuildFromTracks(2, midi.data(), m_tempo, m_volume, m_reverb, m_section.GetTicksPerQuarter(), 0,
                           KEP_NONE, true, kPreviewStream);
    return true;
}

// Returns null for a bad bar range and also when CompileTrack gives nothing; unlike the stream
// builders it puts no empty track in its place, so callers must test the result.
std::unique_ptr<CRynMusicTrack> CRynSectionCompiler::CompileTrackBars(uint16_t trackId, int firstBar,
                                                                      int lastBar) const
{
    CVrxTraceScope trace(kFileId, 23);
    const CRynControlArray& bars = m_section.GetBarArray();
    if (firstBar < 0 || firstBar > lastBar || lastBar >= bars.GetCount()) {
        AssertFail(852);
        return nullptr;
    }
    const KepRange span = bars.GetSpan(firstBar, lastBar);
    std::unique_ptr<CRynMusicTrack> track
        = CompileTrack(trackId, span.first, span.last, KEP_NONE, nullptr, nullptr, 100, 0, true);
    // Notation counts from the first bar asked for: a span that starts at 7680 moves back by 7680.
    if (track != nullptr)
        track->ShiftTimes(-span.first);
    return track;
}
