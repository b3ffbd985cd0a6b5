// A null text or byte string is stored as NULL and an empty one as '', on both engines and
// through every way the programs write: a value missing on one engine is missing on the other.
#include "dbtest_engines.h"

#include "platform/db/query.h"
#include "platform/db/writebatch.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class NullTextTest : public dbtest::EngineTest
{
protected:
    void SetUp() override
    {
        dbtest::EngineTest::SetUp();
        // The byte column needs a type name of its own on each engine; the rest of the table is
        // the same.
        exec(QStringLiteral("create table Kinds (ID integer primary key, T varchar(10), B %1)")
                 .arg(isSQLite() ? QStringLiteral("blob") : QStringLiteral("bytea")));
    }
};

TEST_P(NullTextTest, ANullValueIsNullAndAnEmptyOneIsEmpty)
{
    // execPrepared gets a bare list without names, so its values must stay in the order of these
    // placeholders: id, t, b.
    const QString insert = QStringLiteral("insert into Kinds (ID, T, B) values (:id, :t, :b)");
    struct Way
    {
        const char *name;
        std::function<void(int id, const QVariant &t, const QVariant &b)> write;
    };
    const Way ways[] = {
        {"execSQL",
         [&](int id, const QVariant &t, const QVariant &b) {
             db().execSQL(insert, {{QStringLiteral("id"), id}, {QStringLiteral("t"), t}, {QStringLiteral("b"), b}});
         }},
        {"execPrepared", [&](int id, const QVariant &t, const QVariant &b) { db().execPrepared(insert, {id, t, b}); }},
        {"WriteBatch",
         [&](int id, const QVariant &t, const QVariant &b) {
             // The row is read back right after the write, so the batch has to be committed within
             // this step.
             WriteBatch batch(db());
             batch.exec(insert, {{QStringLiteral("id"), id}, {QStringLiteral("t"), t}, {QStringLiteral("b"), b}});
             batch.commit();
         }},
        {"Query parameters",
         [&](int id, const QVariant &t, const QVariant &b) {
             Query q(&db());
             q.setSQL(insert);
             q.ParamByName(QStringLiteral("id")).setValue(id);
             q.ParamByName(QStringLiteral("t")).setValue(t);
             q.ParamByName(QStringLiteral("b")).setValue(b);
             q.ExecSQL();
         }},
    };
    struct Value
    {
        const char *name;
        QVariant t;
        QVariant b;
        // Tells what must be stored: true for NULL in both columns, false for an empty value in
        // both.
        bool null;
    };
    const Value values[] = {
        {"null text and bytes", QVariant(QString()), QVariant(QByteArray()), true},
        {"empty text and bytes", QVariant(QString::fromLatin1("")), QVariant(QByteArray("")), false},
        {"no value", QVariant(), QVariant(), true},
    };
    // Each write needs a fresh primary key. Four ways with three values give the numbers 1 to 12;
    // the empty value through WriteBatch, for instance, is row 8.
    int id = 0;
    for (const Way &way : ways) {
        for (const Value &value : values) {
            SCOPED_TRACE(std::string(way.name) + ", " + value.name);
            ++id;
            // Checks the test data itself: if a value had lost the difference between null and
            // empty, the comparisons below would prove nothing.
            ASSERT_EQ(value.t.toString().isNull(), value.null);
            way.write(id, value.t, value.b);
            // The two case columns let the engine itself say whether the value is NULL, so a
            // driver that confuses NULL with empty on reading is told apart from a wrong write.
            QSqlQuery row = db().run(QStringLiteral("select T, B, case when T is null then 1 else 0 end, "
                                                    "case when B is null then 1 else 0 end from Kinds where ID = :id"),
                                     {{QStringLiteral("id"), id}});
            ASSERT_TRUE(row.next());
            EXPECT_EQ(row.value(0).isNull(), value.null);
            EXPECT_EQ(row.value(1).isNull(), value.null);
            EXPECT_EQ(row.value(2).toInt(), value.null ? 1 : 0);
            EXPECT_EQ(row.value(3).toInt(), value.null ? 1 : 0);
            if (!value.null) {
                // QString compares null and empty as equal, so this line checks only that no text
                // came back; the null state was settled above.
                EXPECT_EQ(row.value(0).toString(), QString());
                EXPECT_EQ(row.value(1).toByteArray().size(), 0);
            }
        }
    }
}

// Instantiates the suite, without which the test above would not run on either engine.
TAVOR_ENGINE_TEST_SUITE(NullTextTest);

} // namespace
