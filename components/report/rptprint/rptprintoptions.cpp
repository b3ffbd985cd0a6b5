#include "components/report/rptprint/rptprintoptions.h"

#include "platform/exception.h"

namespace report {

RptPrintOptions parseRptPrintOptions(const QStringList &arguments)
{
    const QString usage = QStringLiteral("用法: rptprint FILE.rpt --pdf OUT.pdf [--var NAME=VALUE]... [--data FILE.tsv]\n       rptprint --write-receipt OUT.rpt");
    RptPrintOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw platform::Exception(arg + QStringLiteral(" 缺少参数\n") + usage);
            return arguments[++i];
        };
        if (arg == QStringLiteral("--pdf")) {
            options.pdfFile = value();
        } else if (arg == QStringLiteral("--write-receipt")) {
            options.receiptFile = value();
        } else if (arg == QStringLiteral("--data")) {
            options.dataFile = value();
        } else if (arg == QStringLiteral("--var")) {
            const QString pair = value();
            const qsizetype eq = pair.indexOf(u'=');
            if (eq <= 0)
                throw platform::Exception(QStringLiteral("变量应写成 NAME=VALUE: ") + pair + u'\n' + usage);
            options.vars.append({ pair.left(eq), pair.mid(eq + 1) });
        } else if (arg.startsWith(QStringLiteral("--"))) {
            throw platform::Exception(QStringLiteral("未知选项 ") + arg + u'\n' + usage);
        } else if (options.layoutFile.isEmpty()) {
            options.layoutFile = arg;
        } else {
            throw platform::Exception(QStringLiteral("多余的参数 ") + arg + u'\n' + usage);
        }
    }
    if (!options.receiptFile.isEmpty() && options.layoutFile.isEmpty() && options.pdfFile.isEmpty())
        return options;
    if (options.layoutFile.isEmpty() || options.pdfFile.isEmpty())
        throw platform::Exception(usage);
    return options;
}

} // namespace report
