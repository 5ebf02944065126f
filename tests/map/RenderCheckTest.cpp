// Object checking: objects that cannot be drawn are logged to "errors.log" in the current
// folder, exactly in the log's format, and removed; the loader runs the check when asked.

#include "RenderFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

using namespace rendertest;

// Runs a test in a temporary current folder (errors.log is written there).
class RenderCheckTest : public RenderFixture
{
protected:
    void SetUp() override
    {
        // The base fixture creates `map`, so it runs before the tests use it. `previous` has to be
        // read before the switch, because afterwards `currentPath()` names the temporary folder.
        RenderFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    // Leaves the folder while it still exists: `dir` deletes it only when the fixture object is
    // destroyed, after TearDown.
    void TearDown() override { QDir::setCurrent(previous); }
    // Tells three states apart: a log that can't be opened gives an empty list, an empty one gives
    // a single empty string, and a final newline adds an empty last element.
    QStringList logLines() const
    {
        QFile f(dir.filePath(QStringLiteral("errors.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    }

    QTemporaryDir dir;
    QString previous;
};

TEST_F(RenderCheckTest, UndrawableObjectsAreLoggedAndRemoved)
{
    const int good = addRect(10, 10, 20, 20, kRed);
    map->setInstrument(iLine);
    map->NewObject();
    map->SetPoint(0, 10, 20);
    map->SetPoint(1, 30.5f, 40.25f);
    map->BufferAddress().Town = QStringLiteral("Город");
    map->BufferAddress().Street = QStringLiteral("Ленина");
    map->BufferAddress().House = QStringLiteral("12");
    map->PostObject();
    const int bad = map->ObjectCount() - 1;
    // The ID is kept now because CheckObjects removes the object before the log is compared.
    const int32_t badId = object(bad).ID;
    // Written straight into the posted object, so the bad value doesn't pass through the edit
    // buffer.
    xem::points(object(bad))[1].X = 1.0e30f; // no pixel can hold it
    addRect(30, 30, 40, 40, kBlue);

    EXPECT_EQ(map->CheckObjects(), 1);
    EXPECT_EQ(map->ObjectCount(), 2);
    EXPECT_EQ(object(good).Brush.Color, kRed);
    // Blue was added at index 2 and moves down to 1 once the line is gone.
    EXPECT_EQ(object(1).Brush.Color, kBlue);

    const QStringList lines = logLines();
    // The date line, of which only the start is compared, plus the 15 expected below.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("ДАТА КОРРЕКЦИИ:")));
    const QStringList expected = {
        QStringLiteral("========================"),
        QStringLiteral("порядковый # объекта:1"),
        QStringLiteral("ID объекта:%1").arg(badId),
        QStringLiteral("Размер информации о форме объекта:2"),
        QStringLiteral("Наличие адреса:TRUE"),
        QStringLiteral("Town=\"ГОРОД\" Street=\"ЛЕНИНА\" House=\"12\""),
        QStringLiteral("Street1=\"\" House1=\"\""),
        QStringLiteral("Тип объекта:cLine"),
        QStringLiteral("-> Координаты объекта <-"),
        QStringLiteral("X=10.000000000000 Y=20.000000000000"),
        QStringLiteral("X=%1 Y=40.250000000000").arg(double(1.0e30f), 0, 'f', 12),
        QStringLiteral("------------------------------"),
        QString(),
        QString(),
        QString(), // the end of the file
    };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i + 1], expected[i]) << "line " << i + 2;
}

TEST_F(RenderCheckTest, ACleanMapLeavesAnEmptyLogAndEveryObject)
{
    addRect(10, 10, 20, 20, kRed);
    add(iLine, {{0, 0}, {50, 50}});
    EXPECT_EQ(map->CheckObjects(), 0);
    EXPECT_EQ(map->ObjectCount(), 2);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("errors.log"))));
    // One empty string means the log exists with no content.
    EXPECT_EQ(logLines(), QStringList{QString()});
}

TEST_F(RenderCheckTest, LoadingWithTheCheckRemovesUndrawableObjects)
{
    addRect(10, 10, 20, 20, kRed);
    addRect(30, 30, 40, 40, kBlue);
    addRect(50, 50, 60, 60, kGreen);
    xem::points(object(1))[2].Y = std::numeric_limits<float>::infinity();
    const QByteArray stream = map->SaveToStream();
    TKartoid loaded;
    loaded.LoadFromStream(stream, false);
    // Without the check the infinite corner survives the stream and its object stays, so the drop
    // to 2 below comes from the check.
    EXPECT_EQ(loaded.ObjectCount(), 3);
    loaded.LoadFromStream(stream, true);
    ASSERT_EQ(loaded.ObjectCount(), 2);
    EXPECT_EQ(loaded.Object(1)->Brush.Color, kGreen);
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 3);
    // Index 2 follows the date line and the separator; the number is the zero-based index of the
    // blue rectangle.
    EXPECT_EQ(lines[2], QStringLiteral("порядковый # объекта:1"));
}

} // namespace
