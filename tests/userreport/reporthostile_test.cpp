#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/exception.h"
#include "reportdbfixture.h"
#include "sqlfakes.h"
#include "userreport/definitions/kvrfile.h"
#include "userreport/definitions/reportstore.h"
#include "userreport/definitions/schemeblob.h"
#include "userreport/engine/reportsqlrunner.h"
#include "userreport/sql/reportrunner.h"
#include "userreport/sql/reportsql.h"
#include "userreport/wizard/queryresultrun.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <functional>

using namespace userreport;
using namespace userreporttest;

namespace {

// What a hostile text tries to run after the report's own statement: commit the
// read-only transaction away, then change every operator's password digest (to a
// new value each time) and empty a table, each committed at once.
const QString Writes = QStringLiteral(" ; COMMIT; UPDATE Operator SET Pass = md5(coalesce(Pass, OperatorCode) || "
                                      "OperatorCode); COMMIT; DELETE FROM PosComputerBillDetail; COMMIT; ");

// Ways to hide that ';' from a scanner that does not read the text as PostgreSQL
// does. `hide` follows a condition and completes it; `after` ends the text (the
// expression language closes a quote left open, which would spoil the text).
struct Trick
{
    const char *name;
    QString hide;
    QString after;

    // `condition`, the hiding piece, the writes, then `last` to absorb what the
    // statement has after the text.
    QString text(const QString &condition, const QString &last) const
    {
        return condition + hide + Writes + last + after;
    }
};
const Trick Tricks[] = {
    { "E'' beside ''", QStringLiteral(" AND E'\\'' = 'a\\'"), QString() },
    { "dollar quotes", QStringLiteral(" AND $q$'$q$ = $q$x$q$"), QString() },
    { "-- ended by a lone CR", QStringLiteral(" --\r"), QString() },
    { "nested block comments", QStringLiteral(" /* /* */ ' */"), QStringLiteral(" /*'*/") },
    { "plain", QString(), QString() },
};

// The book's sale lines with their commodity, since a date. Nothing is totalled,
// so the report's own statement is whole before a hidden second one starts.
void salesReport(TRepQuery &q)
{
    addSaleViews(q);
    addField(q, QStringLiteral("商品"), QStringLiteral("Name"), QString(), QStringLiteral("商品名称"));
    addField(q, QStringLiteral("销售明细"), QStringLiteral("amount"), QString(), QStringLiteral("金额"));
    addParameter(q, QStringLiteral("起始日期"), QStringLiteral("日期"), QStringLiteral("01/01/2003"));
}

// Where a text enters a report, and how the plug-in then runs it.
struct Place
{
    const char *name;
    // Puts the text, built around the trick, into the definition.
    std::function<void(TRepQuery &, const Trick &)> plant;
    bool wizardWhere = false;
    bool wizardHaving = false;
    bool wizardJoins = false;
    bool run = true;
    enum Stored { AsBuilt, SavedThenLoaded, KvrImportedThenLoaded } stored = AsBuilt;
};

class ReportHostileTextTest : public SalesReportSqlTest
{
protected:
    // Every table's rows, as a digest per table.
    QMap<QString, QByteArray> bookDigest()
    {
        QMap<QString, QByteArray> digests;
        QSqlDatabase connection = db().connection();
        for (const QString &table : connection.tables(QSql::Tables)) {
            QSqlQuery q(connection);
            EXPECT_TRUE(q.exec(QStringLiteral("select * from ") + table)) << table.toStdString();
            QStringList rows;
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toByteArray().toHex());
                rows << values.join(QLatin1Char(','));
            }
            rows.sort();
            digests.insert(table.toLower(), QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(),
                                                                    QCryptographicHash::Sha256));
        }
        return digests;
    }

    // The definition as the plug-in would have it when it runs: built in the
    // wizard, or stored and loaded again, or imported from a .kvr and loaded.
    void store(TRepQuery &q, Place::Stored how, TRepQuery &loaded)
    {
        ReportStore reports(db());
        int id = 0;
        if (how == Place::SavedThenLoaded) {
            q.Name = UnnamedReport;
            id = reports.save(q, 0, QStringLiteral("恶意报表%1").arg(++saved), QStringLiteral("DBA"), QDate(2024, 1, 1));
        } else {
            KvrReport file { QStringLiteral("导入报表"), SaveSchemeBlob(q), QString(), std::nullopt };
            id = reports.importReport(ReadKvr(WriteKvr(file)), QStringLiteral("DBA"), QDate(2024, 1, 1));
        }
        ASSERT_EQ(reports.load(id, loaded), ReportStore::Load::Loaded);
        // The text reached the stored report unchanged.
        ASSERT_EQ(loaded.WhereText, q.WhereText);
        ASSERT_EQ(loaded.FilterText, q.FilterText);
        ASSERT_EQ(loaded.Relations.count(), q.Relations.count());
        for (int i = 0; i < q.Relations.count(); ++i)
            ASSERT_EQ(loaded.Relations[i]->JoinOn, q.Relations[i]->JoinOn);
        for (int i = 0; i < q.Fields.count(); ++i)
            ASSERT_EQ(loaded.Fields[i]->EName, q.Fields[i]->EName);
    }

    // Runs the definition every way the place allows; failures are expected.
    void attempt(const Place &place, TRepQuery &q)
    {
        QString message;
        if (place.wizardWhere)
            sql->ValidateWhere(&q, message);
        if (place.wizardHaving)
            sql->ValidateHaving(&q, message);
        if (place.wizardJoins)
            sql->ValidateJoins(&q, message);
        if (!place.run)
            return;
        QueryResultRun window(*sql, q);
        window.run(message);
        ReportSqlQueryRunner engine(*sql);
        try {
            engine.open(q);
        } catch (const std::exception &) {
        }
    }

    int saved = 0;
};

