/*
 * Checks a block of packed resources and answers lookups by type and id without copying the
 * resource bytes. Both Open calls drop the previous block first; the one without a size takes it
 * from the header and hands over to the other. That one builds its index in a local map and keeps
 * it only once all entries have passed. The views handed out point into the caller's block, which
 * has to outlive them.
 */
#include "platform/vrtheory/KepTheoryImage.h"

#include <cstring>

namespace {
// Puts the number together byte by byte, so neither the address's alignment nor the machine's byte
// order matters.
uint32_t ReadWord(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
} // namespace

bool KepTheoryImage::Open(const void* block)
{
    Close();
    if (block == nullptr)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(block);
    if (std::memcmp(bytes, "KVRT", 4) != 0)
        return false;
    return Open(block, ReadWord(bytes + 8));
}

bool KepTheoryImage::Open(const void* block, size_t size)
{
    Close();
    if (block == nullptr || size < kHeaderSize)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(block);
    if (std::memcmp(bytes, "KVRT", 4) != 0 || ReadWord(bytes + 4) != kVersion || ReadWord(bytes + 8) != size)
        return false;
    const uint64_t count = ReadWord(bytes + 12);
    // Has to come before the loop, which reads the table unchecked: a 48-byte block holds (48 -
    // 16) / 16 = 2 entries, so a count of 3 is refused.
    if (count > (size - kHeaderSize) / kEntrySize)
        return false;
    std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>> entries;
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* entry = bytes + kHeaderSize + i * kEntrySize;
        const uint32_t offset = ReadWord(entry + 8);
        const uint32_t length = ReadWord(entry + 12);
        // 64-bit sums: an offset and a length near 4 GB cannot wrap around.
        if (uint64_t(offset) + length > size || offset < kHeaderSize + count * kEntrySize)
            return false;
        // A second entry with the same type and id refuses the whole block.
        if (!entries.emplace(std::make_pair(ReadWord(entry), ReadWord(entry + 4)), std::make_pair(offset, length)).second)
            return false;
    }
    data_ = bytes;
    entries_ = std::move(entries);
    return true;
}

void KepTheoryImage::Close()
{
    data_ = nullptr;
    entries_.clear();
}

bool KepTheoryImage::Find(uint32_t type, uint32_t id, std::string_view& bytes) const
{
    const auto found = entries_.find({type, id});
    if (data_ == nullptr || found == entries_.end())
        return false;
    bytes = std::string_view(reinterpret_cast<const char*>(data_) + found->second.first, found->second.second);
    return true;
}

bool KepTheoryImage::FindString(uint32_t id, std::string_view& text) const
{
    if (!Find(kTypeString, id, text))
        return false;
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    return true;
}
