/*
 * Supplies in C++ the procedures that SQLite cannot store, and builds the statements that call
 * them or their PostgreSQL counterparts. registerLocalProcedures hands the handlers to the
 * database layer; a handler reads its inputs by name from the parameter list and writes a result
 * back, changes a table or returns rows. Callers build a SqlCall for their engine and then pass it
 * to runSqlCall or openSqlCall. Building either look-up call registers the procedures first, so
 * the statement finds them in place.
 */
#include "pos/data/localprocedures.h"

#include "corelink/dbhelpers.h"
#include "corelink/md5unit.h"
#include "corelink/rateprice.h"
#include "platform/db/query.h"
#include "platform/db/singlestatement.h"
#include "platform/db/storedproc.h"

#include <mutex>

namespace posdata {

using platform::Database;
using platform::Engine;
using platform::TParam;
using platform::TParams;

namespace {

// A parameter given as "@NAME" or "NAME"; null when the caller did not add it.
TParam *findParam(TParams &params, const QString &bareName)
{
    // The "@" form is tried first and wins if a caller added both.
    if (TParam *p = params.FindParam(QLatin1Char('@') + bareName))
        return p;
    return params.FindParam(bareName);
}

// A parameter that was not added reads as an invalid QVariant, whose isNull() is true, so handlers
// see absent and null inputs alike.
QVariant inputValue(TParams &params, const QString &bareName)
{
    TParam *p = findParam(params, bareName);
    return p ? p->Value() : QVariant();
}

// The parameter that takes a procedure's return value: "Result", else the named output.
void setResult(TParams &params, const QString &outputName, const QVariant &value)
{
    // The named output is looked up first; the loop below runs when it is absent and takes the
    // first parameter of type ptResult. With neither present the value is dropped without an
    // error.
    if (TParam *p = findParam(params, outputName)) {
        p->setValue(value);
        return;
    }
    for (int i = 0; i < params.Count(); ++i) {
        if (params.Items(i).ParamType() == platform::ptResult) {
            params.Items(i).setValue(value);
            return;
        }
    }
}

void fetchRecordCount(Database &db, TParams &params)
{
    const QVariant flt = inputValue(params, QStringLiteral("FLT"));
    int total = 0;
    // A null kind, or one without a case such as 7, leaves the text empty: nothing is run and the
    // total stays 0.
    if (!flt.isNull()) {
        QString sql;
        switch (flt.toInt()) {
        case 0:
            // Adds the two tables in one statement: 3 bills and 2 cash rows give 5. Bills whose
            // returntag is 0 are counted here but by neither of the other two kinds.
            sql = QStringLiteral("select (select count(*) from PosComputerBill) + (select count(*) from TurnoverCash)");
            break;
        case 1:
            sql = QStringLiteral("select count(*) from PosComputerBill where returntag > 0");
            break;
        case 2:
            sql = QStringLiteral("select count(*) from PosComputerBill where returntag < 0");
            break;
        default:
            break;
        }
        if (!sql.isEmpty()) {
            QSqlQuery q = db.run(sql);
            total = q.next() ? q.value(0).toInt() : 0;
        }
    }
    setResult(params, QStringLiteral("TOTALCOUNT"), total);
}

void hangedDelete(Database &db, TParams &params)
{
    // Lines and payments follow their bill by cascade.
    const int deleted = db.execSQL(QStringLiteral("delete from PosComputerBill where returntag < 0"));
    setResult(params, QStringLiteral("RESULT"), deleted);
}

void fetchMaxNo(Database &db, TParams &params)
{
    const QVariant when = inputValue(params, QStringLiteral("InvoiceDate"));
    // The time of day is cut off so that calls at 09:00 and 18:20 of one day carry the same key
    // and meet in one row below.
    const QDate day = when.typeId() == QMetaType::QDate ? when.toDate() : when.toDateTime().date();
    // Keeps one row per class, operator and day, which needs a unique key over just these three
    // columns for the conflict clause to work. The latest number replaces the stored one even when
    // it is smaller: 12 followed by 9 leaves 9.
    db.execSQL(QStringLiteral("insert into MAXBILLNO (ClassId, OperatorID, InvoiceDate, maxno) "
                              "values (:ClassID, :OperatorID, :InvoiceDate, :MaxNo) "
                              "on conflict (ClassId, OperatorID, InvoiceDate) do update set maxno = excluded.maxno"),
               {{QStringLiteral("ClassID"), inputValue(params, QStringLiteral("ClassID"))},
                {QStringLiteral("OperatorID"), inputValue(params, QStringLiteral("OperatorID"))},
                {QStringLiteral("InvoiceDate"), day.isValid() ? QVariant(day) : QVariant()},
                {QStringLiteral("MaxNo"), inputValue(params, QStringLiteral("MaxNo"))}});
}

void insertUpgKey(Database &db, TParams &params)
{
    // There is no conflict clause, so a key the table refuses as a duplicate raises to the caller.
    db.execSQL(QStringLiteral("insert into keysets (keymarks, keyname) values (:KEYMARKS, :KEYNAME)"),
               {{QStringLiteral("KEYMARKS"), inputValue(params, QStringLiteral("KEYMARKS"))},
                {QStringLiteral("KEYNAME"), inputValue(params, QStringLiteral("KEYNAME"))}});
}

QSqlQuery fetchCommodityDataRows(Database &db, TParams &params)
{
    // The day compares as text against the stored 'yyyy-MM-dd' days: bind a date, not a date-time.
    QVariant today = inputValue(params, QStringLiteral("today"));
    // With a time attached, today's text would sort after an EndDate of the same day, and a
    // reduction would drop out on its last day.
    if (today.typeId() == QMetaType::QDateTime)
        today = today.toDateTime().date();
    return db.run(FetchCommmodityDataSelect(),
                  {{QStringLiteral("code"), inputValue(params, QStringLiteral("code"))},
                   {QStringLiteral("weighed"), inputValue(params, QStringLiteral("weighed"))},
                   {QStringLiteral("today"), today}});
}

// Gives one row per bill, its commodity names joined by commas in item order and cut to 255
// characters. The left join and the empty-text fallback keep a line whose commodity is gone: names
// A, none and C come out as "A,,C". A bill without lines gets an empty text rather than NULL.
QSqlQuery fetchCodeAndCommodityRows(Database &db, TParams &params)
{
    // SQLite compares a bound text '1' unequal to 1: the kind must reach the select as a number.
    QVariant kind = inputValue(params, QStringLiteral("kind"));
    // A null kind is passed on as it is and matches none of the comparisons, so no bill is
    // returned. Text "2" becomes the number 2; text that is no number raises, because toInt's
    // fallback of 0 would list all the bills.
    if (!kind.isNull()) {
        bool ok = false;
        const int value = kind.toInt(&ok);
        if (!ok)
            throw platform::EDatabaseError(
                QStringLiteral("FetchCodeAndCommodity: kind '%1' is not a number").arg(kind.toString()));
        kind = value;
    }
    // The inner select fixes the order group_concat sees the names in.
    return db.run(QStringLiteral(
        "SELECT B.bilLevelCode AS BILLEVELCODE, "
        "       substr(COALESCE((SELECT group_concat(N, ',') FROM ("
        "           SELECT COALESCE(G.Name, G.Abbreviation, '') AS N "
        "             FROM PosComputerBillDetail D LEFT JOIN Commodity G ON G.CommodityID = D.Commodityid "
        "            WHERE D.bilLevelCode = B.bilLevelCode ORDER BY D.itemno, D.DetailID)), ''), 1, 255) AS ALLNAMES "
        "  FROM PosComputerBill B "
        " WHERE :kind = 0 OR (:kind = 1 AND B.returntag > 0) OR (:kind = 2 AND B.returntag < 0) "
        " ORDER BY B.bilLevelCode"),
                  {{QStringLiteral("kind"), kind}});
}

} // namespace

// Returns one row per matching unit: a bar code or scale code finds the units carrying it, a
// commodity code finds all units of that commodity. A commodity whose Closed is NULL counts as
// open. DiscountPRICE is the lowest reduction in force on the day, both end days included, so
// fixed prices 8.50 and 7.90 give 7.90. Within a reduction a UnitPrice above 0 goes before the
// rate, and one without a UnitID applies to each unit of the commodity. With no reduction in force
// the price is 0, meaning none, not free.
QString FetchCommmodityDataSelect()
{
    // The matched unit ids drive look-ups by key (IN on the rowid): SQLite plans
    // it so with or without statistics.
    return QStringLiteral(
        "SELECT G.CommodityID AS CommodityID, U.UnitID AS UNITID, G.Code AS CommodityCode, G.Name AS COMMODITYNAME, "
        "G.Abbreviation AS Abbreviation, G.Spec AS CommoditySpec, G.ApprovalNo AS APPROVALNO, "
        "G.TradeMark AS TRADEMARK, G.PhysicType AS PHYSICTYPE, U.UnitName AS UNITNAME, U.Rate AS UNITRATE, "
        "G.Factory AS Factory, G.StorePlace AS StorePlace, G.MedArchivesNo AS MedArchivesNo, "
        "G.CostMeansTypeID AS CostMeansTypeID, COALESCE(U.SPrice, 0) AS UnitPRICE, "
        "COALESCE(U.VipPrice, 0) AS VIPPRICE, "
        "COALESCE((SELECT MIN(CASE WHEN D.UnitPrice > 0 THEN D.UnitPrice ELSE RatePrice(COALESCE(U.SPrice, 0), D.Rate) END) "
        "            FROM CommodityDiscountountDetail D "
        "           WHERE D.CommodityID = G.CommodityID "
        "             AND (D.UnitID IS NULL OR D.UnitID = U.UnitID) "
        "             AND D.UseFlag = 1 "
        "             AND (D.StartDate IS NULL OR D.StartDate = '' OR substr(D.StartDate, 1, 10) <= :today) "
        "             AND (D.EndDate IS NULL OR D.EndDate = '' OR substr(D.EndDate, 1, 10) >= :today)), 0) "
        "  AS DiscountPRICE "
        "FROM Commodity G JOIN CommodityUnit U ON U.CommodityID = G.CommodityID "
        // Each way of matching is its own indexed branch; an OR across both tables would scan them.
        // UNION ALL: IN takes each unit once anyway, and a UNION's temporary table costs a file each call.
        "WHERE COALESCE(G.Closed, 'F') <> 'T' "
        "  AND U.UnitID IN (SELECT UnitID FROM CommodityUnit WHERE :weighed = 'T' AND WeightCode = :code "
        "                   UNION ALL SELECT UnitID FROM CommodityUnit WHERE :weighed <> 'T' AND BarCode = :code "
        "                   UNION ALL SELECT U2.UnitID FROM Commodity G2 JOIN CommodityUnit U2 ON U2.CommodityID = G2.CommodityID "
        "                          WHERE :weighed <> 'T' AND G2.Code = :code) "
        "ORDER BY G.Code, U.Rate, U.UnitID");
}

void registerLocalProcedures()
{
    // Concurrent first callers wait until the registration has finished. If it throws, the flag
    // stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        using platform::StoredProc;
        StoredProc::registerProcedure(QStringLiteral("FETCHRECORDCOUNT"), fetchRecordCount, Engine::SQLite);
        StoredProc::registerProcedure(QStringLiteral("HANGEDDELETE"), hangedDelete, Engine::SQLite);
        // The names must be spelled as the handler asks for them through inputValue; a name that
        // differs would read as null instead of failing.
        StoredProc::registerProcedure(QStringLiteral("FETCHMAXNO"),
                                      {QStringLiteral("@InvoiceDate"), QStringLiteral("@ClassID"),
                                       QStringLiteral("@OperatorID"), QStringLiteral("@MaxNo")},
                                      fetchMaxNo, Engine::SQLite);
        StoredProc::registerProcedure(QStringLiteral("INSERT_UPGKEY"),
                                      {QStringLiteral("KEYMARKS"), QStringLiteral("KEYNAME")}, insertUpgKey,
                                      Engine::SQLite);
        StoredProc::registerRowProcedure(QStringLiteral("FetchCodeAndCommodity"), {QStringLiteral("kind")},
                                         fetchCodeAndCommodityRows, Engine::SQLite);
        // The order of the names must follow the order of the arguments in the statement
        // FetchCommmodityDataCall builds, since that statement passes them by position.
        StoredProc::registerRowProcedure(QStringLiteral("FetchCommmodityData"),
                                         {QStringLiteral("code"), QStringLiteral("weighed"), QStringLiteral("today")},
                                         fetchCommodityDataRows, Engine::SQLite);
        corelink::RegisterCorelinkProcedures(); // CriterionTruncateCurrency
        corelink::RegisterRatePriceFunction(); // the look-up's timed reductions by rate
    });
}

