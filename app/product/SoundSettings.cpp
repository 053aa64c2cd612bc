#include "app/product/SoundSettings.h"

#include "common/VrxTraceScope.h"
#include <iterator>

namespace {
constexpr uint16_t kFileId = 9212;

} // namespace

CSoundSettings::CSoundSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    if (RynSoundElementCount() == 0) {
        static constexpr uint16_t kIds[] = { 101, 102, 103, 104, 105, 106, 107, 108 };
        RynDefineSoundElements(int(std::size(kIds)), kIds,
            "Chord|Chord Strum|Chord Arpeggio|Scale|Metronome|Metronome Accent|Metronome Subaccent|Tutorial Sound");
    }
}
