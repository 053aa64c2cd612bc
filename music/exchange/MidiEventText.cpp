#include "music/exchange/MidiEventText.h"

#include "music/tracks/RynMidiTextMap.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2256;
}  // namespace

std::string FormatChannelMessage(uint8_t status, uint8_t data1, uint8_t data2, int width, uint16_t preference,
                                 bool lowerOctave, const MidiNameLookup* names)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynMidiTextMap table;
    if (status == 0xC0 && names != nullptr && *names && data1 < 128) {
        const std::string name = (*names)(data1);
        if (!name.empty())
            table.SetName(data1, std::string_view(name));
    }
    return FormatChannelMessage(status, data1, data2, width, preference, lowerOctave, &table);
}
