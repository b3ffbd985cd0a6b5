#include "userreport/plugin/storedreportlogin.h"

#include "corelink/regsettings.h"

namespace userreport {

namespace {
const QString LoginName = QStringLiteral("ReportSQLLogin");
const QString PasswordName = QStringLiteral("ReportSQLPassword");
} // namespace

ReportLogin storedReportLogin()
{
    return { corelink::ReadWordFromReg(LoginName), corelink::ReadWordFromReg(PasswordName) };
}

void storeReportLogin(const ReportLogin &login)
{
    corelink::WriteWordToReg(login.user, LoginName);
    corelink::WriteWordToReg(login.password, PasswordName);
}

} // namespace userreport