SqlCall FetchCommmodityDataCall(Engine engine, const QString &code, const QString &weighed, const QDate &day)
{
    registerLocalProcedures(); // the SQLite statement runs the registered procedure
    SqlCall call;
    // Both statements use the same three markers, so one set of values serves either engine and
    // only the text differs.
    call.params = {{QStringLiteral("code"), code}, {QStringLiteral("weighed"), weighed}, {QStringLiteral("today"), day}};
    // PostgreSQL gets the day as a date so the function's overload resolves; SQLite's call takes plain arguments.
    call.sql = engine == Engine::PostgreSQL
                   ? QStringLiteral("select * from FetchCommmodityData(:code, :weighed, CAST(:today AS date))")
                   : QStringLiteral("select * from FetchCommmodityData(:code, :weighed, :today)");
    return call;
}

// The engine goes unused because the same text suits both: a schema function on PostgreSQL, the
// row procedure on SQLite. The kind is bound as an int, which is what the select's comparisons
// need.
SqlCall FetchCodeAndCommodityCall(Engine, int kind)
{
    registerLocalProcedures();
    return {QStringLiteral("select * from FetchCodeAndCommodity(:kind)"), {{QStringLiteral("kind"), kind}}};
}

// Chooses between the schema's function and a plain update; both take the new digest ready-made.
// The plain update does not use oldPassword, so on that path checking it is up to the caller. A
// code that matches no row changes nothing there and raises no error.
SqlCall ChangeOperatorPasswordCall(Engine engine, bool inAccountBook, const QString &operatorCode,
                                   const QString &oldPassword, const QString &newDigest)
{
    if (inAccountBook && engine == Engine::PostgreSQL)
        // The old password as the bytes its digest is taken of.
        return {QStringLiteral("select * from dbo.ChangeOperatorPassword(:code, :old, :digest)"),
                {{QStringLiteral("code"), operatorCode},
                 {QStringLiteral("old"), corelink::PasswordBytes(oldPassword)},
                 {QStringLiteral("digest"), newDigest}}};
    // The password and the MUSTCHANGEPASS mark change in one statement, so a cashier cannot end up
    // with the new password and still be asked to change it.
    return {QStringLiteral("update Operator set PASS=:PASS, MUSTCHANGEPASS=0 where OPERATORCODE=:OPERATORCODE"),
            {{QStringLiteral("PASS"), newDigest}, {QStringLiteral("OPERATORCODE"), operatorCode}}};
}

