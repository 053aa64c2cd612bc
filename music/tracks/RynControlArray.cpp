/*
 * Holds one cell per bar with its time signature and, where present, a tempo change, a volume
 * change and a section marker. SetTimeSigs lays out the bars, and ImportEvents fills them from a
 * flat event list; the later edits swap changed copies of cells into the array. Changes are stored
 * as factors in millionths of a base value, so 1000000 means the base itself. A change has mode 0
 * for a jump, 1 for a slide from the factor in force, or 2 for a jump followed by a slide. The map
 * and curve builders walk the bars in order and carry the value in force along.
 */
#include "music/tracks/RynControlArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepTempoArray.h"
#include "framework/foundation/KepValueArray.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tracks/RynMarkerIndex.h"
#include "platform/resources/KepResources.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint16_t kFileId = 2142;
// "(pickup)" and "(main)": the labels of the unmarked first bars in the marker index.
constexpr uint32_t kPickupLabel = 10359;
constexpr uint32_t kMainLabel = 10360;

// The factor a change leaves in force: its end factor, else its start factor.
int32_t FactorLeft(const CKepEventKernel& change) {
    CVrxTraceScope trace(kFileId, 15);
    // A jump is stored with KEP_NONE as its end, so a jump to 900000 leaves 900000, while a slide
    // ending at 500000 leaves 500000.
    const int32_t end = change.GetLong(2);
    return end == KEP_NONE ? change.GetLong(1) : end;
}

// A section marker with these values.
CKepEventKernel RemakeMarker(uint8_t substyle, uint16_t key, int32_t newLine,
                             const std::string& label) {
    CVrxTraceScope trace(kFileId, 16);
    CRynSegmentEvent builder;
    // Returned by value, because the builder that supplies the event ends with this function.
    return *builder.MakeSectionMarker(substyle, key, newLine, label);
}
}  // namespace

void CRynControlArray::InsertSegments(int32_t tick, bool, int32_t count, uint16_t timeSig, int32_t resolution, bool,
                                      bool) {
    CVrxTraceScope trace(kFileId, 1);
    const int32_t barLength = GetBarTicks(timeSig, resolution);
    // Bad arguments are ignored without a failed check. The length test runs in 64 bits, so the
    // product cannot overflow before it is compared with the room left below INT32_MAX.
    if (count <= 0 || count > kMaxCells || barLength <= 0 || tick < 0 || tick > GetTotalLength() ||
        int64_t(barLength) * count > INT32_MAX - int64_t(GetTotalLength()))
        return;
    // A tick at the very end lies in no bar, so it is turned into an append.
    const int index = tick == GetTotalLength() ? GetCount() : IndexAt(tick, true);
    if (index == KEP_NONE) {
        AssertFail(379);
        return;
    }
    auto cell = CreateSegment();
    cell->SetLength(barLength, resolution);
    CRynSegmentEvent builder;
    // The new bars start with their time signature alone, so the tempo, volume and key in force
    // simply run on through them.
    cell->Insert(0, builder.MakeTimeSig(timeSig), false);
    for (int32_t i = 0; i < count; ++i)
        InsertAt(index + i, *cell);
}

// Gives null for a cell of another class, which the editing methods report as a failed check.
CRynControlSegment* CRynControlArray::GetControlSegment(int bar) const {
    CVrxTraceScope trace(kFileId, 17);
    return dynamic_cast<CRynControlSegment*>(GetAt(bar));
}

namespace {
const CKepEventKernel* FindKind(const CRynSegment& cell, uint32_t kind) {
    CVrxTraceScope trace(kFileId, 18);
    const int index = cell.FindType(kind, 0, true);
    return index == KEP_NONE ? nullptr : cell.GetEvent(index);
}
}  // namespace

uint16_t CRynControlArray::GetTimeSig(int bar) const {
    CVrxTraceScope trace(kFileId, 19);
    const CKepEventKernel* event = FindKind(*GetAt(bar), CRynControlSegment::kTimeSig);
    return event != nullptr ? event->GetWord(0) : 0;
}

int32_t CRynControlArray::GetEighthCount(int bar) const {
    CVrxTraceScope trace(kFileId, 20);
    return GetAt(bar)->GetEighthCount();
}

