#pragma once
// Controls over real query results: the connected test database (vt::RelataTest) and the
// registry in a temporary file.

#include <QTemporaryDir>

#include "platform/registry/registry.h"
#include "tests/support/relatatest.h"

class GridDbTest : public vt::RelataTest {
protected:
    void SetUp() override {
        vt::RelataTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(regDir.isValid());
        platform::registry::SetRegistryFile(regDir.filePath("registry.ini").toStdString());
    }
    void TearDown() override {
        platform::registry::SetRegistryFile("");
        vt::RelataTest::TearDown();
    }

    QTemporaryDir regDir;
};
