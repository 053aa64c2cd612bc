#include "framework/foundation/KepEventPool.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventBlocks.h"

#include <algorithm>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KEP_POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define KEP_POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
constexpr bool kReuseFreed = false;
#else
#define KEP_POOL_POISON(address, size) ((void)(address), (void)(size))
#define KEP_POOL_UNPOISON(address, size) ((void)(address), (void)(size))
constexpr bool kReuseFreed = true;
#endif

namespace {
// The pool is the event list's storage and traces under the list's file number.
constexpr uint16_t kFileId = 1001;
} // namespace

CKepEventKernel* CKepEventPool::Make(const CKepEventKernel& source)
{
    CVrxTraceScope trace(kFileId, 41);
    Slot* slot = nullptr;
    if (!m_freed.empty()) {
        slot = m_freed.back();
        m_freed.pop_back();
        KEP_POOL_UNPOISON(slot, sizeof(Slot));
    } else {
        if (m_next == m_end) {
            if (m_capacity < kLargeAfter)
                AddBlock(std::max(m_capacity, kFirstBlock));
            else
                AddSharedBlock();
        }
        slot = m_next++;
    }
    return new (slot->bytes) CKepEventKernel(source);
}

void CKepEventPool::Free(CKepEventKernel* record)
{
    CVrxTraceScope trace(kFileId, 42);
    Destroy(record);
    Slot* slot = reinterpret_cast<Slot*>(record);
    KEP_POOL_POISON(slot, sizeof(Slot));
    if (kReuseFreed)
        m_freed.push_back(slot);
}

void CKepEventPool::Reserve(size_t count)
{
    CVrxTraceScope trace(kFileId, 43);
    // Past the small blocks the shared large ones come as they are needed.
    const size_t room = m_freed.size() + size_t(m_end - m_next);
    // Exactly what is asked for: a copy of a list of one chord is one record, not a block
    // of a growing list's size (most cells of a song hold a few records).
    if (count > room && m_capacity + count - room <= kLargeAfter)
        AddBlock(count - room);
}

void CKepEventPool::Clear()
{
    CVrxTraceScope trace(kFileId, 44);
    // Memory poisoned by hand must be addressable again before it goes back to the heap.
    for (const Block& block : m_blocks) {
        KEP_POOL_UNPOISON(block.start, block.bytes);
        FreeBlock(block);
    }
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_freed.clear();
    m_freed.shrink_to_fit();
    m_next = m_end = nullptr;
    m_capacity = 0;
}

void CKepEventPool::AddBlock(size_t count)
{
    CVrxTraceScope trace(kFileId, 45);
    // Slots are raw bytes: a new block is not written to until records are made in it.
    const size_t bytes = count * sizeof(Slot);
    auto* start = static_cast<Slot*>(kPlainNew ? ::operator new(bytes)
                                                : ::operator new(bytes, std::align_val_t{alignof(Slot)}));
    m_blocks.push_back({ start, bytes, false });
    m_next = start;
    m_end = start + count;
    m_capacity += count;
}

void CKepEventPool::AddSharedBlock()
{
    CVrxTraceScope trace(kFileId, 46);
    static_assert(CKepEventBlocks::kBlockBytes % alignof(Slot) == 0);
    constexpr size_t count = CKepEventBlocks::kBlockBytes / sizeof(Slot);
    auto* start = static_cast<Slot*>(CKepEventBlocks::Take());
    m_blocks.push_back({ start, count * sizeof(Slot), true });
    m_next = start;
    m_end = start + count;
    m_capacity += count;
}

void CKepEventPool::FreeBlock(const Block& block)
{
    CVrxTraceScope trace(kFileId, 51);
    if (block.shared)
        CKepEventBlocks::Give(block.start);
    else if (kPlainNew)
        ::operator delete(block.start);
    else
        ::operator delete(block.start, std::align_val_t{alignof(Slot)});
}

void CKepEventPool::Take(CKepEventPool& other) noexcept
{
    CVrxTraceScope trace(kFileId, 59);
    m_blocks = std::exchange(other.m_blocks, {});
    m_freed = std::exchange(other.m_freed, {});
    m_next = std::exchange(other.m_next, nullptr);
    m_end = std::exchange(other.m_end, nullptr);
    m_capacity = std::exchange(other.m_capacity, 0);
}
