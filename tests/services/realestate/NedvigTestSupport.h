#pragma once
// Test support for the real-estate frame: a fake main window that holds the map, the data and the
// pictures and records what the frame asks of it.

#include "QuietGuideServices.h"
#include "PictureContainer.h"
#include "TableView.h"

#include <QStringList>
#include <vector>

class NedvigTestGuide : public QuietGuideServices
{
public:
    NedvigTestGuide(TKartoid *map, TDM *dm)
        : QuietGuideServices(map, dm)
    {
        for (const char *name : { "photo", "home", "phone", "web", "mail" }) {
            QImage image(14, 14, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            Pictures.addPicture(QString::fromLatin1(name), image);
        }
    }

    const PictureContainer *pictures() const override { return &Pictures; }
    void ShowAddressOnMap(const QString &town, const QString &street, const QString &house) override
    {
        Calls << QStringLiteral("ShowAddressOnMap(%1|%2|%3)").arg(town, street, house);
    }
    void clearAddress() override { Calls << QStringLiteral("clearAddress"); }
    bool flyEnabled() const override { return true; }
    void FlyToObjects(const std::vector<int> &indexes, double) override { FlownTo = indexes; }
    void ShowFirmArticle(TTableView *view) override
    {
        Articles.push_back(view->FieldByName(QStringLiteral("ID")).AsInteger());
    }

    PictureContainer Pictures;
    QStringList Calls;
    std::vector<int> FlownTo;
    std::vector<int> Articles;
};
