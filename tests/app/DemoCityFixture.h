#pragma once
// A test base that builds the small demo city once per test suite into a temporary folder;
// the suite's tests open it from demoCityPath().

#include "DataMod.h"
#include "DemoCity.h"
#include "Kartoid.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SmallDemoCityTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        democity::DemoCityOptions options;
        options.size = democity::CitySize::Small;
        QString error;
        ASSERT_TRUE(democity::buildDemoCity(s_dir->path(), options, nullptr, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString demoCityPath() { return s_dir->path(); }

    // Opens the city's databases and reads its map into an 800 x 600 control.
    static void openCityAndMap(std::unique_ptr<TDM> &dm, std::unique_ptr<TKartoid> &map)
    {
        dm = std::make_unique<TDM>(demoCityPath());
        ASSERT_TRUE(dm->OpenDatabases(false)) << dm->OpenError().toStdString();
        dm->ProjectTable->First();
        map = std::make_unique<TKartoid>();
        map->resize(800, 600);
        ASSERT_TRUE(map->LoadFromBlob(dm->ProjectTable->FieldByName("DATA").AsBytes()));
    }

    // Centres the view on a world point at scale 100 and clicks there with the left button.
    static void clickMapAt(TKartoid &map, float x, float y)
    {
        map.CentreAt(100, y, x);
        const QPointF centre(map.width() / 2.0, map.height() / 2.0);
        for (QEvent::Type type : { QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, centre, map.mapToGlobal(centre), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(&map, &event);
        }
    }

private:
    // Built by the suite that runs and removed after it, so suites never share one city.
    static inline std::unique_ptr<QTemporaryDir> s_dir;
};
