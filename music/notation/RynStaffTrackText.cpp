/*
 * Fills a staff track with single-line content other than notes: syllables, chord or scale names,
 * and control marks. The lyric and symbol layouts check the track kind first, so a false result
 * leaves the track as it was; they then clear it through CommonTextStart, round start times to a
 * grid unit taken from the settings, store text events on staff 0 and finish with BuildColumns.
 * The control layout goes bar by bar instead: one pass writes the marks, a second blanks values
 * that repeat what is already shown.
 */
#include "music/notation/RynStaffTrack.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynPartRecord.h"
#include "music/notation/RynStaffEvent.h"
#include "music/notation/RynStaffSettings.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3106;
} // namespace

// Clears the track before filling in its fields, so it has to run before any event is added. With
// fit false, m_fitMode keeps whatever Reset left there.
void CRynStaffTrack::CommonTextStart(const StaffTrackItem& item, int32_t resolution, int32_t length, uint16_t clef,
                                     int32_t height, bool fit)
{
    CVrxTraceScope trace(kFileId, 4);
    Reset();
    m_trackId = item.trackId;
    m_resolution = resolution;
    m_length = length;
    m_staffCount = 1;
    m_tops = {0, 0};
    m_clefs = {clef, 0};
    m_height = height;
    if (fit) m_fitMode = item.fit;
}

// Each syllable is adjusted against the one stored just before it. A grid unit of 0, or a track
// shorter than one unit, gives an empty line that still counts as success.
bool CRynStaffTrack::LayoutLyrics(const CRynMusicTrack& compiled, int32_t resolution, int32_t length,
                                  const RynPartRecord& part, const StaffTrackItem& item,
                                  const CRynStaffSettings& settings)
{
    CVrxTraceScope trace(kFileId, 1);
    if (RynTrackKind(part.trackId) != 6) return false;
    CommonTextStart(item, resolution, length, kLyricLine, 30, true);
    // The lower limit of 1 avoids a division by zero. With resolution 480 and a quant of 2 the
    // unit is 240 ticks; a quant above the resolution gives 0, which the next test catches.
    const int32_t unit = resolution / std::max(settings.FitQuant(resolution), 1);
    if (unit > 0 && length >= unit) {
        const int32_t half = unit / 2;
        CRynStaffEvent builder;
        CKepEventArray& items = m_items[0];
        int previous = KEP_NONE;
        for (int i = 0; i < compiled.GetCount(); ++i) {
            const CKepEventKernel* event = compiled.GetEvent(i);
            if (event->GetType() != RYN_MUSIC_LYRIC) continue;
            int32_t d = event->GetInt(0);
            // Depending on the setting, a syllable under half a unit is dropped or lengthened:
            // with unit 240, one of 100 ticks becomes 120 here and one full unit below.
            if (d < half) {
                if (settings.m_ignoreShort) continue;
                d = half;
            }
            // With an odd unit a syllable of exactly half a unit rounds down to nothing: it is
            // shown one unit long, as a short syllable is.
            d = std::max(RoundToMultiple(d, unit), unit);
            // The check that length >= unit keeps the clamp limits in order. With length 1920 and
            // unit 240 the last possible start is 1680, which leaves room for one unit.
            const int32_t v = std::clamp(RoundToMultiple(compiled.GetTime(i), unit), 0, length - unit);
            // Rounding can make neighbours collide. On the same tick the later syllable replaces
            // the earlier; otherwise the earlier is cut where the later begins, so starts 0 and
            // 240 with a first length of 480 leave 240.
            if (previous != KEP_NONE) {
                const int32_t g = items.GetTime(previous);
                const int32_t p = CRynStaffEvent::Duration(items.GetEvent(previous));
                if (v == g)
                    RemoveItem(0, previous);
                else if (v < int64_t(g) + p)  // a syllable may be held for ~2^31 ticks
                    CRynStaffEvent::WriteDuration(items.GetEvent(previous), v - g);
            }
            builder.MakeText(d, event->GetDataString());
            previous = AddItem(0, v, *builder.GetOwnedKernel(), false);
        }
    }
    BuildColumns();
    return true;
}

