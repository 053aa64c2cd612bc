#pragma once
#include <cstddef>

// The large blocks of every event list's record pool, carved from regions of 2 MB that the
// system may back with huge pages. Reading a long file touches new memory for every event,
// and a fresh page costs a fault: long lists that share a few huge pages fault a few times
// instead of once for every 4 kB. A region goes back to the heap when its last block does,
// except one empty region kept for the next list.
// Safe to call from any thread.
class CKepEventBlocks {
public:
    static constexpr size_t kBlockBytes = size_t(256) << 10;

    // A block of kBlockBytes, aligned for any record; its bytes are not initialised.
    static void* Take();
    // Returns a block from Take.
    static void Give(void* block);
    // Blocks handed out and not yet returned, for tests.
    static size_t CountTaken();
};
