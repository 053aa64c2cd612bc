#pragma once
#include <string>
#include <vector>

// How Setup knows the system it runs on: 0 a system it cannot name, 6 a named one. Codes 1 to
// 5 stand for releases too old to be supported; no system that runs Setup's own libraries is
// one of them, so they are never given here.
namespace SetupSystemVersion {
inline constexpr int kUnknown = 0;
inline constexpr int kSupported = 6;
// The system's release description files, in the order the system looks them up.
std::vector<std::string> ReleaseFiles();
// kUnknown unless one of the files names the system (a non-empty ID or NAME).
int Code(const std::vector<std::string>& releaseFiles = ReleaseFiles());
} // namespace SetupSystemVersion
