/*
 * Builds the lookup tables that link played keys, rows and pitches for a recording. RynBuildRowMap
 * fills row to pitch according to the kind and counts the rows. RynBuildRecordMaps calls it first,
 * because the key map depends on that count and map, and the thru and transport maps depend on the
 * key map in turn.
 */
#include "music/recording/model/RynRecordRows.h"

#include "framework/foundation/KepEventKernel.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/settings/RynRecordSettings.h"
#include "music/theory/RynDrumKitIndex.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2245;
}  // namespace

namespace {

const std::vector<uint8_t> kDefaultVoicing{48, 52, 55, 60, 64, 67};

} // namespace

int RynBuildRowMap(int kind, const CKepEventKernel* partSetting, const std::vector<uint8_t>* voicing, CKepMidiMap& rows)
{
    CVrxTraceScope trace(kFileId, 1);
    // Cleared first, so that entries past the row count read as unmapped.
    rows.Fill(CKepMidiMap::kUnmapped);
    int count = 0;
    if (kind == 4) {
        uint8_t lowest = 36, highest = 96;
        // A missing setting or one of another type keeps the default range of 36 to 96, which
        // makes 61 rows.
        if (partSetting != nullptr && partSetting->GetType() == CRynMelodySegment::kNoteRange) {
            lowest = partSetting->GetByte(0);
            highest = partSetting->GetByte(1);
        }
        // The int counter cannot wrap as a byte would at 255, and pitches stop at 127. A lowest
        // above the highest gives no rows.
        for (int pitch = lowest; pitch <= highest && pitch < 128; ++pitch)
            rows.SetAt(uint8_t(count++), uint8_t(pitch));
    } else if (kind == 5) {
        CRynDrumKitIndex kit;
        // The builder reports only whether used drums were added; the kit's own rows are in it.
        if (partSetting != nullptr && partSetting->GetType() == CRynDrumSegment::kDrumKit) {
            kit.Build(partSetting, nullptr);
            for (int row = 0; row < kit.GetCount() && row < 128; ++row)
                rows.SetAt(uint8_t(count++), uint8_t(kit.GetPitch(row)));
        }
    } else if (kind == 2) {
        // A null and an empty voicing are treated alike: both fall back to the default of six
        // tones.
        const std::vector<uint8_t>& tones = voicing != nullptr && !voicing->empty() ? *voicing : kDefaultVoicing;
        for (uint8_t pitch : tones)
            rows.SetAt(uint8_t(count++), pitch);
    }
    return count;
}

RynRecordMaps RynBuildRecordMaps(const CRynRecordSettings& settings, int kind, const CKepEventKernel* partSetting,
                                 const std::vector<uint8_t>* voicing, bool qwertyInput, uint16_t scaleMask)
{
    CVrxTraceScope trace(kFileId, 2);
    RynRecordMaps maps;
    // All maps get neutral values up front, so the early return without rows still hands back
    // usable ones.
    maps.keyMap.Fill(CKepMidiMap::kUnmapped);
    maps.thruMap.Fill(CKepMidiMap::kUnmapped);
    maps.functionMap.Fill(0);
    maps.rowCount = RynBuildRowMap(kind, partSetting, voicing, maps.rowMap);
    if (maps.rowCount == 0)
        return maps;
    settings.BuildKeyMap(maps.keyMap, kind, maps.rowCount, maps.rowMap, scaleMask);
    // Must follow the key map. With the default voicing, a key on row 2 sounds pitch 55.
    maps.thruMap.Compose(maps.keyMap, maps.rowMap, CKepMidiMap::kUnmapped);
    if (!qwertyInput) {
        const uint8_t codes[] = {1, 2, 0};
        // Gets the finished key map, since transport keys go on keys that record nothing.
        settings.BuildTransportKeyMap(maps.functionMap, codes, maps.keyMap);
    }
    return maps;
}
