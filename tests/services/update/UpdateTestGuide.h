#pragma once
// The least of a main window that the update window needs: the data module, and a note of the
// refresh it asks for after an installation.

#include "GuideServices.h"

class UpdateTestGuide : public GuideServices
{
public:
    explicit UpdateTestGuide(TDM *dm)
        : m_dm(dm)
    {
    }
    int Refreshes = 0;

    TKartoid *map() override { return nullptr; }
    TDM *dataModule() override { return m_dm; }
    const PictureContainer *pictures() const override { return nullptr; }
    void ShowAddressOnMap(const QString &, const QString &, const QString &) override { }
    void clearAddress() override { }
    void FlyToObjects(const std::vector<int> &, double) override { }
    void ShowCategoryFirms(int) override { }
    void ShowFirmArticle(TTableView *) override { }
    void SetLogosShown(bool) override { }
    bool flyEnabled() const override { return false; }
    void setFlyEnabled(bool) override { }
    double findScale() const override { return 2; }
    void blinkObjects(const std::vector<int> &) override { }
    void stopBlinking() override { }
    void hidePopup() override { }
    int currentSection() const override { return 0; }
    void setPickedAddress(int, int, const QString &) override { }
    TFrameFirm *firmList() override { return nullptr; }
    int currentCategory() const override { return -1; }
    void setCurrentCategory(int) override { }
    bool categoryBusy() const override { return false; }
    void selectEndStop(int) override { }
    void showErrorReport(const QString &) override { }
    void editFirmComment(int) override { }
    void refreshAfterUpdate() override { ++Refreshes; }

private:
    TDM *m_dm;
};
