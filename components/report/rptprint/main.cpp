// rptprint FILE.rpt --pdf OUT.pdf [--var NAME=VALUE]... [--data FILE.tsv]
// rptprint --write-receipt OUT.rpt
// Prints a layout to a PDF file with the given variables and detail rows.

#include "components/report/layoutbuilder.h"
#include "components/report/layoutfile.h"
#include "components/report/reportstyle.h"
#include "components/report/rptprint/rptprintoptions.h"
#include "platform/db/datasource.h"
#include "platform/commandline.h"
#include "platform/filewriter.h"
#include "platform/db/memdataset.h"
#include "platform/ui/modalrun.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

// The table a data file may make: a small file of tabs alone would otherwise make a table of
// millions of values (each row holds every field) and take the memory of the machine.
constexpr qsizetype MaxDataFields = 256;
constexpr qsizetype MaxDataValues = 200000;

// A field named "NAME:number" in the first line holds numbers; any other holds texts, digits
// or not, as a shop's codes do.
const QString NumberMark = QStringLiteral(":number");

// Detail rows from a tab-separated file: the first line names the fields; a value \N is
// NULL, an empty value the empty text.
void loadRows(platform::MemDataSet &rows, const QString &path)
{
    const QStringList lines
        = QString::fromUtf8(report::readFileBytes(path)).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        throw platform::Exception(QStringLiteral("数据文件是空的: ") + path);
    const QStringList names = lines.first().trimmed().split(u'\t');
    if (names.size() > MaxDataFields || names.size() * (lines.size() - 1) > MaxDataValues)
        throw platform::Exception(QStringLiteral("数据文件的表太大(%1 列 %2 行; 至多 %3 列, 共 %4 个值): %5")
                                      .arg(names.size())
                                      .arg(lines.size() - 1)
                                      .arg(MaxDataFields)
                                      .arg(MaxDataValues)
                                      .arg(path));
    QList<bool> numbers;
    for (const QString &name : names) {
        numbers.append(name.endsWith(NumberMark));
        if (numbers.back())
            rows.addField(name.chopped(NumberMark.size()), platform::ftFloat);
        else
            rows.addField(name, platform::ftString, 200);
    }
    rows.CreateDataSet();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList values = lines[i].chopped(lines[i].endsWith(u'\r') ? 1 : 0).split(u'\t');
        QVariantList record;
        for (qsizetype c = 0; c < names.size(); ++c) {
            if (c >= values.size() || values[c] == QLatin1String("\\N")) {
                record.append(QVariant());
                continue;
            }
            if (!numbers[c]) {
                record.append(values[c]);
                continue;
            }
            bool ok = false;
            const double value = values[c].trimmed().toDouble(&ok);
            if (!ok)
                throw platform::Exception(QStringLiteral("数据文件第 %1 行 %2 不是数: %3 (%4)")
                                              .arg(i + 1)
                                              .arg(names[c], values[c], path));
            record.append(value);
        }
        rows.AppendRecord(record);
    }
    rows.First();
}

} // namespace

int main(int argc, char **argv)
{
    platform::ignoreFileSizeSignal();
    if (const auto exitCode = platform::answerCommandLine(report::rptPrintUsage(), argc, argv))
        return *exitCode;
    platform::chooseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    try {
        const report::RptPrintOptions options = report::parseRptPrintOptions(app.arguments().mid(1));
        if (!options.receiptFile.isEmpty()) {
            report::writeFileAtomically(options.receiptFile, report::writeRptFile(report::makeReceiptLayout()));
            if (options.layoutFile.isEmpty())
                return 0;
        }
        report::TVantrelReportStyle engine;
        QStringList messages;
        engine.OnMessage = [&](const QString &text, const QString &caption) {
            messages.append(caption + QStringLiteral(": ") + text);
        };
        engine.loadfile(options.layoutFile);
        for (const auto &var : options.vars)
            engine.SetVarValue(var.first, var.second);
        platform::MemDataSet rows;
        if (!options.dataFile.isEmpty())
            loadRows(rows, options.dataFile);
        else
            rows.CreateDataSet();
        platform::DataSource source(&rows);
        engine.SetDataSource(&source);
        engine.setPdfFileName(options.pdfFile);
        engine.Print();
        for (const QString &m : std::as_const(messages))
            std::fprintf(stderr, "%s\n", qUtf8Printable(m));
        std::printf("%d\n", engine.pageCounter());
        return messages.isEmpty() ? 0 : 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "rptprint: %s\n", e.what());
        return 1;
    }
}
