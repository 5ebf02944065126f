#pragma once
// BaseWorker: a job that reads the publisher's database on a worker thread, through its own
// connection to the file (a connection serves one thread; the data module's views and row caches
// stay with the user-interface thread). The job hands its result over through what it captured;
// the owner reads it after wait().

#include <atomic>
#include <functional>
#include <thread>

class TDatabase;

class BaseWorker
{
public:
    // `stop` is set when the worker is abandoned: a long job looks at it and ends early.
    using Job = std::function<void(TDatabase &connection, const std::atomic<bool> &stop)>;

    // Starts `job` over a new connection to the file of `base` (same password and settings).
    // When that connection cannot be opened the job does not run (failed() tells).
    BaseWorker(const TDatabase &base, Job job);
    // Sets the stop flag and waits for the worker to end.
    ~BaseWorker();
    BaseWorker(const BaseWorker &) = delete;
    BaseWorker &operator=(const BaseWorker &) = delete;

    // Waits for the job to end (at once when it has ended).
    void wait();
    // After wait(): the connection could not be opened and the job did not run.
    bool failed() const { return m_failed; }

private:
    std::atomic<bool> m_stop { false };
    bool m_failed = false; // written by the worker, read after joining it
    std::thread m_thread;
};
