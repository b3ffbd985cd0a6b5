// Stored-value movements on the account book, on every engine: the book keeps
// each card's balance from its movements, refuses an overdraft whoever asks
// first, and numbers movements itself, so two registers at once never
// overdraw a card nor share an id.
#include "posdatatest.h"

#include "platform/db/dbtest_engines.h"

#include "pos/data/storedvalue.h"

#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using corelink::Currency;
using platform::Database;
using platform::EDBEngineError;

namespace {

constexpr int kCard = 2; // the demo's card 8800002, holding 500.00

Currency yuan(double v)
{
    return Currency::fromDouble(v);
}

class StoredValueTest : public posdatatest::RegisterTest
{
protected:
    // Another register's own connection to the book.
    std::unique_ptr<Database> anotherRegister()
    {
        auto db = std::make_unique<Database>();
        db->setEndpoint(serverEndpoint());
        db->Params().setValue(QStringLiteral("DATABASE NAME"), names.prefix + QStringLiteral("Sample1"));
        db->Open();
        return db;
    }
    Currency balance(int card)
    {
        QSqlQuery q = book().run(QStringLiteral("select StoreMoney from VIP where VIPID = :v"), {{QStringLiteral("v"), card}});
        return q.next() ? Currency::fromDouble(q.value(0).toDouble()) : Currency::fromRaw(-1);
    }
    int movements(int card)
    {
        QSqlQuery q = book().run(QStringLiteral("select count(*) from VipStoreMoney where VipID = :v"), {{QStringLiteral("v"), card}});
        return q.next() ? q.value(0).toInt() : -1;
    }
    // A movement written by the back office (a top-up, a correction).
    void backOffice(const QString &sql, const platform::BoundValues &params = {}) { book().execSQL(sql, params); }
    void pay(Database &db, int card, double amount)
    {
        db.StartTransaction();
        try {
            posdata::BookStoredValuePayment(db, card, yuan(amount), QDateTime::currentDateTime());
            db.Commit();
        } catch (...) {
            db.Rollback();
            throw;
        }
    }
    static QDateTime day() { return QDateTime(QDate(2024, 3, 1), QTime(10, 0)); }

