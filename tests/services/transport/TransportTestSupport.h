#pragma once
// Test support for the transport section: a small hand-made network written into a new
// installation's publisher database, a small map with its stops, and a fake main window that
// records what the frame asks of it.
//
// The network (Stop.ADT in this natural order; link records in this table order):
//
//   stops   3 "Вокзал", 1 "Школа", 2 "Рынок", 4 "   " (blank), 5 "Парк", 6 "Завод", 7 "" (blank)
//   routes  10 Автобус "№ 1" (line 9010), 20 Трамвай "№ 2" (9020), 30 Автобус "№ 3" (9030),
//           40 Троллейбус "№ 4" (9040), 60 Автобус "№ 6" (9060); route 50 is linked but has no row
//   links   (stop, route): (1,30) (1,10) (2,10) (3,10) (3,20) (5,20) (4,30) (4,40) (5,40) (2,40)
//           (2,50) (5,50) (1,10) again (6,60)
//
// so the stops' routes are 3: 10 20; 1: 30 10 10; 2: 10 40 50; 4: 30 40; 5: 20 40 50; 6: 60;
// 7: none; and the routes' stops 10: 3 1 2; 20: 3 5; 30: 1 4; 40: 2 4 5; 50: 2 5; 60: 6.

#include "DataMod.h"
#include "Kartoid.h"
#include "QuietGuideServices.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace transporttest {

// Appends one row through a view of its own (no master link, no hooks).
inline void addRow(TDM &dm, const char *table, const std::vector<std::pair<QString, QVariant>> &values)
{
    TTableView view(QStringLiteral("TestRows"), dm.BaseDatabase(), dm.TableDeclaration("BASE", table));
    ASSERT_TRUE(view.Open()) << table;
    ASSERT_TRUE(view.Append()) << table;
    for (const auto &[name, value] : values)
        ASSERT_TRUE(view.FieldByName(name).setValue(value)) << table << " " << name.toStdString();
    ASSERT_TRUE(view.Post()) << table << " " << view.LastError().toStdString();
}

inline void writeNetwork(TDM &dm)
{
    const std::vector<std::pair<int, const char *>> types { { 1, "Автобус" }, { 2, "Троллейбус" }, { 3, "Трамвай" } };
    for (const auto &[id, name] : types)
        addRow(dm, "TypeTransport.ADT", { { "ID", id }, { "Name", QString::fromUtf8(name) } });
    struct Route {
        int id, typ;
        const char *name;
        int idMap;
    };
    for (const Route &r : std::vector<Route> { { 10, 1, "№ 1", 9010 }, { 20, 3, "№ 2", 9020 }, { 30, 1, "№ 3", 9030 },
             { 40, 2, "№ 4", 9040 }, { 60, 1, "№ 6", 9060 } })
        addRow(dm, "Transport.ADT",
            { { "ID", r.id }, { "Typ", r.typ }, { "Name", QString::fromUtf8(r.name) }, { "IdMap", r.idMap } });
    const std::vector<std::pair<int, const char *>> stops { { 3, "Вокзал" }, { 1, "Школа" }, { 2, "Рынок" },
        { 4, "   " }, { 5, "Парк" }, { 6, "Завод" }, { 7, "" } };
    for (const auto &[id, name] : stops)
        addRow(dm, "Stop.ADT", { { "ID", id }, { "Name", QString::fromUtf8(name) } });
    const std::vector<std::pair<int, int>> links { { 1, 30 }, { 1, 10 }, { 2, 10 }, { 3, 10 }, { 3, 20 }, { 5, 20 },
        { 4, 30 }, { 4, 40 }, { 5, 40 }, { 2, 40 }, { 2, 50 }, { 5, 50 }, { 1, 10 }, { 6, 60 } };
    int linkId = 100;
    for (const auto &[stop, route] : links)
        addRow(dm, "StopMarch.ADT", { { "ID", linkId++ }, { "LinkStop", stop }, { "March_ID", route } });
}

