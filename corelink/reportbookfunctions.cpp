/*
 * Cuts the marked block of report functions out of the account book's PostgreSQL script and lists
 * the functions it creates. The names are parsed from that block, so the list follows the script.
 */
#include "corelink/reportbookfunctions.h"

#include "platform/db/schemarunner.h"
#include "platform/exception.h"

#include <QFile>
#include <QRegularExpression>

namespace corelink {

namespace {

// The line feed is part of the marker and the file is read untranslated, so a line ending in CR LF
// does not match.
const QString kBegin = QStringLiteral("-- Report functions: begin\n");
const QString kEnd = QStringLiteral("-- Report functions: end\n");

} // namespace

QString reportFunctionsBlock()
{
    // Read once: a missing file or marker is remembered as an empty block, and each later call
    // raises again.
    static const QString block = [] {
        QFile in(platform::SchemaRunner::scriptFile(
            platform::SchemaRunner::defaultRoot(), QStringLiteral("accountbook"), platform::Engine::PostgreSQL));
        const QString text = in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
        const qsizetype begin = text.indexOf(kBegin);
        const qsizetype end = text.indexOf(kEnd, begin);
        return begin < 0 || end < 0 ? QString() : text.mid(begin, end + kEnd.size() - begin);
    }();
    if (block.isEmpty())
        throw platform::Exception(QStringLiteral("数据库脚本 accountbook 中没有报表函数"));
    return block;
}

QStringList reportFunctionNames()
{
    static const QRegularExpression made(QStringLiteral("^CREATE OR REPLACE FUNCTION dbo\\.(\\w+)"),
        QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = made.globalMatch(reportFunctionsBlock()); it.hasNext();)
        names << it.next().captured(1).toLower();
    // Overloads of one function share a name.
    names.removeDuplicates();
    return names;
}

} // namespace corelink
