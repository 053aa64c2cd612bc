/*
 * Turns the notes of a compiled track into placed staff items. LayoutNotes derives a time unit
 * from the settings, counts pitches to choose clef, octave shift and ledger lines, sets up the
 * staves and then runs the passes in a fixed order. The passes share m_items and m_times: notes
 * are quantized, cleared of overlaps at the same pitch and given a line position, after which gaps
 * become rests and note ends become time points. Notes dropped on the way are counted in
 * m_ignored, displaced ones in m_octaved.
 */
#include "music/notation/RynStaffTrack.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteSpelling.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/notation/RynStaffEvent.h"
#include "music/notation/RynStaffLineMap.h"
#include "music/notation/RynStaffSettings.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <array>

namespace {
constexpr uint16_t kFileId = 3104;

// Semitones from a white key's letter to the letter two steps higher (or lower).
int ThirdAbove(int pitch)
{
    CVrxTraceScope trace(kFileId, 7);
    const int degree = NaturalNoteToDegree(pitch % 12 + 1);
    // Two letters up, wrapping after the seventh: C leads to E, 4 semitones away, and B to D, 3
    // semitones away. Callers test IsWhite first, because a black key has no letter of its own.
    const int target = DegreeToNaturalNote((degree + 1) % 7 + 1);
    return (target - (pitch % 12 + 1) + 12) % 12;
}

int ThirdBelow(int pitch)
{
    CVrxTraceScope trace(kFileId, 8);
    const int degree = NaturalNoteToDegree(pitch % 12 + 1);
    const int target = DegreeToNaturalNote((degree + 4) % 7 + 1);
    return ((pitch % 12 + 1) - target + 12) % 12;
}

bool IsWhite(int pitch) {
    CVrxTraceScope trace(kFileId, 9);
    return IsNaturalNote(pitch % 12 + 1);
}

int CountIn(const std::array<int32_t, 128>& census, int low, int high)
{
    CVrxTraceScope trace(kFileId, 10);
    int32_t count = 0;
    // Clipping the bounds to the census means that the 128 and 128 of an unknown clef count
    // nothing.
    for (int p = std::max(low, 0); p <= std::min(high, 127); ++p)
        count += census[size_t(p)];
    return count;
}
} // namespace

void GetStaffRange(int& lowest, int& highest, uint16_t clef, int32_t ledgers, int32_t octaveShift)
{
    CVrxTraceScope trace(kFileId, 11);
    switch (clef) {
    case 1: lowest = 41; highest = 79; break;
    case 2: lowest = 62; highest = 79; break;
    case 3: lowest = 41; highest = 59; break;
    // Leaves before the octave shift and the clamping, which would turn 128 into a valid pitch.
    default: lowest = highest = 128; return;
    }
    lowest = std::clamp(lowest + 12 * octaveShift, 0, 127);
    highest = std::clamp(highest + 12 * octaveShift, 0, 127);
    // Each ledger line adds a third at both ends, for the line and the space beyond it. The treble
    // range 62 to 79 becomes 59 to 83 with one line and 55 to 86 with two.
    for (int32_t n = 0; n < ledgers; ++n) {
        // A clamped end can land on a black key; it then stays where it is.
        if (IsWhite(highest)) highest = std::min(127, highest + ThirdAbove(highest));
        if (IsWhite(lowest)) lowest = std::max(0, lowest - ThirdBelow(lowest));
    }
}

