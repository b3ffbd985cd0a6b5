#pragma once

#include <QString>

namespace userreport {

// The login report statements run under instead of the book's own: a role that
// can only read. Used when both parts are set, on PostgreSQL.
struct ReportLogin
{
    QString user;
    QString password;
    bool isSet() const { return !user.isEmpty() && !password.isEmpty(); }
};

} // namespace userreport