const CKepEventKernel* CRynControlArray::GetFactorEvent(bool tempo, int bar) const {
    CVrxTraceScope trace(kFileId, 21);
    return FindKind(*GetAt(bar), tempo ? CRynControlSegment::kTempoChange : CRynControlSegment::kVolumeChange);
}

// Looks at the bars before the given one and leaves out its own change. With changes in bars 2 and
// 5, bar 5 answers with what bar 2 left and bar 6 with what bar 5 left. A bar past the end is
// treated as the end of the track.
int32_t CRynControlArray::GetFactorAt(bool tempo, int bar) const {
    CVrxTraceScope trace(kFileId, 22);
    for (int i = std::min(bar, GetCount()) - 1; i >= 0; --i) {
        if (const CKepEventKernel* change = GetFactorEvent(tempo, i))
            return FactorLeft(*change);
    }
    return kUnchanged;
}

bool CRynControlArray::HasFactorChanges(bool tempo, bool volume) const {
    CVrxTraceScope trace(kFileId, 23);
    uint32_t kinds[2];
    int count = 0;
    if (tempo)
        kinds[count++] = CRynControlSegment::kTempoChange;
    if (volume)
        kinds[count++] = CRynControlSegment::kVolumeChange;
    // With neither kind asked for, the answer is false without a search.
    return count > 0 && FindFirstWithKinds(kinds, count) != KEP_NONE;
}

const CKepEventKernel* CRynControlArray::GetMarkerEvent(int bar) const {
    CVrxTraceScope trace(kFileId, 24);
    return FindKind(*GetAt(bar), CRynControlSegment::kSectionMarker);
}

// This and the next getters return 0 or an empty text when the bar has no marker, so callers can't
// tell a missing marker from one with that field unset.
uint8_t CRynControlArray::GetMarkerSubstyle(int bar) const {
    CVrxTraceScope trace(kFileId, 25);
    const CKepEventKernel* marker = GetMarkerEvent(bar);
    return marker != nullptr ? marker->GetByte(0) : 0;
}

uint16_t CRynControlArray::GetMarkerKey(int bar) const {
    CVrxTraceScope trace(kFileId, 26);
    const CKepEventKernel* marker = GetMarkerEvent(bar);
    return marker != nullptr ? marker->GetWord(1) : 0;
}

int32_t CRynControlArray::GetMarkerNewLine(int bar) const {
    CVrxTraceScope trace(kFileId, 27);
    const CKepEventKernel* marker = GetMarkerEvent(bar);
    return marker != nullptr ? marker->GetLong(2) : 0;
}

std::string CRynControlArray::GetMarkerLabel(int bar) const {
    CVrxTraceScope trace(kFileId, 28);
    const CKepEventKernel* marker = GetMarkerEvent(bar);
    return marker != nullptr ? marker->GetDataString() : std::string();
}

uint16_t CRynControlArray::GetKeyBefore(int bar, uint16_t defaultKey) const {
    CVrxTraceScope trace(kFileId, 12);
    // The bar count itself is accepted and asks for the key in force at the end of the track.
    if (bar < 0 || bar > GetCount()) {
        AssertFail(331);
        return defaultKey;
    }
    for (int i = bar - 1; i >= 0; --i) {
        // Key 0 means that a marker sets no key, so the search goes on past it.
        const uint16_t key = GetMarkerKey(i);
        if (key != 0)
            return key;
    }
    return defaultKey;
}

// Replaces one kind of event in a bar by way of a copy of the cell. ClearSubstyles passes a null
// record when nothing of the marker is worth keeping.
void CRynControlArray::SetCellEvent(int bar, uint32_t kind, const CKepEventKernel* record) {
    CVrxTraceScope trace(kFileId, 2);
    const CRynControlSegment* cell = GetControlSegment(bar);
    if (cell == nullptr) {
        AssertFail(331);
        return;
    }
    auto copy = CreateSegment();
    copy->Copy(*cell, true);
    static_cast<CRynControlSegment*>(copy.get())->ReplaceEvent(kind, record);
    SetAt(bar, *copy);
}

