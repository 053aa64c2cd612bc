// Part records come from the song settings of song and style files: any bytes must be
// refused with a load problem or read without a crash, and a record that reads must write
// back a text that reads to the same text again.
#include "music/basics/RynLoadProblem.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterSegmentEventKinds();
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    RynRecordLoadProblem(-1, 0, 0, 0);
    CRynSongParts parts;
    if (!parts.ParseRecord(0, text)) {
        if (parts.GetCount() != 0 || RynGetLoadProblem().code < 401 || RynGetLoadProblem().code > 404)
            std::abort();
        return 0;
    }
    std::string written;
    parts.FormatRecord(0, written);
    CRynSongParts again;
    std::string rewritten;
    if (!again.ParseRecord(0, written) || (again.FormatRecord(0, rewritten), rewritten != written))
        std::abort();
    return 0;
}