bool CRynStaffTrack::LayoutNotes(const CRynMusicTrack& compiled, int32_t resolution, const CRynControlArray& bars,
                                 int firstBar, int lastBar, uint16_t sectionKey, uint16_t blackKeys,
                                 const StaffHarmony& harmony, const CRynFormulaSettings* formulas,
                                 const RynPartRecord& part, const StaffTrackItem& item,
                                 const CRynStaffSettings& settings)
{
    CVrxTraceScope trace(kFileId, 1);
    if (!KindHasSound(GetKindTraits(RynTrackKind(part.trackId)))) return false;
    const int32_t divisor = settings.FitQuant(resolution);
    // At a resolution of 120 and a divisor of 4 the unit is 30. The lower bound of 2 covers the 1
    // that FitQuant gives for an unknown m_quant.
    const int32_t unit = resolution / std::max(divisor, 2);
    const KepRange span = bars.GetSpan(firstBar, lastBar);
    const int32_t length = span.last - span.first;
    if (unit <= 0 || length <= 0) {
        // Nothing can be laid out in a span without length or at a resolution without units.
        Reset();
        m_trackId = item.trackId;
        m_resolution = resolution;
        return false;
    }

    // Census of the notes that will be shown. Counted here in 32 bits: the compiled track's note
    // statistics keep a byte per pitch, which saturates in a long song and would choose the clef
    // and octave from capped counts.
    std::array<int32_t, 128> census {};
    // 128 lies above every pitch and marks that no note has been counted.
    int lowest = 128;
    int highest = 128;
    // With a resolution of 120 and a divisor of 4 this is 15, the same half unit below which
    // CollectNotes drops short notes, so the census leaves out what will not be shown.
    const int32_t shortest = settings.m_ignoreShort ? resolution / (2 * std::max(divisor, 1)) : 0;
    for (int i = 0; i < compiled.GetCount(); ++i) {
        const CKepEventKernel* event = compiled.GetEvent(i);
        if (event->GetType() != RYN_MUSIC_NOTE) continue;
        const int pitch = event->GetByte(1);
        if (pitch > 127 || event->GetByte(2) < 2 || event->GetInt(0) < shortest) continue;
        ++census[size_t(pitch)];
        lowest = lowest == 128 ? pitch : std::min(lowest, pitch);
        highest = highest == 128 ? pitch : std::max(highest, pitch);
    }

    // An automatic limit counts as one ledger line while clef and octave are chosen and is raised
    // to 6 afterwards, so further lines serve only the notes that this choice leaves outside.
    int32_t ledgerLimit = item.legers < 0 ? 1 : item.legers;
    uint16_t clef = item.clef;
    if (clef == 0) {
        int lo = 0, hi = 0;
        GetStaffRange(lo, hi, 2, ledgerLimit, 0);
        const int treble = CountIn(census, lo, hi);
        GetStaffRange(lo, hi, 3, ledgerLimit, 0);
        const int bass = CountIn(census, lo, hi);
        // A tie goes to treble, also when no note was counted. The grand staff is used only when
        // the item asks for it.
        clef = bass > treble ? 3 : 2;
    }
    int32_t shift = 0;
    {
        int lo = 0, hi = 0;
        GetStaffRange(lo, hi, clef, ledgerLimit, 0);
        // Shifts are tried only when a note lies outside the unshifted range. Each must hold
        // strictly more notes than the best so far, so the smaller shift wins a tie, and up wins
        // over down. With all notes from 90 to 95 on a treble staff, 59 to 83 holds none and 71 to
        // 95 holds all, so the shift is 1.
        if (lowest != 128 && (lowest < lo || highest > hi)) {
            GetStaffRange(lo, hi, clef, 1, 0);
            int best = CountIn(census, lo, hi);
            for (int k = 1; k <= 3; ++k) {
                const int up = CountIn(census, std::min(lo + 12 * k, 127), std::min(hi + 12 * k, 127));
                if (up > best) {
                    best = up;
                    shift = k;
                }
                const int down = CountIn(census, std::max(lo - 12 * k, 0), std::max(hi - 12 * k, 0));
                if (down > best) {
                    best = down;
                    shift = -k;
                }
            }
        }
    }
    if (item.legers < 0) ledgerLimit = 6;
    int32_t above = 0;
    int32_t below = 0;
    if (lowest != 128) {
        above = ledgerLimit;
        // Takes the fewest ledger lines that reach the highest note, or the limit if none do: on
        // an unshifted treble staff a top note of 86 needs two, since one reaches only 83.
        for (int32_t k = 1; k <= ledgerLimit; ++k) {
            int lo = 0, hi = 0;
            GetStaffRange(lo, hi, clef, k, shift);
            if (highest <= hi) {
                above = k;
                break;
            }
        }
        below = ledgerLimit;
        for (int32_t k = 1; k <= ledgerLimit; ++k) {
            int lo = 0, hi = 0;
            GetStaffRange(lo, hi, clef, k, shift);
            if (lowest >= lo) {
                below = k;
                break;
            }
        }
    }

    SetupStaves(item.trackId, resolution, length, clef, above, below, shift);
    // The names have to be set after SetupStaves, whose Reset clears them.
    m_name = part.name;
    m_shortName = part.shortName;
    m_ignored = 0;
    m_octaved = 0;
    if (m_staffCount == 0) return true;
    // The order matters. MergeSamePitch and PlacePitches shorten or remove notes, so rests are
    // filled in once those gaps are known. Note ends follow the removals because RemoveItem takes
    // out a tick at which no item starts, even if another note ends there.
    CollectNotes(compiled, unit, settings.m_ignoreShort);
    MergeSamePitch();
    PlacePitches(bars, firstBar, settings.m_octavedNotes, sectionKey, blackKeys, settings.m_noteNames, harmony,
                 formulas);
    FillRests();
    AddNoteEnds();
    SplitNoteValues(bars, firstBar, settings.m_permitDotted);
    ArrangeChords(settings.m_acciSpace);
    BuildColumns();
    return true;
}

