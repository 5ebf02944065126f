#pragma once
// The least of a main window that the update window needs: the data module, and a note of the
// refresh it asks for after an installation.

#include "QuietGuideServices.h"

class UpdateTestGuide : public QuietGuideServices
{
public:
    explicit UpdateTestGuide(TDM *dm)
        : QuietGuideServices(nullptr, dm)
    {
    }
    int Refreshes = 0;

    void refreshAfterUpdate() override { ++Refreshes; }
};