    // Register A books a payment and holds its transaction open for a moment;
    // meanwhile `second` runs on another thread, as another register. What A
    // met, empty when it committed.
    QString whileAnotherHoldsItsPayment(int card, double amount, const std::function<void()> &second)
    {
        auto a = anotherRegister();
        std::atomic<bool> aBooked{false};
        QString aFailed;
        std::thread first([&] {
            try {
                a->StartTransaction();
                posdata::BookStoredValuePayment(*a, card, yuan(amount), QDateTime::currentDateTime());
                aBooked = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                a->Commit();
            } catch (const std::exception &e) {
                aBooked = true;
                aFailed = QString::fromUtf8(e.what());
            }
        });
        std::thread other([&] {
            while (!aBooked)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            second();
        });
        first.join();
        other.join();
        return aFailed;
    }
};

TEST_P(StoredValueTest, TheBalanceFollowsEveryMovement)
{
    ASSERT_EQ(balance(kCard), yuan(500));
    pay(book(), kCard, 37.5);
    EXPECT_EQ(balance(kCard), yuan(462.5));
    pay(book(), kCard, 462.5);
    EXPECT_EQ(balance(kCard), Currency()) << "the whole balance may be spent";

    const platform::BoundValues when{{QStringLiteral("d"), day()}};
    backOffice(QStringLiteral("insert into VipStoreMoney (VipID, StoreAmount, InvoiceDate, Memo) values (2, 100.25, :d, '充值')"), when);
    EXPECT_EQ(balance(kCard), yuan(100.25));
    backOffice(QStringLiteral("update VipStoreMoney set StoreAmount = 80 where Memo = '充值'"));
    EXPECT_EQ(balance(kCard), yuan(80));
    backOffice(QStringLiteral("update VipStoreMoney set VipID = 1 where Memo = '充值'"));
    EXPECT_EQ(balance(kCard), Currency());
    EXPECT_EQ(balance(1), yuan(80)) << "a movement moved to another card takes its amount along";
    backOffice(QStringLiteral("delete from VipStoreMoney where Memo = '充值'"));
    EXPECT_EQ(balance(1), Currency());

    // Cents add up exactly, however often.
    backOffice(QStringLiteral("insert into VipStoreMoney (VipID, StoreAmount, InvoiceDate) values (2, 1, :d)"), when);
    for (int i = 0; i < 10; ++i)
        pay(book(), kCard, 0.1);
    EXPECT_EQ(balance(kCard), Currency());
    EXPECT_NO_THROW(pay(book(), kCard, 0)) << "nothing paid leaves the balance alone";
}

TEST_P(StoredValueTest, AMovementThatWouldOverdrawIsRefusedAndChangesNothing)
{
    pay(book(), kCard, 37.5);
    const int before = movements(kCard);
    struct Case
    {
        const char *what;
        std::function<void()> run;
    };
    const platform::BoundValues when{{QStringLiteral("d"), day()}};
    const Case cases[] = {
        {"a payment of one cent more than the card holds", [&] { pay(book(), kCard, 462.51); }},
        {"a payment from a card that does not exist", [&] { pay(book(), 999, 1); }},
        {"removing the top-up that was spent",
         [&] { backOffice(QStringLiteral("delete from VipStoreMoney where VipID = 2 and StoreAmount > 0")); }},
        {"raising a payment beyond the balance",
         [&] { backOffice(QStringLiteral("update VipStoreMoney set StoreAmount = -600 where VipID = 2 and StoreAmount < 0")); }},
    };
    for (const Case &c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const EDBEngineError &e) {
            EXPECT_TRUE(posdata::IsStoredValueRefusal(e)) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_EQ(balance(kCard), yuan(462.5)) << c.what;
        EXPECT_EQ(movements(kCard), before) << c.what;
    }
    EXPECT_FALSE(posdata::IsStoredValueRefusal(EDBEngineError(platform::DBIERR_KEYVIOL, QStringLiteral("Key violation."))));
}

// Two registers spend the same card at once: whatever the engine does with B
// meanwhile (wait for A's lock), B must find the balance A left.
TEST_P(StoredValueTest, TwoRegistersSpendingTheSameCardAtOnceCannotOverdrawIt)
{
    auto b = anotherRegister();
    QString bResult;
    const QString aFailed = whileAnotherHoldsItsPayment(kCard, 300, [&] {
        try {
            pay(*b, kCard, 300);
            bResult = QStringLiteral("booked");
        } catch (const EDBEngineError &e) {
            bResult = posdata::IsStoredValueRefusal(e) ? QStringLiteral("refused") : e.message();
        }
    });
    EXPECT_TRUE(aFailed.isEmpty()) << aFailed.toStdString();
    EXPECT_EQ(bResult, QStringLiteral("refused"));
    EXPECT_EQ(balance(kCard), yuan(200));
    EXPECT_EQ(movements(kCard), 2) << "the top-up and A's payment";
}

// Two registers book payments from two cards while both transactions are
// open: each movement gets its own id, and both stay.
TEST_P(StoredValueTest, TwoRegistersNeverShareAMovementId)
{
    backOffice(QStringLiteral("insert into VipStoreMoney (VipID, StoreAmount, InvoiceDate) values (1, 50, :d)"),
               {{QStringLiteral("d"), day()}});
    auto b = anotherRegister();
    QString bFailed;
    const QString aFailed = whileAnotherHoldsItsPayment(kCard, 10, [&] {
        try {
            pay(*b, 1, 20);
        } catch (const std::exception &e) {
            bFailed = QString::fromUtf8(e.what());
        }
    });
    EXPECT_TRUE(aFailed.isEmpty()) << aFailed.toStdString();
    EXPECT_TRUE(bFailed.isEmpty()) << bFailed.toStdString();
    QSqlQuery q = book().run(QStringLiteral("select count(*), count(distinct VipStoreMoneyID) from VipStoreMoney"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
    EXPECT_EQ(q.value(1).toInt(), 4);
    EXPECT_EQ(balance(kCard), yuan(490));
    EXPECT_EQ(balance(1), yuan(30));
}

// The back office stops the card while a register is about to charge it: the register waits for
// the card row, then sees the stop and charges nothing.
TEST_P(StoredValueTest, ACardStoppedWhileItIsBeingChargedIsRefusedAndKeepsItsBalance)
{
    const int before = movements(kCard);
    auto office = anotherRegister();
    office->StartTransaction();
    office->execSQL(QStringLiteral("update VIP set ISVALIDIT = 2 where VIPID = :v"), {{QStringLiteral("v"), kCard}});
    QString refused;
    std::thread till([&] {
        try {
            pay(book(), kCard, 10);
        } catch (const posdata::StoredValueCardRefused &e) {
            refused = e.message();
        } catch (const std::exception &e) {
            refused = QStringLiteral("other: ") + QString::fromUtf8(e.what());
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    office->Commit();
    till.join();
    EXPECT_EQ(refused, QStringLiteral("该会员卡已停用！"));
    EXPECT_EQ(balance(kCard), yuan(500));
    EXPECT_EQ(movements(kCard), before);
}

TAVOR_ENGINE_TEST_SUITE(StoredValueTest);

// A card's standing on a day, as the card key and the booking judge it; dates as either
// engine returns them (a date-time, a text, NULL).
TEST(CardStanding, ExpiredNotYetValidStoppedLostOrUnknownIsRefused)
{
    const QDate today(2026, 12, 15);
    const QVariant none;
    const struct
    {
        const char *what;
        QVariant validTo;
        QVariant built;
        int state;
        std::optional<QString> refusal;
    } cases[] = {
        {"valid", QDateTime(QDate(2099, 12, 31), QTime(0, 0)), QDateTime(QDate(2024, 1, 1), QTime(0, 0)), 1, std::nullopt},
        {"no dates, state 0", none, none, 0, std::nullopt},
        {"valid to today", QStringLiteral("2026-12-15 00:00:00.000"), none, 1, std::nullopt},
        {"valid to yesterday", QStringLiteral("2026-12-14 23:59:59.000"), none, 1, QStringLiteral("该会员卡已过期！")},
        {"issued tomorrow", none, QDateTime(QDate(2026, 12, 16), QTime(0, 0)), 1, QStringLiteral("该会员卡尚未生效！")},
        {"expired beats stopped", QDateTime(QDate(2001, 1, 1), QTime(0, 0)), none, 2, QStringLiteral("该会员卡已过期！")},
        {"stopped", none, none, 2, QStringLiteral("该会员卡已停用！")},
        {"lost", none, none, 3, QStringLiteral("该会员卡已挂失！")},
        {"lost and replaced", none, none, 4, QStringLiteral("该会员卡已挂失并补办！")},
        {"unknown state", none, none, 5, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(posdata::cardRefusal(c.validTo, c.built, c.state, today), c.refusal) << c.what;
}

} // namespace
