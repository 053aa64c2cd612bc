#pragma once
#include "platform/shell/PlatformFile.h"

#include <string>

// A file on disk. A file opened for saving is written under a temporary name in the same
// folder and takes the real name only when Close succeeds, so a failed or abandoned save
// leaves the old file as it was. A save follows a symbolic link to the file it names and
// refuses a file that is read-only or that the user may not write. A save also removes the
// temporary files of the same target that earlier saves left when they were killed: those
// no running save holds (a save locks its own temporary file while it writes).
// What tells one version of a file on disk from another: the file itself (a save puts a new
// one in place), its size and its last change.
struct DiskFileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t seconds = 0;
    int64_t nanoseconds = 0;

    bool IsNone() const { return size < 0; }
    bool operator==(const DiskFileStamp&) const = default;
};

// The stamp of the file the path names, links followed; none when there is no such file.
DiskFileStamp DiskFileStampOf(const std::string& path);

class CDiskFile : public CPlatformFile {
public:
    enum class Mode {
        Read, // an existing file, reading only
        ReadWrite, // an existing file, reading and writing in place
        Save, // a new file written beside the target and renamed over it on Close
    };

    CDiskFile() = default;
    ~CDiskFile() override;
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    bool Open(const std::string& path, Mode mode);
    bool IsOpen() const { return m_fd >= 0; }
    // Closes the file; a save is flushed to disk and renamed over its target. False when
    // any of that failed (the target is then untouched).
    bool Close();
    // Closes without keeping anything of a save.
    void Abort();

    int64_t Read(void* buffer, size_t size) override;
    bool Write(const void* data, size_t size) override;
    bool SeekTo(uint64_t position) override;
    int64_t GetLength() override;
    bool SetLength(uint64_t length) override;
    int GetError() const override { return m_error; }

    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    Mode m_mode = Mode::Read;
    bool m_failed = false;
    int m_error = 0;
    std::string m_path;
    std::string m_tempPath;
};
