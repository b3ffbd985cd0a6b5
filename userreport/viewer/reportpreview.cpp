/*
 * Fills a stored print style with query rows through TTSReport, either into a modal viewer window
 * or into a sheet that is printed to PDF. Both paths look the style up by report name, wrap rows
 * that are already open in a HeldRowsRunner and give the engine the same function library. They
 * differ in how they refuse: the preview shows a message box and returns false, while the PDF path
 * collects messages in a KeptMessages and throws them as one exception.
 */
#include "userreport/viewer/reportpreview.h"

#include <algorithm>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/pdffile.h"
#include "platform/sheet/f1book.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/messagebox.h"
#include "userreport/business/businessbinding.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/repquery.h"
#include "userreport/engine/tsreport.h"
#include "userreport/sql/reportsql.h"
#include "userreport/viewer/frmshowrep.h"
#include "userreport/wizard/queryresultrun.h"

#include <QFileInfo>
#include <QSet>
#include <optional>

namespace userreport {

namespace {

// The engine reads the rows the result window already holds.
class HeldRowsRunner : public ReportQueryRunner
{
public:
    // The rows are borrowed, so they must outlive the runner.
    explicit HeldRowsRunner(platform::DataSet &rows)
        : m_rows(rows)
    {
    }
    // The query argument is ignored; each call gives a cursor over the same data set.
    std::unique_ptr<ResultCursor> open(TRepQuery &) override { return dataSetCursor(m_rows); }

private:
    platform::DataSet &m_rows;
};

// The stored print style of the report of that name; none when it has no workbook of 10 bytes or more.
std::optional<ReportTemplate> storedPrintStyle(TdmPrintStyle &dm, const QString &name)
{
    const int id = dm.FindReportId(name);
    if (id == 0)
        return std::nullopt;
    TdmPrintStyle::StoredPrintStyle stored = dm.PrintStyleOf(id);
    if (stored.workbook.size() < 10)
        return std::nullopt;
    return ReportTemplate{ std::move(stored.workbook), std::move(stored.bandText) };
}

void refuse(const QString &text)
{
    platform::MessageBox(text, QStringLiteral("系统信息"), platform::MB_ICONINFORMATION);
}

// The built-ins, the book's own functions and the account book's business functions.
std::unique_ptr<TKvFunctionLibrary> reportFunctions(TdmPrintStyle &dm)
{
    auto library = std::make_unique<TKvFunctionLibrary>(dm);
    // The callback asks for the account book id when it is called and holds dm by reference, so dm
    // must outlive the library.
    business::AccountBooksDirectory books{ platform::Database::find(QStringLiteral("AccountBooksDB")),
        [&dm] { return dm.GetAccountBooksID(); } };
    // Without the account book database the whole directory is emptied, the id callback included,
    // so the binding never gets one without the other.
    if (!books.db)
        books = {};
    library->setBusinessFunctions(business::makeBusinessBinding(dm.database(), std::move(books)));
    return library;
}

// A print without a window: what would have been a box is kept for the error.
class KeptMessages : public platform::DialogAnswerer, public TranslationMessages
{
public:
    platform::DialogReply answer(const platform::DialogRequest &request) override
    {
        // Kept for failPrint, then answered as in an unattended run, so the print does not wait
        // for a user.
        texts << request.text;
        return platform::unattendedReply(request);
    }
    void unknownReference(const QString &reference) override
    {
        texts << reference + QStringLiteral(" 中文字段不正确!");
    }
    QStringList texts;
};

[[noreturn]] void failPrint(const QString &why, const KeptMessages &kept)
{
    // A box that only said part of the reason (the engine's "could not create" beside it) adds nothing.
    QStringList lines { why };
    for (const QString &text : kept.texts) {
        // With "A" as the reason, a kept "A: B" is added, since no line contains it; a "B" after
        // that is skipped.
        if (std::none_of(lines.cbegin(), lines.cend(), [&text](const QString &line) { return line.contains(text); }))
            lines << text;
    }
    throw platform::Exception(lines.join(u'\n'));
}

} // namespace

bool PreviewReport(TdmPrintStyle &dm, TRepQuery &definition, platform::DataSet &rows)
{
    // The print style is found by name, so an unnamed scheme is refused before the look-up.
    if (definition.Name == UnnamedReport) {
        refuse(SaveSchemeFirstText);
        return false;
    }
    std::optional<ReportTemplate> style = storedPrintStyle(dm, definition.Name);
    if (!style) {
        refuse(DesignFirstText);
        return false;
    }
    HeldRowsRunner runner(rows);
    // Declared after the runner, so the report is destroyed first and its runner is there to the
    // end.
    TTSReport report(definition, runner, std::move(*style), std::make_unique<TfrmShowRep>(), reportFunctions(dm));
    return report.Execute();
}

int PrintReportToPdf(TdmPrintStyle &dm, const QString &reportName, const QList<QPair<QString, QString>> &values,
    const QString &pdfFile, int sheetRows)
{
    KeptMessages kept;
    // Declared after kept, so the guard is gone before the object it points to.
    platform::DialogAnswererGuard noBoxes(&kept);
    // Names are stored trimmed.
    const QString name = reportName.trimmed();
    const int id = dm.FindReportId(name);
    if (id == 0)
        failPrint(QStringLiteral("没有这个报表: ") + name, kept);
    TRepQuery definition;
    if (dm.reports().load(id, definition) != ReportStore::Load::Loaded)
        failPrint(QStringLiteral("报表方案已损坏，不能打开!"), kept);
    QSet<int> given;
    for (const auto &[parameter, value] : values) {
        const int at = definition.Parameters.indexOf(parameter);
        if (at < 0)
            failPrint(QStringLiteral("报表没有这个参数: ") + parameter, kept);
        // Which of two values was meant cannot be told.
        if (given.contains(at))
            failPrint(QStringLiteral("参数重复: ") + parameter, kept);
        // Marked by index, not by the name given, so two spellings that indexOf takes for one
        // parameter also count as a repeat.
        given.insert(at);
        definition.Parameters[at]->Value = value;
    }
    std::optional<ReportTemplate> style = storedPrintStyle(dm, definition.Name);
    if (!style)
        failPrint(DesignFirstText, kept);

    // Here kept serves as the TranslationMessages, so an unknown field name turns up in the error
    // text.
    ReportSql sql(dm.database(), kept, dm.reportLogin());
    QueryResultRun run(sql, definition);
    QString message;
    if (!run.run(message))
        failPrint(message, kept);
    // The runner borrows the rows from run, which must therefore live until the report is filled.
    HeldRowsRunner runner(run.rows());
    platform::TF1Book book;
    TTSReport report(definition, runner, std::move(*style), book, reportFunctions(dm));
    // Zero, the default, or a negative number leaves the engine's own limit in force.
    if (sheetRows > 0)
        report.setSheetRowLimit(sheetRows);
    if (!report.Generate())
        failPrint(report.refusedAsTooLarge() ? report.failure() : ReportFailedText + QStringLiteral(": ") + report.failure(),
            kept);

    // The shop's figures: the file is the owner's alone, and written whole or not at all.
    try {
        platform::PdfFile pdf(QFileInfo(pdfFile).absoluteFilePath());
        pdf.writer().setTitle(QStringLiteral("报表-") + definition.Name);
        const int pages = book.PrintPageCount(pdf.writer());
        book.PrintTo(pdf.writer());
        // The page count goes back only after the commit has returned without an exception.
        pdf.commit();
        return pages;
    } catch (const platform::Exception &e) {
        // Raised anew so that the messages kept so far come along with the reason.
        failPrint(e.message(), kept);
    }
}

bool PreviewReport(TRepQuery &definition, QueryResultRun &result)
{
    // Stops before a null data module is dereferenced. This one goes to the caller as an
    // exception, unlike the refusals of the other overload.
    if (!dmPrintStyle)
        throw platform::Exception(QStringLiteral("报表数据模块未创建"));
    return PreviewReport(*dmPrintStyle, definition, result.rows());
}

} // namespace userreport
