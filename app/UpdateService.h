#pragma once
// UpdateService: what the main window asks of the online update (services/update): show the
// update window, and count the updates the publisher offers for CheckForUpdates.

#include <functional>

class UpdateService
{
public:
    virtual ~UpdateService() = default;
    // Shows the update window modally with "Обновить" and "Закрыть" visible, "Стоп" hidden and
    // the log empty.
    virtual void ShowUpdateWindow() = 0;
    // Fetches the publisher's list on a worker thread, with the proxy of the settings, and counts
    // the needed updates; `done` gets the count on the interface thread, -1 when the list cannot
    // be had or is refused. Returns at once.
    virtual void CountAvailableUpdates(std::function<void(int count)> done) = 0;

    // Called at the end of a run of the window that did not fail: the main window disables its
    // update button.
    std::function<void()> OnRunEnded;
};
