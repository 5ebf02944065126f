#pragma once
// MapArena: where the records and blocks of a map being read are placed. A map of a few hundred
// thousand objects is read once and then walked in list order on every render; placed one after
// another in large chunks backed by huge pages, its records lie together in memory instead of
// scattered over the heap, and walking them costs far fewer cache and address-translation misses.
//
// While a BulkAllocation is alive on a thread, xem::allocRecord and xem::allocBlock on that
// thread take zeroed memory from the current chunk. A chunk is given back when it is full and
// every block taken from it has been freed; xem::freeBlock and xem::freeObject tell arena memory
// from heap memory by address, so records and blocks from either source are freed the same way.
// Under AddressSanitizer every block comes from the heap, so that its checks keep working.

#include <cstddef>

namespace xem {

class BulkAllocation
{
public:
    BulkAllocation();
    ~BulkAllocation();
    BulkAllocation(const BulkAllocation &) = delete;
    BulkAllocation &operator=(const BulkAllocation &) = delete;
};

namespace arena {
// Zeroed memory for `size` bytes (16-byte aligned) from the calling thread's chunk, or nullptr
// when no BulkAllocation is alive on this thread.
void *take(size_t size);
// Gives back a block taken by take(); false (nothing done) for memory that is not the arena's.
bool give(void *block);
// Bytes of chunks currently held (tests).
size_t heldBytes();
} // namespace arena

} // namespace xem
