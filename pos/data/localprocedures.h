#pragma once

#include "platform/db/database.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace platform {
class Query;
}

// The register's procedures and functions where the engine cannot hold them
// (SQLite): FETCHRECORDCOUNT, HANGEDDELETE, FETCHMAXNO and INSERT_UPGKEY as
// stored procedures, FetchCodeAndCommodity and FetchCommmodityData as row
// procedures, CriterionTruncateCurrency as a scalar SQL function (Corelink's). On
// PostgreSQL the schema holds all of them and these registrations stay unused.

namespace posdata {

// Registers them with the database layer; calling again does no harm.
void registerLocalProcedures();

// The two row-returning functions, as a statement for the database's engine: it
// calls the schema's function on PostgreSQL and the row procedure on SQLite.
struct SqlCall
{
    QString sql;
    platform::BoundValues params;
};

// Sellable matches of a code (bar code or commodity code; scale code when
// weighed is "T") with their prices on the day.
SqlCall FetchCommmodityDataCall(platform::Engine engine, const QString &code, const QString &weighed, const QDate &day);
// The select that FetchCommmodityData runs on SQLite, with the markers :code,
// :weighed and :today (the day as 'yyyy-MM-dd'), for reading its plan.
QString FetchCommmodityDataSelect();
// Bill codes with their commodity names: 0 all bills, 1 bills not hung, 2 hung bills.
SqlCall FetchCodeAndCommodityCall(platform::Engine engine, int kind);
// A cashier's new password digest for the row of an account book on the
// server (inAccountBook) or of the register's own copy. An account book on
// PostgreSQL: the schema's function, which the registers' login may call
// though it may not write Operator, and which changes nothing (raises) unless
// the old password matches; an old password GBK cannot hold raises
// corelink::EDigestError here, as every digest does. Elsewhere (a book on SQLite,
// the register's own database on either engine): the plain update of the row.
SqlCall ChangeOperatorPasswordCall(platform::Engine engine, bool inAccountBook, const QString &operatorCode,
                                   const QString &oldPassword, const QString &newDigest);

// Opens the query on its database with the call for that database's engine.
void openSqlCall(platform::Query &query, const SqlCall &call);
// Runs a call and returns its rows; on PostgreSQL in one round trip of the extended protocol
// (a prepared statement of the driver costs three), elsewhere as Database::run.
QSqlQuery runSqlCall(const platform::Database &db, const SqlCall &call);
void OpenFetchCommmodityData(platform::Query &query, const QString &code, const QString &weighed, const QDate &day);
void OpenFetchCodeAndCommodity(platform::Query &query, int kind);

} // namespace posdata
