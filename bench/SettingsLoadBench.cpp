// Start-up load of the product's 25 settings groups from the user's settings file, with
// the file read afresh (as a new process does) and with it already read.
#include "app/product/ConfigManager.h"
#include "common/VrxProduct.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/registry/RegKey.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives the benchmarks settings files of their own, in a temporary folder named after the process
// id, and takes them away at the end. The constructor points both registry roots there before it
// writes any key, then lets a first LoadAll fill the files. One benchmark sets the store files
// again before each load so that they are read afresh; the other reloads through a single manager.
struct SettingsFolder {
    SettingsFolder()
    {
        RynRegisterMusicEventTypes();
        root = fs::temp_directory_path() / ("kes-settings-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        RegSetStoreFile(RegRoot::CurrentUser, (root / "user.ini").string());
        RegSetStoreFile(RegRoot::LocalMachine, (root / "machine.ini").string());
        const std::string path
            = "Software\\" + VrxGetMakerKeyName() + "\\" + VrxGetProductName(VrxGetProductCode(), false);
        auto key = CRegKey::Create(RegRoot::LocalMachine, path, kRegKeyAllAccess);
        key->SetString("Regstamp", "1");
        key->SetString("Filestamp", "1");
        key->SetString("MidiOut", "Port 1");
        // The first run writes every group and the stamps.
        CConfigManager first;
        first.LoadAll();
    }
    ~SettingsFolder()
    {
        // The roots are detached from the files before the folder that holds them is deleted.
        RegSetStoreFile(RegRoot::CurrentUser, {});
        RegSetStoreFile(RegRoot::LocalMachine, {});
        fs::remove_all(root);
    }
    fs::path root;
};

SettingsFolder& Folder()
{
    static SettingsFolder folder;
    return folder;
}

void BM_LoadAllFreshFile(benchmark::State& state)
{
    const std::string user = (Folder().root / "user.ini").string();
    const std::string machine = (Folder().root / "machine.ini").string();
    for (auto _ : state) {
        // Part of the measured work: naming the store file again is what makes the next load read
        // it from disk.
        RegSetStoreFile(RegRoot::CurrentUser, user);
        RegSetStoreFile(RegRoot::LocalMachine, machine);
        CConfigManager store;
        store.LoadAll();
        benchmark::DoNotOptimize(store.GetGroup(103));
    }
}
BENCHMARK(BM_LoadAllFreshFile)->Unit(benchmark::kMillisecond);

void BM_LoadAllGroups(benchmark::State& state)
{
    // Called only for its construction, which must come before the manager below loads anything.
    Folder();
    CConfigManager store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.LoadGroups(0));
}
BENCHMARK(BM_LoadAllGroups)->Unit(benchmark::kMillisecond);

} // namespace
