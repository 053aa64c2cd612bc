/*
 * Keeps a song's sections in the order of the descriptors in the song settings, so that one index
 * serves both lists. AddNew makes a section over the array's refex and undo manager;
 * RefreshSection, CopyFrom or ReadChunks then gives it content. WriteChunks and ReadChunks turn
 * one section into archive chunks and back and rely on the same chunk order. The two Build methods
 * suspend a section's updates, size it through RefreshSection and then place markers and cells.
 */
#include "music/document/RynSectionArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/RynLoadProblem.h"
#include "music/basics/StyleFragment.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSectionSetup.h"
#include "music/song/RynSongSettings.h"
#include "music/tracks/RynControlArray.h"
#include "framework/foundation/KepStatusProgress.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint16_t kFileId = 2061;
constexpr int kProblemChunk = 801;
constexpr int kProblemLength = 803;

// Rounds to the nearest whole number: 200 and 3 give (400 + 3) / 6 = 67, where plain division
// gives 66. A zero denominator answers 0.
int32_t Rounded(int64_t numerator, int64_t denominator)
{
    CVrxTraceScope trace(kFileId, 13);
    if (denominator == 0)
        return 0;
    return static_cast<int32_t>((2 * numerator + denominator) / (2 * denominator));
}

} // namespace

// The section id fills the upper four hex digits and the part id the lower four: section 1 and
// part 10 give "0001000A".
std::string RynSectionChunkName(uint16_t sectionId, uint16_t partId)
{
    CVrxTraceScope trace(kFileId, 14);
    char name[16];
    std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(sectionId) << 16 | partId);
    return name;
}

CRynSectionArray::CRynSectionArray(CRynSectionRefex* refex, CRynUndoManager* undo)
    : m_refex(refex)
    , m_undo(undo)
{
    CVrxTraceScope trace(kFileId, 10);
    if (!refex)
        AssertFail(47);
}

CRynSectionArray::~CRynSectionArray() = default;

CRynSection* CRynSectionArray::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (index < 0 || index >= GetCount()) {
        AssertFail(177);
        return nullptr;
    }
    return m_sections[static_cast<size_t>(index)].get();
}

CRynSection* CRynSectionArray::SectionAt(int index) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (index < 0 || index >= GetCount()) {
        AssertFail(107);
        return nullptr;
    }
    return m_sections[static_cast<size_t>(index)].get();
}

int CRynSectionArray::FindIndex(uint16_t sectionId) const
{
    CVrxTraceScope trace(kFileId, 15);
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i]->GetDescriptor().id == sectionId)
            return static_cast<int>(i);
    }
    return KEP_NONE;
}

CRynSection* CRynSectionArray::FindSection(uint16_t sectionId) const
{
    CVrxTraceScope trace(kFileId, 16);
    const int index = FindIndex(sectionId);
    return index == KEP_NONE ? nullptr : m_sections[static_cast<size_t>(index)].get();
}

// The section is not set up yet. The returned pointer stays valid when more sections are added,
// because the list holds owning pointers and not the sections themselves.
CRynSection* CRynSectionArray::AddNew()
{
    CVrxTraceScope trace(kFileId, 17);
    m_sections.push_back(std::make_unique<CRynSection>(m_refex, m_undo));
    return m_sections.back().get();
}

void CRynSectionArray::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 18);
    m_sections.clear();
}

void CRynSectionArray::CopyFrom(const CRynSectionArray& other)
{
    CVrxTraceScope trace(kFileId, 1);
    if (&other == this)
        return;
    m_sections.clear();
    for (const auto& section : other.m_sections)
        AddNew()->CopyFrom(*section);
}

// Moves the sections without copying their content and leaves the other array empty. The sections
// held here before are destroyed.
void CRynSectionArray::TakeFrom(CRynSectionArray& other)
{
    CVrxTraceScope trace(kFileId, 2);
    if (&other == this)
        return;
    m_sections = std::move(other.m_sections);
    other.m_sections.clear();
    // The moved sections still refer to the other array's refex and undo manager, so each one is
    // bound to this array's own.
    for (const auto& section : m_sections)
        section->Attach(m_refex, m_undo);
}

