/*
 * Renders a range of bars into named MIDI tracks for a file and folds the master volume into the
 * tracks' own levels. One list of track ids drives both the export and the names shown before it,
 * so ids, names and compiled tracks share their indexes, with the control track expected at index
 * 0. A track is compiled and cropped in section ticks, transposed, shifted to file ticks and
 * repeated; the set is then cropped to the end and given its initial state at tick 0. The level
 * merge comes after that, because it reads events at their final ticks.
 */
#include "music/compiler/RynSectionCompiler.h"

#include "common/VrxTrace.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynExportSettings.h"
#include "music/song/RynSection.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2321;
}  // namespace

namespace {

// Inserts an event that carries two words, the value and its base, at the tick given; the repeats
// use it to restate tempo and master volume.
void AppendPair(CRynMusicTrack& track, int32_t tick, uint32_t kind, uint16_t value, uint16_t base)
{
    CVrxTraceScope trace(kFileId, 15);
    CKepEventKernel e;
    e.SetType(kind);
    e.SetWord(0, value);
    e.SetWord(1, base);
    track.Insert(tick, &e, false);
}

// The music moved by some semitones is in a key moved as far: the key the control track starts
// in and every key change it holds follow the notes, so the file says the key it sounds in.
void TransposeKeySignatures(CRynMusicTrack& track, int32_t semitones)
{
    CVrxTraceScope trace(kFileId, 28);
    for (int i = 0; i < track.GetCount(); ++i) {
        CKepEventKernel& event = *track.GetEvent(i);
        if (event.GetType() == RYN_MUSIC_KEY_SIG && event.GetWord(0) != 0)
            event.SetWord(0, TransposeKey(event.GetWord(0), semitones));
    }
    const CKepEventState* initial = track.GetInitialState();
    // A section without a key of its own (0) has none to move.
    if (initial == nullptr || initial->GetWord(RYN_MUSIC_KEY_SIG, 0) == 0)
        return;
    // The track hands out its initial state as const, so a copy is changed and set back in its
    // place.
    CKepEventState moved(*initial);
    CKepEventKernel* key = moved.Find(RYN_MUSIC_KEY_SIG);
    key->SetWord(0, TransposeKey(key->GetWord(0), semitones));
    track.SetInitialState(&moved);
}

} // namespace

