#include "schemadb.h"

#include "platform/db/schemarunner.h"

#include <QDir>
#include <QFileInfo>

namespace corelinktest {

using platform::SchemaRunner;

namespace {

// The schema root the programs use, else the source tree's (ctest may not pass TAVOR_SOURCE_DIR).
QString schemaRoot()
{
    const QString root = SchemaRunner::defaultRoot();
    if (QFileInfo(root).isDir())
        return root;
    return QDir::cleanPath(
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../schema")));
}

} // namespace

void SchemaDbTest::SetUp()
{
    dbtest::EngineTest::SetUp();
    if (HasFatalFailure())
        return;
    SchemaRunner::runScriptFile(db(), SchemaRunner::scriptFile(schemaRoot(), programSchema(), GetParam()));
}

} // namespace corelinktest
