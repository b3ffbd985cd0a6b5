#pragma once

// What a prepared job wrote, read back from its page files.

#include "components/report/layoutfile.h"
#include "components/report/reportstyle.h"

#include <QList>
#include <QStringList>
#include <utility>

namespace reporttest {

// Each page as its lines, each line as its cell texts joined by "|".
inline QList<QStringList> preparedPages(report::TVantrelReportStyle &engine)
{
    QList<QStringList> pages;
    for (int p = 1; p <= engine.pageCounter(); ++p) {
        const report::ReportLayout page = report::readPageFile(report::readFileBytes(engine.tempFilePath(p)));
        QStringList lines;
        for (const auto &line : page.lines) {
            QStringList cells;
            for (const report::TReportCell *cell : std::as_const(line->Cells))
                cells.append(cell->CellText);
            lines.append(cells.join(u'|'));
        }
        pages.append(lines);
    }
    return pages;
}

// A report engine that keeps the messages it shows and runs one layout over a source.
struct PreparedJob
{
    report::TVantrelReportStyle engine;
    QStringList messages;
    PreparedJob()
    {
        engine.OnMessage = [this](const QString &text, const QString &) { messages.append(text); };
    }
    // The prepared pages, as preparedPages reads them.
    QList<QStringList> run(report::ReportLayout layout, platform::DataSource *source)
    {
        engine.setLayout(std::move(layout));
        engine.SetDataSource(source);
        engine.prepareJob(false);
        return preparedPages(engine);
    }
};

} // namespace reporttest
