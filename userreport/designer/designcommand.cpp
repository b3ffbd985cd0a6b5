/*
 * Finds the saved report's row, fills a designer window from it and runs that window modally; the
 * shorter form supplies the shared data module and then takes the same path.
 */
#include "userreport/designer/designcommand.h"

#include "platform/exception.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/repquery.h"
#include "userreport/designer/frmdesignprintstyle.h"
#include "userreport/viewer/modalrun.h"

#include <memory>

namespace userreport {

void DesignPrintStyle(QWidget *owner, TRepQuery &query, TdmPrintStyle &dm)
{
    const int id = dm.FindReportId(query.Name);
    if (id == 0)
        throw platform::Exception(QStringLiteral("报表不存在!"));
    // PrintStyle takes no id, so the module has to stand on this report's row before it is asked.
    dm.PositionReport(id);
    // Destroyed on every way out, shown or not.
    auto window = std::make_unique<TfrmDesignPrintStyle>(owner, query, dm);
    const TdmPrintStyle::StoredPrintStyle stored = dm.PrintStyle();
    // An image of 9 bytes gets the default layout, one of 10 bytes is loaded.
    if (stored.workbook.size() < MinStoredLayoutBytes)
        window->NewLayout();
    else
        window->LoadLayout(stored.workbook, stored.bandText);
    runModal(*window, [&window] {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return window->exec();
    });
}

void DesignPrintStyle(QWidget *owner, TRepQuery &query)
{
    if (!dmPrintStyle)
        throw platform::Exception(QStringLiteral("报表数据模块没有创建"));
    DesignPrintStyle(owner, query, *dmPrintStyle);
}

} // namespace userreport