void CRynStaffTrack::CollectNotes(const CRynMusicTrack& compiled, int32_t unit, bool ignoreShort)
{
    CVrxTraceScope trace(kFileId, 2);
    // Keeps m_length - unit, the upper bound of the clamp below, from being negative.
    if (unit <= 0 || m_length < unit) return;
    CRynStaffEvent builder;
    int previousStaff = 0;
    for (int i = 0; i < compiled.GetCount(); ++i) {
        const CKepEventKernel* event = compiled.GetEvent(i);
        if (event->GetType() != RYN_MUSIC_NOTE) continue;
        const int pitch = event->GetByte(1);
        if (event->GetByte(2) < 2 || pitch > 127) {
            ++m_ignored;
            continue;
        }
        int32_t duration = event->GetInt(0);
        if (duration < unit / 2) {
            if (ignoreShort) {
                ++m_ignored;
                continue;
            }
            // A short note that is kept is raised to half a unit so that rounding can bring it to
            // a whole one: with a unit of 30, 10 ticks become 15 and then 30.
            duration = unit / 2;
        }
        duration = RoundToMultiple(duration, unit);
        if (duration < unit) {
            AssertFail(1216);
            duration = unit;
        }
        // A start that rounds to the end of the span is pulled back by one unit, so the note still
        // begins inside it.
        const int32_t start = std::clamp(RoundToMultiple(compiled.GetTime(i), unit), 0, m_length - unit);
        int staff = 0;
        // On a grand staff the pitches 59 to 62 follow the staff of the note before, so a line
        // crossing the middle does not jump at each note. An octave shift of 1 moves this zone to
        // 71 to 74.
        if (m_staffCount == 2) {
            if (pitch > 62 + 12 * m_octaveShift)
                staff = 0;
            else if (pitch < 59 + 12 * m_octaveShift)
                staff = 1;
            else
                staff = previousStaff;
        }
        previousStaff = staff;
        builder.MakeNote(pitch, 0, 0, 0, 0, 0, 0, duration, 0, 0, 0);
        AddItem(staff, start, *builder.GetOwnedKernel(), false);
    }
}

