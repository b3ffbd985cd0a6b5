// Stand-in for the outside account-book maintenance package: it answers the
// server's call the way the real package is called, and writes what it was
// handed to the file named by LEDGERKEEP_STUB_REPORT (one "name=value" line
// per parameter, the mode first), so tests and the demo can see the call.

#include "platform/db/sqlparams.h"

#include <QFile>
#include <QTextStream>

extern "C" __attribute__((visibility("default"))) int Upgrade(int mode, platform::TParams *params)
{
    const QString report = qEnvironmentVariable("LEDGERKEEP_STUB_REPORT");
    if (report.isEmpty() || !params)
        return 0;
    QFile file(report);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    QTextStream out(&file);
    out << "mode=" << mode << '\n';
    for (int i = 0; i < params->Count(); ++i) {
        const platform::TParam &p = params->Items(i);
        out << p.Name() << (p.ParamType() == platform::ptOutput ? ":out" : "") << '='
            << (p.Value().isNull() ? QStringLiteral("<null>") : p.AsString()) << '\n';
    }
    return 0;
}