// Brings another cell's events into a bar. With byKind, just the kinds that the other cell holds
// are replaced and the rest of the bar stays; without it, the bar's earlier changes and marker
// give way as a whole.
void CRynControlArray::MergeCellEvents(int bar, const CRynSegment& control, bool byKind) {
    CVrxTraceScope trace(kFileId, 3);
    const CRynControlSegment* cell = bar >= 0 && bar < GetCount() ? GetControlSegment(bar) : nullptr;
    if (cell == nullptr || dynamic_cast<const CRynControlSegment*>(&control) == nullptr) {
        AssertFail(332);
        return;
    }
    auto copy = CreateSegment();
    copy->Copy(*cell, true);
    if (!byKind)
        copy->RemoveRangeOfType(KEP_NONE, KEP_NONE, CRynControlSegment::kTimeSig, true);
    for (int k = 0; k < control.GetCount(); ++k) {
        const uint32_t kind = control.GetTypeAt(k);
        // The incoming time signature is left out, as the bar's length was set to fit its own.
        if (kind == CRynControlSegment::kTimeSig)
            continue;
        // Removal runs before each insert, so if the other cell holds two events of a kind, the
        // later one remains.
        if (byKind)
            copy->RemoveType(kind);
        copy->Insert(0, control.GetEvent(k), false);
    }
    SetAt(bar, *copy);
}

void CRynControlArray::ClearSubstyles() {
    CVrxTraceScope trace(kFileId, 4);
    for (int bar = 0; bar < GetCount(); ++bar) {
        const CKepEventKernel* marker = GetMarkerEvent(bar);
        if (marker == nullptr || marker->GetByte(0) == 0)
            continue;
        // The fields are read before SetCellEvent runs, as that call replaces the cell the marker
        // belongs to.
        const uint16_t key = marker->GetWord(1);
        const int32_t newLine = marker->GetLong(2);
        const std::string label = marker->GetDataString();
        // A marker may also carry a key, a new line or a label, so it is rebuilt with substyle 0
        // while any of these is set.
        if (key != 0 || newLine != 0 || !label.empty()) {
            const CKepEventKernel remade = RemakeMarker(0, key, newLine, label);
            SetCellEvent(bar, CRynControlSegment::kSectionMarker, &remade);
        } else {
            SetCellEvent(bar, CRynControlSegment::kSectionMarker, nullptr);
        }
    }
}

// Transposes the keys in a span of bars without changing the key heard outside it. For bars 2-3
// with a key set in bar 0 alone, bar 4 first receives that key as its own, then bar 2 receives the
// transposed one and bar 3 follows it.
void CRynControlArray::TransposeKeys(int first, int last, int32_t semitones, uint16_t defaultKey) {
    CVrxTraceScope trace(kFileId, 5);
    if (first < 0 || last >= GetCount() || last < first) {
        AssertFail(331);
        return;
    }
    // Changes the key alone: substyle, new line and label are carried over from an existing
    // marker, or left unset in a new one.
    const auto setKey = [this](int bar, uint16_t key) {
        const CKepEventKernel* marker = GetMarkerEvent(bar);
        const CKepEventKernel remade =
            RemakeMarker(marker ? marker->GetByte(0) : 0, key, marker ? marker->GetLong(2) : 0,
                         marker ? marker->GetDataString() : std::string());
        SetCellEvent(bar, CRynControlSegment::kSectionMarker, &remade);
    };
    // The bar after the span has to be settled before the loop, since GetKeyBefore would otherwise
    // find the transposed key there.
    const bool toEnd = last == GetCount() - 1;
    // The key after the span stays as it was: a bar with a key of its own keeps it.
    if (!toEnd && GetMarkerKey(last + 1) == 0)
        setKey(last + 1, GetKeyBefore(last + 1, defaultKey));
    for (int bar = first; bar <= last; ++bar) {
        uint16_t key = GetMarkerKey(bar);
        if (key == 0) {
            // Later bars without a key of their own inherit from the first bar of the span and
            // need no marker.
            if (bar != first)
                continue;
            // When the whole track is transposed, a first bar without a key is left bare, so the
            // default key is not written into a marker here.
            if (bar == 0 && toEnd)
                continue;
            // Inside the track the first bar takes up the inherited key, so that there is
            // something to transpose; with no key known at all it is left alone.
            key = GetKeyBefore(first, defaultKey);
            if (key == 0)
                continue;
        }
        setKey(bar, TransposeKey(key, semitones));
    }
}

