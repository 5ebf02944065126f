#pragma once
// UpdateService: what the main window asks of the online update (services/update): show the
// update window, and count the updates the publisher offers for CheckForUpdates.

class UpdateService
{
public:
    virtual ~UpdateService() = default;
    // Shows the update window modally with "Обновить" and "Закрыть" visible, "Стоп" hidden and
    // the log empty.
    virtual void ShowUpdateWindow() = 0;
    // Fetches the publisher's list and counts the needed updates; -1 when the list cannot be
    // had.
    virtual int CountAvailableUpdates() = 0;
};
