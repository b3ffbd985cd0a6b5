#include "dbtest_engines.h"

#include "platform/db/transactionstate.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class TransactionStateTest : public dbtest::EngineTest
{
};

// What another connection learns of a transaction by its id, at each point of its life.
TEST_P(TransactionStateTest, AnotherConnectionTellsWhatBecameOfATransaction)
{
    if (isSQLite()) {
        // A SQLite commit has ended when the call returns: there is nothing to ask later.
        db().StartTransaction();
        EXPECT_TRUE(currentTransaction(db()).isEmpty());
        db().Rollback();
        return;
    }
    auto other = openAnother();
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit);
        db().StartTransaction();
        exec("insert into Store (StoreID, Name) values (:id, 'North')", {{QStringLiteral("id"), commit ? 1 : 2}});
        const QString id = currentTransaction(db());
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(currentTransaction(db()), id);
        EXPECT_EQ(transactionState(*other, id), TransactionState::InProgress);
        if (commit)
            db().Commit();
        else
            db().Rollback();
        EXPECT_EQ(transactionState(*other, id), commit ? TransactionState::Committed : TransactionState::Aborted);
        EXPECT_EQ(transactionState(db(), id), commit ? TransactionState::Committed : TransactionState::Aborted);
    }
    // An id past the server's next one: what a crash took before the COMMIT reached the log.
    const QString later = QString::number(currentTransaction(db()).toLongLong() + 1000);
    EXPECT_EQ(transactionState(*other, later), TransactionState::Unissued);
}

TAVOR_ENGINE_TEST_SUITE(TransactionStateTest);

} // namespace