int32_t CRynControlArray::PickAlignedTick(int32_t tick, int32_t length, int32_t offset, int32_t beat) const {
    CVrxTraceScope trace(kFileId, 29);
    return ChooseSplitPoint(tick, length, offset, beat);
}

// Chooses whether the plain part of a split duration comes first or last, by which split point
// falls on the coarsest grid. With start 0, duration 1440, plain 480 and quarter 480, the
// candidates are 480 and 960; the grid of 960 rejects the first and accepts the second, so 960 is
// returned. On the same grid the plain-first point wins.
int32_t CRynControlArray::ChooseSplitPoint(int32_t start, int32_t duration, int32_t plain, int32_t quarter) {
    CVrxTraceScope trace(kFileId, 31);
    const int32_t plainFirst = start + plain;
    const int32_t plainLast = start + duration - plain;
    for (const int32_t grid : {2 * quarter, quarter, quarter / 2, quarter / 4, quarter / 8, quarter / 16, quarter / 32}) {
        // A grid of 0 divides nothing; the finer grids of very short beats are skipped.
        if (grid <= 0)
            continue;
        if (plainFirst % grid == 0)
            return plainFirst;
        if (plainLast % grid == 0)
            return plainLast;
    }
    // Neither point lies on a grid, so the plain part goes first.
    return plainFirst;
}

void CRynControlArray::SetTimeSigs(const CRynTimeSigArray& timeline) {
    CVrxTraceScope trace(kFileId, 6);
    // The old bars go with all their changes and markers; only the meters come back from the
    // timeline.
    RemoveAll();
    const int32_t resolution = timeline.GetResolution();
    CRynSegmentEvent builder;
    for (int32_t bar = 0; bar < timeline.GetBarCount(); ++bar) {
        const uint16_t timeSig = timeline.GetTimeSig(bar);
        auto cell = CreateSegment();
        // The cell's length follows from its meter, so bars of different meters get different
        // lengths.
        cell->SetLength(GetBarTicks(timeSig, resolution), resolution);
        cell->Insert(0, builder.MakeTimeSig(timeSig), false);
        InsertOwned(GetCount(), std::move(cell));
    }
}

void CRynControlArray::FillTimeSigArray(CRynTimeSigArray& timeline, int32_t resolution) const {
    CVrxTraceScope trace(kFileId, 30);
    // The reset comes first because bars are appended one at a time, each with its own meter.
    timeline.Reset(resolution);
    for (int bar = 0; bar < GetCount(); ++bar)
        timeline.AppendBars(GetTimeSig(bar), 1);
}

void CRynControlArray::BuildTempoMap(CKepTempoArray& map, int32_t resolution, int32_t baseTempo, int32_t step) const {
    CVrxTraceScope trace(kFileId, 7);
    if (baseTempo <= 0 || resolution <= 0) {
        AssertFail(836);
        return;
    }
    // The map takes the reciprocal of the tempo: a base of 1200 gives 600000000 / 1200 = 500000,
    // and a faster tempo gives a smaller number. The positive base checked above keeps this
    // division valid.
    map.Init(resolution, 600000000 / baseTempo);
    // Tracks the tempo in force, which is where a mode 1 slide begins.
    int32_t current = baseTempo;
    for (int bar = 0; bar < GetCount(); ++bar) {
        const int32_t start = GetStart(bar);
        const int32_t length = GetLength(bar);
        const CKepEventKernel* change = GetFactorEvent(true, bar);
        if (change == nullptr)
            continue;
        const int mode = change->GetByte(0);
        int32_t target = 0;
        if (mode == 0 || mode == 2) {
            // Factors apply to the base tempo and not to the current one, so successive changes do
            // not multiply up.
            const int32_t jump = MulDiv(baseTempo, change->GetLong(1), 1000000);
            if (jump > 0) {
                map.AddPoint(start, 600000000 / jump);
                current = jump;
            }
        }
        if (mode == 1 || mode == 2)
            target = MulDiv(baseTempo, change->GetLong(2), 1000000);
        else if (mode != 0)
            AssertFail(836);
        // The target stays 0 for a plain jump and for an unknown mode, so neither starts a slide.
        if (target > 0) {
            // A slide is drawn as n equal steps, at least one even when the bar is shorter than
            // step or step is 0. A 1920 tick bar with step 480 gets 4 points; from 1200 to 1000
            // they are 1150, 1100, 1050 and 1000.
            const int32_t n = std::max(1, step > 0 ? length / step : 1);
            for (int32_t k = 1; k <= n; ++k) {
                const int32_t tempo = current + MulDiv(k, target - current, n);
                if (tempo > 0)
                    map.AddPoint(start + MulDiv(k, length, n) - 1, 600000000 / tempo);
            }
            // The exact target is carried on, so later slides do not start from a rounded step.
            current = target;
        }
    }
    map.Finish(GetTotalLength());
}

