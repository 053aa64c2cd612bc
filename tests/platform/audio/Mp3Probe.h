#pragma once
// Reads what a test needs from an MP3 file: the first frame's header and the ID3 version 1
// tag at its end.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mp3probe {

struct Frame {
    bool valid = false;
    int version = 0; // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int kbps = 0;
    int sampleRate = 0;
    int channels = 0;
};

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The header of the frame at the start of the bytes.
inline Frame FirstFrame(const std::vector<uint8_t>& bytes)
{
    Frame frame;
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return frame;
    const int versionBits = (bytes[1] >> 3) & 3;
    const int layerBits = (bytes[1] >> 1) & 3;
    if (versionBits == 1 || layerBits != 1)
        return frame;
    frame.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    static const int kMpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kMpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    const int rateIndex = bytes[2] >> 4;
    frame.kbps = frame.version == 1 ? kMpeg1[rateIndex] : kMpeg2[rateIndex];
    static const int kRates[] = {44100, 48000, 32000, 0};
    const int base = kRates[(bytes[2] >> 2) & 3];
    frame.sampleRate = frame.version == 1 ? base : frame.version == 2 ? base / 2 : base / 4;
    frame.channels = (bytes[3] >> 6) == 3 ? 1 : 2;
    frame.valid = frame.kbps > 0 && frame.sampleRate > 0;
    return frame;
}

// The title of an ID3 version 1 tag at the end, "" when there is none.
inline bool HasTag(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 128 && std::string(bytes.end() - 128, bytes.end() - 125) == "TAG";
}
inline std::string TagTitle(const std::vector<uint8_t>& bytes)
{
    if (!HasTag(bytes))
        return {};
    std::string title(bytes.end() - 125, bytes.end() - 95);
    return title.substr(0, title.find('\0'));
}

} // namespace mp3probe
