/*
 * Collects the harmony that sounds during a tick span and answers questions about it. Link walks
 * the cells under the span, resolves each to the segment that sounds, voices chords if asked to,
 * and stores the results through AddItem; LinkSegment stores a single given segment instead. The
 * queries then search the items by offset or combine their patterns and pitches. Segments are
 * borrowed, except for a trimmed first one owned by the context, so the source array must outlive
 * the items and keep its segments in place.
 */
#include "music/tracks/RynLinkContext.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynSegment.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 4115;

bool IsHarmonyKind(uint16_t trackId) {
    CVrxTraceScope trace(kFileId, 4);
    // The kind is in the high byte of the track id: 0x0102 has kind 1.
    const int kind = trackId >> 8;
    return kind == 1 || kind == 3;
}

// The chord the voicing follows: a stored chord whose pattern names no root and that keeps no
// voicing of its own (a damaged file can hold one) has no tones to place, as no chord.
const CKepEventKernel* Voiceable(const CKepEventKernel* chord) {
    CVrxTraceScope trace(kFileId, 5);
    if (chord == nullptr || chord->GetDataSize() > 0 || CRynPattern(chord->GetDword(0)).IsValid())
        return chord;
    return nullptr;
}
}  // namespace

CRynLinkContext::CRynLinkContext() : m_start(KEP_NONE), m_length(KEP_NONE) {}

CRynLinkContext::~CRynLinkContext() = default;

void CRynLinkContext::Reset() {
    CVrxTraceScope trace(kFileId, 6);
    m_trackId = 0;
    m_rangeEvent.reset();
    m_start = KEP_NONE;
    m_length = KEP_NONE;
    m_harmony = 0;
    m_linkFlags = 0;
    m_linkValue1 = 0;
    m_linkValue2 = 0;
    m_colorElement1 = 0;
    m_colorElement2 = 0;
    // The items go before the partial segment, since one of them may point to it.
    m_items.clear();
    m_partial.reset();
    m_partialClass = nullptr;
}