// Turns the tempo or volume changes into curve points in millionths. Unlike the tempo map it
// leaves slides as two end points and does not step them.
void CRynControlArray::BuildFactorCurve(CKepValueArray& curve, bool tempo) const {
    CVrxTraceScope trace(kFileId, 8);
    curve.RemoveAll();
    int32_t factor = kUnchanged;
    for (int bar = 0; bar < GetCount(); ++bar) {
        const int32_t p = GetStart(bar);
        const int32_t length = GetLength(bar);
        const CKepEventKernel* change = GetFactorEvent(tempo, bar);
        if (change == nullptr) {
            // Gives the curve a point at tick 0 even if the first change comes later.
            if (bar == 0)
                curve.SetPoint(0, kUnchanged);
            continue;
        }
        switch (change->GetByte(0)) {
        case 0:
            // Repeating the old factor one tick earlier keeps the step sharp. A jump from 1000000
            // to 800000 at tick 1920 gives 1000000 at 1919 and 800000 at 1920; at tick 0 there is
            // no earlier tick to hold.
            if (p > 0)
                curve.SetPoint(p - 1, factor);
            factor = change->GetLong(1);
            curve.SetPoint(p, factor);
            break;
        case 1:
            // A slide starts from the factor in force, so that value is pinned at the bar's first
            // tick and the end factor at its last.
            curve.SetPoint(p, factor);
            curve.SetPoint(p + length - 1, change->GetLong(2));
            factor = change->GetLong(2);
            break;
        case 2:
            // A jump and a slide in one bar: the old factor is held up to the bar, then the bar
            // runs from its own start factor to its end factor.
            if (p > 0)
                curve.SetPoint(p - 1, factor);
            curve.SetPoint(p, change->GetLong(1));
            curve.SetPoint(p + length - 1, change->GetLong(2));
            factor = change->GetLong(2);
            break;
        default:
            AssertFail(927);
            break;
        }
    }
}

void CRynControlArray::BuildMarkerIndex(CRynMarkerIndex& index, int32_t pickupBars) const {
    CVrxTraceScope trace(kFileId, 9);
    index.RemoveAll();
    for (int bar = 0; bar < GetCount(); ++bar) {
        std::string label = GetMarkerLabel(bar);
        // Unlabelled bars are listed just where a part begins. With 2 pickup bars, bar 0 gets the
        // pickup label and bar 2 the main one; with none, bar 0 gets the main label. A label of
        // the bar's own goes before either.
        if (label.empty()) {
            if (bar == 0)
                label = KepLoadString(pickupBars > 0 ? kPickupLabel : kMainLabel);
            else if (bar == pickupBars)
                label = KepLoadString(kMainLabel);
            else
                continue;
        }
        index.Add(bar, label);
    }
}