// Kind 1 may get a bass note after the name, kind 3 does not. Without formulas a valid pattern
// still gets its event, but with empty text.
bool CRynStaffTrack::LayoutSymbols(const CRynLinkContext& harmony, int32_t resolution, int32_t length,
                                   const CRynFormulaSettings* formulas, uint16_t blackKeys,
                                   const RynPartRecord& part, const StaffTrackItem& item,
                                   const CRynStaffSettings& settings)
{
    CVrxTraceScope trace(kFileId, 2);
    const int32_t kind = RynTrackKind(part.trackId);
    if (kind != 1 && kind != 3) return false;
    CommonTextStart(item, resolution, length, kSymbolLine, 35, true);
    const int32_t unit = resolution / std::max(settings.FitQuant(resolution), 1);
    if (unit > 0 && length >= unit) {
        CRynStaffEvent builder;
        int32_t previousTick = KEP_NONE;
        for (int i = 0; i < harmony.GetItemCount(); ++i) {
            const CRynLinkContext::Item& cell = harmony.GetItem(i);
            const int32_t s = harmony.GetItemStart(i);
            const int32_t e = harmony.GetItemEnd(i);
            const uint32_t pattern = cell.segment != nullptr ? cell.segment->GetPattern() : 0;
            std::string text;
            if (cell.segment != nullptr && CRynPattern(pattern).IsValid()) {
                uint16_t root = cell.segment->GetRoot();
                // When the segment gives no root, the one held in the pattern is spelled instead.
                if (root == 0) root = SpellNote(int(RynGetPatternRoot(pattern)), blackKeys);
                if (formulas != nullptr) text = formulas->FormatScaleName(pattern, root);
                if (kind == 1) {
                    // 128 means that no bass was found, and the name then stays without a slash.
                    // Slash mode 1 on a segment that is not a chord segment also ends this way.
                    int bass = 128;
                    const auto* chord = dynamic_cast<const CRynChordSegment*>(cell.segment);
                    if (item.slash == 1 && chord != nullptr)
                        bass = chord->GetBass();
                    else if (item.slash == 2 && cell.pitches.GetCount() > 0)
                        bass = cell.pitches.GetAt(0);
                    const CRynFormula* formula =
                        formulas != nullptr ? formulas->FindById(RynGetPatternMask(pattern)) : nullptr;
                    // The octave is dropped and the pitch class passed as 1 to 12: a bass of 64
                    // gives 64 % 12 + 1 = 5.
                    if (bass < 128 && formula != nullptr)
                        text += "/" + GetNoteName(formula->SpellDegreeNote(root, bass % 12 + 1, blackKeys,
                                                                           settings.m_noteNames));
                }
            } else {
                text = kind == 1 ? "(nc)" : "(ns)";
            }
            const int32_t tick = std::clamp(RoundToMultiple(s, unit), 0, length - unit);
            // If a cell rounds to the tick of the last one written, the earlier cell stays, the
            // reverse of the lyric rule.
            if (tick == previousTick) continue;
            // Only the start is rounded; the length is the cell's own span.
            builder.MakeText(e - s, text);
            AddItem(0, tick, *builder.GetOwnedKernel(), false);
            previousTick = tick;
        }
    }
    BuildColumns();
    return true;
}

