#include "MapArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace xem {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kArenaOn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kArenaOn = false;
#else
constexpr bool kArenaOn = true;
#endif
#else
constexpr bool kArenaOn = true;
#endif

constexpr size_t kChunkBytes = size_t(32) << 20; // 16 huge pages
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kAlign = 16;

struct Chunk {
    char *base = nullptr;
    size_t size = 0;
    size_t used = 0;                // bump offset; touched only by the owning thread
    std::atomic<size_t> live{0};    // blocks taken and not yet given back
    bool open = true;               // still the current chunk of some thread (under g_lock)
};

// Never destroyed: blocks may be given back by destructors that run after this file's statics.
std::mutex &g_lock = *new std::mutex;
std::map<uintptr_t, Chunk *> &g_chunks = *new std::map<uintptr_t, Chunk *>; // by base address
size_t g_held = 0;

thread_local int t_scopes = 0;
thread_local Chunk *t_chunk = nullptr;

void release(Chunk *chunk) // g_lock held
{
    g_chunks.erase(reinterpret_cast<uintptr_t>(chunk->base));
    g_held -= chunk->size;
    munmap(chunk->base, chunk->size);
    delete chunk;
}

// Closes the thread's current chunk: it goes back once its last block does.
void closeCurrent()
{
    if (!t_chunk)
        return;
    const std::lock_guard<std::mutex> lock(g_lock);
    t_chunk->open = false;
    if (t_chunk->live.load() == 0)
        release(t_chunk);
    t_chunk = nullptr;
}

Chunk *newChunk(size_t atLeast)
{
    const size_t size = (std::max(kChunkBytes, atLeast) + kHugePage - 1) / kHugePage * kHugePage;
    // Mapped with a huge page of slack so that the chunk can start on a huge-page boundary.
    void *raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = aligned + size;
    if (start + size + kHugePage > end)
        munmap(reinterpret_cast<void *>(end), start + size + kHugePage - end);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
#endif
    auto *chunk = new Chunk;
    chunk->base = reinterpret_cast<char *>(aligned);
    chunk->size = size;
    const std::lock_guard<std::mutex> lock(g_lock);
    g_chunks.emplace(aligned, chunk);
    g_held += size;
    return chunk;
}

// A thread that ends closes its chunk, so that the chunk goes back with its last block.
struct ThreadChunk {
    ~ThreadChunk() { closeCurrent(); }
};
thread_local ThreadChunk t_closer;

} // namespace

BulkAllocation::BulkAllocation()
{
    ++t_scopes;
}

BulkAllocation::~BulkAllocation()
{
    // The chunk stays current for the thread's next bulk allocation; a thread that reads one map
    // after another fills one chunk after another.
    --t_scopes;
}

namespace arena {

void *take(size_t size)
{
    if (!kArenaOn || t_scopes == 0)
        return nullptr;
    size = (std::max<size_t>(size, 1) + kAlign - 1) / kAlign * kAlign;
    if (!t_chunk || t_chunk->used + size > t_chunk->size) {
        (void)&t_closer; // constructed with the thread's first chunk
        closeCurrent();
        t_chunk = newChunk(size);
        if (!t_chunk)
            return nullptr;
    }
    char *block = t_chunk->base + t_chunk->used;
    t_chunk->used += size;
    t_chunk->live.fetch_add(1);
    return block; // never handed out before: still zero from the mapping
}

bool give(void *block)
{
    if (!kArenaOn || !block)
        return false;
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_chunks.empty())
        return false;
    auto it = g_chunks.upper_bound(at);
    if (it == g_chunks.begin())
        return false;
    --it;
    Chunk *chunk = it->second;
    if (at >= it->first + chunk->size)
        return false;
    if (chunk->live.fetch_sub(1) == 1 && !chunk->open)
        release(chunk);
    return true;
}

size_t heldBytes()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_held;
}

} // namespace arena
} // namespace xem
