// Reading a definitions folder of 8,000 instrument definitions, as a user with a large
// collection of device files has: names in no particular order, each using a shared patch list.
#include "music/services/RynDefineManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kDefinitions = 8000;

struct DefinitionsFolder {
    explicit DefinitionsFolder(bool withPatches)
    {
        root = fs::temp_directory_path()
            / ("kes-define-bench-" + std::to_string(::getpid()) + (withPatches ? "-patches" : "-bare"));
        fs::create_directories(root);
        std::vector<int> order(kDefinitions);
        for (int i = 0; i < kDefinitions; ++i)
            order[size_t(i)] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        // Two files, so the second one's definitions merge into the first one's.
        for (int file = 0; file < 2; ++file) {
            std::ofstream out(root / (file == 0 ? "Master.ins" : "More.ins"), std::ios::binary);
            out << ".Patch Names\r\n[General MIDI]\r\n";
            for (int p = 0; p < 128; ++p)
                out << p << "=Patch " << p << "\r\n";
            out << ".Instrument Definitions\r\n";
            for (int i = file; i < kDefinitions; i += 2) {
                const int n = order[size_t(i)];
                out << "[" << (n % 3 == 0 ? "synth " : "Synth ") << n << "]\r\n";
                if (withPatches)
                    out << "Patch[*]=General MIDI\r\n";
            }
        }
    }
    ~DefinitionsFolder() { fs::remove_all(root); }
    fs::path root;
};

void BM_ReadEightThousandDefinitions(benchmark::State& state)
{
    static DefinitionsFolder withPatches(true);
    static DefinitionsFolder bare(false);
    const DefinitionsFolder& folder = state.range(0) != 0 ? withPatches : bare;
    for (auto _ : state) {
        CRynDefineManager manager(folder.root.string());
        if (manager.GetCount() != kDefinitions)
            state.SkipWithError("definitions missing");
        benchmark::DoNotOptimize(manager.GetCount());
    }
}
// Argument 1: every definition takes its own copy of a 128-name patch list; 0: names only.
BENCHMARK(BM_ReadEightThousandDefinitions)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
