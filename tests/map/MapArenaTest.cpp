// Records and blocks read in bulk come zeroed and aligned, are freed like heap ones, and the
// chunks they came from go back once their last block does, whichever thread frees it.

#include "MapArena.h"
#include "MapObjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(MapArena, BulkBlocksAreZeroedAlignedAndGoBackWithTheirLastBlock)
{
    const size_t before = xem::arena::heldBytes();
    std::vector<TXemMapObjectMem *> records;
    std::vector<void *> blocks;
    // A reading thread: everything it allocates in bulk lies in its chunk; its chunk closes when
    // the thread ends. One block is larger than a whole chunk.
    std::thread reader([&] {
        const xem::BulkAllocation bulk;
        for (int i = 0; i < 5000; ++i) {
            TXemMapObjectMem *rec = xem::allocRecord();
            auto *points = static_cast<TXemPoint *>(xem::allocBlock(size_t(1 + i % 40) * sizeof(TXemPoint)));
            for (int p = 0; p < 1 + i % 40; ++p)
                EXPECT_TRUE(points[p].X == 0 && points[p].Y == 0);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(points) % 16, 0u);
            rec->Kind = cLine;
            rec->PointCount = 1 + i % 40;
            rec->ShapeData = points;
            records.push_back(rec);
        }
        blocks.push_back(xem::allocBlock(size_t(40) << 20));
        blocks.push_back(xem::allocBlock(0));
    });
    reader.join();
    // A record from the heap among them, freed the same way.
    TXemMapObjectMem *heap = xem::allocRecord();
    heap->ShapeData = xem::allocBlock(64);
    records.push_back(heap);
    for (const TXemMapObjectMem *rec : records)
        EXPECT_EQ(rec->ID, 0);

    for (TXemMapObjectMem *rec : records)
        xem::freeObject(rec);
    for (void *block : blocks)
        xem::freeBlock(block);
    EXPECT_EQ(xem::arena::heldBytes(), before);
}

} // namespace
