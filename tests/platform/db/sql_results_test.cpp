// Rows and values as the engine gives them back: a result read while other statements run
// on the same connection, and bound values that keep their types.
#include "dbtest_engines.h"

#include "platform/db/query.h"
#include "platform/db/singlestatement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class SqlResultsTest : public dbtest::EngineTest
{
protected:
    QString schemaName() const override { return {}; }
};

// A loop over a select that runs something of its own per row (the download and upload
// steps do) reads every row, whatever runs on the connection meanwhile.
TEST_P(SqlResultsTest, AResultReadsToItsEndWhileStatementsRunPerRow)
{
    constexpr int rows = 5000;
    // Ten thousand commits need not each wait for the disk.
    if (isSQLite())
        db().run("pragma synchronous = off");
    exec("create table Seq (n integer primary key, seen integer not null default 0)");
    exec("create table Note (n integer)");
    exec("insert into Seq (n) with recursive c(n) as (select 1 union all select n + 1 from c where n < :last) "
         "select n from c",
         { { "last", rows } });

    const struct
    {
        const char *name;
        std::function<void(Database &, int)> perRow;
    } cases[] = {
        { "a write by key",
            [](Database &d, int n) { d.execSQL("update Seq set seen = seen + 1 where n = :n", { { "n", n } }); } },
        { "a read with a value",
            [](Database &d, int n) {
                QSqlQuery q = d.run("select count(*) from Seq where n <= :n", { { "n", n } });
                ASSERT_TRUE(q.next());
                ASSERT_EQ(q.value(0).toInt(), n);
            } },
        { "a read without values", [](Database &d, int) { d.run("select max(n) from Seq").next(); } },
        { "a report statement",
            [](Database &d, int n) { runSingleStatement(d, "select n from Seq where n = :n", { { "n", n } }).next(); } },
        { "a transaction",
            [](Database &d, int n) {
                d.StartTransaction();
                d.execSQL("insert into Note (n) values (:n)", { { "n", n } });
                d.Commit();
            } },
    };
    for (const auto &c : cases) {
        for (const bool withValue : { false, true }) {
            QSqlQuery outer = withValue ? db().run("select n from Seq where n > :none order by n", { { "none", 0 } })
                                        : db().run("select n from Seq order by n");
            int read = 0;
            while (outer.next()) {
                ASSERT_EQ(outer.value(0).toInt(), read + 1) << c.name;
                ++read;
                c.perRow(db(), read);
                if (testing::Test::HasFatalFailure())
                    return;
            }
            EXPECT_FALSE(outer.lastError().isValid()) << c.name << ": " << outer.lastError().text().toStdString();
            EXPECT_EQ(read, rows) << c.name << (withValue ? " (outer with a value)" : "");
        }
    }
    EXPECT_EQ(scalar("select count(*) from Seq where seen = 2").toInt(), rows);
    EXPECT_EQ(scalar("select count(*) from Note").toInt(), 2 * rows);
}

// Each value reaches the engine with its own type, so an expression computes with it as
// given, through both ways a statement runs (a Query's own and a report's single statement).
TEST_P(SqlResultsTest, BoundValuesKeepTheirTypes)
{
    const struct
    {
        const char *name;
        QVariant value;
        const char *sql;
        TFieldType readAs;
        QVariant expected;
    } cases[] = {
        { "integer", 21, "select :p * 2 as V", ftLargeint, qlonglong(42) },
        { "large integer", qlonglong(3000000000), "select :p - 2999999979 as V", ftLargeint, qlonglong(21) },
        { "real", 2.25, "select :p * 2 as V", ftFloat, 4.5 },
        { "money", 12345.6789, "select :p * 2 as V", ftCurrency, 24691.3578 },
        { "negative money", -0.0001, "select :p * 2 as V", ftCurrency, -0.0002 },
        { "text", QStringLiteral("价'a"), "select :p || 'c' as V", ftString, QStringLiteral("价'ac") },
        { "text of digits", QStringLiteral("007"), "select :p as V", ftString, QStringLiteral("007") },
        { "date", QDate(2027, 3, 2), "select :p as V", ftDate, QDate(2027, 3, 2) },
        { "date in a range", QDate(2027, 3, 2),
            "select case when :p between '2027-03-01' and '2027-03-31' then 1 else 0 end as V", ftInteger, 1 },
        { "datetime", QDateTime(QDate(2027, 3, 2), QTime(12, 34, 56, 789)), "select :p as V", ftDateTime,
            QDateTime(QDate(2027, 3, 2), QTime(12, 34, 56, 789)) },
        { "bool", true, "select case when :p then 'y' else 'n' end as V", ftString, QStringLiteral("y") },
        { "null", QVariant(), "select coalesce(:p, 7) as V", ftInteger, 7 },
        { "bytes", QByteArray("\0\xff'", 3), "select length(:p) as V", ftInteger, 3 },
    };
    for (const auto &c : cases) {
        for (const bool single : { false, true }) {
            const std::string what = std::string(c.name) + (single ? " (single statement)" : " (query)");
            Query q(&db());
            q.setSingleStatement(single);
            q.setSQL(QString::fromUtf8(c.sql));
            q.ParamByName("p").setValue(c.value);
            try {
                q.Open();
            } catch (const std::exception &e) {
                ADD_FAILURE() << what << ": " << e.what();
                continue;
            }
            ASSERT_EQ(q.RecordCount(), 1) << what;
            const QVariant got = q.FieldByName("V")->AsVariant();
            EXPECT_EQ(Field::convertValue(c.readAs, got, "V"), c.expected) << what << ": " << got.toString().toStdString();
        }
    }
}

TAVOR_ENGINE_TEST_SUITE(SqlResultsTest);

} // namespace