void CRynLinkContext::Link(uint16_t trackId, const CKepEventKernel* rangeEvent, const CRynSegmentArray& harmony,
                           const CRynSegmentArray* repeats, const CRynSegmentArray* autostyles, int32_t start,
                           int32_t length, const CRynFormulaSettings* formulas) {
    CVrxTraceScope trace(kFileId, 1);
    Reset();
    m_trackId = trackId;
    // Keeps its own copy, which the inverter setup below uses as well, so the caller's event is
    // not held on to.
    if (rangeEvent != nullptr)
        m_rangeEvent = *rangeEvent;
    m_start = start;
    m_length = length;
    m_harmony = IsHarmonyKind(trackId) ? 1 : 0;
    // The span and track id stay set on this return; only the items are missing, so IsEmpty, which
    // looks at the track id, does not tell that nothing was linked.
    if (length <= 0 || start < 0 || harmony.IsEmpty())
        return;
    const int first = harmony.IndexAt(start);
    // The end is added in 64 bits against overflow and limited to the harmony's length; the 1
    // taken off gives the last tick inside the span.
    const int last = harmony.IndexAt(int32_t(std::min<int64_t>(int64_t(start) + length, harmony.GetTotalLength()) - 1));
    if (first == KEP_NONE || last == KEP_NONE)
        return;
    const bool voicing = (trackId >> 8) == 1 && formulas != nullptr && m_rangeEvent.has_value();
    CRynInverter inverter;
    if (voicing) {
        inverter.Setup(formulas, &*m_rangeEvent);
        // Passes the chords ahead of the span through the inverter without reading the results, so
        // the first chord in the span meets the same inverter state wherever the span starts.
        // Repeat cells are left out, here and below, and so keep the voicing of the last chord
        // before them.
        for (int i = 0; i < first; ++i) {
            const CRynSegment& cell = *harmony.GetAt(i);
            if (cell.GetFillMode() != CRynSegment::kFillRepeat)
                inverter.VoiceChord(Voiceable(cell.IsEmpty() ? nullptr : cell.GetEvent(0)));
        }
    }
    bool previousEmpty = false;
    for (int i = first; i <= last; ++i) {
        const int32_t offset = i == first ? 0 : harmony.GetStart(i) - start;
        const CRynSegment* sounding = harmony.ResolveSegment(i, repeats, autostyles);
        const int32_t h = start - harmony.GetStart(i);
        // The span starts h ticks inside the first cell, so a shortened copy stands in for its
        // segment: a cell at 10 with 8 ticks and a span from 13 gives h 3 and 5 ticks left.
        if (i == first && h > 0 && sounding != nullptr) {
            m_partial = harmony.CreateSegment();
            m_partialClass = &harmony.GetSegmentClass();
            m_partial->SetLength(std::max(0, sounding->GetLength() - h), sounding->GetResolution());
            for (int k = 0; k < sounding->GetCount(); ++k) {
                const int32_t tick = sounding->GetTime(k);
                // A chord or other harmony event placed before the span still sounds in it, so
                // harmony events are all kept at their old ticks. For other kinds, with h 3, an
                // event at 2 is dropped and one at 5 moves to 2.
                if (m_harmony)
                    m_partial->Insert(tick, sounding->GetEvent(k), false);
                else if (tick >= h)
                    m_partial->Insert(tick - h, sounding->GetEvent(k), false);
            }
            sounding = m_partial.get();
        }
        const CRynSegment& cell = *harmony.GetAt(i);
        if (m_harmony) {
            if (sounding != nullptr && sounding->IsEmpty())
                sounding = nullptr;
            // Without an item of its own, a repeat cell simply prolongs the item before it. The
            // first cell has none before it and so always goes on.
            if (i != first && cell.GetFillMode() == CRynSegment::kFillRepeat)
                continue;
            // A run of empty harmony cells becomes one item with a null segment.
            if (sounding == nullptr && previousEmpty)
                continue;
        }
        if (voicing && cell.GetFillMode() != CRynSegment::kFillRepeat)
            inverter.VoiceChord(Voiceable(cell.IsEmpty() ? nullptr : cell.GetEvent(0)));
        // AddItem copies the pitches, which matters because the same inverter goes on to voice the
        // next chord.
        AddItem(offset, i, sounding, voicing ? &inverter.GetVoicing() : nullptr);
        previousEmpty = sounding == nullptr;
    }
}

void CRynLinkContext::LinkSegment(uint16_t trackId, int32_t start, int32_t length, const CRynSegment* segment,
                                  const CRynPitchArray* pitches) {
    CVrxTraceScope trace(kFileId, 7);
    Reset();
    m_trackId = trackId;
    m_start = start;
    m_length = length;
    m_harmony = IsHarmonyKind(trackId) ? 1 : 0;
    // The one item lasts for the whole length, and its cell is KEP_NONE because no array cell
    // stands behind it.
    AddItem(0, KEP_NONE, segment, pitches);
}

void CRynLinkContext::CopyFrom(const CRynLinkContext& other) {
    CVrxTraceScope trace(kFileId, 8);
    // Reset would otherwise wipe the source when a context is copied to itself.
    if (&other == this)
        return;
    Reset();
    m_trackId = other.m_trackId;
    m_rangeEvent = other.m_rangeEvent;
    m_start = other.m_start;
    m_length = other.m_length;
    m_harmony = other.m_harmony;
    m_linkFlags = other.m_linkFlags;
    m_linkValue1 = other.m_linkValue1;
    m_linkValue2 = other.m_linkValue2;
    m_colorElement1 = other.m_colorElement1;
    m_colorElement2 = other.m_colorElement2;
    if (other.m_partial) {
        m_partialClass = other.m_partialClass;
        // The class recorded in Link creates the new segment, so the copy has the same run-time
        // type as the original.
        m_partial.reset(m_partialClass->create());
        m_partial->Copy(*other.m_partial, true);
    }
    for (const Item& item : other.m_items) {
        // An item that pointed to the other context's partial segment must point to this one's
        // copy, or it would dangle once the other is reset. The remaining segments are shared with
        // the other context.
        const CRynSegment* segment = item.segment == other.m_partial.get() ? m_partial.get() : item.segment;
        AddItem(item.start, item.cell, segment, &item.pitches);
    }
}

