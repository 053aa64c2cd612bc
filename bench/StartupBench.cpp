// From process start to the main window shown: the release program, offscreen, as the
// first instance, in a fresh user folder. The program ends right after showing its window,
// so each figure is start-up plus shutdown, an upper bound for the start-up alone.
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
    const std::string program = (prefix / "bin" / "kestrova").string();
    if (Run({(build / "app" / "kestrova-register").string(), prefix.string()}, {}) != 0) {
        state.SkipWithError("cannot write the install values");
        return;
    }
    // A home of its own: the first start copies the styles and definitions into the user's folders.
    const std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "KESTROVA_QUIT_WHEN_SHOWN=1",
        "HOME=" + (home / "home").string(), "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_RUNTIME_DIR=" + (home / "run").string()};
    for (auto _ : state) {
        if (Run({program}, environment) != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
    }
    fs::remove_all(home);
}

} // namespace

BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
