/*
 * A byte string and a position act as the file; the position may lie past the end.
 */
#include "platform/shell/MemoryFile.h"

#include <cstring>

CMemoryFile::CMemoryFile(std::string_view bytes)
    : m_bytes(bytes)
{
}

int64_t CMemoryFile::Read(void* buffer, size_t size)
{
    // Also keeps the subtraction below from wrapping.
    if (m_position >= m_bytes.size())
        return 0;
    const size_t count = std::min(size, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += count;
    return static_cast<int64_t>(count);
}

bool CMemoryFile::Write(const void* data, size_t size)
{
    // The gap left by a seek is filled with zeros.
    if (m_position > m_bytes.size())
        m_bytes.resize(m_position, '\0');
    // With 10 bytes, position 8 and size 5, 2 bytes give way to 5, making 13.
    const size_t overlap = std::min(size, m_bytes.size() - m_position);
    m_bytes.replace(m_position, overlap, static_cast<const char*>(data), size);
    m_position += size;
    return true;
}

bool CMemoryFile::SeekTo(uint64_t position)
{
    m_position = static_cast<size_t>(position);
    return true;
}

int64_t CMemoryFile::GetLength()
{
    return static_cast<int64_t>(m_bytes.size());
}

bool CMemoryFile::SetLength(uint64_t length)
{
    m_bytes.resize(static_cast<size_t>(length), '\0');
    return true;
}
