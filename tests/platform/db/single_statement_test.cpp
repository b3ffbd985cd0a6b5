/*
 * Checks how the scanner and the single statement mode treat SQL text, first on strings alone and
 * then against a live database. The StatementScan tests need no connection: they compare what is
 * code and what is quoted text or comment under each engine's own rules. The SingleStatementTest
 * cases go through two entry points on the same db(), the free function runSingleStatement and a
 * Query with setSingleStatement(true), and expect both to refuse a second statement. The last test
 * opens one select both ways and takes the ordinary Query as the reference for types, sizes and
 * values.
 */
#include "dbtest_engines.h"

#include "platform/db/query.h"
#include "platform/db/singlestatement.h"
#include "platform/db/sqlscan.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Where each engine reads a ';' as code. -1: nowhere.
TEST(StatementScan, SeparatorsAsEachEngineReadsThem)
{
    struct Case
    {
        const char *sql;
        bool postgres; // a separator on PostgreSQL
        bool sqlite;   // a separator on SQLite
    };
    // Several rows hold quotes that pair differently on the two engines. In E'\'' = 'a\' ;
    // PostgreSQL reads \' as an escaped quote, so the first literal ends at the third quote, 'a\'
    // ends at its own quote, and the ';' is code. SQLite knows no E'' form: it reads '' as the
    // escaped quote, closes the text just before a\, and the next quote opens a text that swallows
    // both ';'.
    const Case cases[] = {
        { "select 1 as A", false, false },
        { "select 1; delete from t", true, true },
        { "select 1 as A;", true, true },
        { "select ';' as A", false, false },
        { "select 'it''s;' as A", false, false },
        { "select \"a;b\" from t", false, false },
        { "select \"a\"\";\" from t", false, false },
        { "select 1 -- ; comment\n", false, false },
        { "select 1 /* ; */ as A", false, false },
        // E'' escapes with backslashes, '' beside it does not: both in one statement.
        { "select E'\\'' = 'a\\' ; delete from t; select ''", true, false },
        { "select e'\\'' ; x'", true, false },
        { "select 'a\\' ; delete from t; select '", true, true },
        // A name ending in e is no E'' prefix.
        { "select somee'\\' ; x'", true, true },
        { "select E'a\\'' ; delete from t; select 'x'", true, false },
        // Dollar quotes: text to PostgreSQL, code to SQLite.
        { "select $a$; delete from t; $a$", false, true },
        { "select $$;$$ as A", false, true },
        { "select $q$'$q$ ; delete from t; select $q$'$q$", true, false },
        { "select $1 ; x", true, true },
        { "select a$b$ ; x$b$", true, true },
        // "--" ends at a lone CR on PostgreSQL, at LF only on SQLite.
        { "select 1 --\r; delete from t\n", true, false },
        // Block comments nest on PostgreSQL only.
        { "select 1 /* /* */ ; */", false, true },
        { "select 1 /* /* */ ' */ ; delete from t; select ''", true, false },
        // A literal goes on after a line break and another quote, in its own quoting.
        { "select E'a'\n'\\' ; delete from t; select '", false, true },
        { "select E'a' '\\' ; x'", true, true },
        { "select E'a'\n-- c\n'\\'; x'", false, true },
        { "select B'01''; x'", false, false },
        { "select U&'a''; x' as A", false, false },
        { "select U&\"a;\" from t", false, false },
        { "select [a;b] from t", true, false },
        { "select `a;b` from t", true, false },
        { "select 中e'\\' ; '", true, true },
    };
    for (const Case &c : cases) {
        // One text has a name outside ASCII, so it is decoded as UTF-8 before the scan. In that
        // row 中e must be read as one name; were e taken alone as the E'' prefix, the quote after
        // the backslash would be escaped and the ';' would vanish into the literal.
        const QString sql = QString::fromUtf8(c.sql);
        // Only the sign of the index is compared, so a row says whether some ';' separates, not
        // which one. A ';' at the very end counts as well.
        EXPECT_EQ(sqlscan::separatorIndex(sql, Engine::PostgreSQL) >= 0, c.postgres) << "PostgreSQL: " << c.sql;
        EXPECT_EQ(sqlscan::separatorIndex(sql, Engine::SQLite) >= 0, c.sqlite) << "SQLite: " << c.sql;
    }
}

