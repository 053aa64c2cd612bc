// Reads a MIDI file as Import MIDI does (the chunks, then every track into raw events) and
// prints the number of events and how long the read took inside the process: a whole
// program to time against other MIDI readers on the same file.
//
//   kes_bench_read_midi <file.mid>           read the file
//   kes_bench_read_midi --write <file.mid>   write the 1 MB benchmark file
#include "BenchMidiFile.h"

#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/exchange/RynMidiFile.h"
#include "platform/shell/DiskFile.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    KepRegisterMidiKinds();
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        const std::string bytes = MakeBenchMidiFile();
        CDiskFile out;
        if (!out.Open(argv[2], CDiskFile::Mode::Save) || !out.Write(bytes.data(), bytes.size()) || !out.Close()) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("%zu bytes\n", bytes.size());
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: kes_bench_read_midi [--write] <file.mid>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    CDiskFile file;
    CRynMidiFile midi;
    std::string error;
    if (!file.Open(argv[1], CDiskFile::Mode::Read) || !midi.Read(file, error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<CKepMidiTrack> tracks(size_t(midi.CountTrackChunks()));
    const int32_t end = midi.ReadTracks(int(tracks.size()), tracks.data(), 4256, false, nullptr, nullptr);
    const auto stop = std::chrono::steady_clock::now();
    size_t events = 0;
    for (const CKepMidiTrack& track : tracks)
        events += size_t(track.GetCount());
    std::printf("%zu events in %zu tracks, end tick %d, read in %.1f ms\n", events, tracks.size(), end,
                std::chrono::duration<double, std::milli>(stop - start).count());
    return end == KEP_NONE ? 1 : 0;
}
