/*
 * Turns the argument list into a filled RptPrintOptions or throws platform::Exception. One usage
 * table describes the options; main's early command line answer and the parser both read it, so a
 * new option is declared there and then fetched in the parser. platform::CommandLine judges the
 * arguments against the table first, and the parser then checks which files were given together.
 */
#include "components/report/rptprint/rptprintoptions.h"

#include "platform/exception.h"

namespace report {

namespace {

// Returns the fault text, or an empty string for no objection. Zero names pass too, since
// --write-receipt needs no layout file; the parser catches a layout that is missing.
QString checkFiles(const QStringList &arguments)
{
    return arguments.size() > 1 ? QStringLiteral("one layout file at most: %1").arg(arguments.join(u' ')) : QString();
}

} // namespace

const platform::ProgramUsage &rptPrintUsage()
{
    static const platform::ProgramUsage usage {
        QStringLiteral("rptprint"),
        { QStringLiteral("FILE.rpt --pdf OUT.pdf [--var NAME=VALUE]... [--data FILE.tsv]"),
            QStringLiteral("--write-receipt OUT.rpt") },
        QStringLiteral(
            "Prints a layout to a PDF file with the given variables and detail rows (the page count "
            "goes to stdout), or writes the factory receipt layout."),
        {
            { QStringLiteral("--pdf"), QStringLiteral("OUT.pdf"), QStringLiteral("the PDF file to write") },
            { QStringLiteral("--var"), QStringLiteral("NAME=VALUE"),
                QStringLiteral("a variable of the layout (repeatable)"), false,
                platform::checkPair(QStringLiteral("NAME=VALUE")) },
            { QStringLiteral("--data"), QStringLiteral("FILE.tsv"),
                QStringLiteral("detail rows, tab-separated, field names first (NAME:number for a field of "
                               "numbers), \\N for NULL") },
            { QStringLiteral("--write-receipt"), QStringLiteral("OUT.rpt"),
                QStringLiteral("writes the factory receipt layout") },
        },
        true,
        checkFiles,
    };
    return usage;
}

RptPrintOptions parseRptPrintOptions(const QStringList &arguments)
{
    const QString usage = platform::usageText(rptPrintUsage());
    const platform::CommandLine line(rptPrintUsage(), arguments);
    if (line.verdict().kind != platform::CommandLineVerdict::Run)
        throw platform::Exception(line.verdict().fault + u'\n' + usage);
    RptPrintOptions options;
    options.layoutFile = line.arguments().value(0);
    options.pdfFile = line.value(QStringLiteral("--pdf"));
    options.dataFile = line.value(QStringLiteral("--data"));
    options.receiptFile = line.value(QStringLiteral("--write-receipt"));
    for (const QString &pair : line.values(QStringLiteral("--var"))) {
        // Splits at the first equals sign, so "A=B=C" gives the name "A" and the value "B=C".
        const qsizetype eq = pair.indexOf(u'=');
        options.vars.append({ pair.left(eq), pair.mid(eq + 1) });
    }
    // Writing the receipt needs no other file. As soon as a layout or a PDF name is given as well,
    // both are required below.
    if (!options.receiptFile.isEmpty() && options.layoutFile.isEmpty() && options.pdfFile.isEmpty())
        return options;
    if (options.layoutFile.isEmpty() || options.pdfFile.isEmpty())
        throw platform::Exception(usage);
    return options;
}

} // namespace report
