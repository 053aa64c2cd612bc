/*
 * Judges how complete each fragment of a style is in each time signature. Build indexes the
 * sections, lists the fragment codes as rows and the meters as columns, and stores one status word
 * per pair: the length in bars in the low 16 bits, with harmony and note flags added to it. While
 * doing so it also notes which states occur. FormatCell and GetLegend only read these results, so
 * Build has to run first; until then the grid is empty.
 */
#include "music/songdialogs/RynStyleVerifyGrid.h"

#include "music/basics/MusicTime.h"
#include "music/basics/PartKindTraits.h"
#include "music/basics/StyleFragment.h"
#include "music/compiler/RynStyleFragIndex.h"
#include "music/document/RynSectionArray.h"
#include "music/events/RynSegment.h"
#include "music/song/RynSection.h"
#include "music/songdialogs/SongDialogText.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2189;
}  // namespace

namespace {
constexpr int kLegendTexts = 10574;
constexpr int kMain = 1;
constexpr int kFill = 2;
constexpr int kIntro = 3;
constexpr int kEnding = 4;
constexpr uint16_t kScaleTrack = 0x0300;
constexpr uint16_t kChordTrack = 0x0100;
constexpr int kDrumKind = 5;

// The segments of a track that sound across [start, end), each as it sounds.
template <class Visit>
void ForEachSegment(const CRynSection& section, int track, int32_t start, int32_t end, Visit visit)
{
    CVrxTraceScope trace(kFileId, 1);
    // A negative index means no segment lies at start, so the walk begins with the first one and
    // skips those that end at or before start. Breaking at the first segment from end onwards
    // relies on the segments being in time order.
    const int first = section.SegmentIndexAt(track, start);
    for (int i = first < 0 ? 0 : first; i < section.GetSegmentCount(track); ++i) {
        const KepRange range = section.GetSegmentRange(track, i);
        if (range.first >= end)
            break;
        if (range.last <= start)
            continue;
        // The visitor gets the resolved segment, which it has to test for null, and the tick at
        // which the segment begins on the track.
        visit(section.ResolveSegment(track, i), range.first);
    }
}

// Event times count from the segment's start, so the offset is added before the test. An event at
// 100 in a segment at 1920 sounds at 2020, inside [1920, 3840). Events outside the window do not
// count, even if their segment overlaps it.
bool HasEventsIn(const CRynSection& section, int track, int32_t start, int32_t end)
{
    CVrxTraceScope trace(kFileId, 2);
    bool found = false;
    ForEachSegment(section, track, start, end, [&](const CRynSegment* segment, int32_t offset) {
        for (int e = 0; segment != nullptr && !found && e < segment->GetCount(); ++e) {
            const int32_t tick = offset + segment->GetTime(e);
            found = tick >= start && tick < end;
        }
    });
    return found;
}
} // namespace

std::string CRynStyleVerifyGrid::RowName(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 3);
    int32_t substyle = 0;
    int32_t second = 0;
    const int32_t kind = SplitFragmentCode(code, substyle, second);
    return GetFragmentName(kind, substyle, second);
}

// A pair that was never stored gives 0, the same as a fragment that was not found.
uint32_t CRynStyleVerifyGrid::GetStatus(uint16_t code, uint16_t meter) const
{
    CVrxTraceScope trace(kFileId, 4);
    const auto found = m_statuses.find(CRynStyleFragIndex::MakeKey(code, meter));
    return found == m_statuses.end() ? 0 : found->second;
}

