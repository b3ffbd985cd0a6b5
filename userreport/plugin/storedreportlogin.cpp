/*
 * Keeps the report login as two settings, read afresh at each request, and refuses a book on an
 * engine other than SQLite while that login is not set.
 */
#include "userreport/plugin/storedreportlogin.h"

#include "corelink/regsettings.h"
#include "platform/db/database.h"
#include "platform/exception.h"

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
    // The value goes first and the setting's name second, whereas the read takes the name alone.
    corelink::WriteWordToReg(login.user, LoginName);
    corelink::WriteWordToReg(login.password, PasswordName);
}

ReportLogin reportLoginFor(const platform::Database &db)
{
    ReportLogin login = storedReportLogin();
    if (db.engine() != platform::Engine::SQLite && !login.isSet())
        throw platform::Exception(NoReportLoginText);
    return login;
}

} // namespace userreport
