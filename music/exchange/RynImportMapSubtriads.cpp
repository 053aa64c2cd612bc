// Fragments of fewer than three notes kept apart from the chords read over them.
#include "music/exchange/RynImportMap.h"

#include "common/VrxTraceScope.h"
#include "music/theory/RynPattern.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace {
// Walks the slices of a map of sounding notes beside those of this map, and cuts out the span of a
// fragment of one or two pitch classes when the chord read there lacks one of them. The cut slice
// keeps the fragment's notes but has no candidates. Both maps are walked forward only, so their
// slices must stand in order of start.
constexpr uint16_t kFileId = 2066;

// Bit n for note n (C = 0) of every pitch the slice sounds.
uint16_t NotesOf(const ImportSlice& slice)
{
    CVrxTraceScope trace(kFileId, 69);
    uint16_t notes = 0;
    for (int n = 0; n < slice.noteCount; ++n)
        notes = uint16_t(notes | (1u << (slice.pitches[n] % 12)));
    return notes;
}

} // namespace

void CRynImportMap::KeepSubtriadsApart(const CRynImportMap& notes)
{
    CVrxTraceScope trace(kFileId, 68);
    size_t at = 0; // the slice of this map where the fragment begins
    for (int j = 0; j < notes.GetCount(); ++j) {
        const ImportSlice& fragment = notes.GetSlice(j);
        const uint16_t sounding = NotesOf(fragment);
        // Octave doublings count once: C3, C4 and G4 give two classes and still pass.
        const int count = std::popcount(sounding);
        if (count == 0 || count > 2)
            continue;
        const KepRange range = notes.GetRange(j);
        while (at + 1 < m_slices.size() && m_slices[at + 1]->start <= range.first)
            ++at;
        if (at >= m_slices.size() || m_slices[at]->start > range.first)
            continue;
        const uint32_t chord = m_slices[at]->candidates.empty() ? 0 : m_slices[at]->candidates.front();
        if (chord == 0)
            continue;
        // Pattern pitch classes: bit 15 - n for note n.
        const uint16_t tones = RynGetPatternPitchClasses(chord);
        bool outside = false;
        // C and D over a C major chord: sounding is 0x0005 and tones 0x8900, which lacks D's bit
        // 0x2000, so the fragment is outside.
        for (int note = 0; note < 12; ++note)
            outside = outside || ((sounding & (1u << note)) != 0 && (tones & (0x8000u >> note)) == 0);
        if (!outside)
            continue;
        const int32_t next = at + 1 < m_slices.size() ? m_slices[at + 1]->start : m_endTick;
        const int32_t end = std::min(range.last, next);
        if (end <= range.first)
            continue;
        auto apart = std::make_unique<ImportSlice>(fragment);
        apart->start = range.first;
        apart->lastOnset = std::clamp(fragment.lastOnset, range.first, end - 1);
        apart->candidates.clear();
        apart->guideBass = 0;
        // With a slice from 0 to 960 and a fragment from 240 to 480, a copy of the chord's slice
        // takes up again at 480. It goes in first, so that the later insert at the same place
        // lands before it: 0, 240, 480.
        if (end < next) {
            auto rest = std::make_unique<ImportSlice>(*m_slices[at]);
            rest->start = end;
            rest->lastOnset = end;
            m_slices.insert(m_slices.begin() + long(at) + 1, std::move(rest));
        }
        if (m_slices[at]->start == range.first) {
            m_slices[at] = std::move(apart);
        } else {
            m_slices.insert(m_slices.begin() + long(at) + 1, std::move(apart));
            ++at;
        }
    }
}
