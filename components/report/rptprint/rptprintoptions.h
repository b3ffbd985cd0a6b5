#pragma once

// The command line of rptprint:
//   FILE.rpt --pdf OUT.pdf [--var NAME=VALUE]... [--data FILE.tsv]
//   --write-receipt OUT.rpt   (writes the factory receipt layout)

#include "platform/commandline.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace report {

struct RptPrintOptions
{
    QString layoutFile;
    QString pdfFile;
    QString dataFile; // tab-separated, field names in the first line
    QList<QPair<QString, QString>> vars;
    QString receiptFile; // where to write the factory receipt layout
};

const platform::ProgramUsage &rptPrintUsage();

// Raises platform::Exception with a usage text for a command line it cannot read.
RptPrintOptions parseRptPrintOptions(const QStringList &arguments);

} // namespace report
