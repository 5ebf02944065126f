#pragma once
// A test base with an empty data module in a temporary folder and a helper that appends rows to
// its category table (Kateg).

#include "DataMod.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class EmptyCategoriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_dm = std::make_unique<TDM>(m_dir.path());
        ASSERT_TRUE(m_dm->OpenDatabases(false)) << m_dm->OpenError().toStdString();
    }

    // Appends one category row; `link` is the parent category's ID.
    void addCategory(int id, const QVariant &link, const QString &name, const QString &synonym = QString())
    {
        TTableView &view = *m_dm->KategTable;
        ASSERT_TRUE(view.Append());
        view.FieldByName("ID").setValue(id);
        view.FieldByName("Link").setValue(link);
        view.FieldByName("NAME").setValue(name);
        view.FieldByName("Synonym").setValue(synonym);
        ASSERT_TRUE(view.Post()) << view.LastError().toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
};