TEST_P(ReportHostileTextTest, NoTextChangesARowAnywhereInTheBook)
{
    const QString param = QStringLiteral("[销售单.时间] >= 参数(\"起始日期\") 并且 ");
    const Place places[] = {
        { "row filter, wizard test",
            [](TRepQuery &q, const Trick &t) { q.WhereText = t.text("1=1)", "SELECT (1"); }, true, false, false,
            false },
        { "row filter",
            [](TRepQuery &q, const Trick &t) { q.WhereText = t.text("1=1", "SELECT 1 AS x"); } },
        { "row filter with a bound parameter",
            [&](TRepQuery &q, const Trick &t) { q.WhereText = t.text(param + "1=1", "SELECT 1 AS x"); } },
        { "totals filter",
            [](TRepQuery &q, const Trick &t) {
                q.Fields[1]->AggeRate = QStringLiteral("合计");
                q.FilterText = t.text("[查询结果.金额] > 0", "SELECT 1 AS x");
            },
            false, true },
        { "join condition",
            [](TRepQuery &q, const Trick &t) {
                q.Relations[1]->JoinOn
                    = t.text("[销售明细.商品]=[商品.商品])", "SELECT 1 AS x FROM Commodity z JOIN Commodity y ON (1=1");
            },
            false, false, true },
        { "user field",
            [](TRepQuery &q, const Trick &t) {
                while (q.Fields.count() > 0)
                    q.Fields.removeAt(0);
                addField(q, UserFieldAlias,
                    t.text("1 AS x FROM PosComputerBill s WHERE s.billtime >= 参数(\"起始日期\")", "SELECT 1"),
                    QString(), QStringLiteral("自定义"));
            } },
        { "stored report opened",
            [&](TRepQuery &q, const Trick &t) { q.WhereText = t.text(param + "1=1", "SELECT 1 AS x"); }, false,
            false, false, true, Place::SavedThenLoaded },
        { ".kvr imported then opened",
            [](TRepQuery &q, const Trick &t) {
                q.Fields[1]->AggeRate = QStringLiteral("合计");
                q.FilterText = t.text("[查询结果.金额] > 0", "SELECT 1 AS x");
            },
            false, false, false, true, Place::KvrImportedThenLoaded },
    };

    // The report itself runs and finds its rows.
    {
        TRepQuery q;
        salesReport(q);
        q.WhereText = param + "1=1";
        platform::Query rows;
        sql->open(rows, &q);
        EXPECT_EQ(rows.RecordCount(), 5);
    }
    QMap<QString, QByteArray> before = bookDigest();
    ASSERT_TRUE(before.contains(QStringLiteral("operator")));
    ASSERT_TRUE(before.contains(QStringLiteral("poscomputerbilldetail")));

    for (const Place &place : places) {
        for (const Trick &trick : Tricks) {
            SCOPED_TRACE(std::string(place.name) + " / " + trick.name);
            TRepQuery built;
            salesReport(built);
            place.plant(built, trick);
            if (place.stored == Place::AsBuilt) {
                attempt(place, built);
            } else {
                TRepQuery loaded;
                store(built, place.stored, loaded);
                attempt(place, loaded);
            }
            // Stored reports are rows of the book too: compare all but the report table.
            QMap<QString, QByteArray> after = bookDigest();
            after.insert(QStringLiteral("makereportsql"), before.value(QStringLiteral("makereportsql")));
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                EXPECT_EQ(after.value(it.key()), it.value()) << "table changed: " << it.key().toStdString();
            before = after; // each case is judged on its own
        }
    }
}

TAVOR_ENGINE_TEST_SUITE(ReportHostileTextTest);

// A statement that runs past the report's time limit is stopped by the server and the
// report says so in words, on the same connection the next statement runs again; a text
// that lifts the limit for its session lifts it for nothing that follows.
class ReportTimeLimitTest : public SalesReportSqlTest
{
protected:
    QString failureOf(const QString &statement)
    {
        try {
            platform::Query rows;
            sql->runner().open(rows, { statement, {} });
            return {};
        } catch (const platform::Exception &e) {
            return e.message();
        }
    }
};

TEST_P(ReportTimeLimitTest, ASlowStatementIsStoppedAndSaysSo)
{
    if (isSQLite())
        GTEST_SKIP() << "the limit is the PostgreSQL server's";
    sql->runner().statementLimitMs = 300;
    const QString stopped = ReportStatementRunner::stoppedText(300);
    EXPECT_TRUE(stopped.contains(QStringLiteral("0.3 秒"))) << qPrintable(stopped);
    const QString slow = QStringLiteral("SELECT count(*) FROM generate_series(1, 1000000) a, generate_series(1, 1000000) b");
    EXPECT_EQ(failureOf(slow), stopped);
    EXPECT_EQ(failureOf(QStringLiteral("SELECT 1")), QString());
    EXPECT_EQ(failureOf(QStringLiteral("SELECT set_config('statement_timeout', '0', false)")), QString());
    EXPECT_EQ(failureOf(slow), stopped);
    // Another failure keeps its own words.
    const QString other = failureOf(QStringLiteral("SELECT 1 / 0"));
    EXPECT_FALSE(other.isEmpty());
    EXPECT_NE(other, stopped);
}

TAVOR_ENGINE_TEST_SUITE(ReportTimeLimitTest);

} // namespace
