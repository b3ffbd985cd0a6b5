#include "support/pdftext.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace testsupport {

QString pdfText(const QString &pdfPath, bool keepLayout)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftotext is missing: run scripts/install-deps";
        return QString();
    }
    QStringList arguments;
    if (keepLayout)
        arguments << QStringLiteral("-layout");
    arguments << pdfPath << QStringLiteral("-");
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        ADD_FAILURE() << "pdftotext failed on " << qPrintable(pdfPath) << ": " << process.readAllStandardError().constData();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace testsupport
