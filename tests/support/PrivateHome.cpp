// Every test program runs with a home, configuration, data, cache, runtime and temporary folder of its own,
// so that no test reads or changes what belongs to the user who runs it (songs and styles in the
// documents folder, settings, a sound service that is running) and test processes that run at
// the same time never share them. A test program started by another one keeps its parent's.
#include "tests/support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kInheritedHome = "KES_TEST_HOME";

class PrivateHome {
public:
    PrivateHome()
    {
        if (std::getenv(kInheritedHome) != nullptr)
            return;
        std::error_code error;
        std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        if (error)
            temp = "/tmp";
        std::string pattern = (temp / "kes-test-home-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        root_ = pattern;
        const std::string runtime = root_ + "/run";
        ::mkdir(runtime.c_str(), 0700);
        // The program keeps no path for a document opened from the temporary folder; a private
        // one keeps that rule away from tests whose build tree itself lies under /tmp.
        const std::string temporary = root_ + "/tmp";
        ::mkdir(temporary.c_str(), 0700);
        ::setenv(kInheritedHome, root_.c_str(), 1);
        ::setenv("HOME", root_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ + "/.local/share").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (root_ + "/.local/state").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root_ + "/.cache").c_str(), 1);
        // Kept for the tests that must reach the desktop's sound server.
        if (const char* desktop = std::getenv("XDG_RUNTIME_DIR"))
            ::setenv("KES_DESKTOP_RUNTIME_DIR", desktop, 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // A sound server named outright would still be reached (and its mixer's volumes would
        // decide the start-up sound question), and a client left to itself would start one of
        // its own in the private folder.
        if (const char* server = std::getenv("PULSE_SERVER")) {
            ::setenv("KES_DESKTOP_PULSE_SERVER", server, 1);
            ::unsetenv("PULSE_SERVER");
        }
        const std::string pulseConfig = root_ + "/.config/pulse";
        std::filesystem::create_directories(pulseConfig, error);
        std::ofstream(pulseConfig + "/client.conf") << "autospawn = no\n";
        ::setenv("TMPDIR", temporary.c_str(), 1);
    }
    ~PrivateHome()
    {
        std::error_code error;
        if (!root_.empty())
            std::filesystem::remove_all(root_, error);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    std::string root_;
};

const PrivateHome g_privateHome;

} // namespace

std::filesystem::path KesTestHome()
{
    if (const char* home = std::getenv(kInheritedHome); home != nullptr && *home != '\0')
        return home;
    std::error_code error;
    return std::filesystem::temp_directory_path(error);
}