void CRynStaffTrack::MergeSamePitch()
{
    CVrxTraceScope trace(kFileId, 3);
    for (int staff = 0; staff < m_staffCount; ++staff) {
        CKepEventArray& items = m_items[size_t(staff)];
        int i = 0;
        while (i < items.GetCount()) {
            const int32_t tick = items.GetTime(i);
            const CKepEventKernel* item = items.GetEvent(i);
            // 64-bit: a note may be held for ~2^31 ticks.
            const int64_t end = int64_t(tick) + CRynStaffEvent::Duration(item);
            const int pitch = CRynStaffEvent::Pitch(item);
            int match = KEP_NONE;
            // The search relies on items being in time order and ends at the first one that starts
            // when this note is over.
            for (int j = i + 1; j < items.GetCount() && items.GetTime(j) < end; ++j) {
                if (CRynStaffEvent::Pitch(items.GetEvent(j)) == pitch) {
                    match = j;
                    break;
                }
            }
            if (match == KEP_NONE) {
                ++i;
            } else if (items.GetTime(match) == tick) {
                // Of two notes with the same pitch and tick the earlier entry goes. The index
                // stays, because the next item has moved into its place.
                RemoveItem(staff, i);
                ++m_ignored;
            } else {
                // The held note is cut where its pitch is struck again: one lasting from 0 to 90
                // with a repeat at 60 becomes 60 long.
                CRynStaffEvent::WriteDuration(items.GetEvent(i), items.GetTime(match) - tick);
                ++i;
            }
        }
    }
}

void CRynStaffTrack::PlacePitches(const CRynControlArray& bars, int firstBar, uint16_t octavedNotes,
                                  uint16_t sectionKey, uint16_t blackKeys, int noteNames,
                                  const StaffHarmony& harmony, const CRynFormulaSettings* formulas)
{
    CVrxTraceScope trace(kFileId, 4);
    CRynStaffLineMap lines;
    CRynStaffEvent builder;
    // Item times count from the start of the first bar, while bars and harmony cells are looked up
    // on the time line of bars, so this offset is added back below.
    const int32_t s0 = bars.GetStart(firstBar);
    for (int staff = 0; staff < m_staffCount; ++staff) {
        const uint16_t mapClef = m_clefs[size_t(staff)] == kTreble ? CRynStaffLineMap::kTreble
                                                                    : CRynStaffLineMap::kBass;
        int32_t above = m_ledgersAbove;
        int32_t below = m_ledgersBelow;
        if (m_staffCount == 2) {
            // Towards the other staff of the pair, each staff gets a single ledger line.
            if (staff == 0)
                below = 1;
            else
                above = 1;
        }
        // The walk below begins with the bar after the first, so a key marker in the first bar can
        // take effect only through this call.
        uint16_t key = bars.GetKeyBefore(firstBar + 1, sectionKey);
        lines.Setup(mapClef, m_octaveShift, above, below, key);
        int bar = firstBar;
        uint16_t root = 0;
        const CRynFormula* formula = nullptr;
        int harmonyIndex = KEP_NONE;
        CKepEventArray& items = m_items[size_t(staff)];
        int i = 0;
        while (i < items.GetCount()) {
            const CKepEventKernel* item = items.GetEvent(i);
            if (item->GetType() != RYN_STAFF_NOTE) {
                ++i;
                continue;
            }
            const int32_t t = items.GetTime(i) + s0;
            const int m = bars.IndexAt(t);
            if (m != KEP_NONE && bar < m) {
                // Each bar passed is checked, because a key marker can stand in a bar without
                // notes.
                while (bar < m) {
                    ++bar;
                    if (const uint16_t change = bars.GetMarkerKey(bar); change != 0) key = change;
                }
                lines.Setup(mapClef, m_octaveShift, above, below, key);
            }
            if (harmony.cells != nullptr) {
                const int x = harmony.cells->IndexAt(t);
                // A cell is resolved only when the index changes. Leaving a cell, or entering one
                // that does not resolve, clears root and formula, so a note is not spelled with
                // the harmony of an earlier cell.
                if (x != harmonyIndex) {
                    root = 0;
                    formula = nullptr;
                    harmonyIndex = x;
                    const CRynSegment* cell =
                        x != KEP_NONE ? harmony.cells->ResolveSegment(x, harmony.repeats, harmony.autostyles) : nullptr;
                    if (cell != nullptr) {
                        const uint32_t pattern = cell->GetPattern();
                        root = cell->GetRoot();
                        // A cell without a root of its own takes the root of its pattern, spelled
                        // with blackKeys.
                        if (root == 0 && CRynPattern(pattern).IsValid())
                            root = SpellNote(int(RynGetPatternRoot(pattern)), blackKeys);
                        if (formulas != nullptr) formula = formulas->FindById(RynGetPatternMask(pattern));
                    }
                }
            }
            const int pitch = CRynStaffEvent::Pitch(item);
            const int32_t duration = CRynStaffEvent::Duration(item);
            int32_t position = 0;
            int32_t accidental = 0;
            int32_t displacement = 0;
            if (!lines.PlaceNote(position, accidental, displacement, pitch, octavedNotes != 0, root, formula,
                                 blackKeys, noteNames)) {
                // The removal brings the next item to this index, so i is not advanced.
                RemoveItem(staff, i);
                ++m_ignored;
                continue;
            }
            builder.MakeNote(pitch, 0, 0, position, displacement, accidental, 0, duration, 0, 0, 0);
            items.SetAt(i, builder.GetOwnedKernel());
            if (displacement != 0) ++m_octaved;
            ++i;
        }
    }
}