QSqlQuery runSqlCall(const platform::Database &db, const SqlCall &call)
{
    return platform::runSingleStatement(db, call.sql, call.params);
}

void openSqlCall(platform::Query &query, const SqlCall &call)
{
    // The order matters: the old result is closed before its text is replaced, and the parameters
    // can be found by name only once the new text is set.
    query.Close();
    query.setSQL(call.sql);
    // Setting by name suits a marker that occurs several times, such as :code in the look-up's
    // select, as the value is given once.
    for (const auto &[name, value] : call.params)
        query.ParamByName(name).setValue(value);
    query.Open();
}

namespace {

// The engine must be known before the statement can be chosen, so a query without a database
// raises here, naming the query, instead of failing later in Open.
platform::Database &queryDatabase(platform::Query &query)
{
    platform::Database *db = query.database();
    if (!db)
        throw platform::EDatabaseError(QStringLiteral("%1: no database").arg(query.Name));
    return *db;
}

} // namespace

void OpenFetchCommmodityData(platform::Query &query, const QString &code, const QString &weighed, const QDate &day)
{
    // The query must already be tied to its database, since its engine picks the text. An earlier
    // result in the query is closed and replaced.
    openSqlCall(query, FetchCommmodityDataCall(queryDatabase(query).engine(), code, weighed, day));
}

void OpenFetchCodeAndCommodity(platform::Query &query, int kind)
{
    openSqlCall(query, FetchCodeAndCommodityCall(queryDatabase(query).engine(), kind));
}

} // namespace posdata