// Named markers become numbered ones: a repeated name reuses its number, and the "::" of a cast
// starts no marker.
TEST(StatementScan, MarkersOnlyInCode)
{
    QStringList names;
    const QString sql = postgresMarkers(
        QStringLiteral("select :a, :B::text, ':x', E'\\':y', $$:z$$, $t$:z$t$, \":w\", /* :v /* */ :u */ -- :t\r:a, :c"),
        &names);
    EXPECT_EQ(sql,
        QStringLiteral("select $1, $2::text, ':x', E'\\':y', $$:z$$, $t$:z$t$, \":w\", /* :v /* */ :u */ -- :t\r$1, $3"));
    // The list follows the numbers, entry 0 belonging to $1, and keeps the spelling of each name.
    EXPECT_EQ(names, QStringList({ "a", "B", "c" }));
}

class SingleStatementTest : public dbtest::EngineTest
{
protected:
    // The table name is joined into the text because SQL takes no bound value in its place.
    int count(const QString &table) { return scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
};

// Each text begins with a select that is valid alone and carries a delete behind it. The second
// one also commits around the delete, so running it in a transaction and rolling back would not
// bring the row back; the row count shows that the delete did not run.
TEST_P(SingleStatementTest, ASecondStatementIsRefusedByTheEngine)
{
    exec("insert into Commodity (CommodityID, Code, Name) values (1, 'A1', 'Apple')");
    const char *texts[] = {
        "select 1 as A; delete from Commodity",
        "select 1 as A; commit; delete from Commodity; commit; select 1",
        "select :p as A; delete from Commodity",
        "select 1 as A; delete from Commodity where Code = :p",
    };
    for (const char *text : texts) {
        try {
            // The value p is passed to the texts without a marker too. On PostgreSQL the error
            // must still be the one about multiple commands, so a spare value may not be what
            // stops them.
            runSingleStatement(db(), QString::fromUtf8(text), { { "p", "A1" } });
            // ADD_FAILURE records the failure and goes on, so the count below still tells whether
            // the delete took effect.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EDBEngineError &e) {
            // The server's own refusal, not a failure to reach it.
            if (!isSQLite())
                EXPECT_TRUE(e.errors(1).message.contains("multiple commands")) << e.message().toStdString();
        }
        EXPECT_EQ(count("Commodity"), 1) << text;
        Query q(&db());
        q.setSingleStatement(true);
        q.setSQL(QString::fromUtf8(text));
        // ParamByName throws for a name the statement lacks, so texts without :p skip it. The
        // others need the value, or Open could throw over the unset parameter instead of the
        // second statement.
        if (q.ParamCount() > 0)
            q.ParamByName("p").setValue("A1");
        EXPECT_THROW(q.Open(), EDBEngineError) << text;
        EXPECT_EQ(count("Commodity"), 1) << text;
    }
}

TEST_P(SingleStatementTest, BoundValuesAndServerErrors)
{
    // The doubled quote stores the code as A'1, the very text bound below without any escaping.
    exec("insert into Commodity (CommodityID, Code, Name, Price, CreateDate) values (1, 'A''1', 'Apple', 2.5, :d)",
         { { "d", QDate(2024, 1, 31) } });
    // Values are matched by name: :text stands twice, and the list is in another order than the
    // markers. The null makes coalesce fall back to Name, so that condition holds for the row.
    QSqlQuery q = runSingleStatement(db(),
        "select Name, :text as T from Commodity where Code = :text and Price > :price and CreateDate = :day "
        "and CommodityID = :id and Name = coalesce(:none, Name)",
        { { "text", "A'1" }, { "none", QVariant() }, { "price", 2.25 }, { "day", QDate(2024, 1, 31) }, { "id", 1 } });
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Apple");
    EXPECT_EQ(q.value(1).toString(), "A'1");
    EXPECT_FALSE(q.next());

    // The length is given because the first byte is zero, where a plain literal would end. The
    // rest includes 0xff, a quote and a backslash, which a detour through text could alter.
    const QByteArray bytes("\0\1\xff'\\", 5);
    exec(isSQLite() ? "create table Bin (y blob)" : "create table Bin (y bytea)");
    exec("insert into Bin values (:y)", { { "y", bytes } });
    // The bytes are compared by the engine and then read back, which covers both directions.
    q = runSingleStatement(db(), "select y from Bin where y = :y", { { "y", bytes } });
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toByteArray(), bytes);