// Appends without sorting. Items must be added by ascending start, since FindItem does a binary
// search and an item's end is read from the next one.
void CRynLinkContext::AddItem(int32_t start, int32_t cell, const CRynSegment* segment, const CRynPitchArray* pitches) {
    CVrxTraceScope trace(kFileId, 9);
    Item item;
    item.start = start;
    item.cell = cell;
    item.segment = segment;
    if (pitches != nullptr)
        item.pitches.Copy(*pitches);
    m_items.push_back(std::move(item));
}

void CRynLinkContext::ClearItems() {
    CVrxTraceScope trace(kFileId, 10);
    m_items.clear();
}

const CRynLinkContext::Item& CRynLinkContext::GetItem(int index) const {
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index >= GetItemCount()) {
        AssertFail(333);
        // A static item keeps the returned reference valid after a bad index; its segment is null
        // and its start 0.
        static const Item none;
        return none;
    }
    return m_items[size_t(index)];
}

int32_t CRynLinkContext::GetItemStart(int index) const {
    CVrxTraceScope trace(kFileId, 11);
    return GetItem(index).start;
}

int32_t CRynLinkContext::GetItemEnd(int index) const {
    CVrxTraceScope trace(kFileId, 3);
    if (index < 0 || index >= GetItemCount()) {
        AssertFail(355);
        return KEP_NONE;
    }
    return index + 1 < GetItemCount() ? m_items[size_t(index) + 1].start : m_length;
}

int CRynLinkContext::FindItem(int32_t offset) const {
    CVrxTraceScope trace(kFileId, 12);
    if (offset < 0 || m_length == KEP_NONE || offset >= m_length || m_items.empty())
        return KEP_NONE;
    // Finds the first item that starts after the offset and steps back one. With starts 0, 4, 8,
    // offset 5 stops at the item at 8 and yields index 1, whose end is 8.
    const auto after = std::upper_bound(m_items.begin(), m_items.end(), offset,
                                        [](int32_t value, const Item& item) { return value < item.start; });
    if (after == m_items.begin())
        return KEP_NONE;
    return int(after - m_items.begin()) - 1;
}

// Offsets before the span give 0; those past it, or covered by no item, give the span length.
int32_t CRynLinkContext::GetEndAt(int32_t offset) const {
    CVrxTraceScope trace(kFileId, 13);
    if (offset < 0)
        return 0;
    const int item = FindItem(offset);
    return item == KEP_NONE ? m_length : GetItemEnd(item);
}

int CRynLinkContext::FindFirstVoiced() const {
    CVrxTraceScope trace(kFileId, 14);
    for (int i = 0; i < GetItemCount(); ++i) {
        if (!m_items[size_t(i)].pitches.IsEmpty())
            return i;
    }
    return KEP_NONE;
}

int CRynLinkContext::GetPatterns(std::vector<uint32_t>& patterns) const {
    CVrxTraceScope trace(kFileId, 15);
    patterns.clear();
    if (!m_harmony)
        return 0;
    for (const Item& item : m_items) {
        const uint32_t pattern = item.segment != nullptr ? item.segment->GetPattern() : 0;
        // Lists each pattern once, in order of first appearance; 0 stands for no pattern and is
        // left out.
        if (pattern != 0 && std::find(patterns.begin(), patterns.end(), pattern) == patterns.end())
            patterns.push_back(pattern);
    }
    return int(patterns.size());
}

int CRynLinkContext::GetPatternMasks(std::vector<uint32_t>& masks) const {
    CVrxTraceScope trace(kFileId, 16);
    std::vector<uint32_t> patterns;
    GetPatterns(patterns);
    masks.clear();
    for (uint32_t pattern : patterns)
        masks.push_back(CRynPattern(pattern).GetMask());
    return int(masks.size());
}

