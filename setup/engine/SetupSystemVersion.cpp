/*
 * Decides whether the system can be named by looking for a non-empty ID or NAME in the first
 * release file that opens. A file that opens but names nothing ends the search with kUnknown.
 */
#include "setup/engine/SetupSystemVersion.h"

#include <fstream>

namespace SetupSystemVersion {

std::vector<std::string> ReleaseFiles()
{
    return { "/etc/os-release", "/usr/lib/os-release" };
}

int Code(const std::vector<std::string>& releaseFiles)
{
    for (const std::string& file : releaseFiles) {
        std::ifstream in(file);
        if (!in)
            continue;
        // The first file that exists is the one that counts.
        for (std::string line; std::getline(in, line);) {
            for (const char* key : { "ID=", "NAME=" }) {
                const std::string prefix(key);
                // The key must stand at the line's start, so VERSION_ID= does not pass for ID=.
                if (line.compare(0, prefix.size(), prefix) != 0)
                    continue;
                const std::string value = line.substr(prefix.size());
                if (!value.empty() && value != "\"\"" && value != "''")
                    return kSupported;
            }
        }
        return kUnknown;
    }
    return kUnknown;
}

} // namespace SetupSystemVersion