// Rebuilds the track from a flat event list and returns how many events it could not place; these
// also go to the sink if there is one. A first pass finds the base values, a second sorts the
// events into bars and turns each bar's tempo and volume into factors of the base.
int CRynControlArray::ImportEvents(CKepEventState& state, const CKepEventArray& events, const CRynTimeSigArray& timeline,
                                   CKepEventArray* sink) {
    CVrxTraceScope trace(kFileId, 10);
    SetTimeSigs(timeline);
    uint16_t baseKey = 0;
    int32_t baseVolume = 0;
    int32_t baseTempo = 0;
    bool haveKey = false;
    bool haveTempo = false;
    for (int i = 0; i < events.GetCount(); ++i) {
        const CKepEventKernel& e = *events.GetEvent(i);
        if (e.GetType() == RYN_MUSIC_KEY_SIG && !haveKey) {
            baseKey = e.GetWord(0);
            haveKey = true;
        } else if (e.GetType() == RYN_MUSIC_MASTER_VOLUME) {
            // The loudest volume serves as the base, so the volume factors stay at or below
            // 1000000. Key and tempo use their first event instead.
            baseVolume = std::max<int32_t>(baseVolume, e.GetWord(0));
        } else if (e.GetType() == RYN_MUSIC_TEMPO && !haveTempo) {
            baseTempo = e.GetWord(0);
            haveTempo = true;
        }
    }
    // The fallbacks also keep the divisions by base tempo and base volume below from dividing by
    // zero.
    if (baseTempo <= 0)
        baseTempo = 0x4B0;
    if (baseVolume <= 0)
        baseVolume = 0x3060;
    if (!haveKey)
        baseKey = 1;
    int notTaken = 0;
    // This index runs on from bar to bar and is not reset, so the pass relies on the events being
    // in time order.
    int e = events.FindTime(0);
    CRynSegmentEvent builder;
    for (int bar = 0; bar < GetCount(); ++bar) {
        const int32_t barEnd = GetRange(bar).last;
        int tempoCount = 0;
        int volumeCount = 0;
        int32_t lastTempoTick = KEP_NONE;
        int32_t lastVolumeTick = KEP_NONE;
        int32_t tempo = 0;
        int32_t volume = 0;
        uint16_t key = 0;
        std::string label;
        bool firstKeyOfBar = true;
        bool haveLabel = false;
        for (; e < events.GetCount() && events.GetTime(e) < barEnd; ++e) {
            const CKepEventKernel& event = *events.GetEvent(e);
            const int32_t tick = events.GetTime(e);
            const uint32_t kind = event.GetType();
            if (kind == RYN_MUSIC_TEMPO) {
                // Counts distinct ticks and not events: two tempos on one tick count as one
                // change, and the later value holds.
                tempoCount += tick != lastTempoTick;
                lastTempoTick = tick;
                tempo = event.GetWord(0);
            } else if (kind == RYN_MUSIC_MASTER_VOLUME) {
                volumeCount += tick != lastVolumeTick;
                lastVolumeTick = tick;
                volume = event.GetWord(0);
            } else if (kind == RYN_MUSIC_KEY_SIG && firstKeyOfBar) {
                // In the first bar the section's own key stands for a key it agrees with.
                if (bar != 0 || event.GetWord(0) != baseKey)
                    key = event.GetWord(0);
                firstKeyOfBar = false;
            } else if (kind == RYN_MUSIC_MARKER && !haveLabel) {
                // Labels are cut to their first 24 characters.
                label = event.GetDataString().substr(0, 24);
                haveLabel = true;
            } else {
                ++notTaken;
                if (sink != nullptr)
                    sink->Insert(tick, &event, false);
            }
        }
        // A single volume in the first bar that equals the base says nothing new and is not
        // stored; in later bars it is, since an earlier change may have to be undone.
        if (volumeCount > 0 && (bar != 0 || volumeCount > 1 || volume != baseVolume)) {
            const int32_t factor = std::clamp(MulDiv(volume, 1000000, baseVolume), 0, 1000000);
            // One change in a bar becomes a jump at the bar's start, wherever in the bar it stood.
            // Several become a slide that ends at the last value, and the values between are
            // dropped.
            const CKepEventKernel* change = volumeCount == 1 ? builder.MakeVolumeChange(0, factor, KEP_NONE)
                                                             : builder.MakeVolumeChange(1, KEP_NONE, factor);
            SetCellEvent(bar, CRynControlSegment::kVolumeChange, change);
        }
        if (tempoCount > 0 && (bar != 0 || tempoCount > 1 || tempo != baseTempo)) {
            // With a base of 1200, tempo 3000 gives 2500000, while tempo 240 would give 200000 and
            // is raised to the lower limit of 250000.
            const int32_t factor = std::clamp(MulDiv(tempo, 1000000, baseTempo), 250000, 4000000);
            const CKepEventKernel* change = tempoCount == 1 ? builder.MakeTempoChange(0, factor, KEP_NONE)
                                                            : builder.MakeTempoChange(1, KEP_NONE, factor);
            SetCellEvent(bar, CRynControlSegment::kTempoChange, change);
        }
        // Key 0 stands for no key in the marker, so a bar with neither label nor key gets none.
        if (!label.empty() || key != 0)
            SetCellEvent(bar, CRynControlSegment::kSectionMarker, builder.MakeSectionMarker(0, key, 0, label));
    }
    // Events past the last bar have no cell to go to and are counted as not taken.
    for (; e < events.GetCount(); ++e) {
        ++notTaken;
        if (sink != nullptr)
            sink->Insert(events.GetTime(e), events.GetEvent(e), false);
    }
    // The base key and tempo go into the state, because the bars hold only what departs from them.
    // An empty track reports 0 as its time signature.
    state.RemoveAll();
    CKepEventKernel record;
    record.SetType(RYN_MUSIC_TIME_SIG);
    record.SetWord(0, IsEmpty() ? 0 : GetTimeSig(0));
    state.SetEvent(&record);
    record.SetType(RYN_MUSIC_KEY_SIG);
    record.SetWord(0, baseKey);
    state.SetEvent(&record);
    record.SetType(RYN_MUSIC_TEMPO);
    record.SetWord(0, uint16_t(baseTempo));
    record.SetWord(1, uint16_t(baseTempo));
    state.SetEvent(&record);
    record.SetType(RYN_MUSIC_MASTER_VOLUME);
    record.SetWord(0, 0x3332);
    record.SetWord(1, 0x3332);
    state.SetEvent(&record);
    return notTaken;
}

