#pragma once

// The report login of this machine: "ReportSQLLogin" and "ReportSQLPassword",
// stored scrambled beside the other logins in the machine's settings.

#include "userreport/sql/reportlogin.h"

namespace platform {
class Database;
}

namespace userreport {

ReportLogin storedReportLogin();
void storeReportLogin(const ReportLogin &login);

// The login the plug-in runs report text under on the book `db`. On PostgreSQL
// that is the stored report login only: under the host's login a report filter
// could do whatever that login may. Without one it raises, naming the set-up
// step that stores it. SQLite has no logins: the stored one is returned as it is.
ReportLogin reportLoginFor(const platform::Database &db);

// The refusal without a stored report login on PostgreSQL.
inline const QString NoReportLoginText = QStringLiteral(
    "这台电脑没有保存报表登录 (ReportSQLLogin/ReportSQLPassword): PostgreSQL 上的报表只在报表登录下运行。"
    "请运行 scripts/setup-postgres 保存报表角色的登录 (--report-role, 默认 tavor_report)，"
    "或用 TSCorvantaSetup configure 配合 TAVOR_REPORT_DB_LOGIN 和 TAVOR_REPORT_DB_PASSWORD 写入。");

} // namespace userreport
