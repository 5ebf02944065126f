/*
 * Supplies fixed, neutral answers to a frame's questions about the main window, so the frame can
 * run without one. Requests to show, blink or select something are dropped, and setters keep
 * nothing, so a getter returns the same value after its setter was called.
 */
#pragma once
// A main window that hands out the map and the data module and does nothing else, for running a
// frame on its own (benchmarks, tests); subclasses override what they watch.

#include "GuideServices.h"
#include "PictureContainer.h"

class QuietGuideServices : public GuideServices
{
public:
    QuietGuideServices(TKartoid *map, TDM *dm)
        : m_map(map)
        , m_dm(dm)
    {
    }
    TKartoid *map() override { return m_map; }
    TDM *dataModule() override { return m_dm; }
    // This container is default-constructed and nothing here adds pictures to it.
    const PictureContainer *pictures() const override { return &m_pictures; }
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
    // Callers must accept null; TFrameRubrikator then skips the history and the marking of firms
    // on the map.
    TFrameFirm *firmList() override { return nullptr; }
    int currentCategory() const override { return -1; }
    void setCurrentCategory(int) override { }
    bool categoryBusy() const override { return false; }
    void selectEndStop(int) override { }
    void showErrorReport(const QString &) override { }
    void editFirmComment(int) override { }

private:
    // Both pointers are borrowed: the class does not delete them, so they must outlive its use.
    TKartoid *m_map;
    TDM *m_dm;
    PictureContainer m_pictures;
};
