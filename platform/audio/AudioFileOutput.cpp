/*
 * Writes a file through a descriptor under a hidden temporary name and moves it into place at the
 * end. Open first aborts unfinished earlier output, Write appends, and Commit or Abort ends it;
 * the destructor aborts, so output without a Commit is discarded.
 */
#include "platform/audio/AudioFileOutput.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

AudioFileOutput::~AudioFileOutput()
{
    Abort();
}

bool AudioFileOutput::Open(const std::string& target)
{
    Abort();
    const std::filesystem::path path(target);
    if (path.filename().empty())
        return false;
    // Hidden, beside the target, so that the rename stays on one file system.
    std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; the finished file gets the usual mode.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old one is put back at once; a mask of 022
    // gives mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    m_fd = fd;
    m_target = target;
    m_temporary = name.data();
    return true;
}

bool AudioFileOutput::Write(const void* bytes, size_t count)
{
    if (m_fd < 0)
        return false;
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        // write may take fewer bytes than asked, so at and count move on by what it took.
        const ssize_t written = ::write(m_fd, at, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        count -= size_t(written);
    }
    return true;
}

bool AudioFileOutput::Commit()
{
    if (m_fd < 0)
        return false;
    // Synced before the rename, so that the target's name is not given to data still waiting to be
    // written.
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed || std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        std::remove(m_temporary.c_str());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

void AudioFileOutput::Abort()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        std::remove(m_temporary.c_str());
        m_temporary.clear();
    }
}
