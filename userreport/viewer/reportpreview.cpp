#include "userreport/viewer/reportpreview.h"

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/ui/messagebox.h"
#include "userreport/business/businessbinding.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/repquery.h"
#include "userreport/engine/tsreport.h"
#include "userreport/viewer/frmshowrep.h"
#include "userreport/wizard/queryresultrun.h"

#include <optional>

namespace userreport {

namespace {

// The engine reads the rows the result window already holds.
class HeldRowsRunner : public ReportQueryRunner
{
public:
    explicit HeldRowsRunner(platform::DataSet &rows)
        : m_rows(rows)
    {
    }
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

} // namespace

bool PreviewReport(TdmPrintStyle &dm, TRepQuery &definition, platform::DataSet &rows)
{
    if (definition.Name == UnnamedReport) {
        refuse(SaveSchemeFirstText);
        return false;
    }
    std::optional<ReportTemplate> style = storedPrintStyle(dm, definition.Name);
    if (!style) {
        refuse(DesignFirstText);
        return false;
    }
    auto library = std::make_unique<TKvFunctionLibrary>(dm);
    business::AccountBooksDirectory books{ platform::Database::find(QStringLiteral("AccountBooksDB")),
        [&dm] { return dm.GetAccountBooksID(); } };
    if (!books.db)
        books = {};
    library->setBusinessFunctions(business::makeBusinessBinding(dm.database(), std::move(books)));
    HeldRowsRunner runner(rows);
    TTSReport report(definition, runner, std::move(*style), std::make_unique<TfrmShowRep>(), std::move(library));
    return report.Execute();
}

bool PreviewReport(TRepQuery &definition, QueryResultRun &result)
{
    if (!dmPrintStyle)
        throw platform::Exception(QStringLiteral("报表数据模块未创建"));
    return PreviewReport(*dmPrintStyle, definition, result.rows());
}

} // namespace userreport
