#include "userreport/designer/designcommand.h"

#include "platform/exception.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/repquery.h"
#include "userreport/designer/frmdesignprintstyle.h"

#include <QGuiApplication>
#include <memory>

namespace userreport {

namespace {

std::function<void(TfrmDesignPrintStyle &)> &modalRunner()
{
    static std::function<void(TfrmDesignPrintStyle &)> runner;
    return runner;
}

void showModal(TfrmDesignPrintStyle &window)
{
    if (modalRunner()) {
        modalRunner()(window);
        return;
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        throw platform::Exception(QStringLiteral("没有显示设备, 无法显示报表设计窗口"));
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

} // namespace

void setDesignerModalRunner(std::function<void(TfrmDesignPrintStyle &)> runner)
{
    modalRunner() = std::move(runner);
}

void DesignPrintStyle(QWidget *owner, TRepQuery &query, TdmPrintStyle &dm)
{
    const int id = dm.FindReportId(query.Name);
    if (id == 0)
        throw platform::Exception(QStringLiteral("报表不存在!"));
    dm.PositionReport(id);
    // Destroyed on every way out, shown or not.
    auto window = std::make_unique<TfrmDesignPrintStyle>(owner, query, dm);
    if (dm.ReportFile().size() < MinStoredLayoutBytes)
        window->NewLayout();
    else
        window->LoadLayout();
    showModal(*window);
}

void DesignPrintStyle(QWidget *owner, TRepQuery &query)
{
    if (!dmPrintStyle)
        throw platform::Exception(QStringLiteral("报表数据模块没有创建"));
    DesignPrintStyle(owner, query, *dmPrintStyle);
}

} // namespace userreport
