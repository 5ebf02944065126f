#pragma once
// SmartSearchLoader: the forgiving search's index built on a worker thread (BaseWorker), so that
// the guide need not wait for it at start-up. The worker reads copies of the table declarations;
// it shares nothing with the data module.
//
// Whoever needs the index before it is ready waits for it (and it is built on the spot when the
// worker was never started), so every search gives the same answers as with an index built
// before the window opened. Destroying the loader stops a build under way and waits for the
// worker to end.

#include "BaseWorker.h"
#include "SmartSearchIndex.h"

#include <memory>

class TDM;

class SmartSearchLoader
{
public:
    // `dm` must be open and outlive the loader.
    explicit SmartSearchLoader(TDM &dm);
    ~SmartSearchLoader();
    SmartSearchLoader(const SmartSearchLoader &) = delete;
    SmartSearchLoader &operator=(const SmartSearchLoader &) = delete;

    // Starts the build on the worker (once; later calls do nothing).
    void start();
    bool started() const { return m_started; }
    // The index, waiting for the worker if it is still building. Should the worker fail to open
    // its connection, the index is built here over the data module's own.
    const SmartSearchIndex *index();

private:
    TDM &m_dm;
    bool m_started = false;
    std::unique_ptr<SmartSearchIndex> m_index; // written by the worker, read after waiting for it
    std::unique_ptr<BaseWorker> m_worker; // last: it ends before the index goes
};
