// Writes that commit together: all of them or none, however many, wherever one fails, and the
// connection goes on working afterwards.
#include "dbtest_engines.h"

#include "platform/db/writebatch.h"

#include <gtest/gtest.h>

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

TAVOR_ENGINE_TEST_SUITE(WriteBatchTest);

} // namespace
