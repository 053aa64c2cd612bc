/*
 * Settles where a user's sound service keeps its socket and lock file, and checks folder, peer and
 * lock before they are used.
 */
#include "platform/vrmulti/VrmRuntime.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

std::string VrmRuntime::Folder(const std::string& configured)
{
    std::string folder = configured;
    if (folder.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        folder = runtime && *runtime ? std::string(runtime) + "/kestrova" : "/tmp/kestrova-" + std::to_string(geteuid());
    }
    // The result is ignored because the folder usually exists; the check below decides. It uses
    // lstat, so a symbolic link is refused, and a mode such as 0750 fails because 0750 & 077 is
    // 050.
    mkdir(folder.c_str(), 0700);
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return folder;
}

std::string VrmRuntime::SocketPath(const std::string& folder)
{
    return folder + "/sound.sock";
}

std::string VrmRuntime::LockPath(const std::string& folder)
{
    return folder + "/sound.lock";
}

bool VrmRuntime::IsSameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == geteuid();
}

int VrmRuntime::TryLock(const std::string& folder)
{
    // Close-on-exec keeps started programs from inheriting the descriptor, which would hold the
    // lock after this process ends.
    const int fd = open(LockPath(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    // The lock lasts as long as this descriptor stays open; the caller closes it.
    return fd;
}
