/*
 * Keeps a file's contents in a string behind the CPlatformFile interface.
 */
#pragma once
#include "platform/shell/PlatformFile.h"

#include <string>
#include <string_view>

// A file held in memory, growing as it is written.
class CMemoryFile : public CPlatformFile {
public:
    CMemoryFile() = default;
    explicit CMemoryFile(std::string_view bytes);

    int64_t Read(void* buffer, size_t size) override;
    bool Write(const void* data, size_t size) override;
    bool SeekTo(uint64_t position) override;
    int64_t GetLength() override;
    bool SetLength(uint64_t length) override;

    // Refers to the live contents, so later writes show through it.
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    // Stays put when SetLength cuts the bytes before it.
    size_t m_position = 0;
};
