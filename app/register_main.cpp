#include "app/shell/KestrovaInstall.h"

#include <cstdio>
#include <ctime>
#include <string>

// Writes the machine-wide install values of an installation: kestrova-register <prefix>.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrova-register <installation folder>\n");
        return 2;
    }
    const std::string stamp = std::to_string(static_cast<long long>(std::time(nullptr)));
    if (!KesWriteInstallValues(argv[1], stamp)) {
        std::fprintf(stderr, "kestrova-register: cannot write the install values under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
