/*
 * Computes what the part setup pages show and accept: which pages a kind has, a valid pitch range,
 * octave and continuity values, and drum kits. The range functions share two rules: an octave of
 * room between the ends, and 128 or more as the sign that no pitch is used. A kit is first read
 * from its text into a name and pitches, which can then be merged into the current drums. Nothing
 * is kept between calls.
 */
#include "music/songedits/PartRangeRules.h"
#include "common/VrxUtility.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2291;
}  // namespace

RynPartPages RynPartPagesOf(int kind)
{
    CVrxTraceScope trace(kFileId, 1);
    switch (kind) {
    case 0:
    case 2:
        return {true, false, false};
    case 4:
    case 5:
        return {true, true, false};
    case 1:
        return {false, true, true};
    case 3:
        return {false, false, true};
    case 6:
        return {false, true, false};
    default:
        return {};
    }
}

bool RynFitNoteRange(uint8_t& bottom, uint8_t& top, uint8_t lowest, uint8_t highest, bool bottomChanged)
{
    CVrxTraceScope trace(kFileId, 2);
    // Without used pitches low becomes 127 and high 0, so neither restricts the range and only the
    // octave rule is left.
    const int low = lowest > 127 ? 127 : lowest;
    const int high = highest > 127 ? 0 : highest;
    int b = std::min<int>(bottom, 127);
    int t = std::min<int>(top, 127);
    if (b <= low && t >= high && t >= b + 12)
        return false;
    if (bottomChanged) {
        // The old top is dropped and rebuilt as the lowest one that fits. Bottom 60 and top 64
        // with used pitches 62 to 67 become 60 to 72.
        t = std::min(127, std::max(high, b + 12));
        // Near the upper end the bottom has to give way: with no used pitches, bottom 120 gives
        // top 127 and bottom 115.
        b = std::max(0, std::min({low, b, t - 12}));
    } else {
        // Here the old bottom is dropped instead. The same 60 to 64 with used pitches 62 to 67
        // becomes 52 to 67. A top of 5 with no used pitches gives bottom 0, and the next line then
        // raises the top to 12.
        b = std::max(0, std::min(low, t - 12));
        t = std::min(127, std::max({high, t, b + 12}));
    }
    bottom = static_cast<uint8_t>(b);
    top = static_cast<uint8_t>(t);
    return true;
}

uint8_t RynStepRangePitch(uint8_t pitch, bool up, bool bottom, uint8_t lowest, uint8_t highest)
{
    CVrxTraceScope trace(kFileId, 3);
    int first = 0;
    int last = 127;
    // 115 and, for the top, 12 leave an octave for the other end, and the used pitches stay inside
    // the range.
    if (bottom)
        last = lowest > 127 ? 115 : std::min<int>(lowest, 115);
    else
        first = highest > 127 ? 12 : std::max<int>(highest, 12);
    int p = std::clamp<int>(pitch, first, last);
    // A pitch outside its span is only brought to the nearest limit; that is the whole step,
    // whichever direction was asked for.
    if (p != pitch)
        return static_cast<uint8_t>(p);
    const auto stop = [bottom](int value) {
        const int pc = value % 12;
        return bottom ? (pc == 0 || pc == 5) : (pc == 4 || pc == 11);
    };
    // Stops at the limit even if it is not one of the wanted notes. Bottom 60 raised with lowest
    // pitch 70 gives 65, but with lowest pitch 63 it gives 63.
    while (up ? p < last : p > first) {
        p += up ? 1 : -1;
        if (stop(p))
            break;
    }
    return static_cast<uint8_t>(p);
}

std::string RynRangeOctaveText(int semitones, const std::string& formats)
{
    CVrxTraceScope trace(kFileId, 4);
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t bar = formats.find('|', start);
        items.push_back(formats.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    // Guarantees that the three indexes below exist; missing formats become empty text.
    items.resize(3);
    char text[96];
    // The first format must take two integers and the second one. 19 semitones fill the first with
    // 1 and 7, 24 fill the second with 2, and 12 copies the third as plain text.
    if (semitones % 12 != 0)
        std::snprintf(text, sizeof text, items[0].c_str(), semitones / 12, semitones % 12);
    else if (semitones == 12)
        std::snprintf(text, sizeof text, "%s", items[2].c_str());
    else
        std::snprintf(text, sizeof text, items[1].c_str(), semitones / 12);
    return text;
}

int32_t RynContinuityLevel(int32_t percent)
{
    CVrxTraceScope trace(kFileId, 5);
    percent = std::clamp(percent, 0, 100);
    // Rounds up to the next level: 33 gives level 1, 34 gives level 2 and 67 gives level 3. The
    // percentage of a level leads back to the same level.
    for (int32_t level = 0; level < 3; ++level)
        if (RynContinuityPercent(level) >= percent)
            return level;
    return 3;
}

int32_t RynContinuityPercent(int32_t level)
{
    CVrxTraceScope trace(kFileId, 6);
    static constexpr int32_t kPercent[] = {0, 33, 66, 100};
    return kPercent[std::clamp(level, 0, 3)];
}

bool RynReadDrumKit(const std::string& text, std::string& name, std::vector<uint8_t>& pitches)
{
    CVrxTraceScope trace(kFileId, 7);
    name.clear();
    pitches.clear();
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Allows one comma at the end of the text. An empty text also splits into one empty piece,
    // which is removed here and leads to the false below.
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    if (pieces.empty())
        return false;
    name = pieces.front();
    for (size_t i = 1; i < pieces.size(); ++i) {
        // Read like every other number of a definition: blanks and a sign before it, anything after.
        int value = 0;
        if (!VrxTextToInt(value, pieces[i], 0, 127))
            continue;
        if (std::find(pitches.begin(), pitches.end(), value) == pitches.end())
            pitches.push_back(static_cast<uint8_t>(value));
    }
    // "Kit,36,38,36," gives the name "Kit" and the pitches 36 and 38. On false the outputs may be
    // partly filled: "Kit" alone sets the name but no pitch.
    return !name.empty() && !pitches.empty();
}

std::vector<uint8_t> RynTakeDrumKit(const std::vector<uint8_t>& current, const std::vector<uint8_t>& kit, bool merge)
{
    CVrxTraceScope trace(kFileId, 8);
    std::vector<uint8_t> result = merge ? current : std::vector<uint8_t>{};
    // Repeats within the kit are dropped too, even without merging, and the order of first
    // appearance is kept.
    for (uint8_t pitch : kit)
        if (std::find(result.begin(), result.end(), pitch) == result.end())
            result.push_back(pitch);
    return result;
}
