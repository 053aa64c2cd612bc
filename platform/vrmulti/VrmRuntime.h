#pragma once
#include <string>

// The per-user folder where the instances and the sound service meet, and the checks that
// keep other users out of it.
class VrmRuntime {
public:
    // The folder (made with mode 0700 when missing), or empty when it cannot be made or is
    // not a folder of this user that only this user can enter.
    static std::string Folder(const std::string& configured);
    static std::string SocketPath(const std::string& folder);
    static std::string LockPath(const std::string& folder);
    // Whether the peer of a connected local socket runs as this user.
    static bool IsSameUser(int fd);
    // Takes the service lock without waiting; the descriptor, or -1 when another holds it.
    static int TryLock(const std::string& folder);
};
