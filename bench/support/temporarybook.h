#pragma once

// A database a benchmark program makes for itself on the engine of its run.

#include "bench/support/benchsupport.h"
#include "platform/db/database.h"
#include "tests/support/scratchbook.h"

#include <QString>
#include <QTime>
#include <QVariant>

#include <memory>

namespace benchsupport {

// The engine of a benchmark run on benchsupport::engines (its first argument).
platform::Engine engineOf(const benchmark::State &state);

// A scratch book (tests/support/scratchbook.h) of the source tree's schema: `schema` is a folder
// under SchemaRunner::defaultRoot() ("accountbook"), or empty for an empty database. On
// PostgreSQL its name is `name` and this process's id, so two programs never share one.
class TemporaryBook : public testsupport::ScratchBook
{
public:
    TemporaryBook(platform::Engine engine, const QString &name, const QString &schema = {},
                  const QString &sessionName = {});
};

// The sum of `expression` over the rows of `fromWhere` ("MoneyDetail where bilLevelCode = :c"),
// each row rounded to the cent first, in cents: the same integer on both engines, whatever the
// column's type.
//   benchsupport::sumCents(db, "UnitQty * UnitPrice", "PosComputerBillDetail")
qint64 sumCents(const platform::Database &db, const QString &expression, const QString &fromWhere,
                const platform::BoundValues &params = {});

// The time of day of line n of a book a benchmark writes: n runs through a cycle that
// reaches both edges of a day (its first and last minute, to the last millisecond) and the
// hours between, so a range that drops the start or the evening of its first or last day
// loses lines. Give each day's lines successive n.
QTime lineTime(int n);
// The time of day of record n of a kind a cashier makes a few of a day (bills, cash movements):
// the day's edges first (lineTime of 1 to 8), then each at a time of its own.
QTime ownTime(int n);

// Cash movement m of a book a benchmark writes, in ten-thousandths: in on odd m, out on even;
// every third without an identity (made before movements carried one).
qint64 movementIn(int m);
qint64 movementOut(int m);
QVariant movementUid(int m);
// A bound amount from its exact ten-thousandths.
double tenThousandths(qint64 v);

// One fixture per engine, made on first use by `make(engine)` and destroyed after the
// benchmarks, while Qt's SQL layer still exists (not by a static destructor):
//   benchsupport::PerEngine<Book> books(makeBook);   Book &b = books.get(state);
template <class Fixture>
class PerEngine
{
public:
    using Make = std::unique_ptr<Fixture> (*)(platform::Engine);
    explicit PerEngine(Make make) : m_make(make) {}

    Fixture &get(const benchmark::State &state) { return get(engineOf(state)); }
    Fixture &get(platform::Engine engine)
    {
        std::unique_ptr<Fixture> &slot = m_fixtures[engine == platform::Engine::SQLite ? 0 : 1];
        if (!slot) {
            if (!m_fixtures[0] && !m_fixtures[1])
                atExit([this] {
                    for (auto &f : m_fixtures)
                        f.reset();
                });
            slot = m_make(engine);
        }
        return *slot;
    }

private:
    Make m_make;
    std::unique_ptr<Fixture> m_fixtures[2];
};

} // namespace benchsupport
