/*
 * Runs one job at a time on a fixed set of threads plus the caller's. run() publishes the job
 * under m_lock and raises m_generation, the helpers wake in work(), and all of them pull item
 * numbers from m_next in drain(). The job is only pointed to, so run() waits for the helpers'
 * reports before it returns, and calls to run() must not overlap.
 */
#include "RenderThreadPool.h"

RenderThreadPool::RenderThreadPool(int helpers)
{
    // Worker number 0 belongs to the thread that calls run(), so helpers count from 1.
    for (int i = 0; i < helpers; ++i)
        m_threads.emplace_back([this, i] { work(i + 1); });
}

RenderThreadPool::~RenderThreadPool()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void RenderThreadPool::run(int count, const std::function<void(int, int)> &item)
{
    if (count <= 0)
        return;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_job = &item;
        m_count = count;
        m_next = 0;
        m_reported = 0;
        ++m_generation;
    }
    m_wake.notify_all();
    drain(0);
    // Every helper reports once per job, also when it found nothing left to take, so that none
    // can still be reading the job after it is gone.
    std::unique_lock<std::mutex> lock(m_lock);
    m_done.wait(lock, [this] { return m_reported == int(m_threads.size()); });
    m_job = nullptr;
}

void RenderThreadPool::drain(int worker)
{
    for (;;) {
        int i = 0;
        const std::function<void(int, int)> *job = nullptr;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (m_next >= m_count)
                return;
            // Taking the number under the lock gives each item to one thread; the item itself then
            // runs unlocked, in parallel with others.
            i = m_next++;
            job = m_job;
        }
        (*job)(i, worker);
    }
}

void RenderThreadPool::work(int worker)
{
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // Comparing generations means a helper that reaches this wait after the notification
            // still sees the new job.
            m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
            if (m_quit)
                return;
            seen = m_generation;
        }
        drain(worker);
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            ++m_reported;
        }
        m_done.notify_one();
    }
}
