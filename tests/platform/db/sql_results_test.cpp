// Rows and values as the engine gives them back: a result read while other statements run
// on the same connection, and bound values that keep their types.
#include "dbtest_engines.h"

#include "platform/db/writebatch.h"

#include "platform/db/query.h"
#include "platform/db/rowstream.h"
#include "platform/db/singlestatement.h"
#include "platform/db/writebatch.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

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
        // Its own transaction unless one is open: a PostgreSQL stream reads inside a transaction
        // of the connection until it ends, so there the writes commit with the stream's end.
        { "a transaction",
            [](Database &d, int n) {
                const bool own = !d.InTransaction();
                if (own)
                    d.StartTransaction();
                d.execSQL("insert into Note (n) values (:n)", { { "n", n } });
                if (own)
                    d.Commit();
            } },
    };
    // The outer reader: a result of run (without and with a value) and a stream in small batches,
    // so batch after batch is fetched between the statements of the rows.
    enum class Outer { Plain, WithValue, Stream };
    const Outer outers[] = { Outer::Plain, Outer::WithValue, Outer::Stream };
    for (const auto &c : cases) {
        for (const Outer kind : outers) {
            std::optional<QSqlQuery> outer;
            std::optional<RowStream> stream;
            if (kind == Outer::Stream)
                stream.emplace(db(), "select n from Seq where n > :none order by n", BoundValues { { "none", 0 } }, 64);
            else if (kind == Outer::WithValue)
                outer = db().run("select n from Seq where n > :none order by n", { { "none", 0 } });
            else
                outer = db().run("select n from Seq order by n");
            const char *how = kind == Outer::Stream ? " (stream)" : kind == Outer::WithValue ? " (outer with a value)" : "";
            int read = 0;
            try {
                while (stream ? stream->next() : outer->next()) {
                    ASSERT_EQ((stream ? stream->value(0) : outer->value(0)).toInt(), read + 1) << c.name << how;
                    ++read;
                    c.perRow(db(), read);
                    if (testing::Test::HasFatalFailure())
                        return;
                }
            } catch (const std::exception &e) {
                ADD_FAILURE() << c.name << how << ": " << e.what();
            }
            if (outer) {
                EXPECT_FALSE(outer->lastError().isValid()) << c.name << ": " << outer->lastError().text().toStdString();
            }
            EXPECT_EQ(read, rows) << c.name << how;
        }
    }
    EXPECT_EQ(scalar("select count(*) from Seq where seen = 3").toInt(), rows);
    EXPECT_EQ(scalar("select count(*) from Note").toInt(), 3 * rows);
}

