// Archive read and write throughput on a 10 MB song, with a plain read of the same file
// for comparison.
#include "framework/foundation/KepArchive.h"
#include "platform/shell/DiskFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Sections shaped like a song's: a header section, then one chunk per track and section
// whose event lists are long "|"-separated values.
CKepArchive* BuildSong(uint32_t encrypt)
{
    // The caller takes ownership of the returned archive; the benchmarks wrap it in a unique_ptr.
    auto* archive = new CKepArchive("Vorlane Archive");
    archive->SetHeader("vrs", 0, 0x3099, "0123456789ABCDEF", "A benchmark song", encrypt);
    archive->AddSection("Song", { { "Tpq", "90" }, { "Tempo", "4B0" }, { "Name", "Benchmark" } });
    size_t bytes = 0;
    // A fixed seed makes the generated events the same on each run, so timings of different runs
    // compare like with like.
    uint32_t seed = 12345;
    // Both loops test the byte total, so building stops in the middle of a section once the target
    // is reached. A chunk counts for about 1,430 bytes, which gives roughly 7,000 chunks.
    for (int section = 1; bytes < 10'000'000; ++section) {
        for (int track = 0; track < 24 && bytes < 10'000'000; ++track) {
            char name[16];
            // The section sits above bit 16 and the track in the low byte, so names do not repeat.
            // Section 1, track 8 gives 8 % 7 = 1 and the name 00010108.
            std::snprintf(name, sizeof name, "%08X", (section << 16) | (((track % 7) << 8) | track));
            std::string events = "2D0,0";
            for (int e = 0; e < 64; ++e) {
                seed = seed * 1103515245u + 12345u;
                char item[48];
                // The longest item has 22 characters, as e * 45 reaches at most 2835 (B13), so the
                // buffer has room to spare.
                std::snprintf(item, sizeof item, "|%X,30010000,%X,%X,%X", e * 45, 36 + (seed >> 24) % 48,
                    (seed >> 8) & 0x7F, 10 + (seed >> 16) % 80);
                events += item;
            }
            KepStringMap map = { { "Data", events }, { "Len", "2D0" }, { "Fill", "0" }, { "Style", "Pop 8 Beat" } };
            // The 40 is a flat allowance for the chunk's other text, so the total is an estimate
            // and not the exact file size.
            bytes += events.size() + 40;
            archive->AddSection(name, map);
        }
    }
    return archive;
}

// The process id keeps benchmark runs going on at the same time from overwriting each other's
// files.
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("kes-bench-") + std::to_string(::getpid()) + name))
        .string();
}

int64_t WriteSong(CKepArchive& archive, const std::string& path)
{
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Save) || !archive.Write(file))
        return -1;
    // The length is taken while the file is still open. A failing Close also gives -1, so a length
    // is returned only after opening, writing and closing have all succeeded.
    const int64_t length = file.GetLength();
    return file.Close() ? length : -1;
}

void WriteBench(benchmark::State& state, uint32_t encrypt)
{
    // The song is built outside the timed loop; an iteration covers opening, writing and closing
    // the file.
    std::unique_ptr<CKepArchive> archive(BuildSong(encrypt));
    const std::string path = TempPath("-write.vrs");
    int64_t length = 0;
    for (auto _ : state)
        length = WriteSong(*archive, path);
    if (length < 0)
        state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * length);
    std::remove(path.c_str());
}

void ReadBench(benchmark::State& state, uint32_t encrypt)
{
    std::unique_ptr<CKepArchive> archive(BuildSong(encrypt));
    const std::string path = TempPath("-read.vrs");
    const int64_t length = WriteSong(*archive, path);
    // One reader serves all iterations, so constructing it is not timed. Its Read signals success
    // with 0, unlike Open, which returns true.
    CKepArchive reader("Vorlane Archive");
    for (auto _ : state) {
        CDiskFile file;
        if (!file.Open(path, CDiskFile::Mode::Read) || reader.Read(file, 100) != 0)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(reader.GetSectionCount());
    }
    state.SetBytesProcessed(state.iterations() * length);
    state.counters["sections"] = reader.GetSectionCount();
    std::remove(path.c_str());
}

void BM_ArchiveWritePlain(benchmark::State& state) { WriteBench(state, 0); }
void BM_ArchiveWriteEnciphered(benchmark::State& state) { WriteBench(state, 1); }
void BM_ArchiveReadPlain(benchmark::State& state) { ReadBench(state, 0); }
void BM_ArchiveReadEnciphered(benchmark::State& state) { ReadBench(state, 1); }

// The baseline for BM_ArchiveReadPlain: both read a file of the same content, so the gap between
// them is the cost of the archive's own reading work.
void BM_PlainFileRead(benchmark::State& state)
{
    std::unique_ptr<CKepArchive> archive(BuildSong(0));
    const std::string path = TempPath("-raw.vrs");
    const int64_t length = WriteSong(*archive, path);
    std::string data;
    for (auto _ : state) {
        CDiskFile file;
        // Only the first iteration allocates; later ones find the buffer at its full size already.
        data.resize(static_cast<size_t>(length));
        // Comparing with the full length makes a short read count as a failure too.
        if (!file.Open(path, CDiskFile::Mode::Read) || file.Read(data.data(), data.size()) != length)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * length);
    std::remove(path.c_str());
}

} // namespace

// The unit changes only how times are shown, not the measured bytes per second.
BENCHMARK(BM_ArchiveWritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveWriteEnciphered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveReadEnciphered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);