void CRynStaffTrack::FillRests()
{
    CVrxTraceScope trace(kFileId, 5);
    CRynStaffEvent builder;
    for (int staff = 0; staff < m_staffCount; ++staff) {
        CKepEventArray& items = m_items[size_t(staff)];
        // Holds the latest note end so far, so a rest appears only where no note sounds. Notes at
        // 0 to 30 and 60 to 90 in a span of 120 give rests at 30 and 90, and a staff without notes
        // gets one rest for the whole span.
        int32_t cursor = 0;
        for (int i = 0; i < items.GetCount(); ++i) {
            const CKepEventKernel* item = items.GetEvent(i);
            if (item->GetType() != RYN_STAFF_NOTE) continue;
            const int32_t start = items.GetTime(i);
            const int32_t end = int32_t(std::min<int64_t>(int64_t(start) + CRynStaffEvent::Duration(item), m_length));
            if (cursor < start) {
                builder.MakeRest(start - cursor, 0, 0);
                const int at = AddItem(staff, cursor, *builder.GetOwnedKernel(), false);
                // A rest inserted ahead of the note pushes the note up by one; i follows it so
                // that the loop does not visit it twice.
                if (at <= i) ++i;
            }
            cursor = std::max(cursor, end);
        }
        if (cursor < m_length) {
            builder.MakeRest(m_length - cursor, 0, 0);
            AddItem(staff, cursor, *builder.GetOwnedKernel(), false);
        }
    }
}

void CRynStaffTrack::AddNoteEnds()
{
    CVrxTraceScope trace(kFileId, 6);
    for (int staff = 0; staff < m_staffCount; ++staff) {
        const CKepEventArray& items = m_items[size_t(staff)];
        for (int i = 0; i < items.GetCount(); ++i) {
            const CKepEventKernel* item = items.GetEvent(i);
            if (item->GetType() != RYN_STAFF_NOTE) continue;
            const int64_t end = int64_t(items.GetTime(i)) + CRynStaffEvent::Duration(item);
            // Only the time index grows here, so it can hold ticks at which no item starts, such
            // as the end of a short note under a longer one. An end at or past the end of the span
            // is left out.
            if (end < m_length) m_times[size_t(staff)].Insert(int32_t(end));
        }
    }
}
