#pragma once
#include <cstddef>
#include <cstdint>

// An open file as the program's readers and writers see it: a byte stream with a position.
// Errors are answered, never thrown.
class CPlatformFile {
public:
    virtual ~CPlatformFile() = default;

    // Reads up to size bytes at the position; the number read (0 at the end), -1 on error.
    virtual int64_t Read(void* buffer, size_t size) = 0;
    // Writes all bytes at the position; false on error.
    virtual bool Write(const void* data, size_t size) = 0;
    virtual bool SeekTo(uint64_t position) = 0;
    // The length in bytes, -1 on error.
    virtual int64_t GetLength() = 0;
    // Cuts or extends the file to the length.
    virtual bool SetLength(uint64_t length) = 0;
    // The system's error number of the first operation that failed (ENOSPC for a full disk);
    // 0 when none did or the file cannot tell.
    virtual int GetError() const { return 0; }
};