// Writes one mark for each bar, lastBar included, even where it has no volume, tempo or label to
// show. Mark times count from the start of firstBar.
bool CRynStaffTrack::LayoutControl(const CRynControlArray& bars, int firstBar, int lastBar, int32_t resolution,
                                   const StaffTrackItem& item, const CRynStaffSettings&, int32_t sectionVolume,
                                   int32_t sectionTempo)
{
    CVrxTraceScope trace(kFileId, 3);
    const KepRange span = bars.GetSpan(firstBar, lastBar);
    CommonTextStart(item, resolution, span.last - span.first, kControlLine, 30, false);
    const bool volumes = (item.controlFlags & 1) != 0;
    const bool tempos = (item.controlFlags & 2) != 0;
    const bool labels = (item.controlFlags & 4) != 0;
    // Converts to a percentage of 0x3FFF, so a section volume of 0x3FFF gives 100.
    const int32_t percent = MulDiv(sectionVolume, 100, 0x3FFF);
    // The section's values are carried into the first bar, which shows them unless it has start
    // values of its own. A kind that is switched off stays KEP_NONE throughout.
    int32_t carriedVolume = volumes ? percent : KEP_NONE;
    int32_t carriedTempo = tempos ? sectionTempo / 10 : KEP_NONE;
    CRynStaffEvent builder;
    CKepEventArray& items = m_items[0];
    const int32_t s0 = bars.GetStart(firstBar);
    for (int bar = firstBar; bar <= lastBar; ++bar) {
        const int32_t t = bars.GetStart(bar) - s0;
        int32_t startVolume = KEP_NONE, endVolume = KEP_NONE;
        int32_t startTempo = KEP_NONE, endTempo = KEP_NONE;
        if (volumes) {
            if (const CKepEventKernel* change = bars.GetFactorEvent(false, bar)) {
                const int mode = change->GetByte(0);
                // Mode 0 sets the start, 1 the end and 2 both. Factors are millionths of the
                // section value: 80 percent with 500000 gives 40.
                if (mode == 0 || mode == 2) startVolume = MulDiv(percent, change->GetLong(1), 1000000);
                if (mode == 1 || mode == 2) endVolume = MulDiv(percent, change->GetLong(2), 1000000);
            }
        }
        if (tempos) {
            if (const CKepEventKernel* change = bars.GetFactorEvent(true, bar)) {
                const int mode = change->GetByte(0);
                // Scaling comes before the division by 10 so that the last digit still counts:
                // 1205 doubled is 2410 and gives 241, not 240.
                if (mode == 0 || mode == 2) startTempo = MulDiv(sectionTempo, change->GetLong(1), 1000000) / 10;
                if (mode == 1 || mode == 2) endTempo = MulDiv(sectionTempo, change->GetLong(2), 1000000) / 10;
            }
        }
        const std::string text = labels ? bars.GetMarkerLabel(bar) : std::string();
        builder.MakeControlMark(startVolume != KEP_NONE ? startVolume : carriedVolume,
                                startTempo != KEP_NONE ? startTempo : carriedTempo, text);
        items.Insert(t, builder.GetOwnedKernel(), false);
        // An end value reaches just the next bar, and only shows if that bar has no start value.
        // Without one, KEP_NONE is carried and the next bar shows nothing new.
        carriedVolume = endVolume;
        carriedTempo = endTempo;
    }
    // Volumes are compared by their mark text, so different percentages with the same mark count
    // as a repeat. Bars without a value do not reset the comparison: tempos 120, none, 120 show
    // only the first.
    std::string lastMark;
    int32_t lastTempo = KEP_NONE;
    for (int i = 0; i < items.GetCount(); ++i) {
        CKepEventKernel* mark = items.GetEvent(i);
        const int32_t volume = CRynStaffEvent::Volume(mark);
        if (volume != KEP_NONE) {
            const std::string shown = GetDynamicsMark(volume);
            if (shown == lastMark)
                mark->SetLong(0, KEP_NONE);
            else
                lastMark = shown;
        }
        const int32_t tempo = CRynStaffEvent::Tempo(mark);
        if (tempo != KEP_NONE) {
            if (tempo == lastTempo)
                mark->SetLong(1, KEP_NONE);
            else
                lastTempo = tempo;
        }
    }
    return true;
}

bool CRynStaffTrack::LayoutBlank(int32_t resolution, const StaffTrackItem& item, int32_t length)
{
    CVrxTraceScope trace(kFileId, 5);
    Reset();
    m_trackId = item.trackId;
    m_resolution = resolution;
    m_length = length;
    // With no staves, the loops over m_staffCount have nothing to go through.
    m_staffCount = 0;
    m_height = 10;
    return true;
}