// Makes one section per descriptor with eight bars plus its pickup bars, so 1 pickup bar gives 9.
// AddNew runs first because RefreshSection rejects an index that is not in the list.
void CRynSectionArray::Rebuild(const CRynSongSettings& settings)
{
    CVrxTraceScope trace(kFileId, 3);
    m_sections.clear();
    const CRynSongSections& descriptors = settings.GetSections();
    for (int i = 0; i < descriptors.GetCount(); ++i) {
        AddNew();
        RefreshSection(i, settings, 8 + descriptors.GetAt(i)->pickupBars, nullptr);
    }
}

// Collects the song settings into one setup record for the section. A bar count sets the section
// up anew with that many bars in the song's meter; 0 is valid and gives the empty section that
// BuildStyleLayout starts from. The index must exist in both the section list and the descriptor
// list, or nothing changes.
void CRynSectionArray::RefreshSection(int index, const CRynSongSettings& settings, int32_t barCount,
    const std::vector<uint16_t>* extra)
{
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetCount() || index >= settings.GetSections().GetCount()) {
        AssertFail(336);
        return;
    }
    RynSectionSetup setup;
    setup.parts = &settings.GetParts();
    setup.descriptor = settings.GetSections().GetAt(index);
    setup.resolution = settings.resolution;
    setup.timingStep = settings.GetTimingTicks(false);
    setup.meter = settings.GetMeter();
    setup.key = settings.GetKeySignature();
    setup.tempo = static_cast<uint16_t>(settings.GetTempo());
    setup.volume = settings.GetVolume();
    setup.style = settings.isStyle ? 1 : 0;
    setup.styleFlags = int16_t(settings.styleFlags);  // "StyleFlags" is a signed 16-bit value
    setup.styledTracks = extra;
    CRynSection& section = *m_sections[static_cast<size_t>(index)];
    if (barCount == KEP_NONE) {
        // Bringing a long section in line takes a while: the wait cursor shows meanwhile.
        CKepDocHost* host = KepGetDocHost();
        if (host != nullptr)
            host->BeginWaitCursor();
        section.ApplySongSettings(setup);
        if (host != nullptr)
            host->EndWaitCursor();
        return;
    }
    if (barCount < 0) {
        AssertFail(354);
        return;
    }
    CRynTimeSigArray timeline;
    timeline.Reset(settings.resolution);
    timeline.AppendBars(settings.GetMeter(), barCount);
    section.InitWithBars(setup, timeline);
}

void CRynSectionArray::RefreshAll(const CRynSongSettings& settings)
{
    CVrxTraceScope trace(kFileId, 19);
    for (int i = 0; i < GetCount(); ++i)
        RefreshSection(i, settings, KEP_NONE, nullptr);
}

// Folds the figures of all sections into one result: event counts add up and the smallest limits
// win. None in a limit and 128 in a value mean that a section has nothing to contribute.
void CRynSectionArray::GetSongStatistics(RynAdjustStats& stats, uint16_t operation, uint16_t partId) const
{
    CVrxTraceScope trace(kFileId, 5);
    stats = RynAdjustStats();
    int64_t weightedMean = 0;
    int32_t weightedCount = 0;
    for (const auto& section : m_sections) {
        RynAdjustStats one;
        section->GetAdjustStats(one, operation, partId, 0, section->GetBarCount() - 1);
        stats.eventCount += one.eventCount;
        const auto keepSmaller = [](int32_t& limit, int32_t value) {
            if (value != KEP_NONE && (limit == KEP_NONE || value < limit))
                limit = value;
        };
        keepSmaller(stats.upLimit, one.upLimit);
        keepSmaller(stats.downLimit, one.downLimit);
        if (one.highest != 128 && (stats.highest == 128 || one.highest > stats.highest))
            stats.highest = one.highest;
        if (one.lowest != 128 && (stats.lowest == 128 || one.lowest < stats.lowest))
            stats.lowest = one.lowest;
        // The mean is weighted by events: 10 events at 60 and 30 at 72 give (600 + 2160) / 40 =
        // 69, not 66.
        if (one.mean != 128) {
            weightedMean += static_cast<int64_t>(one.mean) * one.eventCount;
            weightedCount += one.eventCount;
        }
    }
    if (weightedCount > 0)
        stats.mean = static_cast<uint8_t>(std::clamp<int64_t>(weightedMean / weightedCount, 0, 127));
}

