#pragma once

// The report login of this machine: "ReportSQLLogin" and "ReportSQLPassword",
// stored scrambled beside the other logins in the machine's settings.

#include "userreport/sql/reportlogin.h"

namespace userreport {

ReportLogin storedReportLogin();
void storeReportLogin(const ReportLogin &login);

} // namespace userreport
