/*
 * Parses the command line, then writes the install values with a time stamp; the exit code is 0
 * for success, 1 for a failed write and 2 for bad arguments.
 */
#include "app/shell/KestrovaInstall.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// Writes the machine-wide install values of an installation:
// kestrova-register [--midi-out NAME] [--midi-in NAME] [--level 1|2|3] <installation folder>.
int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    KesRegisterArgs parsed;
    std::string error;
    if (!KesParseRegisterArgs(args, parsed, error)) {
        std::fprintf(stderr, "kestrova-register: %s\nusage: kestrova-register [--midi-out NAME] [--midi-in NAME] [--level 1|2|3] <installation folder>\n",
            error.c_str());
        return 2;
    }
    // The cast gives std::to_string one definite overload, whatever arithmetic type time_t is.
    const std::string stamp = std::to_string(static_cast<long long>(std::time(nullptr)));
    if (!KesWriteInstallValues(parsed.prefix, stamp, parsed.midiOut, parsed.midiIn, parsed.level)) {
        std::fprintf(stderr, "kestrova-register: cannot write the install values under %s\n", parsed.prefix.c_str());
        return 1;
    }
    return 0;
}
