// Locate over 100,000 buffered rows, with the raw Qt Sql loop that finds the
// same row beside it in the same run.

#include "bench/support/benchsupport.h"
#include "platform/db/memdataset.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Builds the same rows twice, in a buffered dataset and in an in-memory SQLite table, and times
// finding or reading them. A row's values follow from its number alone, so the checks work out
// what to expect without a stored copy. Both stores are filled on first use, ahead of the timed
// loop that needs them. The dataset and its cursor are shared between benchmarks, so a pass starts
// with First() and assumes nothing about where the cursor was left.
const int kRows = benchsupport::scaled(100000);

// Pads the number to six digits, so 42 gives C000042. Both stores and the search keys take their
// codes from here, which keeps them equal.
QString codeOf(int i)
{
    return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
}

platform::MemDataSet &items()
{
    static platform::MemDataSet *ds = [] {
        auto *d = new platform::MemDataSet;
        d->addField(QStringLiteral("Code"), platform::ftString, 10);
        d->addField(QStringLiteral("Name"), platform::ftString, 30);
        d->addField(QStringLiteral("Qty"), platform::ftInteger);
        d->Open();
        d->DisableControls();
        for (int i = 0; i < kRows; ++i)
            d->AppendRecord({ codeOf(i), QStringLiteral("Item %1").arg(i), i % 100 });
        d->EnableControls();
        return d;
    }();
    return *ds;
}

QSqlDatabase &rawDb()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dataset_bench"));
        // An in-memory SQLite database lasts as long as its connection, so the static keeps the
        // connection open between calls.
        d.setDatabaseName(QStringLiteral(":memory:"));
        d.open();
        QSqlQuery q(d);
        q.exec(QStringLiteral(
            "create table items (Code varchar(10) primary key, Name varchar(30), Qty integer)"));
        // One transaction holds the whole load; otherwise SQLite would commit after each insert.
        d.transaction();
        q.prepare(QStringLiteral("insert into items values (?, ?, ?)"));
        for (int i = 0; i < kRows; ++i) {
            q.addBindValue(codeOf(i));
            q.addBindValue(QStringLiteral("Item %1").arg(i));
            q.addBindValue(i % 100);
            q.exec();
        }
        d.commit();
        return d;
    }();
    return db;
}

// Whether the cursor stands on row i, every field as items() made it.
bool onRow(platform::DataSet &ds, int i)
{
    // A true result from Locate does not show where the cursor went, so the fields are read back.
    // Row 99999 must give C099999, Item 99999 and 99.
    return ds.FieldByName(QStringLiteral("Code"))->AsString() == codeOf(i)
        && ds.FieldByName(QStringLiteral("Name"))->AsString() == QStringLiteral("Item %1").arg(i)
        && ds.FieldByName(QStringLiteral("Qty"))->AsInteger() == i % 100;
}

// The key sits at the last row, so both sides walk everything.
void BM_LocateDataSet(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_LocateRawQtSql");
    platform::MemDataSet &ds = items();
    const QString key = codeOf(kRows - 1);
    for (auto _ : state) {
        ds.First();
        if (!benchsupport::did(state, ds.Locate(QStringLiteral("Code"), key) && onRow(ds, kRows - 1), "the key's row was not found"))
            break;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateDataSet)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

void BM_LocateDataSetCaseInsensitivePartial(benchmark::State &state)
{
    benchsupport::baseline(state, "BM_LocateRawQtSql");
    platform::MemDataSet &ds = items();
    // At full size the stored code is C099999 and the key c099999, so the match depends on
    // ignoring case. The key is still a whole code, though the partial option is on.
    const QString key = codeOf(kRows - 1).toLower();
    for (auto _ : state) {
        ds.First();
        if (!benchsupport::did(state,
                ds.Locate(QStringLiteral("Code"), key, platform::loCaseInsensitive | platform::loPartialKey) && onRow(ds, kRows - 1),
                "the key's row was not found"))
            break;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateDataSetCaseInsensitivePartial)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

// The raw loop: walk a forward-only result comparing the column.
void BM_LocateRawQtSql(benchmark::State &state)
{
    QSqlDatabase &db = rawDb();
    const QString key = codeOf(kRows - 1);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    for (auto _ : state) {
        q.exec(QStringLiteral("select Code, Name, Qty from items"));
        bool found = false;
        while (q.next()) {
            if (q.value(0).toString() == key) {
                found = q.value(1).toString() == QStringLiteral("Item %1").arg(kRows - 1) && q.value(2).toInt() == (kRows - 1) % 100;
                break;
            }
        }
        // The break leaves the select unfinished; finish() releases it before the next pass runs
        // the query again.
        q.finish();
        if (!benchsupport::did(state, found, "the key was not found"))
            break;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateRawQtSql)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

// Walking the buffered rows field by field, the way a report reads them.
void BM_WalkDataSet(benchmark::State &state)
{
    platform::MemDataSet &ds = items();
    // Fetched once, so the name lookup stays out of the timed walk. The same pointer gives the
    // value of whichever row the cursor is on.
    platform::Field *qty = ds.FieldByName(QStringLiteral("Qty"));
    for (auto _ : state) {
        qint64 sum = 0;
        int rows = 0;
        for (ds.First(); !ds.Eof(); ds.Next(), ++rows)
            sum += qty->AsInteger();
        benchmark::DoNotOptimize(sum);
        // Every row, every field, in order (outside the timing).
        state.PauseTiming();
        bool right = rows == kRows;
        int i = 0;
        // A wrong row count skips this walk. Otherwise i moves in step with the cursor, and the
        // first row that differs ends it.
        for (ds.First(); right && !ds.Eof(); ds.Next(), ++i)
            right = onRow(ds, i);
        state.ResumeTiming();
        if (!benchsupport::did(state, right, "the rows walked are not every row at its values"))
            break;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WalkDataSet)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);

} // namespace
