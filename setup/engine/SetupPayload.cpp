/*
 * Finds a table of packed files inside a larger file and reads single rows on demand. Open locates
 * the table through a 16-byte trailer at the file's end, or at offset 0 when there is none, and
 * walks the rows in order, since each row's lengths tell where the next begins. The packed bytes
 * stay on disk: ReadPacked opens the stored path again, so the file must not change between the
 * two calls.
 */
#include "setup/engine/SetupPayload.h"

#include <cstring>
#include <fstream>

namespace {

constexpr char kPayloadMagic[] = "KESSETUP";
constexpr char kTrailerMagic[] = "KESPAYLD";
constexpr size_t kMagicSize = 8;
constexpr uint32_t kMaxTargetLength = 4096;

// Reads little-endian, from the last byte down: the bytes 02 01 give 0x0102, or 258. The unsigned
// cast keeps bytes above 127 from being sign-extended into the higher bits.
uint64_t Number(const char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

bool ReadAt(std::ifstream& in, uint64_t offset, char* buffer, size_t size)
{
    // A stream that has hit its end refuses further reads until its state is cleared.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in.read(buffer, static_cast<std::streamsize>(size)));
}

} // namespace

bool CSetupPayload::Open(const std::string& file)
{
    rows_.clear();
    file_ = file;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const auto length = static_cast<uint64_t>(in.tellg());
    char head[16];
    uint64_t start = 0;
    if (length >= 16 && ReadAt(in, length - 16, head, 16) && std::memcmp(head, kTrailerMagic, kMagicSize) == 0)
        start = Number(head + 8, 8);
    // Rows must end before the trailer, so its 16 bytes are not counted as payload.
    const uint64_t end = start == 0 ? length : length - 16;
    if (start + 12 > end || !ReadAt(in, start, head, 12) || std::memcmp(head, kPayloadMagic, kMagicSize) != 0)
        return false;
    const uint64_t count = Number(head + 8, 4);
    uint64_t at = start + 12;
    std::vector<SetupPayloadRow> rows;
    for (uint64_t i = 0; i < count; ++i) {
        char numbers[8];
        if (at + 8 > end || !ReadAt(in, at, numbers, 8))
            return false;
        SetupPayloadRow row;
        row.mode = static_cast<uint32_t>(Number(numbers, 4)) & 07777;
        const uint64_t targetLength = Number(numbers + 4, 4);
        if (targetLength == 0 || targetLength > kMaxTargetLength || at + 8 + targetLength + 4 > end)
            return false;
        row.target.resize(targetLength);
        if (!ReadAt(in, at + 8, row.target.data(), targetLength) || !ReadAt(in, at + 8 + targetLength, numbers, 4))
            return false;
        row.size = static_cast<uint32_t>(Number(numbers, 4));
        // A row at 12 with a 5-byte target has its packed bytes at 12 + 8 + 5 + 4 = 29.
        row.offset = at + 8 + targetLength + 4;
        if (row.offset + row.size > end)
            return false;
        at = row.offset + row.size;
        rows.push_back(std::move(row));
    }
    // Rows are taken over only once the whole table has been read, so a bad row leaves the list
    // empty and not half filled.
    rows_ = std::move(rows);
    return true;
}

const SetupPayloadRow* CSetupPayload::Row(int index) const
{
    return index >= 0 && index < Count() ? &rows_[static_cast<size_t>(index)] : nullptr;
}

bool CSetupPayload::ReadPacked(int index, std::string& bytes) const
{
    const SetupPayloadRow* row = Row(index);
    if (row == nullptr)
        return false;
    std::ifstream in(file_, std::ios::binary);
    bytes.resize(row->size);
    return in && ReadAt(in, row->offset, bytes.data(), row->size);
}