std::vector<CKepMidiTrack> CRynSectionCompiler::CompileExport(std::vector<std::string>& names, int32_t& endTick,
                                                              const RynExportOptions& options, int firstBar,
                                                              int lastBar, int32_t transpose) const
{
    CVrxTraceScope trace(kFileId, 16);
    names.clear();
    endTick = 0;
    const CRynControlArray& bars = m_section.GetBarArray();
    // Both bars are inclusive. A bad range yields no tracks, with names already emptied and
    // endTick at 0.
    if (firstBar < 0 || firstBar > lastBar || lastBar >= bars.GetCount()) {
        AssertFail(194);
        return {};
    }
    const uint16_t meter = m_section.GetMeter();
    const int32_t resolution = m_section.GetTicksPerQuarter();
    // ExportTrackIds clamps the count-off the same way; the two must agree, or the tracks
    // collected would not match the count-in length worked out here.
    const int32_t countIn = std::clamp(options.countOff, 0, 2);
    const int32_t h = countIn * GetBarTicks(meter, resolution);
    const KepRange span = bars.GetSpan(firstBar, lastBar);
    const int32_t a = span.first;
    const int32_t e = span.last;
    const int32_t length = e - a;

    const int repeats = options.trimSpan ? std::clamp(options.loopCount, 1, 99) : 1;
    const int pickupBars = m_section.GetDescriptor().pickupBars;
    // The first tick after the pickup bars, or 0 when there is no pickup or it would fill the
    // whole section.
    const int32_t b = pickupBars > 0 && pickupBars < bars.GetCount() ? bars.GetStart(pickupBars) : 0;
    const bool pickupInside = a < b && b < e;
    // Repeats start after the pickup when the span contains it. With a = 0, b = 1920 and e = 9600,
    // the first pass lasts 9600 ticks and a repeat 7680, so three passes without a count-in end at
    // 9600 + 2 * 7680 = 24960.
    const int32_t s = pickupInside ? b : a;
    int32_t end = h + m_section.GetLength();
    if (options.trimSpan)
        end = h + length + (e - s) * (repeats - 1);
    // The bar whose tempo and volume factors the repeats restart with. Factors are in millionths:
    // a tempo of 120 with a factor of 1250000 gives 150.
    const int repeatBar = pickupInside ? pickupBars : firstBar;
    // Held within what the events carry: a tempo is never nothing, and neither wraps round.
    const uint16_t repeatTempo =
        uint16_t(std::clamp(MulDiv(m_tempo, bars.GetFactorAt(true, repeatBar), 1000000), 1, 0xFFFF));
    const uint16_t repeatVolume =
        uint16_t(std::clamp(MulDiv(m_volume, bars.GetFactorAt(false, repeatBar), 1000000), 0, 0xFFFF));
    // With a looping pickup the repeats keep the pickup's events too. They are still placed
    // relative to s, so they land ahead of the repeat's start, over the end of the pass before it:
    // in the example above, ticks 0 to 1920 land at 7680 to 9600.
    const int32_t cropStart = pickupInside && !m_pickupLoop ? b : a;

    const std::vector<uint16_t> ids = ExportTrackIds(options);
    if (ids.empty())
        return {};

    const int n = int(ids.size());
    std::vector<std::unique_ptr<CRynMusicTrack>> compiled(n);
    std::vector<std::unique_ptr<CRynMusicTrack>> output(n);
    for (int i = 0; i < n; ++i) {
        const uint16_t id = ids[i];
        compiled[i] = CompileTrack(id, a, e, KEP_NONE, nullptr, nullptr, 100, options.metronome ? 2 : 0, false);
        // An empty track stands in for one that failed, so that the indexes of ids, output and
        // MIDI tracks stay in step.
        if (compiled[i] == nullptr) {
            AssertFail(242);
            compiled[i] = std::make_unique<CRynMusicTrack>();
        }
        CRynMusicTrack& track = *compiled[i];
        track.Crop(a, e, m_cropMode);
        // Has to come before the shift, since a is a section tick.
        if (id == kControlTrack && h > 0)
            StartAtFirstTempo(track, a);
        if (transpose != 0 && IsTransposed(id))
            track.Transpose(transpose);
        if (transpose != 0 && id == kControlTrack)
            TransposeKeySignatures(track, transpose);
        // A trimmed span starts right after the count-in; otherwise the music keeps its place in
        // the section and only the count-in is added.
        const int32_t shift = options.trimSpan ? h - a : h;
        if (repeats == 1) {
            // A single pass needs no second copy of the events: the compiled track moves.
            track.ShiftTimes(shift);
            output[i] = std::move(compiled[i]);
        } else {
            // The first pass is a copy, because the compiled track is cropped again below and
            // serves as the source of the repeats.
            output[i] = std::make_unique<CRynMusicTrack>();
            output[i]->InsertRange(track, KEP_NONE, KEP_NONE, shift);
        }
        CRynMusicTrack& out = *output[i];
        if (repeats > 1) {
            track.Crop(cropStart, KEP_NONE, m_cropMode);
            for (int k = 1; k < repeats; ++k) {
                // Start of repeat k in file ticks. In the example above, k = 1 gives 9600 and k =
                // 2 gives 17280; the offset repeatStart - s then moves an event at tick 1920 to
                // 9600 and 17280.
                const int32_t repeatStart = (e - s) * (k - 1) + length + h;
                out.InsertRange(track, KEP_NONE, KEP_NONE, repeatStart - s);
                // The pass before may have ended at another tempo or volume, so a repeat states
                // its own at its first tick.
                if (id == kControlTrack) {
                    AppendPair(out, repeatStart, RYN_MUSIC_TEMPO, repeatTempo, repeatTempo);
                    AppendPair(out, repeatStart, RYN_MUSIC_MASTER_VOLUME, repeatVolume, repeatVolume);
                }
            }
        }
        if (id == kMetronomeTrack && h > 0) {
            AddCountIn(out, meter, countIn, options.metronome ? 2 : 0);
            // When there are repeats, the state inserted at tick 0 below is read from the compiled
            // track and not from the output, so the metronome set-up has to be there as well.
            if (compiled[i] != nullptr)
                compiled[i]->SetInitialState(&m_metronome.state);
            // Relies on the control track being first in the list: its output is already built
            // when the metronome's turn comes.
            AddTimeSig(*output[0], meter);
        }
    }
    // Tops the count-in up to the lead-in: with no count-in and a lead-in of 480, everything moves
    // 480 ticks later. The crop comes first because end does not yet include this shift, and the
    // state goes in last so that it stays at tick 0, ahead of the shifted music.
    const int32_t late = h < m_leadIn ? m_leadIn - h : 0;
    for (int i = 0; i < n; ++i) {
        output[i]->Crop(0, end, 1);
        if (late > 0)
            output[i]->ShiftTimes(late);
        // With a single pass the compiled track was moved into output and its slot is null, so the
        // output holds its own initial state.
        const CRynMusicTrack& source = compiled[i] != nullptr ? *compiled[i] : *output[i];
        output[i]->InsertState(0, source.GetInitialState());
    }
    end += late;
    compiled.clear();
    if (options.masterVolume != 0)
        MergeLevels(output, options.masterVolume);

    std::vector<CKepMidiTrack> midi(n);
    for (int i = 0; i < n; ++i) {
        const uint16_t id = ids[i];
        if (id == kMetronomeTrack && m_metronomeChannel >= 16)
            AssertFail(315);
        names.push_back(ExportTrackName(id));
        output[i]->WriteMidiTrack(midi[i], ChannelOf(id), end, 0);
    }
    endTick = end;
    return midi;
}