// Each value reaches the engine with its own type, so an expression computes with it as
// given, through every way a statement runs: a Query's own read, a report's single statement,
// a stream, and the writes (execSQL by name, execPrepared by position, as write-back runs).
TEST_P(SqlResultsTest, BoundValuesKeepTheirTypes)
{
    const struct
    {
        const char *name;
        QVariant value;
        const char *expression; // of one marker :p
        const char *column;     // a column the written result fits
        TFieldType readAs;
        QVariant expected;
    } cases[] = {
        { "integer", 21, ":p * 2", "bigint", ftLargeint, qlonglong(42) },
        { "large integer", qlonglong(3000000000), ":p - 2999999979", "bigint", ftLargeint, qlonglong(21) },
        { "real", 2.25, ":p * 2", "double precision", ftFloat, 4.5 },
        { "money", 12345.6789, ":p * 2", "numeric(19,4)", ftCurrency, 24691.3578 },
        { "negative money", -0.0001, ":p * 2", "numeric(19,4)", ftCurrency, -0.0002 },
        { "text", QStringLiteral("价'a"), ":p || 'c'", "varchar(20)", ftString, QStringLiteral("价'ac") },
        { "text of digits", QStringLiteral("007"), ":p", "varchar(20)", ftString, QStringLiteral("007") },
        { "date", QDate(2027, 3, 2), ":p", "date", ftDate, QDate(2027, 3, 2) },
        { "date in a range", QDate(2027, 3, 2), "case when :p between '2027-03-01' and '2027-03-31' then 1 else 0 end",
            "integer", ftInteger, 1 },
        { "datetime", QDateTime(QDate(2027, 3, 2), QTime(12, 34, 56, 789)), ":p", "timestamp(3)", ftDateTime,
            QDateTime(QDate(2027, 3, 2), QTime(12, 34, 56, 789)) },
        { "bool", true, "case when :p then 'y' else 'n' end", "varchar(20)", ftString, QStringLiteral("y") },
        { "null", QVariant(), "coalesce(:p, 7)", "integer", ftInteger, 7 },
        { "bytes", QByteArray("\0\xff'", 3), "length(:p)", "integer", ftInteger, 3 },
    };
    enum class Way { Query, SingleStatement, Stream, ExecSQL, ExecPrepared, Batch };
    const struct
    {
        Way way;
        const char *name;
    } ways[] = { { Way::Query, "query" }, { Way::SingleStatement, "single statement" }, { Way::Stream, "stream" },
        { Way::ExecSQL, "execSQL" }, { Way::ExecPrepared, "execPrepared" }, { Way::Batch, "write batch" } };

    int table = 0;
    for (const auto &c : cases) {
        const QString written = QStringLiteral("Written%1").arg(++table);
        exec(QStringLiteral("create table %1 (V %2)").arg(written, QString::fromUtf8(c.column)));
        const QString expression = QString::fromUtf8(c.expression);
        for (const auto &w : ways) {
            const std::string what = std::string(c.name) + " (" + w.name + ")";
            QVariant got;
            try {
                Query q(&db());
                if (w.way == Way::Stream) {
                    RowStream rows(db(), QStringLiteral("select %1 as V").arg(expression), { { "p", c.value } });
                    ASSERT_TRUE(rows.next()) << what;
                    got = rows.value(0);
                    EXPECT_FALSE(rows.next()) << what;
                } else if (w.way == Way::Query || w.way == Way::SingleStatement) {
                    q.setSingleStatement(w.way == Way::SingleStatement);
                    q.setSQL(QStringLiteral("select %1 as V").arg(expression));
                    q.ParamByName("p").setValue(c.value);
                    q.Open();
                    ASSERT_EQ(q.RecordCount(), 1) << what;
                    got = q.FieldByName("V")->AsVariant();
                } else {
                    exec(QStringLiteral("delete from %1").arg(written));
                    const QString insert = QStringLiteral("insert into %1 (V) values (%2)").arg(written, expression);
                    if (w.way == Way::Batch) {
                        WriteBatch batch(db());
                        batch.exec(insert, { { "p", c.value } });
                        batch.commit();
                    } else {
                        const int affected = w.way == Way::ExecSQL ? db().execSQL(insert, { { "p", c.value } })
                                                                   : db().execPrepared(insert, { c.value });
                        EXPECT_EQ(affected, 1) << what;
                    }
                    q.setSQL(QStringLiteral("select V from %1").arg(written));
                    q.Open();
                    ASSERT_EQ(q.RecordCount(), 1) << what;
                    got = q.FieldByName("V")->AsVariant();
                }
            } catch (const std::exception &e) {
                ADD_FAILURE() << what << ": " << e.what();
                continue;
            }
            EXPECT_EQ(Field::convertValue(c.readAs, got, "V"), c.expected) << what << ": " << got.toString().toStdString();
        }
    }
}

// A value the table holds that does not fit its column's type stops the read with an
// error naming the column and the value (the data is at fault, not the statement):
// on SQLite a text in a column declared as a number, on PostgreSQL a NaN or infinity.
TEST_P(SqlResultsTest, AValueThatDoesNotFitItsColumnNamesColumnAndValue)
{
    exec("create table Line (Code varchar(20), Qty double precision, Price numeric(19,4), Pieces integer)");
    const struct
    {
        const char *name;
        const char *insert;
        const char *column;
        TFieldType type;
        const char *value;
    } sqliteCases[] = {
        { "text in a real column", "('A1', '12,5', 1, 1)", "Qty", ftFloat, "12,5" },
        { "text in a money column", "('A2', 1, '1.234.5', 1)", "Price", ftFloat, "1.234.5" },
        { "text in an integer column", "('A3', 1, 1, '3 pcs')", "Pieces", ftInteger, "3 pcs" },
    }, postgresCases[] = {
        { "NaN quantity", "('A1', 'NaN', 1, 1)", "Qty", ftFloat, "nan" },
        { "infinite quantity", "('A2', '-Infinity', 1, 1)", "Qty", ftFloat, "-inf" },
        { "NaN money", "('A3', 1, 'NaN', 1)", "Price", ftFloat, "nan" },
    };
    for (const auto &c : isSQLite() ? sqliteCases : postgresCases) {
        exec("delete from Line");
        exec(QStringLiteral("insert into Line (Code, Qty, Price, Pieces) values ('A0', 2.5, 3, 4), %1")
                 .arg(QString::fromUtf8(c.insert)));
        Query q(&db());
        q.setSQL("select Code, Qty, Price, Pieces from Line order by Code");
        try {
            q.Open();
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const EFieldValueError &e) {
            EXPECT_EQ(e.fieldName(), QString::fromUtf8(c.column)) << c.name;
            EXPECT_EQ(e.fieldType(), c.type) << c.name;
            EXPECT_EQ(e.value(), QString::fromUtf8(c.value)) << c.name;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.column))) << c.name << ": " << e.what();
            // The cashier reads it: in the system's own words.
            EXPECT_EQ(e.message(), QStringLiteral("读数据库错误！字段 %1 的值“%2”不是有效的%3。")
                                       .arg(QString::fromUtf8(c.column), QString::fromUtf8(c.value),
                                           c.type == ftInteger ? QStringLiteral("整数") : QStringLiteral("数值")))
                << c.name;
        }
        EXPECT_FALSE(q.Active()) << c.name;
    }
}

