#pragma once

#include "platform/db/schemarunner.h"
#include "tests/corelink/schemadb.h"

#include <QDir>

namespace userreporttest {

// The account book with the demo catalogue of report views.
class ReportDbTest : public corelinktest::SchemaDbTest
{
protected:
    QString programSchema() const override { return QStringLiteral("accountbook"); }
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        if (HasFatalFailure())
            return;
        const QDir demo(QDir(platform::SchemaRunner::defaultRoot()).filePath(QStringLiteral("demo")));
        platform::SchemaRunner::runScriptFile(db(), demo.filePath(QStringLiteral("accountbook.sql")));
    }
};

} // namespace userreporttest
