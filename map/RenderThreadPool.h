#pragma once
// RenderThreadPool: a few threads kept for drawing, so that a frame does not pay for starting
// threads. run() hands out the items of one job to the pool's threads and the calling thread,
// each item to exactly one of them, and returns when every item is done.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RenderThreadPool
{
public:
    // `helpers` threads besides the caller's.
    explicit RenderThreadPool(int helpers);
    ~RenderThreadPool();
    RenderThreadPool(const RenderThreadPool &) = delete;
    RenderThreadPool &operator=(const RenderThreadPool &) = delete;

    int helpers() const { return int(m_threads.size()); }
    // Calls item(i, worker) for i = 0 .. count - 1 on the pool's threads and the caller's;
    // `worker` (0 .. helpers()) names the thread, so that an item may use per-thread state.
    void run(int count, const std::function<void(int item, int worker)> &item);

private:
    void work(int worker);
    // Takes items of the current job until none is left.
    void drain(int worker);

    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int, int)> *m_job = nullptr;
    int m_count = 0;
    int m_next = 0;       // the next item to hand out
    int m_reported = 0;   // helpers finished with the current job
    uint64_t m_generation = 0;
    bool m_quit = false;
};
