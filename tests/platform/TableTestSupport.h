#pragma once
// Shared helpers of the table-layer tests: a temporary folder with an open database, small
// table declarations, and reading a view into plain values.

#include "TableEngine.h"
#include "TableView.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable gtest output for Qt strings.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace tabletest {

inline TFieldDef field(const QString &name, TFieldType type, int size = 0) { return {name, type, size}; }

inline QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Firms and their addresses, shaped like the directory's tables.
inline TTableDef firmTable()
{
    TTableDef t;
    t.TableName = QStringLiteral("Main.ADT");
    t.Fields = {field("ID", TFieldType::Integer), field("Name", TFieldType::String, 20),
        field("Raiting", TFieldType::Integer), field("Chosen", TFieldType::Integer)};
    t.Indexes = {{"IDINDEX", {"ID"}, true}, {"NAMEINDEX", {"RAITING", "NAME"}, false}};
    return t;
}

inline TTableDef addressTable()
{
    TTableDef t;
    t.TableName = QStringLiteral("Address.ADT");
    t.Fields
        = {field("ID", TFieldType::Integer), field("Link", TFieldType::Integer), field("Town", TFieldType::Integer),
            field("House", TFieldType::String, 12), field("Phone", TFieldType::String, 64)};
    t.Indexes = {{"IDINDEX", {"ID"}, true}, {"LINKINDEX", {"LINK"}, false}};
    return t;
}

inline TTableDef townTable()
{
    TTableDef t;
    t.TableName = QStringLiteral("Town.ADT");
    t.Fields = {field("ID", TFieldType::Integer), field("NAME", TFieldType::String, 50)};
    t.Indexes = {{"IDINDEX", {"ID"}, true}};
    return t;
}

// A temporary folder holding one open database "test.dat" (alias TEST).
class DatabaseFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = std::make_unique<TDatabase>(QStringLiteral("TEST"));
        m_db->setDatabaseFileName(path());
        m_db->setPassword(QStringLiteral("Pa55word!x"));
        ASSERT_EQ(m_db->Open(true), TOpenStatus::Created) << m_db->LastError().toStdString();
    }

    QString path(const QString &name = QStringLiteral("test.dat")) const { return m_dir.filePath(name); }

    // Creates the table and returns its declaration, kept alive by the fixture.
    TTableDef *create(const TTableDef &def)
    {
        m_defs.push_back(std::make_unique<TTableDef>(def));
        EXPECT_TRUE(m_db->CreateTable(def)) << m_db->LastError().toStdString();
        return m_defs.back().get();
    }

    std::unique_ptr<TTableView> view(TTableDef *def, const QString &name = QStringLiteral("view"))
    {
        auto v = std::make_unique<TTableView>(name, m_db.get(), def);
        EXPECT_TRUE(v->Open()) << v->LastError().toStdString();
        return v;
    }

    // Appends one row: field names and values in pairs.
    static void add(TTableView &v, const std::vector<std::pair<QString, QVariant>> &values)
    {
        ASSERT_TRUE(v.Append());
        for (const auto &[name, value] : values)
            ASSERT_TRUE(v.FieldByName(name).setValue(value)) << name.toStdString();
        ASSERT_TRUE(v.Post()) << v.LastError().toStdString();
    }

    // One field of every row the view shows, from the first.
    static QStringList column(TTableView &v, const QString &name)
    {
        QStringList out;
        for (v.First(); !v.Eof(); v.Next())
            out << v.FieldByName(name).AsString();
        return out;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TDatabase> m_db;
    std::vector<std::unique_ptr<TTableDef>> m_defs;
};

} // namespace tabletest