// Null means either none or more than one. Items are counted rather than distinct patterns, so the
// same chord in two items also yields null.
const CRynSegment* CRynLinkContext::GetSingleHarmony() const {
    CVrxTraceScope trace(kFileId, 17);
    const CRynSegment* single = nullptr;
    for (const Item& item : m_items) {
        if (item.segment == nullptr || item.segment->GetPattern() == 0)
            continue;
        if (single != nullptr)
            return nullptr;
        single = item.segment;
    }
    return single;
}

const CRynFormula* CRynLinkContext::GetSingleFormula(uint16_t& rootSpelling, uint16_t preference,
                                                     const CRynFormulaSettings& formulas) const {
    CVrxTraceScope trace(kFileId, 18);
    rootSpelling = 0;
    const CRynSegment* single = m_harmony ? GetSingleHarmony() : nullptr;
    if (single == nullptr)
        return nullptr;
    const CRynPattern pattern(single->GetPattern());
    if (pattern.GetMask() == 0)
        return nullptr;
    // The formula may be null for an unknown mask, yet the root spelling is still filled in below:
    // the segment's own root if it has one, otherwise one spelled from the pattern's root.
    const CRynFormula* formula = formulas.FindById(pattern.GetMask());
    rootSpelling = single->GetRoot();
    if (IsNoNote(rootSpelling))
        rootSpelling = SpellNote(pattern.GetRoot(), preference);
    return formula;
}

uint16_t CRynLinkContext::GetCombinedClasses() const {
    CVrxTraceScope trace(kFileId, 19);
    if (!m_harmony)
        return 0;
    std::vector<uint32_t> patterns;
    GetPatterns(patterns);
    uint16_t combined = 0;
    bool firstValue = true;
    for (uint32_t value : patterns) {
        const uint16_t classes = CRynPattern(value).GetPitchClasses();
        // The first value has to be taken as it is, because intersecting with the initial 0 would
        // always give 0. Kind 3 keeps only the classes common to all patterns, the other harmony
        // kind gathers them: 0xF000 and 0x3C00 give 0x3000 or 0xFC00.
        if (firstValue)
            combined = classes;
        else if ((m_trackId >> 8) == 3)
            combined &= classes;
        else
            combined |= classes;
        firstValue = false;
    }
    return combined;
}

// Prefers the pitches voiced in this context. Without them it fills a window with the combined
// pitch classes, placed by the other context's voicings if there are some and else by the root.
void CRynLinkContext::GetPitchWindow(CRynPitchArray& pitches, const CRynLinkContext* other) const {
    CVrxTraceScope trace(kFileId, 20);
    pitches.RemoveAll();
    for (const Item& item : m_items)
        pitches.MergeSorted(item.pitches, true);
    if (!pitches.IsEmpty())
        return;
    int low = 0;
    int high = 0;
    CRynPitchArray voiced;
    if (other != nullptr) {
        for (const Item& item : other->m_items)
            voiced.MergeSorted(item.pitches, true);
    }
    if (voiced.GetLowest() < 128) {
        low = voiced.GetLowest();
        // The window spans at least 12 semitones, so each class can occur: 60 to 64 widens to 60
        // to 71, while 48 to 70 stays.
        high = std::max<int>(voiced.GetHighest(), low + 11);
    } else {
        std::vector<uint32_t> patterns;
        // Only a single pattern decides the root; with none or several, 1 is used. Roots 1 to 5
        // are placed with 5 as the second argument and the rest with 4.
        const int root = GetPatterns(patterns) == 1 ? CRynPattern(patterns[0]).GetRoot() : 1;
        low = MakePitch(root == 0 ? 1 : root, root >= 1 && root <= 5 ? 5 : 4);
        high = low + 11;
    }
    const uint16_t classes = GetCombinedClasses();
    for (int p = low; p <= high && p < 128; ++p) {
        // The top bit stands for class 0: pitch 60 tests 0x8000 and pitch 64 tests 0x0800.
        if (classes & (0x8000u >> (p % 12)))
            pitches.Add(uint8_t(p));
    }
}

void CRynLinkContext::SetLinkValues(uint16_t value1, uint16_t value2) {
    CVrxTraceScope trace(kFileId, 21);
    m_linkValue1 = value1;
    m_linkValue2 = value2;
}