// Writes the bars under part id 0, then the tracks in track order. ReadChunks expects exactly this
// order and does not search, so the two must change together.
void CRynSectionArray::WriteChunks(int index, CKepArchive& archive) const
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynSection* section = SectionAt(index);
    if (!section)
        return;
    const uint16_t id = section->GetDescriptor().id;
    KepStringMap map;
    section->GetBarArray().WriteMap(map);
    archive.AddSection(RynSectionChunkName(id, 0), map);
    for (int track = 0; track < section->GetTrackCount(); ++track) {
        section->GetTrackArray(track)->WriteMap(map);
        archive.AddSection(RynSectionChunkName(id, section->GetTrackId(track)), map);
    }
}

// The section must already have its descriptor and tracks, since they determine the expected chunk
// names. Each chunk taken moves the index on, so the next section can continue there. On failure
// the index stays where reading stopped, and arrays stored before that remain in the section.
bool CRynSectionArray::ReadChunks(int index, const CKepArchive& archive, int& chunk, CKepValueMap& tally, int32_t low,
    int32_t high)
{
    CVrxTraceScope trace(kFileId, 7);
    CRynSection* section = SectionAt(index);
    if (!section)
        return false;
    const uint16_t id = section->GetDescriptor().id;
    const auto present = [&](uint16_t partId) {
        return chunk < archive.GetSectionCount() && archive.GetSectionName(chunk) == RynSectionChunkName(id, partId);
    };
    if (!present(0))
        return RynRecordLoadProblem(kProblemChunk, 0, id, 0xFFFF);
    CRynControlArray bars;
    int dropped = 0;
    int32_t failing = KEP_NONE;
    if (!bars.ReadMap(dropped, failing, section->GetTicksPerQuarter(), archive.GetSectionMap(chunk)))
        return RynRecordLoadProblem(kProblemChunk, 0, id, failing);
    if (dropped != 0)
        tally.Add(0, dropped);
    ++chunk;
    // The length is taken before the bars are moved away; each track must match it below.
    const int32_t total = bars.GetTotalLength();
    section->SetBarArray(std::move(bars));
    const int tracks = section->GetTrackCount();
    // The bars and each track count as one step: from 10 to 50 with 3 tracks, progress reaches 20,
    // 30, 40 and 50. A low or high of 0 turns reporting off.
    if (low != 0 && high != 0)
        KepStepStatusProgress(low + Rounded(high - low, tracks + 1));
    for (int track = 0; track < tracks; ++track) {
        const uint16_t partId = section->GetTrackId(track);
        if (!present(partId))
            return RynRecordLoadProblem(kProblemChunk, partId, id, 0xFFFF);
        // Reading goes into a separate array of the same kind, so the section keeps its old track
        // unless both parsing and length check succeed.
        std::unique_ptr<CRynSegmentArray> array = section->GetTrackArray(track)->CreateLike();
        if (!array->ReadMap(dropped, failing, section->GetTicksPerQuarter(), archive.GetSectionMap(chunk)))
            return RynRecordLoadProblem(kProblemChunk, partId, id, failing);
        if (dropped != 0)
            tally.Add(partId, dropped);
        if (array->GetTotalLength() != total)
            return RynRecordLoadProblem(kProblemLength, partId, id, 0xFFFF);
        section->SetTrackArray(track, std::move(*array));
        ++chunk;
        if (low != 0 && high != 0)
            KepStepStatusProgress(low + Rounded(static_cast<int64_t>(high - low) * (track + 2), tracks + 1));
    }
    return true;
}

// With 2 bars before the marker and 8 after it, the section gets 10 bars and the marker stands at
// bar index 2. With none after it, that index lies past the end and no marker is set.
void CRynSectionArray::BuildSimpleSection(int index, const CRynSongSettings& settings, const RynLayoutRecord& layout,
    uint32_t chord, uint32_t scale, const std::vector<uint16_t>* extra)
{
    CVrxTraceScope trace(kFileId, 8);
    CRynSection* section = SectionAt(index);
    if (!section)
        return;
    section->SetSuspendUpdates(true);
    section->SetBatchMode(true);
    RefreshSection(index, settings, std::max(0, layout.barsBeforeMarker) + std::max(0, layout.barsAfterMarker), extra);
    CRynSegmentEvent event;
    if (layout.barsBeforeMarker >= 0 && layout.barsBeforeMarker < section->GetBarCount())
        section->SetBarControl(layout.barsBeforeMarker, RYN_SEG_SECTION_MARKER, event.MakeSectionMarker(1, 0, 0, {}));
    const std::pair<int32_t, uint32_t> harmonies[] = {{1, chord}, {3, scale}};
    for (const auto& [kind, pattern] : harmonies) {
        const uint16_t id = settings.GetParts().GetFirstIdOfKind(kind);
        const int track = id == 0 ? KEP_NONE : section->FindTrack(id);
        if (track == KEP_NONE || section->GetSegmentCount(track) == 0)
            continue;
        // A copy of the first segment is emptied, given one event at position 0 and put back into
        // the track.
        std::unique_ptr<CRynSegment> cell = section->GetTrackArray(track)->CreateSegment();
        cell->Copy(*section->GetSegment(track, 0), false);
        cell->SetFillMode(CRynSegment::kFillEvents);
        cell->RemoveAll();
        CRynSegmentEvent harmony;
        // A chord without a bass note of its own (128).
        const CKepEventKernel* record = kind == 1 ? harmony.MakeChord(static_cast<int32_t>(pattern), 0, 128, nullptr)
                                                  : harmony.MakeScale(static_cast<int32_t>(pattern), 0);
        cell->Insert(0, record, false);
        section->SetSegment(track, 0, *cell);
    }
    // Both switches are released in reverse order; the null check returns before either is set, so
    // neither stays on.
    section->SetBatchMode(false);
    section->SetSuspendUpdates(false);
}

