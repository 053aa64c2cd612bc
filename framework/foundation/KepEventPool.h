#pragma once
#include "framework/foundation/KepEventKernel.h"

#include <cstddef>
#include <vector>

// Storage for the records of one event list, taken in blocks that grow with the list, so
// that a list of many events costs a few large allocations instead of one per event. A
// record keeps its address until it is freed; the place of a freed record is reused by the
// next one made (in an address-sanitized build it is poisoned instead, so that a pointer
// kept past the record's removal is caught).
class CKepEventPool {
public:
    CKepEventPool() = default;
    // Releases the blocks; the owner destroys the records still alive first (Destroy).
    ~CKepEventPool() { Clear(); }
    CKepEventPool(const CKepEventPool&) = delete;
    CKepEventPool& operator=(const CKepEventPool&) = delete;
    // The records move with their blocks and keep their addresses.
    CKepEventPool(CKepEventPool&& other) noexcept { Take(other); }
    CKepEventPool& operator=(CKepEventPool&& other) noexcept
    {
        if (&other != this) {
            Clear();
            Take(other);
        }
        return *this;
    }

    // A new record in the pool, a copy of the source (kind, values, data and flags).
    CKepEventKernel* Make(const CKepEventKernel& source);
    // Destroys a record of this pool; its place is free for the next one.
    void Free(CKepEventKernel* record);
    // Destroys a record without reusing its place, for owners about to Clear.
    static void Destroy(CKepEventKernel* record) { record->CKepEventKernel::~CKepEventKernel(); }
    // Room for count more records in at most one new block.
    void Reserve(size_t count);
    // Releases every block; every record must have been destroyed.
    void Clear();

private:
    struct Slot {
        alignas(CKepEventKernel) std::byte bytes[sizeof(CKepEventKernel)];
    };
    struct Block {
        Slot* start;
        size_t bytes;
        bool shared;  // from CKepEventBlocks, else from the heap
    };
    // Blocks double with the pool from the first size; once the pool holds kLargeAfter
    // records, every further block is one of the large blocks that all lists share out of
    // huge pages (CKepEventBlocks).
    static constexpr size_t kFirstBlock = 4;
    static constexpr size_t kLargeAfter = 1024;
    // Records need no more than the heap's own alignment, and the aligned form of new takes
    // a longer way through the allocator for every small block a short list makes.
    static constexpr bool kPlainNew = alignof(Slot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__;

    void AddBlock(size_t count);
    void AddSharedBlock();
    static void FreeBlock(const Block& block);
    void Take(CKepEventPool& other) noexcept;

    std::vector<Block> m_blocks;
    std::vector<Slot*> m_freed;
    Slot* m_next = nullptr;  // the unused rest of the newest block
    Slot* m_end = nullptr;
    size_t m_capacity = 0;
};
