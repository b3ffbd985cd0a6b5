/*
 * Supplies the three inputs a report run needs without a database: a template, a query definition
 * and a runner that yields rows. Template cells go straight into a workbook while bands collect as
 * text lines, and the two are only joined when the template is built. The runner owns the rows and
 * hands out cursors that forward to them, so the cursor position stays visible to the test after
 * the engine has dropped its cursor.
 */
#pragma once

// A report template built cell by cell and result rows held in memory, for
// the engine's tests and benchmark.

#include "platform/sheet/f1book.h"
#include "userreport/definitions/repquery.h"
#include "userreport/engine/memoryresultcursor.h"
#include "userreport/engine/tsreport.h"
#include "userreport/formula/bandformat.h"

#include <QStringList>
#include <memory>
#include <ostream>

namespace userreporttest {

// Hands the engine a cursor that reads the runner's own rows, so a test can
// look at where the engine left them.
class FixtureRunner : public userreport::ReportQueryRunner
{
public:
    explicit FixtureRunner(std::vector<userreport::MemoryResultCursor::Column> columns)
        : rows(std::move(columns))
    {
    }
    std::unique_ptr<userreport::ResultCursor> open(userreport::TRepQuery &) override
    {
        // Counted before the failure check, so an open that throws still shows up in the count.
        ++opened;
        if (fail)
            throw platform::Exception(QStringLiteral("查询失败"));
        // Each cursor refers to the same rows and does not rewind them: a second open starts where
        // the first left off, and the runner must outlive its cursors.
        return std::make_unique<Forward>(rows);
    }

    userreport::MemoryResultCursor rows;
    int opened = 0;
    bool fail = false;

private:
    class Forward : public userreport::ResultCursor
    {
    public:
        explicit Forward(userreport::MemoryResultCursor &c)
            : m_c(c)
        {
        }
        int columnCount() const override { return m_c.columnCount(); }
        QString columnName(int column) const override { return m_c.columnName(column); }
        userreport::ResultColumnType columnType(int column) const override { return m_c.columnType(column); }
        userreport::FormulaValue value(int column) const override { return m_c.value(column); }
        void first() override { m_c.first(); }
        void next() override { m_c.next(); }
        void prior() override { m_c.prior(); }
        bool eof() const override { return m_c.eof(); }
        void disableControls() override { m_c.disableControls(); }
        void enableControls() override { m_c.enableControls(); }

    private:
        userreport::MemoryResultCursor &m_c;
    };
};

// A template sheet: cells by row and column, band lines in the stored order.
class TemplateBuilder
{
public:
    TemplateBuilder &cell(int row, int col, const QString &text)
    {
        m_book->SetTextRC(row, col, text);
        return *this;
    }
    TemplateBuilder &band(int first, int last, bool printable = true, bool pageBreak = false,
        const QString &condition = QString())
    {
        userreport::TKvBandFormat f;
        f.FirstRow = first;
        f.LastRow = last;
        f.Printable = printable;
        f.PageBreak = pageBreak;
        f.GroupCondition = condition;
        // The band becomes text here, so call order is the stored order, and nothing sorts the
        // bands or checks them for overlap.
        m_lines << userreport::TKvBandFormat::WriteLine(f);
        return *this;
    }
    platform::TF1Book &book() { return *m_book; }
    userreport::ReportTemplate build(const QString &tail = QString()) const
    {
        // The tail goes unchanged after the joined band lines, which lets a test append text that
        // band() would not write.
        return { m_book->SaveToBytes(5), userreport::joinBandLines(m_lines) + tail };
    }

private:
    std::unique_ptr<platform::TF1Book> m_book = std::make_unique<platform::TF1Book>();
    QStringList m_lines;
};

inline userreport::TRepQuery definitionWithOutputs(const QStringList &outputNames)
{
    userreport::TRepQuery q;
    q.Name = QStringLiteral("日报");
    q.Owner = QStringLiteral("张三");
    for (const QString &name : outputNames) {
        auto f = std::make_unique<userreport::TRepField>();
        f->OutputName = name;
        // Both names get the same text, so a lookup by either one finds the field.
        f->CName = name;
        q.Fields.add(std::move(f));
    }
    return q;
}

} // namespace userreporttest
