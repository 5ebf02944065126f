#pragma once
// Test support for the real-estate frame: a fake main window (GuideServices) that records what
// the frame asks of it.

#include "GuideServices.h"
#include "PictureContainer.h"
#include "TableView.h"

#include <QStringList>
#include <vector>

class NedvigTestGuide : public GuideServices
{
public:
    NedvigTestGuide(TKartoid *map, TDM *dm)
        : m_map(map)
        , m_dm(dm)
    {
        for (const char *name : { "photo", "home", "phone", "web", "mail" }) {
            QImage image(14, 14, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            Pictures.addPicture(QString::fromLatin1(name), image);
        }
    }

    TKartoid *map() override { return m_map; }
    TDM *dataModule() override { return m_dm; }
    const PictureContainer *pictures() const override { return &Pictures; }
    void ShowAddressOnMap(const QString &town, const QString &street, const QString &house) override
    {
        Calls << QStringLiteral("ShowAddressOnMap(%1|%2|%3)").arg(town, street, house);
    }
    void clearAddress() override { Calls << QStringLiteral("clearAddress"); }
    void FlyToObjects(const std::vector<int> &indexes, double) override { FlownTo = indexes; }
    void ShowCategoryFirms(int) override { }
    void ShowFirmArticle(TTableView *view) override
    {
        Articles.push_back(view->FieldByName(QStringLiteral("ID")).AsInteger());
    }
    void SetLogosShown(bool) override { }
    bool flyEnabled() const override { return true; }
    void setFlyEnabled(bool) override { }
    double findScale() const override { return 150; }
    void blinkObjects(const std::vector<int> &) override { }
    void stopBlinking() override { }
    void hidePopup() override { }
    int currentSection() const override { return 4; }
    void setPickedAddress(int, int, const QString &) override { }
    TFrameFirm *firmList() override { return nullptr; }
    int currentCategory() const override { return -1; }
    void setCurrentCategory(int) override { }
    bool categoryBusy() const override { return false; }
    void selectEndStop(int) override { }
    void showErrorReport(const QString &) override { }
    void editFirmComment(int) override { }

    PictureContainer Pictures;
    QStringList Calls;
    std::vector<int> FlownTo;
    std::vector<int> Articles;

private:
    TKartoid *m_map;
    TDM *m_dm;
};
