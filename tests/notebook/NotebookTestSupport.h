#pragma once
// Test support for the notebook: an empty data store in a temporary folder, a small map with the
// guide's icon libraries, and a fake main window for the notebook's frames.

#include "DataMod.h"
#include "DataModHooks.h"
#include "Kartoid.h"
#include "MessageHook.h"
#include "QuietGuideServices.h"
#include "XemIcon.h"
#include "XemIconList.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The notebook's main window: the map's rotation is what the test sets.
class NotebookGuide : public QuietGuideServices
{
public:
    using QuietGuideServices::QuietGuideServices;
    void mapRotation(double &total, float &centreX, float &centreY) const override
    {
        total = Rotation;
        centreX = CentreX;
        centreY = CentreY;
    }

    double Rotation = 0;
    float CentreX = 0, CentreY = 0;
};

// An empty data store, an empty 400 x 300 map with the "DEFAULT" and "ZNAK" icon
// libraries, and the message boxes answered by `Answer` and recorded in `Messages`.
class NotebookFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        openStore();
        icons = std::make_unique<TXemIcon>();
        for (const char *library : { "DEFAULT", "ZNAK" }) {
            TXemIconList *list = icons->AddLibrary(QString::fromLatin1(library));
            for (int i = 0; i < 6; ++i) {
                QImage picture(16, 16, QImage::Format_RGB32);
                picture.fill(QColor::fromHsv(i * 50, 200, 200));
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                picture.save(&buffer, "BMP");
                list->AddIcon(QString::number(i), 0xFF00FF, true, bytes);
            }
        }
        map = std::make_unique<TKartoid>();
        map->resize(400, 300);
        map->setXemMapIcon(icons.get());
        attachMainMap(*dm, map.get());
        messages::setHook([this](messages::Kind, const QString &, const QString &text) {
            Messages << text;
            return Answer;
        });
    }
    void TearDown() override
    {
        messages::setHook({});
        map.reset();
        dm.reset();
    }

    // Opens (again) the store of the fixture's folder, as a restart of the guide does.
    void openStore()
    {
        if (dm)
            attachMainMap(*dm, nullptr);
        dm.reset();
        dm = std::make_unique<TDM>(m_dir.path());
        ASSERT_TRUE(dm->OpenDatabases(false)) << dm->OpenError().toStdString();
        if (map)
            attachMainMap(*dm, map.get());
    }

    int countRows(TTableView &view)
    {
        view.Refresh();
        return view.RecordCount();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TXemIcon> icons;
    std::unique_ptr<TKartoid> map;
    QStringList Messages;
    bool Answer = true;
};
