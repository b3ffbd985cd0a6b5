// A ticket prints every character of the goods names it is given, whatever code page the
// layout file is kept in, and a long name prints whole: every line of it, in a column too
// narrow for one word of it.

#include "support/pdftext.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun ticketRptprint(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(RPTPRINT_PATH), args);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "rptprint did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString withoutBlanks(QString text)
{
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
}

TEST(TicketText, TheFactoryTicketPrintsEveryCharacterOfEveryName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString layout = dir.filePath(QStringLiteral("Ticket.Rpt"));
    const ProgramRun made = ticketRptprint({ QStringLiteral("--write-receipt"), layout });
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // Sixty characters of a pharmacy's name for one item: nine lines in the name column.
    const QString longCjk = QStringLiteral("复方甘草酸苷片儿童专用草莓味咀嚼型维生素矿物质营养补充剂家庭装惠组合"
                                           "含钙铁锌硒维生素D3与叶酸适合三至十二岁儿童每日一片");
    ASSERT_EQ(longCjk.size(), 60);
    const QStringList names = {
        QStringLiteral("한국라면"),
        QStringLiteral("Coca-Cola® Zero™"),
        longCjk,
        // Wider than the column as one word: it is broken inside the word, never cut off.
        QStringLiteral("SupercalifragilisticexpialidociousVitaminwaterZitrone500ml"),
        QStringLiteral("Multivitaminbrausetabletten Orangengeschmack"),
    };
    QString rows = QStringLiteral("NAME\tUNITQTY\tUNITPRICE\tMoneySum\n");
    for (const QString &name : names)
        rows += name + QStringLiteral("\t1\t2\t2\n");
    const QString data = dir.filePath(QStringLiteral("rows.tsv"));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rows.toUtf8());
    file.close();

    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
    const ProgramRun printed = ticketRptprint({ layout, QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), data });
    ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();

    // The name column holds nothing else, so each name reads back in one piece, its lines in order.
    const QString text = withoutBlanks(testsupport::pdfText(pdf));
    EXPECT_FALSE(text.contains(u'?')) << qPrintable(text);
    for (const QString &name : names)
        EXPECT_TRUE(text.contains(withoutBlanks(name))) << qPrintable(name) << "\n" << qPrintable(text);
}

} // namespace