// A column is of its declared kind whatever its values look like: a batch code
// that looks like a day stays text, a time in another form reads as a time, and on
// SQLite (which keeps times as text) a time that reads as none stays the text the
// book holds, failing only what reads it as a time, not the whole result.
TEST_P(SqlResultsTest, AColumnIsOfItsDeclaredKindWhateverItsValues)
{
    exec("create table Batch (Code varchar(20), BatchNo varchar(20), MadeOn date, At timestamp(3))");
    exec("insert into Batch values ('A', '2025-06-30', '2024-06-05', '2024-06-05 10:00:00.000'), "
         "('B', '2025-07-01', '2024-06-06', '2024/06/05 10:00:00')");
    if (isSQLite())
        exec("insert into Batch values ('C', '2025-07-02', '2024-02-30', 'gestern 10:00')");
    Query q(&db());
    q.setSQL("select Code, BatchNo, MadeOn, At from Batch order by Code");
    q.Open();
    EXPECT_EQ(q.FieldByName("BatchNo")->DataType(), ftString);
    EXPECT_EQ(q.FieldByName("MadeOn")->DataType(), ftDate);
    EXPECT_EQ(q.FieldByName("At")->DataType(), ftDateTime);
    const struct
    {
        const char *code;
        QVariant batch;
        QDate madeOn;
        QDateTime at;
    } rows[] = {
        { "A", QStringLiteral("2025-06-30"), QDate(2024, 6, 5), QDateTime(QDate(2024, 6, 5), QTime(10, 0)) },
        { "B", QStringLiteral("2025-07-01"), QDate(2024, 6, 6), QDateTime(QDate(2024, 6, 5), QTime(10, 0)) },
    };
    for (const auto &r : rows) {
        ASSERT_TRUE(q.Locate("Code", QString::fromUtf8(r.code), {})) << r.code;
        EXPECT_EQ(q.FieldByName("BatchNo")->Value(), r.batch) << r.code;
        EXPECT_EQ(q.FieldByName("BatchNo")->Value().typeId(), QMetaType::QString) << r.code;
        EXPECT_EQ(q.FieldByName("MadeOn")->AsDateTime().date(), r.madeOn) << r.code;
        EXPECT_EQ(q.FieldByName("At")->AsDateTime(), r.at) << r.code;
    }
    if (isSQLite()) {
        ASSERT_TRUE(q.Locate("Code", QStringLiteral("C"), {}));
        EXPECT_EQ(q.FieldByName("MadeOn")->AsString(), QStringLiteral("2024-02-30"));
        EXPECT_EQ(q.FieldByName("At")->AsString(), QStringLiteral("gestern 10:00"));
        EXPECT_THROW(q.FieldByName("MadeOn")->AsDateTime(), EConvertError);
        EXPECT_THROW(q.FieldByName("At")->AsDateTime(), EConvertError);
    }
}

