// Writes that commit together: all of them or none, however many, wherever one fails, and the
// connection goes on working afterwards.
#include "dbtest_engines.h"

#include "platform/db/writebatch.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;

namespace {

class WriteBatchTest : public dbtest::EngineTest
{
protected:
    static void addStores(WriteBatch &batch, int from, int to)
    {
        for (int id = from; id <= to; ++id)
            batch.exec(QStringLiteral("insert into Store (StoreID, Name) values (:id, :name)"),
                       {{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("门店%1").arg(id)}});
    }
};

// A batch large enough that its first statements reach the server (and run there) before the
// last is sent; the failing row comes first, in the middle or last.
TEST_P(WriteBatchTest, OneFailingRowKeepsTheWholeBatchOut)
{
    constexpr int rows = 3000;
    exec("insert into Store (StoreID, Name) values (900000, 'Taken')");
    for (const int failingAt : {1, 1500, rows}) {
        SCOPED_TRACE(failingAt);
        try {
            WriteBatch batch(db());
            addStores(batch, 1, failingAt - 1);
            batch.exec(QStringLiteral("insert into Store (StoreID, Name) values (:id, 'Again')"), {{QStringLiteral("id"), 900000}});
            addStores(batch, failingAt + 1, rows);
            batch.commit();
            ADD_FAILURE() << "the batch was committed";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.errorCode(), DBIERR_KEYVIOL) << e.what();
        }
        EXPECT_FALSE(db().InTransaction());
        EXPECT_EQ(scalar("select count(*) from Store").toInt(), 1);
        // The same statements work at once, in a plain write and in the next batch.
        exec("insert into Store (StoreID, Name) values (:id, 'Plain')", {{QStringLiteral("id"), 800000}});
        WriteBatch again(db());
        addStores(again, 1, rows);
        again.commit();
        EXPECT_EQ(scalar("select count(*) from Store").toInt(), rows + 2);
        EXPECT_EQ(scalar("select Name from Store where StoreID = :id", {{QStringLiteral("id"), rows}}).toString(),
                  QStringLiteral("门店%1").arg(rows));
        exec("delete from Store where StoreID <> 900000");
    }
}

TEST_P(WriteBatchTest, ABatchIsATransactionOfItsOwn)
{
    db().StartTransaction();
    EXPECT_THROW(WriteBatch{db()}, EDBEngineError);
    EXPECT_TRUE(db().InTransaction());
    db().Rollback();

    {
        WriteBatch dropped(db());
        addStores(dropped, 1, 3);
    } // never committed
    EXPECT_FALSE(db().InTransaction());
    EXPECT_EQ(scalar("select count(*) from Store").toInt(), 0);

    // Another connection sees nothing of a batch until it is committed.
    auto other = openAnother();
    WriteBatch batch(db());
    addStores(batch, 1, 3);
    QSqlQuery seen = other->run("select count(*) from Store");
    ASSERT_TRUE(seen.next());
    EXPECT_EQ(seen.value(0).toInt(), 0);
    seen.finish();
    batch.commit();
    EXPECT_EQ(scalar("select count(*) from Store").toInt(), 3);
}

// Work done while the server works on the batch (the upload deletes the local copy then, to
// commit it after the batch): its failure comes after the batch's own, the connection is left
// ready either way, and the batch's rows are its engine's outcome, never half of them.
TEST_P(WriteBatchTest, WhatRunsMeanwhileFailsAfterTheBatchAndLeavesTheConnectionReady)
{
    struct Case
    {
        const char *name;
        bool batchFails;
        bool meanwhileFails;
    };
    exec("insert into Store (StoreID, Name) values (900000, 'Taken')");
    for (const Case c : {Case{"both go", false, false}, Case{"the batch fails", true, false},
                         Case{"meanwhile fails", false, true}, Case{"both fail", true, true}}) {
        SCOPED_TRACE(c.name);
        exec("delete from Store where StoreID <> 900000");
        int ran = 0;
        QString thrown;
        try {
            WriteBatch batch(db());
            addStores(batch, 1, 3);
            if (c.batchFails)
                addStores(batch, 900000, 900000);
            batch.commit([&] {
                ++ran;
                if (c.meanwhileFails)
                    throw std::runtime_error("meanwhile");
            });
        } catch (const EDBEngineError &e) {
            thrown = e.errorCode() == DBIERR_KEYVIOL ? QStringLiteral("key") : QString::fromUtf8(e.what());
        } catch (const std::runtime_error &e) {
            thrown = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(thrown, c.batchFails ? QStringLiteral("key") : c.meanwhileFails ? QStringLiteral("meanwhile") : QString());
        // SQLite stops at the failing row before the commit; PostgreSQL runs it all once it is sent.
        EXPECT_EQ(ran, isSQLite() && c.batchFails ? 0 : 1);
        EXPECT_FALSE(db().InTransaction());
        // PostgreSQL had sent the batch and the server committed it; SQLite had not committed.
        const bool kept = !c.batchFails && !(c.meanwhileFails && isSQLite());
        EXPECT_EQ(scalar("select count(*) from Store").toInt(), kept ? 4 : 1);
        exec("insert into Store (StoreID, Name) values (:id, 'Next')", {{QStringLiteral("id"), 800000}});
        EXPECT_EQ(scalar("select count(*) from Store").toInt(), kept ? 5 : 2);
    }
}

TAVOR_ENGINE_TEST_SUITE(WriteBatchTest);

} // namespace