std::vector<uint16_t> CRynSectionCompiler::ExportTrackIds(const RynExportOptions& options) const
{
    CVrxTraceScope trace(kFileId, 17);
    std::vector<uint16_t> ids;
    // Lyrics need both the option and type 1. No tracks are given by the caller, and the control
    // track is asked for.
    CollectTracks(ids, false, {}, true, options.lyricsTrack && options.type == 1, options.muteTracks,
                  options.metronome ? 2 : 0, std::clamp(options.countOff, 0, 2));
    return ids;
}

std::string CRynSectionCompiler::ExportTrackName(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (trackId == kControlTrack)
        return KepLoadString(kControlName);
    if (trackId == kMetronomeTrack)
        return KepLoadString(kMetronomeName);
    const RynPartRecord* part = Part(trackId);
    // An id without a part record still gets an entry, an empty name, so the list keeps its
    // length.
    return part != nullptr ? part->name : std::string();
}

std::vector<std::string> CRynSectionCompiler::ExportTrackNames(const CRynSection& section,
                                                               const RynExportOptions& options)
{
    CVrxTraceScope trace(kFileId, 19);
    // This compiler only collects ids and looks up names; nothing is rendered with the zero tempo
    // and volume.
    const CRynSectionCompiler compiler(section, 0, 0, 0, 16, 0, 0, 0, false);
    std::vector<std::string> names;
    for (const uint16_t id : compiler.ExportTrackIds(options))
        names.push_back(compiler.ExportTrackName(id));
    return names;
}

// Walks the control track's master volumes and a track's levels in time order, like a merge of two
// sorted lists, and writes their product at each change of either. A track without level events
// gets one per master volume event.
void CRynSectionCompiler::MergeLevels(std::vector<std::unique_ptr<CRynMusicTrack>>& tracks, uint16_t mode)
{
    CVrxTraceScope trace(kFileId, 20);
    if (mode != 1 && mode != 2) {
        AssertFail(1150);
        return;
    }
    if (tracks.empty() || tracks[0] == nullptr)
        return;
    const uint32_t levelKind = mode == 1 ? RYN_MUSIC_EXPRESSION : RYN_MUSIC_CHAN_VOLUME;
    CRynMusicTrack& control = *tracks[0];
    for (size_t t = 1; t < tracks.size(); ++t) {
        if (tracks[t] == nullptr)
            continue;
        CRynMusicTrack& track = *tracks[t];
        // Both start at full, 0x3FFF, until the first event of their kind. A level of 12000 under
        // a master of 8192 becomes 12000 * 8192 / 16383, about 6000.
        int32_t master = 0x3FFF;
        int32_t level = 0x3FFF;
        int m = control.FindType(RYN_MUSIC_MASTER_VOLUME, 0, true);
        int l = track.FindType(levelKind, 0, true);
        CKepEventKernel record;
        while (m >= 0 || l >= 0) {
            // Events on the same tick are both taken in one step, so the pair gives a single
            // merged level and not two.
            const bool takeLevel = l >= 0 && (m < 0 || track.GetTime(l) <= control.GetTime(m));
            const bool takeMaster = m >= 0 && (l < 0 || control.GetTime(m) <= track.GetTime(l));
            int32_t masterTime = 0;
            if (takeMaster) {
                master = control.GetEvent(m)->GetWord(0);
                masterTime = control.GetTime(m);
                m = control.FindType(RYN_MUSIC_MASTER_VOLUME, m + 1, true);
            }
            if (takeLevel)
                level = track.GetEvent(l)->GetWord(0);
            // A master volume above full (a volume change of a song written elsewhere) holds
            // the level at full: a 14-bit controller cannot carry more.
            const int32_t merged = std::min(MulDiv(level, master, 0x3FFF), 0x3FFF);
            record.SetType(levelKind);
            record.SetLong(0, merged);
            if (takeLevel) {
                track.SetAt(l, &record);
                l = track.FindType(levelKind, l + 1, true);
            } else {
                // Insert returns the index of the new event. If that is at or before the pending
                // level event, the pending one has moved up by one: with l = 5 and an insert at 3,
                // it is now at 6. Without this the loop would lose its place and could merge a
                // level twice.
                const int at = track.Insert(masterTime, &record, false);
                if (l >= 0 && at <= l)
                    ++l;
            }
        }
    }
    const int first = control.FindType(RYN_MUSIC_MASTER_VOLUME, 0, true);
    if (first < 0)
        return;
    const int32_t firstTime = control.GetTime(first);
    // The master volume now lives in the tracks' levels, so leaving its events would apply it
    // twice. A single full one replaces them at the tick of the first.
    control.RemoveType(RYN_MUSIC_MASTER_VOLUME);
    CKepEventKernel full;
    full.SetType(RYN_MUSIC_MASTER_VOLUME);
    full.SetWord(0, 0x3FFF);
    full.SetWord(1, 0x3FFF);
    control.Insert(firstTime, &full, true);
}