// A computed column keeps every row's number, whatever the first row holds:
// whole numbers of 64 bits, and fractions after a whole first row (SQLite
// declares no type for it and its driver names one after the first value).
TEST_P(SqlResultsTest, AComputedColumnKeepsEveryRowsNumber)
{
    exec("create table Line (n integer, code varchar(20))");
    exec("insert into Line values (1, '6901234500007'), (2, '6901234500014'), (3, NULL)");
    Query q(&db());
    q.setSQL("select n, n * 3000000000 as big, case when n = 1 then 1 else n * 1.25 end as mixed, "
             "case when n = 1 then 6901234500007 else n end as code from Line order by n");
    q.Open();
    const struct
    {
        qint64 big;
        double mixed;
        qint64 code;
    } rows[] = { { 3000000000, 1, 6901234500007 }, { 6000000000, 2.5, 2 }, { 9000000000, 3.75, 3 } };
    for (const auto &r : rows) {
        EXPECT_EQ(q.FieldByName("big")->AsLargeInt(), r.big) << q.FieldByName("n")->AsInteger();
        EXPECT_EQ(q.FieldByName("mixed")->AsFloat(), r.mixed) << q.FieldByName("n")->AsInteger();
        EXPECT_EQ(q.FieldByName("code")->AsLargeInt(), r.code) << q.FieldByName("n")->AsInteger();
        EXPECT_EQ(q.FieldByName("code")->AsString(), QString::number(r.code)) << q.FieldByName("n")->AsInteger();
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

// A stream ends at the select's last row, batch boundaries or not, or throws: a commit
// meanwhile keeps its rows coming; a rollback that took them is an error, never a short end.
TEST_P(SqlResultsTest, AStreamEndsAtItsLastRowOrSaysWhyNot)
{
    exec("create table Item (n integer primary key)");
    exec("insert into Item (n) with recursive c(n) as (select 1 union all select n + 1 from c where n < 10) "
         "select n from c");
    auto readOn = [](RowStream &rows, int limit = 1000) {
        QList<int> got;
        while (got.size() < limit && rows.next())
            got << rows.value(0).toInt();
        return got;
    };
    auto oneTo = [](int last) {
        QList<int> n;
        for (int i = 1; i <= last; ++i)
            n << i;
        return n;
    };

    // Batches of 3: 10 rows end in a short batch, 9 in an empty one, none at once.
    for (const int last : { 10, 9, 0 }) {
        RowStream rows(db(), "select n from Item where n <= :last order by n", { { "last", last } }, 3);
        EXPECT_EQ(rows.record().fieldName(0).toLower(), QStringLiteral("n")) << last;
        EXPECT_EQ(readOn(rows), oneTo(last)) << last;
        EXPECT_FALSE(rows.next()) << last;
        EXPECT_EQ(rows.rowsRead(), last);
    }

    db().StartTransaction();
    {
        RowStream rows(db(), "select n from Item order by n", {}, 3);
        QList<int> got = readOn(rows, 4);
        db().Commit();
        got += readOn(rows);
        EXPECT_EQ(got, oneTo(10)) << "committed midway";
    }

    db().StartTransaction();
    {
        RowStream rows(db(), "select n from Item order by n", {}, 3);
        QList<int> got = readOn(rows, 4);
        db().Rollback();
        if (isSQLite()) {
            // SQLite goes on reading the committed rows the statement steps over.
            got += readOn(rows);
            EXPECT_EQ(got, oneTo(10)) << "rolled back midway";
        } else {
            // The cursor went with the transaction it was declared in.
            EXPECT_THROW(readOn(rows), EDBEngineError);
        }
    }
    // Nothing of the streams stays on the connection.
    exec("insert into Item (n) values (11)");
    EXPECT_EQ(scalar("select count(*) from Item").toInt(), 11);
}

// A stream holds a cursor on the server only while it is open, whatever ends it: its last row,
// an early close, or its end inside a transaction an error aborted.
TEST_P(SqlResultsTest, AStreamsCursorLastsNoLongerThanTheStream)
{
    if (isSQLite())
        GTEST_SKIP() << "cursors are PostgreSQL's";
    exec("create table Item (n integer primary key)");
    exec("insert into Item (n) select generate_series(1, 10)");
    auto cursors = [&] { return scalar("select count(*) from pg_cursors where name like 'tavor_rows%'").toInt(); };

    {
        RowStream rows(db(), "select n from Item order by n", {}, 3);
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(cursors(), 1) << "while streaming";
        while (rows.next()) { }
        EXPECT_EQ(cursors(), 0) << "after the last row";
    }
    {
        RowStream rows(db(), "select n from Item order by n", {}, 3);
        ASSERT_TRUE(rows.next());
    }
    EXPECT_EQ(cursors(), 0) << "after an early end";

    std::optional<RowStream> rows;
    db().StartTransaction();
    rows.emplace(db(), "select n from Item order by n", BoundValues {}, 3);
    db().Commit(); // the cursor is held past its transaction
    db().StartTransaction();
    EXPECT_THROW(exec("insert into Item (n) values (1)"), EDBEngineError);
    rows.reset(); // the aborted transaction refuses the close
    db().Rollback();
    EXPECT_EQ(cursors(), 0) << "after a stream ended inside an aborted transaction";
}

// Outside a transaction a PostgreSQL cursor would be made whole on the server before the first
// row. A select that fails at its fifth row shows where the rows are made: read a batch at a time,
// the first batch comes and the failure waits for the batch that holds the fifth row. The stream
// keeps its own transaction as long as it reads, and nothing of it afterwards.
TEST_P(SqlResultsTest, AStreamOutsideATransactionReadsABatchAtATime)
{
    exec("create table Item (n integer primary key)");
    exec("insert into Item (n) values (1), (2), (3), (4), (5), (6)");
    // (SQLite gives NULL for a division by zero; PostgreSQL fails.)
    // No sort: a sort would make every row before the first.
    const QString select = QStringLiteral("select n, 10 / (5 - n) from Item");
    std::optional<RowStream> rows;
    ASSERT_NO_THROW(rows.emplace(db(), select, BoundValues {}, 3));
    QList<int> got;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rows->next());
        got << rows->value(0).toInt();
    }
    EXPECT_EQ(got, (QList<int> { 1, 2, 3 }));
    if (!isSQLite()) {
        EXPECT_TRUE(db().InTransaction()) << "the stream reads inside its own transaction";
        EXPECT_THROW(db().StartTransaction(), EDBEngineError) << "a second transaction while it reads";
        EXPECT_THROW(rows->next(), EDBEngineError);
    }
    rows.reset();
    EXPECT_FALSE(db().InTransaction());
    // The connection takes transactions and writes again.
    db().StartTransaction();
    exec("insert into Item (n) values (7)");
    db().Commit();
    EXPECT_EQ(scalar("select count(*) from Item").toInt(), 7);

    // Read to its end, the stream's transaction ends with it.
    {
        RowStream all(db(), "select n from Item order by n", {}, 3);
        int count = 0;
        while (all.next())
            ++count;
        EXPECT_EQ(count, 7);
        EXPECT_FALSE(db().InTransaction());
    }
}