// The project record's FindScale (the record is made when the installation has none).
inline void setFindScale(TDM &dm, double scale)
{
    TTableView &project = *dm.ProjectTable;
    project.First();
    ASSERT_TRUE(project.IsEmpty() ? project.Append() : project.Edit());
    ASSERT_TRUE(project.FieldByName("FindScale").setAsFloat(scale));
    ASSERT_TRUE(project.Post()) << project.LastError().toStdString();
}

// A new installation with the network, made once per test program and copied for each test.
class NetworkInstallation
{
public:
    NetworkInstallation()
    {
        static std::unique_ptr<QTemporaryDir> s_template;
        if (!s_template) {
            s_template = std::make_unique<QTemporaryDir>();
            TDM dm(s_template->path());
            EXPECT_TRUE(dm.OpenDatabases(false)) << dm.OpenError().toStdString();
            writeNetwork(dm);
            setFindScale(dm, 150);
        }
        EXPECT_TRUE(QDir(m_dir.path()).mkdir("base"));
        for (const char *name : { "gradnik.ini", "base/data.dat", "base/user.dat" })
            EXPECT_TRUE(QFile::copy(s_template->filePath(name), m_dir.filePath(name))) << name;
        dm = std::make_unique<TDM>(m_dir.path());
        EXPECT_TRUE(dm->OpenDatabases(false)) << dm->OpenError().toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TDM> dm;
};

// Object indexes of the map built by buildMap.
enum MapObject {
    kSchool, // stop 1
    kMarket, // stop 2
    kStation, // stop 3
    kBlankStop, // stop 4
    kPark, // stop 5
    kUnnamedStop, // stop 7: no list item
    kStrayStop, // ID 99: a stop object without a Stop.ADT row, nearest to the house
    kHouse, // "Ленина" 5
    kRouteLine, // route 10's line, ID 9010
    kOtherLine, // route 20's line, ID 9020
};

// Squares in world units: stops 4 wide, the house 20, route lines long and thin.
inline std::unique_ptr<TKartoid> buildMap()
{
    auto map = std::make_unique<TKartoid>();
    map->resize(400, 300);
    map->setInstrument(iPolygon);
    auto box = [&map](float x, float y, float w, float h, int category, int id, const QString &street = QString(),
                   const QString &house = QString()) {
        map->NewObject();
        map->BufferObject().ID = id;
        map->BufferObject().Category = category;
        map->SetPoint(0, x, y);
        map->SetPoint(1, x + w, y);
        map->SetPoint(2, x + w, y + h);
        map->SetPoint(3, x, y + h);
        if (!street.isEmpty()) {
            map->BufferAddress().Street = street;
            map->BufferAddress().House = house;
        }
        map->PostObject();
    };
    box(100, 100, 4, 4, 68, 1);
    box(300, 100, 4, 4, 68, 2);
    box(500, 100, 4, 4, 68, 3);
    box(100, 300, 4, 4, 68, 4);
    box(300, 300, 4, 4, 68, 5);
    box(500, 300, 4, 4, 68, 7);
    box(330, 150, 4, 4, 68, 99);
    box(340, 140, 20, 20, 1, 500, QStringLiteral("Ленина"), QStringLiteral("5"));
    box(100, 100, 800, 2, 69, 9010);
    box(100, 300, 800, 2, 69, 9020);
    map->setInstrument(iPick);
    return map;
}

// A main window that records what the transport frame asks of it.
class TransportTestGuide : public QuietGuideServices
{
public:
    using QuietGuideServices::QuietGuideServices;

    void FlyToObjects(const std::vector<int> &indexes, double scale) override
    {
        FlownTo = indexes;
        FlightScale = scale;
    }
    bool flyEnabled() const override { return Fly; }
    void setFlyEnabled(bool on) override { Fly = on; }
    double findScale() const override { return 150; }
    void blinkObjects(const std::vector<int> &indexes) override { Blinking = indexes; }
    void stopBlinking() override
    {
        ++BlinkStops;
        Blinking.clear();
    }
    void hidePopup() override { ++PopupHides; }
    int currentSection() const override { return 2; }

    bool Fly = false;
    std::vector<int> FlownTo;
    double FlightScale = 0;
    std::vector<int> Blinking;
    int BlinkStops = 0;
    int PopupHides = 0;
};

} // namespace transporttest
