#pragma once
#include <cstddef>
#include <cstdint>

// The layout of the resource tables that the build generates from app/resources.
struct KepStringEntry {
    uint32_t id;
    const unsigned char* text;  // Windows-1252
    size_t size;
};

struct KepResourceEntry {
    const char* type;
    uint32_t id;
    const unsigned char* bytes;
    size_t size;
};

// Sorted by id, and by type name then id.
const KepStringEntry* KepStringTableData(size_t& count);
const KepResourceEntry* KepResourceTableData(size_t& count);
