// Opening and walking 100,000 rows, Locate on them, and appending 10,000 rows in
// one transaction, through the layer and through the raw Qt Sql loop it stands on.
// SQLite always; PostgreSQL too when TAVOR_TEST_PG names a server.
// Each layer benchmark names its raw loop as its baseline.

#include "bench/support/benchsupport.h"
#include "bench/support/rowcheck.h"
#include "bench/support/temporarybook.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>
#include <memory>
#include <vector>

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

// Whether the rows a walk read are every Item row once, each with the values makeBench gave
// it (made here from its id): the walk reads the rows in the engine's order.
class ItemsSeen
{
public:
    ItemsSeen() : m_seen(size_t(kRows), false) {}

    // Row `id` read with these values; false for a row not made, read twice or with other values.
    bool read(qint64 id, const QString &code, const QString &name, double price, const QDateTime &stamp)
    {
        if (id < 0 || id >= kRows || m_seen[size_t(id)])
            return false;
        m_seen[size_t(id)] = true;
        ++m_count;
        return code == QStringLiteral("C%1").arg(id) && name == QStringLiteral("Item %1").arg(id)
            && std::llround(price * 100) == id * 25 && stamp == QDateTime(QDate(2024, 3, 1), QTime(10, 0));
    }
    bool all() const { return m_count == kRows; }

private:
    std::vector<bool> m_seen;
    int m_count = 0;
};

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
        state.PauseTiming();
        ItemsSeen seen;
        bool right = true;
        for (const auto &r : rows)
            right = right && seen.read(r[0].toLongLong(), r[1].toString(), r[2].toString(), r[3].toDouble(), r[4].toDateTime());
        state.ResumeTiming();
        if (!benchsupport::did(state, right && seen.all(), "the rows read are not every row once at its values"))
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
        // Every row the layer holds, every field, read again outside the timing.
        state.PauseTiming();
        ItemsSeen seen;
        bool right = rows == kRows;
        for (q.First(); right && !q.Eof(); q.Next())
            right = seen.read(q.FieldByName(QStringLiteral("ItemID"))->AsInteger(), q.FieldByName(QStringLiteral("Code"))->AsString(),
                              q.FieldByName(QStringLiteral("Name"))->AsString(), price->AsFloat(),
                              q.FieldByName(QStringLiteral("Stamp"))->AsDateTime());
        state.ResumeTiming();
        if (!benchsupport::did(state, right && seen.all(), "the rows read are not every row once at its values"))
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

// Appended row i: its own code, a name (some outside the basic plane), a price and a time
// to the millisecond.
QString appendedName(int i)
{
    return QStringLiteral("Item %1").arg(i) + (i % 7 == 0 ? QStringLiteral("𠀋") : QString());
}

QDateTime appendedStamp(int i)
{
    return QDateTime(QDate(2024, 3, 1), QTime(10, 0)).addMSecs(qint64(i) * 1001);
}

// Whether the pass appended every row, every column as it was given (read back outside
// the timing, against values made here).
bool appendedAll(benchmark::State &state, Database &db)
{
    state.PauseTiming();
    std::vector<benchsupport::ExpectedRow> rows;
    for (int i = 0; i < kAppend; ++i)
        rows.push_back({ benchsupport::Expected::integer(i + 1), benchsupport::Expected::text(QStringLiteral("C%1").arg(i)),
            benchsupport::Expected::text(appendedName(i)), benchsupport::Expected::decimal(qint64(i) * 2500),
            benchsupport::Expected::dateTime(appendedStamp(i)) });
    const QString wrong = benchsupport::rowsDiffer(db, QStringLiteral("select ItemID, Code, Name, Price, Stamp from Target order by ItemID"), rows);
    state.ResumeTiming();
    return benchsupport::did(state, wrong.isEmpty(), ("Target: " + wrong).toUtf8().constData());
}

void BM_RawAppend(benchmark::State &state)
{
    Database &db = benches.get(state).db();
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
            q.addBindValue(appendedName(i));
            q.addBindValue(i * 0.25);
            q.addBindValue(Database::bindableValue(db.engine(), appendedStamp(i)));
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
            name->setAsString(appendedName(i));
            price->setAsFloat(i * 0.25);
            when->setAsDateTime(appendedStamp(i));
            t.Post();
        }
        db.Commit();
        if (!appendedAll(state, db))
            break;
    }
}

} // namespace

BENCHMARK(BM_RawOpenWalk)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_QueryOpenWalk)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_RawLocate)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_QueryLocate)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_RawAppend)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);
BENCHMARK(BM_TableAppend)->Apply(benchsupport::engines)->Unit(benchmark::kMillisecond)->Apply(benchsupport::twoPassesWhenSmoke);
