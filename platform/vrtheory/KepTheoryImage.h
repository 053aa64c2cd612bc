#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

// The resources of the tutorials library as one block of bytes in memory, the block its
// resource instance points at. Layout, all numbers 32-bit little-endian:
//   "KVRT", version 1, total size in bytes, entry count,
//   then per entry: type, id, offset from the block's start, size;
//   then the resources' bytes.
// The block comes from a file on disk: Open checks every size and offset before anything
// is read, and a block that fails any check is refused as a whole.
class KepTheoryImage {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kEntrySize = 16;

    // Resource types of the block: numbers, as integer resource types are.
    static constexpr uint32_t kTypeBitmap = 2;   // a picture file (PNG)
    static constexpr uint32_t kTypeString = 6;   // one string, Windows-1252
    static constexpr uint32_t kTypeWave = 10;    // a WAVE file
    static constexpr uint32_t kTypeTopic = 256;  // a topic text
    static constexpr uint32_t kTypeNotes = 257;  // a note-list sound

    // Reads the header at the address; the block's own size field bounds every later read.
    // False, leaving the image empty, for a null address or a damaged block.
    bool Open(const void* block);
    // Reads a block of a known size (a file's contents, a test's bytes).
    bool Open(const void* block, size_t size);
    void Close();
    bool IsOpen() const { return data_ != nullptr; }

    // The bytes of a resource; false when there is none.
    bool Find(uint32_t type, uint32_t id, std::string_view& bytes) const;
    // A string resource without its terminating zero, if it has one.
    bool FindString(uint32_t id, std::string_view& text) const;

private:
    const unsigned char* data_ = nullptr;
    std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>> entries_;
};
