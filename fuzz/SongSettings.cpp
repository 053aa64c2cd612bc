// The "Song" part of song and style files: any text must be refused with one of its load
// problems or read without a crash, and what reads must write back a text that reads to
// the same settings again.
#include "framework/foundation/KepTextUtility.h"
#include "music/basics/RynLoadProblem.h"
#include "tests/music/song/TestSongSettings.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterSegmentEventKinds();
        return true;
    }();
    (void)registered;
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    KepStringMap map;
    KepLinesToMap(map, lines);

    RynRecordLoadProblem(-1, 0, 0, 0);
    TestSongSettings settings;
    if (!settings.ReadFromMap(map)) {
        const int32_t code = RynGetLoadProblem().code;
        const bool known = (code >= 201 && code <= 209) || code == 301 || (code >= 401 && code <= 404);
        if (!known)
            std::abort();
        return 0;
    }
    KepStringMap written;
    settings.WriteToMap(written);
    TestSongSettings again;
    KepStringMap rewritten;
    if (!again.ReadFromMap(written))
        std::abort();
    again.WriteToMap(rewritten);
    if (rewritten != written)
        std::abort();
    return 0;
}
