// BaseWorker: the thread, its connection and the wait for it.

#include "BaseWorker.h"

#include "TableEngine.h"

#include <memory>

// Runs a job on its own thread and connection; destruction requests a stop, then joins.
BaseWorker::BaseWorker(const TDatabase &base, Job job)
{
    std::shared_ptr<TDatabase> connection = base.sibling();
    m_thread = std::thread([this, connection, job = std::move(job)] {
        if (connection->Open(false) != TOpenStatus::Opened) {
            m_failed = true;
            return;
        }
        job(*connection, m_stop);
        connection->Close();
    });
}

BaseWorker::~BaseWorker()
{
    m_stop = true;
    wait();
}

void BaseWorker::wait()
{
    // After a join the thread is no longer joinable, so the destructor may follow an explicit
    // wait().
    if (m_thread.joinable())
        m_thread.join();
}