    EXPECT_THROW(runSingleStatement(db(), "select :missing as A"), EDBEngineError);
    try {
        runSingleStatement(db(), "select NoSuchColumn from Commodity");
        ADD_FAILURE() << "an unknown column was accepted";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), DBIERR_UNKNOWNSQL);
        // PostgreSQL folds unquoted names to lower case, hence the search without regard to case.
        EXPECT_TRUE(e.errors(1).message.contains("nosuchcolumn", Qt::CaseInsensitive)) << e.message().toStdString();
    }
}

// A Query opened through the single statement holds what the driver's own way gives.
TEST_P(SingleStatementTest, RowsReadAsTheDriverReadsThem)
{
    if (isSQLite())
        exec("create table Kinds (k integer, s smallint, b bigint, n numeric(19,4), f double precision, "
             "l boolean, v varchar(20), t text, d date, tm time, ts timestamp, z timestamp, y blob)");
    else
        exec("create table Kinds (k integer, s smallint, b bigint, n numeric(19,4), f double precision, "
             "l boolean, v varchar(20), t text, d date, tm time(3), ts timestamp(3), z timestamptz, y bytea)");
    exec("insert into Kinds values (:k, :s, :b, :n, :f, :l, :v, :t, :d, :tm, :ts, :z, :y)",
         { { "k", -7 }, { "s", 3 }, { "b", Q_INT64_C(-9000000000) }, { "n", 1234.5678 }, { "f", 0.1 },
           { "l", true }, { "v", "变长" }, { "t", "a\nb" }, { "d", QDate(2004, 2, 29) },
           { "tm", QTime(23, 59, 58, 7) }, { "ts", QDateTime(QDate(2004, 1, 5), QTime(10, 0, 0, 123)) },
           { "z", QDateTime(QDate(2004, 1, 5), QTime(10, 0)) }, { "y", QByteArray("\0\x80", 2) } });
    // Every column of this row is NULL. coalesce(k, 99) sorts it after the row with k = -7, so
    // both queries meet the rows in the same order.
    exec("insert into Kinds (k) values (null)");
    // The last four columns are computed, so no table column declares their type and both ways
    // must arrive at the same one from the result.
    const QString sql = QStringLiteral(
        "select k, s, b, n, f, l, v, t, d, tm, ts, z, y, n / 3 as q, k + 0.5 as e, 'x' as lit, "
        "count(*) over () as c from Kinds order by coalesce(k, 99)");
    Query driver(&db());
    driver.setSQL(sql);
    driver.Open();
    Query single(&db());
    single.setSingleStatement(true);
    single.setSQL(sql);
    single.Open();

    ASSERT_EQ(single.FieldCount(), driver.FieldCount());
    for (int i = 0; i < driver.FieldCount(); ++i) {
        EXPECT_EQ(single.Fields(i)->FieldName(), driver.Fields(i)->FieldName()) << i;
        EXPECT_EQ(single.Fields(i)->DataType(), driver.Fields(i)->DataType()) << driver.Fields(i)->FieldName().toStdString();
        EXPECT_EQ(single.Fields(i)->Size(), driver.Fields(i)->Size()) << driver.Fields(i)->FieldName().toStdString();
    }
    // The paired loop below tests only driver.Eof(), so equal counts are what keeps the two
    // queries in step.
    ASSERT_EQ(single.RecordCount(), 2);
    ASSERT_EQ(driver.RecordCount(), 2);
    for (driver.First(), single.First(); !driver.Eof(); driver.Next(), single.Next()) {
        for (int i = 0; i < driver.FieldCount(); ++i) {
            const QVariant a = driver.Fields(i)->AsVariant();
            const QVariant b = single.Fields(i)->AsVariant();
            // Null is checked apart from the value, since a null variant with a type can hold the
            // same default as a real zero.
            EXPECT_EQ(b.isNull(), a.isNull()) << driver.Fields(i)->FieldName().toStdString();
            EXPECT_EQ(b, a) << driver.Fields(i)->FieldName().toStdString() << ": " << b.toString().toStdString()
                            << " / " << a.toString().toStdString();
        }
    }
    // Agreement alone would also hold if both ways erred alike, so the first row is compared with
    // the values inserted as well.
    single.First();
    EXPECT_EQ(single.FieldByName("ts")->AsDateTime(), QDateTime(QDate(2004, 1, 5), QTime(10, 0, 0, 123)));
    EXPECT_EQ(single.FieldByName("y")->AsVariant().toByteArray(), QByteArray("\0\x80", 2));
    EXPECT_EQ(single.FieldByName("v")->AsString(), "变长");
}

TAVOR_ENGINE_TEST_SUITE(SingleStatementTest);

} // namespace
