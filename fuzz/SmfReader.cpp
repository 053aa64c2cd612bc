// MIDI files come from anywhere: any bytes must be refused with a message or read
// without a crash, the map must be written for whatever was read, and the events read
// must write out and read back unchanged.
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/exchange/RynMidiFile.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/MemoryFile.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The file events of a track, when the writer can carry them: consecutive times no
// further apart than a delta time can say.
bool FileEvents(const CKepMidiTrack& track, std::string& text)
{
    text.clear();
    int32_t last = 0;
    for (int i = 0; i < track.GetCount(); ++i) {
        if (!KepIsFileKind(track.GetTypeAt(i)))
            continue;
        if (track.GetTime(i) - last > 0x0FFFFFFF)
            return false;
        last = track.GetTime(i);
        text += std::to_string(last) + ",";
        track.GetEvent(i)->AppendText(text);
        text += "|";
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        KepRegisterMidiKinds();
        return true;
    }();
    (void)registered;

    CMemoryFile file(std::string_view(reinterpret_cast<const char*>(data), size));
    CRynMidiFile midi;
    std::string error;
    if (!midi.Read(file, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const int count = midi.CountTrackChunks();
    if (count == 0)
        return 0;
    {
        std::vector<CKepMidiTrack> mapped(1);
        CMemoryFile map;
        midi.ReadTracks(1, mapped.data(), 4256, false, nullptr, &map);
    }
    std::vector<CKepMidiTrack> tracks(static_cast<size_t>(count));
    if (midi.ReadTracks(count, tracks.data(), 4256, false, nullptr, nullptr) == KEP_NONE || count > 64)
        return 0;

    std::vector<std::string> expected(tracks.size());
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (!FileEvents(tracks[t], expected[t]))
            return 0;
    }
    CRynMidiFile written;
    written.BuildFromBlock(count, tracks.data(), 1, midi.GetDivision(), KEP_NONE);
    CMemoryFile out;
    if (!written.Write(out))
        std::abort();
    out.SeekTo(0);
    CRynMidiFile again;
    if (!again.Read(out, error) || again.CountTrackChunks() != count || again.GetDivision() != midi.GetDivision())
        std::abort();
    std::vector<CKepMidiTrack> back(static_cast<size_t>(count));
    if (again.ReadTracks(count, back.data(), 4256, false, nullptr, nullptr) == KEP_NONE)
        std::abort();
    std::string text;
    for (size_t t = 0; t < back.size(); ++t) {
        if (!FileEvents(back[t], text) || text != expected[t])
            std::abort();
    }
    return 0;
}
