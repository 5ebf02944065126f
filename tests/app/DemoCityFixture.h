#pragma once
// A test base that builds the small demo city once per test suite into a temporary folder;
// the suite's tests open it from demoCityPath().

#include "DemoCity.h"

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

private:
    // Built by the suite that runs and removed after it, so suites never share one city.
    static inline std::unique_ptr<QTemporaryDir> s_dir;
};
