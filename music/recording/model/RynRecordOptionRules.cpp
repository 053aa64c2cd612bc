/*
 * Holds small stateless rules for the recording options: one corrects a key range in place, the
 * others answer from their arguments.
 */
#include "music/recording/model/RynRecordOptionRules.h"

#include "music/settings/RynRecordSettings.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2244;
}  // namespace

bool RynCheckKeyRange(uint8_t& lowest, uint8_t& highest, bool lowestChanged)
{
    CVrxTraceScope trace(kFileId, 1);
    const uint8_t oldLowest = lowest, oldHighest = highest;
    if (lowestChanged) {
        // The cap of 115 leaves room for the octave, as 115 + 12 = 127. A new lowest of 120 with a
        // highest of 124 becomes 115 and 127.
        lowest = std::min<uint8_t>(lowest, 115);
        highest = std::max<uint8_t>(highest, uint8_t(lowest + 12));
    } else {
        // The changed end wins and the other gives way: a new highest of 65 with a lowest of 60
        // moves the lowest to 53.
        highest = std::max<uint8_t>(std::min<uint8_t>(highest, 127), 12);
        lowest = std::min<uint8_t>(lowest, uint8_t(highest - 12));
    }
    return lowest != oldLowest || highest != oldHighest;
}

bool RynStartKeyApplies(int kind, const CRynRecordSettings& settings)
{
    CVrxTraceScope trace(kFileId, 2);
    switch (kind) {
    case 2:
        return !IsGuitarRhythmMapping(settings.rkm);
    case 4:
        return settings.mkm != 0;
    case 5:
        return settings.dkm != 0;
    default:
        return false;
    }
}

int RynThruPagesWanted(bool workspaceThru, bool keyboardInput, bool updateSetup, bool updateDefault)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!workspaceThru || keyboardInput)
        return 0;
    // Two pages need updateSetup on and updateDefault off.
    return !updateSetup || updateDefault ? 1 : 2;
}
