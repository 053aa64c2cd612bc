#include "framework/devices/KepWaveSound.h"

#include "common/VrxTraceScope.h"
#include "platform/audio/WavePlayer.h"
#include "platform/resources/KepResources.h"

namespace {
// The MIDI device lists and sound helpers share one file number.
constexpr uint16_t kFileId = 1061;
} // namespace

bool KepPlayWaveResource(uint32_t resourceId)
{
    CVrxTraceScope trace(kFileId, 40);
    const std::string_view bytes = KepFindResource("WAVE", resourceId);
    return !bytes.empty() && WavePlayer::PlayAsync(bytes.data(), bytes.size());
}
