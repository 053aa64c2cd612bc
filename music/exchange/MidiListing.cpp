#include "music/exchange/MidiListing.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventArray.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/exchange/ExchangeMessages.h"
#include "music/exchange/MidiMapLines.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/PlatformFile.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2097;

void WriteLine(CPlatformFile& file, std::string_view line)
{
    CVrxTraceScope trace(kFileId, 4);
    file.Write(line.data(), line.size());
    file.Write("\r\n", 2);
}

bool IsDataEvent(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 5);
    return KepIsMetaKind(kind) || kind == KEP_MIDI_SYSEX;
}
} // namespace

void WriteMidiListingBanner(CPlatformFile& file, const char* title)
{
    CVrxTraceScope trace(kFileId, 1);
    const std::string rule(60, '=');
    WriteLine(file, rule);
    if (title != nullptr) {
        const int length = int(std::string_view(title).size());
        const int before = std::max(0, (60 - length) / 2);
        std::string line = std::string(size_t(before), ' ') + title;
        PadMidiMapLine(line, 60);
        WriteLine(file, line);
        WriteLine(file, rule);
    }
    WriteLine(file, KepLoadString(kMsgListingHeading));
    WriteLine(file, rule);
}

std::string MidiDataDumpText(const CKepEventKernel& event, bool notLast)
{
    CVrxTraceScope trace(kFileId, 2);
    const int count = event.GetDataSize();
    std::string text = std::string(11, ' ') + "Length=" + std::to_string(count);
    const uint8_t* data = event.GetData();
    for (int at = 0; at < count; at += 8) {
        const int n = std::min(8, count - at);
        std::string line(10, ' ');
        AppendMidiMapCells(line, data + at, n);
        PadMidiMapLine(line, 41);
        line += "> " + MidiMapCharacters(data + at, n);
        text += "\r\n" + line;
    }
    if (notLast)
        text += "\r\n" + std::string(10, ' ') + std::string(45, '-');
    return text;
}

void WriteMidiListing(CPlatformFile& file, const CKepEventArray& events, uint16_t preference, bool lowerOctave,
                      const MidiNameLookup* names)
{
    CVrxTraceScope trace(kFileId, 3);
    const int count = events.GetCount();
    for (int i = 0; i < count; ++i) {
        const CKepEventKernel& event = *events.GetEvent(i);
        const uint32_t kind = event.GetType();
        if (IsDataEvent(kind) && i > 0 && !IsDataEvent(events.GetTypeAt(i - 1)))
            WriteLine(file, std::string(10, ' ') + std::string(45, '-'));
        std::string line = i > 0 && events.GetTime(i) == events.GetTime(i - 1)
                               ? std::string(7, ' ')
                               : KepRightAlignText(std::to_string(events.GetTime(i)), 7);
        PadMidiMapLine(line, 10);
        if (KepIsChannelKind(kind)) {
            const int values = KepEventParamCount(kind);
            line += FormatChannelMessage(uint8_t(kind & 0xF0), values >= 2 ? event.GetByte(1) : 0,
                                         values >= 3 ? event.GetByte(2) : 0, 30, preference, lowerOctave, names);
        } else if (KepIsMetaKind(kind)) {
            const uint8_t type = kind == KEP_MIDI_META_OTHER ? event.GetByte(0) : uint8_t(kind & 0x7F);
            line += FormatMetaEvent(type, 30) + "\r\n" + MidiDataDumpText(event, i + 1 < count);
        } else if (kind == KEP_MIDI_SYSEX) {
            line += FormatSysExEvent(KepGetSysExHeader(&event), 30) + "\r\n" + MidiDataDumpText(event, i + 1 < count);
        }
        WriteLine(file, line);
    }
}