// Rewrites a track of one meter in another, pairing bars when the numerator doubles, halving them
// when it halves, and otherwise converting bar for bar. The denominator has to stay the same for
// the first two cases.
void CRynControlArray::ConvertMeter(uint16_t oldTimeSig, uint16_t newTimeSig, int32_t resolution) {
    CVrxTraceScope trace(kFileId, 11);
    const int32_t no = TimeSigNumerator(oldTimeSig);
    const int32_t nn = TimeSigNumerator(newTimeSig);
    const bool sameDenominator = TimeSigDenominator(oldTimeSig) == TimeSigDenominator(newTimeSig);
    // From 2/4 to 4/4, g is 2 and two bars join; from 4/4 to 2/4, h is 2 and a bar splits; from
    // 3/4 to 4/4 both are 1.
    const int g = sameDenominator && nn == 2 * no ? 2 : 1;
    const int h = sameDenominator && no == 2 * nn ? 2 : 1;
    const int32_t newLength = GetBarTicks(newTimeSig, resolution);
    // Joining needs an even number of bars, or the last one would have no partner.
    if (GetCount() % g != 0 || (h * g != 1 && h * g != 2) || newLength <= 0) {
        AssertFail(837);
        return;
    }
    // All bars are checked before anything is built, so a track with mixed meters is left
    // untouched.
    for (int bar = 0; bar < GetCount(); ++bar) {
        if (GetTimeSig(bar) != oldTimeSig) {
            AssertFail(838);
            return;
        }
    }
    CRynSegmentEvent builder;
    // Makes a bar of the new length and meter with the model's other events; a null model gives a
    // bar with the meter alone.
    const auto makeCell = [&](const CRynSegment* model) {
        auto cell = CreateSegment();
        cell->SetLength(newLength, resolution);
        if (model != nullptr) {
            for (int k = 0; k < model->GetCount(); ++k) {
                if (model->GetTypeAt(k) != CRynControlSegment::kTimeSig)
                    cell->Insert(0, model->GetEvent(k), false);
            }
        }
        cell->Insert(0, builder.MakeTimeSig(newTimeSig), true);
        return cell;
    };
    // The result grows in a separate array, because the loop still reads the old bars by their old
    // indices.
    auto converted = CreateLike();
    auto* target = static_cast<CRynControlArray*>(converted.get());
    for (int bar = 0; bar < GetCount(); bar += g) {
        if (g == 2) {
            auto cell = makeCell(nullptr);
            auto* control = static_cast<CRynControlSegment*>(cell.get());
            for (const uint32_t kind : {CRynControlSegment::kVolumeChange, CRynControlSegment::kTempoChange}) {
                const CKepEventKernel* second = FindKind(*GetAt(bar + 1), kind);
                // One bar holds one change of a kind; the second bar's is preferred, as it decides
                // what is in force afterwards.
                const CKepEventKernel* chosen = second != nullptr ? second : FindKind(*GetAt(bar), kind);
                if (chosen != nullptr)
                    control->ReplaceEvent(kind, chosen);
            }
            const CKepEventKernel* a = GetMarkerEvent(bar);
            const CKepEventKernel* b = GetMarkerEvent(bar + 1);
            // Two markers merge field by field: substyle, key and label come from the second where
            // set, else from the first, and a new line in either one is kept.
            if (a != nullptr && b != nullptr) {
                const std::string label = b->GetDataString().empty() ? a->GetDataString() : b->GetDataString();
                const CKepEventKernel* marker = builder.MakeSectionMarker(
                    b->GetByte(0) != 0 ? b->GetByte(0) : a->GetByte(0), b->GetWord(1) != 0 ? b->GetWord(1) : a->GetWord(1),
                    (a->GetLong(2) != 0 || b->GetLong(2) != 0) ? 1 : 0, label);
                control->ReplaceEvent(CRynControlSegment::kSectionMarker, marker);
            } else if (a != nullptr || b != nullptr) {
                control->ReplaceEvent(CRynControlSegment::kSectionMarker, a != nullptr ? a : b);
            }
            target->Add(*cell);
        } else if (h == 2) {
            auto firstHalf = makeCell(GetAt(bar));
            // The second half starts without a model, so the marker and any jump stay with the
            // first half alone.
            auto secondHalf = makeCell(nullptr);
            auto* first = static_cast<CRynControlSegment*>(firstHalf.get());
            auto* second = static_cast<CRynControlSegment*>(secondHalf.get());
            for (const uint32_t kind : {CRynControlSegment::kTempoChange, CRynControlSegment::kVolumeChange}) {
                const CKepEventKernel* change = FindKind(*GetAt(bar), kind);
                // A jump needs no dividing; makeCell has already copied it into the first half.
                if (change == nullptr || change->GetByte(0) == 0)
                    continue;
                const int mode = change->GetByte(0);
                // Mode 2 carries its own start factor; a mode 1 slide starts from what the bars
                // before it left.
                const int32_t u = mode == 2 ? change->GetLong(1)
                                            : GetFactorAt(kind == CRynControlSegment::kTempoChange, bar);
                const int32_t v = change->GetLong(2);
                // A slide from 1000000 to 600000 is cut at 800000: the first half slides to
                // 800000, the second on to 600000. The sum is taken in 64 bits so that it cannot
                // overflow.
                const int32_t middle = int32_t((int64_t(u) + v) / 2);
                const CKepEventKernel* half = kind == CRynControlSegment::kTempoChange
                                                  ? builder.MakeTempoChange(mode, mode == 2 ? u : KEP_NONE, middle)
                                                  : builder.MakeVolumeChange(mode, mode == 2 ? u : KEP_NONE, middle);
                first->ReplaceEvent(kind, half);
                // The rest is a mode 1 slide even if the original was mode 2, since it carries on
                // from the middle factor that the first half leaves.
                const CKepEventKernel* rest = kind == CRynControlSegment::kTempoChange
                                                  ? builder.MakeTempoChange(1, KEP_NONE, v)
                                                  : builder.MakeVolumeChange(1, KEP_NONE, v);
                second->ReplaceEvent(kind, rest);
            }
            target->Add(*firstHalf);
            target->Add(*secondHalf);
        } else {
            target->Add(*makeCell(GetAt(bar)));
        }
    }
    // The track takes over the result in one step once all bars are converted.
    CopyFrom(*target);
}
