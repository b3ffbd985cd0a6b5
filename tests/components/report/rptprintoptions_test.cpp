/*
 * Checks rptprint at two levels: its command line parser called directly, and the built program
 * run as a separate process. The parser tests cover the values it returns and the argument lists
 * it refuses with an exception. The process test first lets the program write its own receipt
 * layout, then prints that layout with a variable and a data file, and judges the runs by exit
 * code, output and the PDF.
 */
#include "components/report/rptprint/rptprintoptions.h"
#include "platform/exception.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::parseRptPrintOptions;

namespace {

TEST(RptPrintOptionsTest, ReadsTheCommandLine)
{
    // A variable is split at its first equals sign, so VarBillNo=7=8 gives the value 7=8, and
    // Empty= is a valid variable with an empty value.
    const auto options = parseRptPrintOptions({ QStringLiteral("a.rpt"), QStringLiteral("--pdf"), QStringLiteral("o.pdf"),
        QStringLiteral("--var"), QStringLiteral("VarBillNo=7=8"), QStringLiteral("--var"), QStringLiteral("Empty="),
        QStringLiteral("--data"), QStringLiteral("rows.tsv") });
    EXPECT_EQ(options.layoutFile, QStringLiteral("a.rpt"));
    EXPECT_EQ(options.pdfFile, QStringLiteral("o.pdf"));
    EXPECT_EQ(options.dataFile, QStringLiteral("rows.tsv"));
    ASSERT_EQ(options.vars.size(), 2);
    EXPECT_EQ(options.vars[0], qMakePair(QStringLiteral("VarBillNo"), QStringLiteral("7=8")));
    EXPECT_EQ(options.vars[1].second, QString());
}

TEST(RptPrintOptionsTest, RefusesBadCommandLines)
{
    // After the empty list, each entry has one thing wrong: no PDF option, the option without its
    // path, a variable without an equals sign, an unknown option, a second layout.
    const QList<QStringList> bad = {
        {},
        { QStringLiteral("a.rpt") },
        { QStringLiteral("a.rpt"), QStringLiteral("--pdf") },
        { QStringLiteral("a.rpt"), QStringLiteral("--pdf"), QStringLiteral("o.pdf"), QStringLiteral("--var"), QStringLiteral("novalue") },
        { QStringLiteral("a.rpt"), QStringLiteral("--pdf"), QStringLiteral("o.pdf"), QStringLiteral("--bogus") },
        { QStringLiteral("a.rpt"), QStringLiteral("b.rpt"), QStringLiteral("--pdf"), QStringLiteral("o.pdf") },
    };
    for (const QStringList &args : bad)
        EXPECT_THROW(parseRptPrintOptions(args), platform::Exception) << qPrintable(args.join(u' '));
}

TEST(RptPrintTest, PrintsTheFactoryReceipt)
{
    QTemporaryDir dir;
    const QString rpt = dir.filePath(QStringLiteral("SysTicket.Rpt"));
    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
    const QString tsv = dir.filePath(QStringLiteral("rows.tsv"));
    QProcess write;
    write.start(QStringLiteral(RPTPRINT_PATH), { QStringLiteral("--write-receipt"), rpt });
    // Also false when the program cannot be started, so the exit code is read only after a real
    // run.
    ASSERT_TRUE(write.waitForFinished(60000));
    EXPECT_EQ(write.exitCode(), 0) << write.readAllStandardError().constData();
    QFile rows(tsv);
    ASSERT_TRUE(rows.open(QIODevice::WriteOnly));
    rows.write("NAME\tUNITQTY\tUNITPRICE\tMoneySum\n矿泉水\t2\t1.50\t3.00\n面包\t1\t3.25\t3.25\n");
    // Closing writes out the buffered rows before the other process reads the file.
    rows.close();
    QProcess print;
    print.start(QStringLiteral(RPTPRINT_PATH), { rpt, QStringLiteral("--pdf"), pdf, QStringLiteral("--var"),
                                                   QStringLiteral("VarBillNo=0042"), QStringLiteral("--data"), tsv });
    ASSERT_TRUE(print.waitForFinished(60000));
    EXPECT_EQ(print.exitCode(), 0) << print.readAllStandardError().constData();
    // Apart from surrounding white space this is the whole standard output, so any further text
    // printed there would fail the check.
    EXPECT_EQ(print.readAllStandardOutput().trimmed(), QByteArray("1"));
    EXPECT_TRUE(QFile::exists(pdf));

    // A layout that does not exist must end in exit code 1.
    QProcess missing;
    missing.start(QStringLiteral(RPTPRINT_PATH), { dir.filePath(QStringLiteral("none.rpt")), QStringLiteral("--pdf"), pdf });
    ASSERT_TRUE(missing.waitForFinished(60000));
    EXPECT_EQ(missing.exitCode(), 1);
}

} // namespace
