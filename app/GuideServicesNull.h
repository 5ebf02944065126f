#pragma once
// GuideServicesNull: a main window that does nothing — every service answers with its empty or
// default value. Frames run against it outside the program (benchmarks, tests), which override
// the services they need or record.

#include "GuideServices.h"

class GuideServicesNull : public GuideServices
{
public:
    TKartoid *map() override { return nullptr; }
    TDM *dataModule() override { return nullptr; }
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
};