// Writes are prepared on the server once per set of value types, and the server keeps no
// more of them than the statement cache does: a failed or dropped statement's forms go.
TEST_P(SqlResultsTest, TheServerKeepsOnlyTheWritesTheCacheKeeps)
{
    if (isSQLite())
        GTEST_SKIP() << "prepared forms live on the PostgreSQL server";
    exec("create table Item (n integer primary key, v numeric(19,4))");
    auto forms = [&] { return scalar("select count(*) from pg_prepared_statements where name like 'tavor_w%'").toInt(); };
    const QString insert = QStringLiteral("insert into Item (n, v) values (:n, :v)");

    // NULLs between money: one statement, two forms at most, every value exact.
    for (int n = 1; n <= 20; ++n)
        db().execPrepared(insert, { n, n % 2 ? QVariant() : QVariant(n + 0.0001) });
    EXPECT_LE(forms(), 2);
    EXPECT_TRUE(scalar("select sum(v) = 110.001 from Item").toBool());

    for (int k = 0; k < 200; ++k)
        db().execSQL(QStringLiteral("update Item set v = v + %1 where n = :n").arg(k), { { "n", 1 } });
    EXPECT_LE(forms(), 64 + 2) << "more statements than the cache keeps";

    auto insertForms = [&] {
        return scalar("select count(*) from pg_prepared_statements where name like 'tavor_w%' and statement like "
                      "'insert into Item%'")
            .toInt();
    };
    db().StartTransaction();
    EXPECT_THROW(db().execSQL(insert, { { "n", 2 }, { "v", 1.5 } }), EDBEngineError);
    db().Rollback();
    EXPECT_EQ(insertForms(), 0) << "the failed statement's form goes when the transaction ends";
    db().execSQL(insert, { { "n", 21 }, { "v", 2.25 } });
    EXPECT_EQ(insertForms(), 1);
    EXPECT_EQ(scalar("select v from Item where n = 21").toDouble(), 2.25);
}

TAVOR_ENGINE_TEST_SUITE(SqlResultsTest);

} // namespace