void CRynStyleVerifyGrid::Build(const CRynSectionArray& sections)
{
    CVrxTraceScope trace(kFileId, 5);
    *this = CRynStyleVerifyGrid();
    if (sections.GetCount() == 0)
        return;
    CRynStyleFragIndex index;
    index.Build(sections);
    std::vector<int32_t> substyles;
    for (int i = 0; i < index.GetSubstyleCount(); ++i)
        substyles.push_back(index.GetSubstyleAt(i, true));
    for (const int32_t c : substyles) {
        // A substyle gets its main, intro, own fill and ending, followed by the fills that lead to
        // the other substyles. With substyles 1 and 2, substyle 1 has five rows, the last being
        // the fill from 1 to 2.
        for (const auto& [kind, second] : { std::pair { kMain, 0 }, { kIntro, 0 }, { kFill, c }, { kEnding, 0 } })
            m_rows.push_back(MakeFragmentCode(kind, c, second));
        for (const int32_t h : substyles)
            if (h != c)
                m_rows.push_back(MakeFragmentCode(kFill, c, h));
    }
    for (int i = 0; i < index.GetMeterCount(); ++i)
        m_columns.push_back(index.GetMeterAt(i, true));
    const CRynSection& first = *sections.GetAt(0);
    // The scale track is preferred and the chord track is the fallback. The index found in the
    // first section is used for the other sections too, and m_harmonyTrack remembers the kind for
    // the legend's wording.
    int harmony = first.FindTrack(kScaleTrack);
    m_harmonyTrack = harmony >= 0 ? kScaleTrack : 0;
    if (harmony < 0) {
        harmony = first.FindTrack(kChordTrack);
        m_harmonyTrack = harmony >= 0 ? kChordTrack : 0;
    }
    for (int t = 0; t < first.GetTrackCount(); ++t) {
        // The kind is the high byte of the track id. One track that carries notes and is not drums
        // is enough to make harmony a requirement for the whole style.
        const int kind = first.GetTrackId(t) >> 8;
        m_needsHarmony = m_needsHarmony || (KindHasNotes(GetKindTraits(kind)) != 0 && kind != kDrumKind);
    }
    const int32_t resolution = index.GetResolution();
    for (const uint16_t meter : m_columns) {
        const int32_t barTicks = GetBarTicks(meter, resolution);
        for (const uint16_t code : m_rows) {
            const RynStyleFragment* fragment = index.Lookup(CRynStyleFragIndex::MakeKey(code, meter));
            uint32_t status = 0;
            int32_t substyle = 0;
            int32_t second = 0;
            const int32_t kind = SplitFragmentCode(code, substyle, second);
            // No usable fragment counts as missing for a main part but merely as empty for the
            // other kinds. Its status is 0, so FormatCell shows no bars.
            if (fragment == nullptr || fragment->section < 0 || fragment->section >= sections.GetCount()) {
                (kind == kMain ? m_missing : m_empty) = true;
                m_statuses[CRynStyleFragIndex::MakeKey(code, meter)] = 0;
                continue;
            }
            const CRynSection& section = *sections.GetAt(fragment->section);
            const int32_t start = fragment->start;
            const int32_t end = fragment->start + fragment->length;
            // Only whole bars count: 7680 ticks at 1920 per bar give 4, and a remainder is
            // dropped. The mask keeps the count out of the flag bits.
            status = barTicks > 0 ? uint32_t(fragment->length / barTicks) & 0xFFFF : 0;
            if (harmony >= 0 && harmony < section.GetTrackCount()) {
                int segments = 0;
                int filled = 0;
                ForEachSegment(section, harmony, start, end, [&](const CRynSegment* segment, int32_t) {
                    ++segments;
                    filled += segment != nullptr && segment->GetCount() > 0 ? 1 : 0;
                });
                status |= filled > 0 ? kSomeHarmony : 0;
                // A null or empty segment counts in segments but not in filled, so two filled out
                // of three give kSomeHarmony without kAllHarmony. With no segments neither flag is
                // set.
                status |= segments > 0 && filled == segments ? kAllHarmony : 0;
            }
            // Starting from true means that a section without note tracks ends up with kAllNotes
            // but not kSomeNotes, which is why FormatCell tests kSomeNotes first.
            bool all = true;
            bool any = false;
            for (int t = 0; t < section.GetTrackCount(); ++t) {
                if (KindHasNotes(GetKindTraits(section.GetTrackId(t) >> 8)) == 0)
                    continue;
                const bool has = HasEventsIn(section, t, start, end);
                any = any || has;
                all = all && has;
            }
            status |= (all ? kAllNotes : 0) | (any ? kSomeNotes : 0);
            // Each fragment found raises one state, and incomplete harmony outranks its notes.
            // FormatCell tests in the same order, so keep the two in step or the legend will not
            // match the cells.
            if (m_needsHarmony && (status & kAllHarmony) == 0)
                m_noHarmony = true;
            else if ((status & kSomeNotes) != 0)
                m_complete = true;
            else
                m_empty = true;
            m_statuses[CRynStyleFragIndex::MakeKey(code, meter)] = status;
        }
    }
}

// The order of the texts is the order in the legend. The harmony text is field 2 for a chord
// track, 3 for a scale track and 1 when the style has neither.
std::vector<std::string> CRynStyleVerifyGrid::GetLegend() const
{
    CVrxTraceScope trace(kFileId, 6);
    const std::string texts = RynDialogText(kLegendTexts);
    std::vector<std::string> legend;
    if (m_missing)
        legend.push_back(RynTextField(texts, 0));
    if (m_noHarmony)
        legend.push_back(
            RynTextField(texts, m_harmonyTrack == kChordTrack ? 2 : (m_harmonyTrack == kScaleTrack ? 3 : 1)));
    if (m_empty)
        legend.push_back(RynTextField(texts, 4));
    if (m_complete)
        legend.push_back(RynTextField(texts, 5));
    return legend;
}

RynVerifyCell CRynStyleVerifyGrid::FormatCell(uint16_t code, uint16_t meter) const
{
    CVrxTraceScope trace(kFileId, 7);
    const uint32_t status = GetStatus(code, meter);
    int32_t substyle = 0;
    int32_t second = 0;
    const int32_t kind = SplitFragmentCode(code, substyle, second);
    const uint32_t bars = status & 0xFFFF;
    // Only a main part without bars is reported as missing; any other kind gets a grey dash.
    if (kind == kMain && bars == 0)
        return { "0", RynVerifyTone::Missing, false };
    if (bars == 0)
        return { "-", RynVerifyTone::Grey, false };
    RynVerifyCell cell { std::to_string(bars), RynVerifyTone::Grey, false };
    if (m_needsHarmony && (status & kAllHarmony) == 0)
        cell.tone = RynVerifyTone::NoHarmony;
    else if ((status & kSomeNotes) != 0) {
        cell.tone = RynVerifyTone::Complete;
        // Bold tells that all note tracks have events; with only some of them the number is in the
        // complete colour but not bold.
        cell.bold = (status & kAllNotes) != 0;
    }
    return cell;
}
