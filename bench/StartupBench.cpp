// From process start to a main window that has painted and takes input: the release program,
// offscreen, as the first instance, in a fresh user folder, with no sound service running yet
// (each start has a runtime folder of its own, so it starts the service, as the first start
// after logging in does). The program ends as soon as its event loop turns, so each figure is
// start-up plus shutdown, an upper bound for the start-up alone. Beside it, the same for a
// bare Qt Widgets main window.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path BuildFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

int Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environmentText(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry)
        environmentText.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environmentText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_StartToMainWindow(benchmark::State& state)
{
    const fs::path build = BuildFolder();
    const fs::path home = fs::temp_directory_path() / ("kes-startup-" + std::to_string(::getpid()));
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    // A staged installation: the program in <prefix>/bin with the prefix's install values.
    const fs::path prefix = home / "stage";
    fs::create_directories(prefix / "bin");
    fs::copy_file(build / "app" / "kestrova", prefix / "bin" / "kestrova");
    // The sound service is installed beside the program.
    fs::copy_file(build / "platform" / "vrmulti" / "kestrova-sound", prefix / "bin" / "kestrova-sound");
    fs::copy_file(build / "app" / "kestrova-browser.so", prefix / "bin" / "kestrova-browser.so");
    fs::copy_file(build / "app" / "kestrova-net.so", prefix / "bin" / "kestrova-net.so");
    const std::string program = (prefix / "bin" / "kestrova").string();
    if (Run({(build / "app" / "kestrova-register").string(), prefix.string()}, {}) != 0) {
        state.SkipWithError("cannot write the install values");
        return;
    }
    // A home of its own: the first start copies the styles and definitions into the user's folders.
    const std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "KESTROVA_QUIT_WHEN_SHOWN=1",
        "HOME=" + (home / "home").string(), "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_CONFIG_HOME=" + (home / "config").string()};
    int start = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path run = home / ("run" + std::to_string(++start));
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        std::vector<std::string> cold = environment;
        cold.push_back("XDG_RUNTIME_DIR=" + run.string());
        state.ResumeTiming();
        if (Run({program}, cold) != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
    }
    fs::remove_all(home);
}

void BM_BareQtMainWindow(benchmark::State& state)
{
    const std::string program = (BuildFolder() / "bench" / "kestrova-bare-window").string();
    for (auto _ : state) {
        if (Run({program}, {"QT_QPA_PLATFORM=offscreen"}) != 0) {
            state.SkipWithError("the bare window did not start");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_BareQtMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
