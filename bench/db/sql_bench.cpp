// Opening and walking 100,000 rows, Locate on them, and appending 10,000 rows in
// one transaction, through the layer and through the raw Qt Sql loop it stands on.
// SQLite always; PostgreSQL too when TAVOR_TEST_PG names a server.
// Each layer benchmark names its raw loop as its baseline.

#include "bench/support/benchsupport.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

#include <QDateTime>
#include <QSqlQuery>

#include <memory>

using namespace platform;

namespace {

const int kRows = benchsupport::scaled(100000);
const int kAppend = benchsupport::scaled(10000);

const char *const kSchema = "create table Item (ItemID integer primary key, Code varchar(20) not null, "
                            "Name varchar(40), Price real, Stamp timestamp)";

std::unique_ptr<benchsupport::TemporaryBook> makeBench(Engine engine)
{
    auto b = std::make_unique<benchsupport::TemporaryBook>(engine, QStringLiteral("tavorbench"));
    b->db().execSQL(QString::fromLatin1(kSchema));
    b->db().execSQL(QStringLiteral("create table Target (ItemID integer primary key, Code varchar(20) not null, "
                                   "Name varchar(40), Price real, Stamp timestamp)"));
    b->db().StartTransaction();
    QSqlQuery q(b->db().connection());
    q.prepare(QStringLiteral("insert into Item values (?, ?, ?, ?, ?)"));
    const QString stamp = QStringLiteral("2024-03-01 10:00:00.000");
    for (int i = 0; i < kRows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("C%1").arg(i));
        q.addBindValue(QStringLiteral("Item %1").arg(i));
        q.addBindValue(i * 0.25);
        q.addBindValue(stamp);
        q.exec();
    }
    q.finish();
    b->db().Commit();
    return b;
}

benchsupport::PerEngine<benchsupport::TemporaryBook> benches(makeBench);

void BM_RawOpenWalk(benchmark::State &state)
{
    Database &db = benches.get(state).db();
    for (auto _ : state) {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select ItemID, Code, Name, Price, Stamp from Item"));
        // Rows are kept, as a grid needs them; the layer does the same. The stamp is
        // made a date-time as the layer makes it (the PostgreSQL driver does so itself).
        const bool text = db.engine() == Engine::SQLite;
        std::vector<QVector<QVariant>> rows;
        while (q.next()) {
            QVector<QVariant> row(5);
            for (int c = 0; c < 4; ++c)
                row[c] = q.value(c);
            if (text) {
                const QString s = q.value(4).toString();
                row[4] = QDateTime(QDate::fromString(s.left(10), Qt::ISODate),
                                   QTime::fromString(s.mid(11), Qt::ISODateWithMs));
            } else {
                row[4] = q.value(4);
            }
            rows.push_back(std::move(row));
        }
        double sum = 0;
        for (const auto &r : rows)
            sum += r[3].toDouble();
        benchmark::DoNotOptimize(sum);
        if (!benchsupport::did(state, int(rows.size()) == kRows, "not every row was read"))
            break;
    }
}

void BM_QueryOpenWalk(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_RawOpenWalk");
    Database &db = benches.get(state).db();
    for (auto _ : state) {
        Query q(&db);
        q.setSQL(QStringLiteral("select ItemID, Code, Name, Price, Stamp from Item"));
        q.Open();
        Field *price = q.FieldByName(QStringLiteral("Price"));
        double sum = 0;
        int rows = 0;
        for (q.First(); !q.Eof(); q.Next(), ++rows)
            sum += price->AsFloat();
        benchmark::DoNotOptimize(sum);
        if (!benchsupport::did(state, rows == kRows, "not every row was read"))
            break;
    }
}

// Locate on 100,000 buffered rows of either engine, beside the raw loop that scans a
// forward-only result for the same row. The key sits at the last row.
void BM_QueryLocate(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_RawLocate");
    Database &db = benches.get(state).db();
    Query q(&db);
    q.setSQL(QStringLiteral("select ItemID, Code, Name, Price, Stamp from Item order by ItemID"));
    q.Open();
    const QString key = QStringLiteral("C%1").arg(kRows - 1);
    for (auto _ : state) {
        q.First();
        if (!benchsupport::did(state, q.Locate(QStringLiteral("Code"), key), "the key was not found"))
            break;
    }
}

void BM_RawLocate(benchmark::State &state)
{
    Database &db = benches.get(state).db();
    const QString key = QStringLiteral("C%1").arg(kRows - 1);
    for (auto _ : state) {
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select ItemID, Code, Name, Price, Stamp from Item order by ItemID"));
        bool found = false;
        while (q.next()) {
            if (q.value(1).toString() == key) {
                found = true;
                break;
            }
        }
        if (!benchsupport::did(state, found, "the key was not found"))
            break;
    }
}

void clearTarget(Database &db)
{
    db.execSQL(QStringLiteral("delete from Target"));
}

// Whether the pass appended every row (counted outside the timing).
bool appendedAll(benchmark::State &state, Database &db)
{
    state.PauseTiming();
    QSqlQuery q(db.connection());
    const bool all = q.exec(QStringLiteral("select count(*) from Target")) && q.next() && q.value(0).toInt() == kAppend;
    state.ResumeTiming();
    return benchsupport::did(state, all, "not every row was appended");
}

void BM_RawAppend(benchmark::State &state)
{
    Database &db = benches.get(state).db();
    const QDateTime stamp(QDate(2024, 3, 1), QTime(10, 0));
    for (auto _ : state) {
        state.PauseTiming();
        clearTarget(db);
        state.ResumeTiming();
        db.StartTransaction();
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("insert into Target (ItemID, Code, Name, Price, Stamp) values (?, ?, ?, ?, ?)"));
        for (int i = 0; i < kAppend; ++i) {
            q.addBindValue(i + 1);
            q.addBindValue(QStringLiteral("C%1").arg(i));
            q.addBindValue(QStringLiteral("Item %1").arg(i));
            q.addBindValue(i * 0.25);
            q.addBindValue(Database::bindableValue(db.engine(), stamp));
            q.exec();
        }
        q.finish();
        db.Commit();
        if (!appendedAll(state, db))
            break;
    }
}

void BM_TableAppend(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_RawAppend");
    Database &db = benches.get(state).db();
    const QDateTime stamp(QDate(2024, 3, 1), QTime(10, 0));
    for (auto _ : state) {
        state.PauseTiming();
        clearTarget(db);
        state.ResumeTiming();
        Table t(&db);
        t.setTableName(QStringLiteral("Target"));
        t.Open();
        Field *id = t.FieldByName(QStringLiteral("ItemID"));
        Field *code = t.FieldByName(QStringLiteral("Code"));
        Field *name = t.FieldByName(QStringLiteral("Name"));
        Field *price = t.FieldByName(QStringLiteral("Price"));
        Field *when = t.FieldByName(QStringLiteral("Stamp"));
        db.StartTransaction();
        for (int i = 0; i < kAppend; ++i) {
            t.Append();
            id->setAsInteger(i + 1);
            code->setAsString(QStringLiteral("C%1").arg(i));
            name->setAsString(QStringLiteral("Item %1").arg(i));
            price->setAsFloat(i * 0.25);
            when->setAsDateTime(stamp);
            t.Post();
        }
        db.Commit();
        if (!appendedAll(state, db))
            break;
    }
}

} // namespace

BENCHMARK(BM_RawOpenWalk)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryOpenWalk)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLocate)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryLocate)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawAppend)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableAppend)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond);
