/*
 * Constructing the settings defines eight sound elements, 101 to 108, named from one string
 * resource.
 */
#include "app/product/SoundSettings.h"

#include "common/VrxTraceScope.h"
#include "platform/resources/KepResources.h"
#include <iterator>

namespace {
constexpr uint16_t kFileId = 9212;
// "Chord|Chord Strum|...": the names of the elements 101 to 108.
constexpr uint32_t kElementNames = 26648;

} // namespace

CSoundSettings::CSoundSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    // The element table lies outside this object, so a later construction finds it filled and
    // defines nothing.
    if (RynSoundElementCount() == 0) {
        static constexpr uint16_t kIds[] = { 101, 102, 103, 104, 105, 106, 107, 108 };
        RynDefineSoundElements(int(std::size(kIds)), kIds, KepLoadString(kElementNames).c_str());
    }
}
