#include "framework/foundation/KepEventBlocks.h"

#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

namespace {
// The blocks are the event lists' storage and trace under the list's file number.
constexpr uint16_t kFileId = 1001;
constexpr size_t kRegionBytes = size_t(2) << 20;
constexpr size_t kBlocksPerRegion = kRegionBytes / CKepEventBlocks::kBlockBytes;

struct Source {
    std::mutex lock;
    std::vector<std::byte*> free;
    std::unordered_map<uintptr_t, size_t> taken;  // region address -> its blocks in use
    size_t count = 0;
    uintptr_t spare = 0;  // an empty region kept for the next list, 0 when there is none
};

// Never destroyed: lists in static storage may give their blocks back after static
// destructors have run.
Source& TheSource()
{
    CVrxTraceScope trace(kFileId, 57);
    static Source* source = new Source;
    return *source;
}

uintptr_t RegionOf(const void* block)
{
    CVrxTraceScope trace(kFileId, 58);
    return reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kRegionBytes - 1);
}
} // namespace

void* CKepEventBlocks::Take()
{
    CVrxTraceScope trace(kFileId, 47);
    Source& source = TheSource();
    const std::lock_guard<std::mutex> hold(source.lock);
    if (source.free.empty()) {
        auto* region = static_cast<std::byte*>(::operator new(kRegionBytes, std::align_val_t{kRegionBytes}));
        // A hint: without huge pages the region is ordinary memory.
        ::madvise(region, kRegionBytes, MADV_HUGEPAGE);
        // Handed out from the region's start, so that a short list touches one end of it.
        for (size_t i = kBlocksPerRegion; i-- > 0;)
            source.free.push_back(region + i * kBlockBytes);
        source.taken[RegionOf(region)] = 0;
    }
    std::byte* block = source.free.back();
    source.free.pop_back();
    if (RegionOf(block) == source.spare)
        source.spare = 0;
    ++source.taken[RegionOf(block)];
    ++source.count;
    return block;
}

void CKepEventBlocks::Give(void* block)
{
    CVrxTraceScope trace(kFileId, 48);
    Source& source = TheSource();
    const std::lock_guard<std::mutex> hold(source.lock);
    const uintptr_t region = RegionOf(block);
    const auto found = source.taken.find(region);
    if (found == source.taken.end() || found->second == 0) {
        AssertFail(600);
        return;
    }
    --source.count;
    // One empty region stays mapped: a compile builds and drops its tracks in turn, and a
    // region given back and taken again would be mapped and its pages faulted in afresh.
    if (--found->second > 0 || source.spare == 0) {
        if (found->second == 0)
            source.spare = region;
        source.free.push_back(static_cast<std::byte*>(block));
        return;
    }
    source.taken.erase(found);
    std::erase_if(source.free, [region](const std::byte* each) { return RegionOf(each) == region; });
    ::operator delete(reinterpret_cast<void*>(region), std::align_val_t{kRegionBytes});
}

size_t CKepEventBlocks::CountTaken()
{
    CVrxTraceScope trace(kFileId, 50);
    Source& source = TheSource();
    const std::lock_guard<std::mutex> hold(source.lock);
    return source.count;
}
