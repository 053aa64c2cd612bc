/*
 * Registers the rows of the remembered music items and checks, after the base has read them, that
 * items 202 and 203 agree. The accent check is a free function that corrects its argument.
 */
#include "music/settings/RynHiddenSettings.h"

#include "common/VrxTraceScope.h"
#include "music/basics/MusicTime.h"
#include "platform/core/MulDiv.h"

#include <iterator>

namespace {
constexpr uint16_t kFileId = 2201;

constexpr KepItemDef kMusicItems[] = {
    { 201, 300, 2400, 1200, nullptr, 0 },
    { 202, INT32_MIN, INT32_MAX, 0x0404, nullptr, 0 },
    { 203, 0, 3, 0, nullptr, 10266 },
    { 204, 0, 1, 0, nullptr, 0 },
    { 205, 0, 1, 1, nullptr, 0 },
    { 206, 0, INT32_MAX, 0, nullptr, 0 },
    { 207, 0, INT32_MAX, 0, nullptr, 0 },
    { 208, 0, INT32_MAX, 0, nullptr, 0 },
    { 209, 0, INT32_MAX, 0, nullptr, 0 },
    { 210, 0, 1, 0, nullptr, 0 },
    { 211, 0, 1, 1, nullptr, 0 },
    { 212, 0, 1, 1, nullptr, 0 },
    { 213, 0, 2, 2, nullptr, 0 },
    { 214, 0, 2, 0, nullptr, 0 },
    { 215, 0, 10, 0, nullptr, 0 },
    { 216, -12, 12, 0, nullptr, 0 },
    { 0, 0, 0, 0, nullptr, 0 },
};
} // namespace

bool ValidateAccentPattern(int32_t& pattern, int32_t numerator)
{
    CVrxTraceScope trace(kFileId, 3);
    bool fits = false;
    switch (pattern) {
    case 0:
        fits = true;
        break;
    case 1:
    case 2:
        fits = numerator % 2 == 0;
        break;
    case 3:
        fits = numerator % 3 == 0;
        break;
    default:
        break;
    }
    // Numerator 4 with pattern 3 gives 4 % 3 = 1, so the pattern becomes 0 and the answer is
    // false; unknown patterns end the same way.
    if (!fits)
        pattern = 0;
    return fits;
}

CRynHiddenSettings::CRynHiddenSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    static const bool registered = (RegisterItemDefs(int(std::size(kMusicItems)), kMusicItems), true);
    (void)registered;
}

bool CRynHiddenSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 2);
    if (!CKepHiddenSettings::ReadFromMap(map))
        return false;
    if (!IsItem(202) || !IsItem(203))
        return true;
    const int32_t timeSig = GetItem(202);
    // The range is tested before the cast, which would cut 0x10404 down to the valid 0x0404.
    if (timeSig < 0 || timeSig > 0xFFFF || FindTimeSig(uint16_t(timeSig)) == KEP_NONE)
        return false;
    // A copy is checked, so a misfit only shows in the result and item 203 keeps its value. The
    // numerator is the high byte: 0x0304 >> 8 is 3.
    int32_t pattern = GetItem(203);
    return ValidateAccentPattern(pattern, timeSig >> 8);
}
