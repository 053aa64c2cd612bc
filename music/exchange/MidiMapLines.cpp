#include "music/exchange/MidiMapLines.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/shell/PlatformFile.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2096;
constexpr char kHex[] = "0123456789ABCDEF";
} // namespace

void AppendMidiMapCells(std::string& line, const uint8_t* bytes, int count)
{
    CVrxTraceScope trace(kFileId, 3);
    for (int i = 0; i < count; ++i) {
        line += ' ';
        line += kHex[bytes[i] >> 4];
        line += kHex[bytes[i] & 0xF];
    }
}

void PadMidiMapLine(std::string& line, int width)
{
    CVrxTraceScope trace(kFileId, 4);
    if (int(line.size()) < width)
        line.append(size_t(width) - line.size(), ' ');
}

std::string MidiMapByteLine(uint32_t offset, const uint8_t* first, int firstCount, const uint8_t* second,
                            int secondCount)
{
    CVrxTraceScope trace(kFileId, 1);
    if (firstCount < 0 || firstCount > 4 || (firstCount > 0 && first == nullptr)) {
        AssertFail(654);
        firstCount = 0;
    }
    if (secondCount > 4 || (secondCount > 0 && second == nullptr)) {
        AssertFail(655);
        secondCount = 0;
    }
    char head[16];
    std::snprintf(head, sizeof head, "%08X:  ", offset);
    std::string line = head;
    AppendMidiMapCells(line, first, firstCount);
    PadMidiMapLine(line, 23);
    if (secondCount >= 0)
        AppendMidiMapCells(line, second, secondCount);
    return line;
}

std::string MidiMapCharacters(const uint8_t* bytes, int count)
{
    CVrxTraceScope trace(kFileId, 5);
    std::string text;
    for (int i = 0; i < count; ++i)
        text += bytes[i] < 33 || bytes[i] == 127 ? ' ' : char(bytes[i]);
    return text;
}

void WriteMidiMapLine(CPlatformFile* map, std::string_view line)
{
    CVrxTraceScope trace(kFileId, 6);
    if (map == nullptr)
        return;
    map->Write(line.data(), line.size());
    map->Write("\r\n", 2);
}

std::string MidiMapRule()
{
    CVrxTraceScope trace(kFileId, 7);
    return std::string(84, '=');
}

void WriteMidiMapRawBytes(CPlatformFile* map, uint32_t offset, const uint8_t* bytes, size_t count)
{
    CVrxTraceScope trace(kFileId, 2);
    for (size_t at = 0; at < count; at += 8) {
        const int left = int(std::min<size_t>(8, count - at));
        const int first = std::min(left, 4);
        const std::string line = left < 5 ? MidiMapByteLine(offset + uint32_t(at), bytes + at, first, nullptr, -1)
                                          : MidiMapByteLine(offset + uint32_t(at), bytes + at, 4, bytes + at + 4,
                                                            left - 4);
        WriteMidiMapLine(map, line);
    }
}
