// SmartSearchLoader: the build on the worker and the wait for it.

#include "SmartSearchLoader.h"

#include "DataMod.h"
#include "TableEngine.h"

SmartSearchLoader::SmartSearchLoader(TDM &dm)
    : m_dm(dm)
{
}

SmartSearchLoader::~SmartSearchLoader() = default;

void SmartSearchLoader::start()
{
    if (m_started)
        return;
    m_started = true;
    const TDatabase *base = m_dm.BaseDatabase();
    if (!base || !base->Connected())
        return; // nothing to read on a worker: index() gives what the data module has
    m_worker = std::make_unique<BaseWorker>(*base,
        [this, source = SmartSearchIndex::sourceOf(m_dm)](TDatabase &connection, const std::atomic<bool> &stop) mutable {
            source.database = &connection;
            m_index = SmartSearchIndex::build(source, &stop);
        });
}

const SmartSearchIndex *SmartSearchLoader::index()
{
    m_started = true; // asked before the worker was started: built here
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
    if (!m_index)
        m_index = SmartSearchIndex::build(m_dm);
    return m_index.get();
}