// Starts with no bars and appends block after block. With one meter, one substyle and lengths of
// 4, 1, 2 and 2 bars, the blocks begin at bar indexes 0, 4, 5 and 7.
void CRynSectionArray::BuildStyleLayout(int index, const CRynSongSettings& settings, const RynLayoutRecord& layout)
{
    CVrxTraceScope trace(kFileId, 9);
    CRynSection* section = SectionAt(index);
    if (!section)
        return;
    section->SetSuspendUpdates(true);
    section->SetBatchMode(true);
    RefreshSection(index, settings, 0, nullptr);
    // The first meter is always used, a further one only if it is neither 0 nor a repeat: 0x0404,
    // 0x0304, 0x0404, 0 gives two.
    std::vector<uint16_t> meters{layout.meters[0]};
    for (int m = 1; m < 4; ++m) {
        if (layout.meters[m] != 0 && std::find(meters.begin(), meters.end(), layout.meters[m]) == meters.end())
            meters.push_back(layout.meters[m]);
    }
    const int32_t n = std::clamp(layout.substyleCount, 0, 4);
    for (uint16_t meter : meters) {
        for (int32_t s = 1; s <= n; ++s) {
            // Block 0 is the Main, 1 to n are the Fill Ins, n + 1 is the Intro and n + 2 the
            // Ending; two substyles give up to five blocks each.
            for (int32_t b = 0; b <= n + 2; ++b) {
                int32_t bars = 0;
                std::string name;
                bool main = false;
                if (b == 0) {
                    bars = layout.mainBars;
                    name = GetFragmentName(RYN_FRAGMENT_MAIN, s, 0);
                    main = true;
                } else if (b <= n) {
                    bars = layout.fillBars;
                    name = GetFragmentName(RYN_FRAGMENT_FILL_IN, s, b);
                } else if (b == n + 1) {
                    bars = layout.introBars;
                    name = GetFragmentName(RYN_FRAGMENT_INTRO, s, 0);
                } else {
                    bars = layout.endingBars;
                    name = GetFragmentName(RYN_FRAGMENT_ENDING, s, 0);
                }
                // A block that would pass the cell limit is skipped on its own; a shorter one
                // after it may still fit.
                if (bars <= 0 || section->GetBarCount() + bars > CRynSegmentArray::kMaxCells)
                    continue;
                const int first = section->GetBarCount();
                const int32_t oldEnd = section->GetLength();
                section->InsertBars(first, bars, meter);
                // Splitting at the old end keeps the join below from drawing cells of the previous
                // block into the new one.
                if (oldEnd > 0)
                    section->SplitAllAt(oldEnd);
                const RynCellRange block = section->MakeCellRange(KEP_NONE, first, first + bars - 1);
                section->JoinRange(block, false);
                bool applicable = false;
                bool present = false;
                section->CanSetFillMode(block, RynFillMode::kRepeat, applicable, present);
                if (applicable && present)
                    section->SetFillMode(block, RynFillMode::kRepeat);
                CRynSegmentEvent marker;
                section->SetBarControl(first, RYN_SEG_SECTION_MARKER, marker.MakeSectionMarker(0, 0, main ? 1 : 0, name));
            }
        }
    }
    section->SetBatchMode(false);
    section->SetSuspendUpdates(false);
}
