// The section importer's request and the Bass Guide Track choices of an extraction.
#include "music/exchange/RynSectionImporter.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/exchange/ImportMapFill.h"
#include "music/exchange/RynImportMap.h"
#include "music/exchange/RynImportRequest.h"
#include "music/song/RynSection.h"
#include "music/tracks/RynMelodyArray.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2160;
constexpr int32_t kMelodyKind = 4;
constexpr int32_t kRhythmKind = 2;
} // namespace

// Extract tests m_sourceSection for null, so an extraction started after this reports an assertion
// and returns 0.
void CRynSectionImporter::Reset()
{
    CVrxTraceScope trace(kFileId, 67);
    m_sourceSettings = nullptr;
    m_sourceSection = nullptr;
    m_chordSection = nullptr;
    m_items.clear();
    m_destinations.clear();
}

void CRynSectionImporter::Setup(const CRynImportRequest* request, const CRynImportRequest* chordRequest)
{
    CVrxTraceScope trace(kFileId, 68);
    // Clearing first means that a null request leaves nothing of the previous one behind.
    Reset();
    if (request == nullptr) {
        AssertFail(238);
        return;
    }
    m_sourceSettings = request->settings;
    m_sourceSection = request->section;
    m_items = request->items;
    m_destinations = request->destinations;
    // The chord request is optional and contributes its section alone; its rows are not read.
    m_chordSection = chordRequest != nullptr ? chordRequest->section : nullptr;
}

// Gives the first row that holds the id in either 16-bit half, or KEP_NONE. Row 0x00050003 is
// found by 3 and by 5, and an id of 0 finds the first row with an empty half.
int CRynSectionImporter::FindAssignment(uint16_t trackId, bool inItems) const
{
    CVrxTraceScope trace(kFileId, 69);
    const std::vector<uint32_t>& rows = inItems ? m_items : m_destinations;
    for (size_t r = 0; r < rows.size(); ++r) {
        if ((rows[r] & 0xFFFF) == trackId || (rows[r] >> 16) == trackId)
            return int(r);
    }
    return KEP_NONE;
}

// Fills two parallel lists that start with the "(none)" entry, and returns the value of the melody
// with the lowest average pitch. The comparison is strict, so with averages 52, 40 and 40 the
// second melody wins; KEP_NONE comes back if no row qualifies.
int FillGuideTrackChoices(std::vector<int>& values, std::vector<std::string>& texts, const CRynImportRequest& request)
{
    CVrxTraceScope trace(kFileId, 70);
    values.assign(1, KEP_NONE);
    texts.assign(1, "(none)");
    if (request.section == nullptr)
        return KEP_NONE;
    const CRynSection& section = *request.section;
    int best = KEP_NONE;
    int bestPitch = 128;
    for (size_t r = 0; r < request.items.size() && r < request.destinations.size(); ++r) {
        const uint16_t source = uint16_t(request.items[r] & 0xFFFF);
        const uint16_t destination = uint16_t(request.destinations[r] & 0xFFFF);
        if (source == 0 || RynTrackKind(source) != kMelodyKind || RynTrackKind(destination) == kRhythmKind)
            continue;
        const int part = section.GetParts().Find(source);
        const int track = section.FindTrack(source);
        const auto* melody = track < 0 ? nullptr : dynamic_cast<const CRynMelodyArray*>(section.GetTrackArray(track));
        // A failed cast gives null, so a track that is missing or not a melody array is reported
        // and left out of both lists.
        if (part < 0 || melody == nullptr) {
            AssertFail(170);
            continue;
        }
        values.push_back(part);
        texts.push_back(section.GetParts().GetAt(part)->name);
        CRynImportMap map;
        FillImportMap(*melody, map);
        ImportMapStatistics statistics;
        map.GetStatistics(statistics);
        if (statistics.averagePitch < bestPitch) {
            bestPitch = statistics.averagePitch;
            best = part;
        }
    }
    return best;
}

void InitChordExtractOptions(ChordExtractOptions& options, const CRynImportRequest& request)
{
    CVrxTraceScope trace(kFileId, 71);
    options = ChordExtractOptions();
    // A missing section is reported, yet the call below still runs and leaves the single "(none)"
    // choice with KEP_NONE as the guide.
    if (request.section == nullptr)
        AssertFail(107);
    options.bassGuideTrack = FillGuideTrackChoices(options.guideValues, options.guideTexts, request);
}
