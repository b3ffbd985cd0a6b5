// Bill upload from the register's local database to the account book, on
// every engine the database tests run on. What counts: every bill saved off
// line reaches the server exactly once, whatever happens on the way.
#include "download_support.h"
#include "previousupload.h"

#include "platform/db/dbtest_engines.h"

#include "pos/data/accountbooklock.h"
#include "pos/data/billonserver.h"
#include "pos/data/billuid.h"
#include "pos/data/billupload.h"
#include "pos/data/cashuid.h"
#include "pos/data/datatransfer.h"
#include "pos/data/posglobals.h"

#include "corelink/bookindexes.h"
#include "corelink/currency.h"
#include "platform/db/field.h"
#include "platform/db/schemarunner.h"
#include "platform/db/table.h"
#include "platform/text/wallclock.h"
#include "support/cutproxy.h"
#include "support/localzone.h"
#include "support/scratchbook.h"
#include "support/timeforms.h"

#include <QDeadlineTimer>
#include <QTimeZone>
#include <QUuid>

#include <QThread>

#include <atomic>
#include <memory>

using namespace transfertest;
using posdata::TBillUpload;

namespace {

const QDateTime kSold(QDate::currentDate(), QTime(9, 30, 15, 250));

// A dropped connection, or a register that dies, at a chosen point.
struct Crash
{
};

class UploadTest : public StartedTransferTest
{
protected:
    void SetUp() override
    {
        StartedTransferTest::SetUp();
        posdata::bOnline = true;
        posdata::setComputerNoIPSource([] { return QStringLiteral("register-upload"); });
    }
    void TearDown() override
    {
        posdata::setComputerNoIPSource({});
        StartedTransferTest::TearDown();
    }

    std::unique_ptr<TBillUpload> uploader()
    {
        auto u = std::make_unique<TBillUpload>(server(), local(), progress);
        u->FilialeID = 7;
        u->StoreID = 3;
        u->LockAccountBook = [] { return true; };
        return u;
    }

    // The server ends this connection's session, as a database restart does (PostgreSQL).
    static void endSession(platform::Database &db)
    {
        const int backend = scalar(db, QStringLiteral("select pg_backend_pid()")).toInt();
        platform::Database killer;
        killer.setEndpoint(db.endpoint());
        killer.Params().setValue(QStringLiteral("DATABASE NAME"), db.Params().Values(QStringLiteral("DATABASE NAME")));
        killer.Open();
        const platform::BoundValues pid = {{QStringLiteral("pid"), backend}};
        killer.run(QStringLiteral("select pg_terminate_backend(:pid)"), pid);
        for (int i = 0; i < 1000 && scalar(killer, QStringLiteral("select count(*) from pg_stat_activity where pid=:pid"), pid).toInt() > 0; ++i)
            QThread::msleep(10);
    }

    static QString code(int serial) { return QStringLiteral("2401150100101001%1").arg(serial, 4, 10, QLatin1Char('0')); }

    // A bill of `lines` lines and one payment per line, amount = serial + 0.25.
    void addBill(int serial, int lines = 2, int returnTag = 1, const QDateTime &time = kSold)
    {
        // One commit for the bill, as the register saves it (not one a row: a bill of thousands of lines).
        const bool own = !local().InTransaction();
        if (own)
            local().StartTransaction();
        const double amount = serial + 0.25;
        local().execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, "
                                       "StoreID, billtime, OperatorID, classid, returntag, Discountount, amount, VIPID) "
                                       "values (:c, 0, 1, 99, 99, :t, 1, 1, :r, 1, :a, 0)"),
                        {{QStringLiteral("c"), code(serial)},
                         {QStringLiteral("t"), time},
                         {QStringLiteral("r"), returnTag},
                         {QStringLiteral("a"), amount}});
        for (int i = 1; i <= lines; ++i) {
            local().execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, "
                                           "UnitID, UnitQty, UnitPrice, amount, price, Discountount, BatchCode) values "
                                           "(0, :c, :i, 1, 1, 1, :p, 1, :p, 1, 'B1')"),
                            {{QStringLiteral("c"), code(serial)}, {QStringLiteral("i"), i}, {QStringLiteral("p"), amount / lines}});
            local().execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid, card) "
                                           "values (0, :c, :i, :a, 1, '')"),
                            {{QStringLiteral("c"), code(serial)}, {QStringLiteral("i"), i}, {QStringLiteral("a"), amount / lines}});
        }
        if (own)
            local().Commit();
    }

    // Neither side has our bills or cash any more; then three bills of two lines wait locally.
    void startOverWithThreeBills()
    {
        local().execSQL(QStringLiteral("delete from PosComputerBill"));
        local().execSQL(QStringLiteral("delete from TurnoverCash"));
        server().execSQL(QStringLiteral("delete from PosComputerBill where bilLevelCode like '2401150100101001%'"));
        server().execSQL(QStringLiteral("delete from TurnoverCash where Operator='张丽'"));
        for (int serial = 1; serial <= 3; ++serial)
            addBill(serial);
    }

    // A movement as the register makes it, with an identity of its own.
    void addCash(double in, double out, int minute)
    {
        local().execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator, CashUid) "
                                       "values (0, :t, :i, :o, 1, '张丽', :u)"),
                        {{QStringLiteral("t"), QDateTime(QDate::currentDate(), QTime(8, minute))},
                         {QStringLiteral("i"), in},
                         {QStringLiteral("o"), out},
                         {QStringLiteral("u"), posdata::newRecordUid()}});
    }

    // Bills, lines, payments and money of one side.
    struct Side
    {
        int bills = 0;
        int lines = 0;
        int payments = 0;
        double amount = 0;
        int cash = 0;
        double cashIn = 0;
        bool operator==(const Side &o) const
        {
            return bills == o.bills && lines == o.lines && payments == o.payments && qAbs(amount - o.amount) < 1e-6
                && cash == o.cash && qAbs(cashIn - o.cashIn) < 1e-6;
        }
        // A failed comparison shows the counts and sums, not the struct's bytes.
        friend void PrintTo(const Side &s, std::ostream *os)
        {
            *os << "{bills " << s.bills << ", lines " << s.lines << ", payments " << s.payments << ", amount "
                << QString::number(s.amount, 'f', 6).toStdString() << ", cash movements " << s.cash << ", cash in "
                << QString::number(s.cashIn, 'f', 6).toStdString() << "}";
        }
    };
    Side side(platform::Database &db, const QString &billCondition)
    {
        Side s;
        s.bills = countRows(db, QStringLiteral("PosComputerBill"), billCondition);
        const QString ofBills = QStringLiteral("bilLevelCode in (select bilLevelCode from PosComputerBill where %1)").arg(billCondition);
        s.lines = countRows(db, QStringLiteral("PosComputerBillDetail"), ofBills);
        s.payments = countRows(db, QStringLiteral("MoneyDetail"), ofBills);
        s.amount = scalar(db, QStringLiteral("select coalesce(sum(amount),0) from PosComputerBill where ") + billCondition).toDouble();
        s.cash = countRows(db, QStringLiteral("TurnoverCash"), QStringLiteral("Operator='张丽'"));
        s.cashIn = scalar(db, QStringLiteral("select coalesce(sum(incash),0) from TurnoverCash where Operator='张丽'")).toDouble();
        return s;
    }
    // Both sides together: what must never change, whatever fails.
    Side together()
    {
        const QString ours = QStringLiteral("bilLevelCode like '2401150100101001%'");
        const Side l = side(local(), ours + QStringLiteral(" and returntag>0"));
        const Side s = side(server(), ours);
        return {l.bills + s.bills, l.lines + s.lines, l.payments + s.payments, l.amount + s.amount, l.cash + s.cash,
                l.cashIn + s.cashIn};
    }
    Side onServer() { return side(server(), QStringLiteral("bilLevelCode like '2401150100101001%'")); }
};

TEST_P(UploadTest, OfflineBillsAndCashReachTheServerOnceAndLeaveTheRegister)
{
    for (int serial = 1; serial <= 3; ++serial)
        addBill(serial);
    addBill(4, 1, -1); // hung: stays
    addCash(100, 0, 1);
    addCash(0, 20, 2);
    addCash(100, 0, 1); // the same movement twice is two movements
    const Side before = together();

    ASSERT_TRUE(uploader()->UploadLocalData());

    const Side server = onServer();
    EXPECT_EQ(server.bills, 3);
    EXPECT_EQ(server.lines, 6);
    EXPECT_EQ(server.payments, 6);
    EXPECT_NEAR(server.amount, 1.25 + 2.25 + 3.25, 1e-9);
    EXPECT_EQ(server.cash, 3);
    EXPECT_NEAR(server.cashIn, 200, 1e-9);
    EXPECT_EQ(together(), before);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 1);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBillDetail")), 1);
    EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash")), 0);
    // As uploaded bills look: flag F, billid 0, the register's branch and store now.
    EXPECT_EQ(countRows(this->server(), QStringLiteral("PosComputerBill"),
                        QStringLiteral("flag='F' and billid=0 and filialeid=7 and StoreID=3 and bilLevelCode like '2401150100101001%'")),
              3);
    EXPECT_EQ(platform::Field::convertValue(platform::ftDateTime,
                                            scalar(this->server(), QStringLiteral("select billtime from PosComputerBill where bilLevelCode=:c"),
                                                   {{QStringLiteral("c"), code(2)}})),
              QVariant(kSold));
    // Cash rows carry ids of their own.
    EXPECT_EQ(scalar(this->server(), QStringLiteral("select count(distinct id) from TurnoverCash where Operator='张丽' and id>0")).toInt(), 3);
    EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{QStringLiteral("数据已成功提交！"), platform::MB_ICONINFORMATION}}));
    EXPECT_EQ(progress.maximum, 6);
    EXPECT_EQ(progress.positions.last(), 6);
    EXPECT_EQ(progress.details.first(), QStringLiteral("数据：销售数据"));
    EXPECT_TRUE(progress.details.contains(QStringLiteral("销售单号:") + code(2)));
    EXPECT_EQ(progress.details.last(), QStringLiteral("数据：出入款数据"));
    EXPECT_EQ(progress.messages, QStringList{QStringLiteral("正在提交数据，请稍候。。。")});
}

TEST_P(UploadTest, NothingWaitingIsSaidAndIsASuccess)
{
    addBill(1, 1, -1);

    EXPECT_TRUE(uploader()->UploadLocalData());

    EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{QStringLiteral("本地没有数据！"), platform::MB_ICONINFORMATION}}));
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 1);
}

TEST_P(UploadTest, NoLockOrNoServerMeansNoUpload)
{
    addBill(1);
    auto u = uploader();
    u->LockAccountBook = [] { return false; };
    EXPECT_FALSE(u->UploadLocalData());
    // The lock has told why itself.
    EXPECT_TRUE(answers.calls().isEmpty());
    EXPECT_TRUE(u->stopReason().isEmpty());

    // Off line the upload stops and says so, with what still waits here.
    posdata::bOnline = false;
    auto offline = uploader();
    EXPECT_FALSE(offline->UploadLocalData());
    const QString wentOffline = QStringLiteral("收款机已转为单机模式，数据没有全部提交！");
    EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{wentOffline, platform::MB_ICONWARNING}}));
    EXPECT_EQ(offline->stopReason(), wentOffline);
    EXPECT_EQ(offline->waitingHere(), QStringLiteral("1 bill and 0 cash movements"));

    EXPECT_EQ(onServer().bills, 0);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 1);
}

// The server already holds a bill under the code: the same bill (sent before,
// local deletion lost) goes locally without a question; any other bill is
// never taken for it: the local bill goes under the next free code.
struct ServerCopy
{
    const char *name;
    double amountDelta;
    int msDelta;
    int till;
    double linePrice; // of both lines; the local bill's are 0.625
    bool same;
    // The bills' identities; null: made before bills carried one.
    const char *serverUid = nullptr;
    const char *localUid = nullptr;
};

TEST_P(UploadTest, ABillAlreadyOnTheServerIsRecognisedOnlyWhenItIsTheSame)
{
    for (const ServerCopy c : {ServerCopy{"identical", 0, 0, 1, 0.625, true}, ServerCopy{"amount rounded", 0.00004, 0, 1, 0.625, true},
                               ServerCopy{"other amount", 0.01, 0, 1, 0.625, false}, ServerCopy{"one ms later", 0, 1, 1, 0.625, false},
                               ServerCopy{"another till's", 0, 0, 2, 0.625, false},
                               ServerCopy{"other lines", 0, 0, 1, 0.5, false},
                               // The identity alone decides, whatever the values say.
                               ServerCopy{"alike in every value, another identity", 0, 0, 1, 0.625, false, "uid-server", "uid-local"},
                               ServerCopy{"the same identity, values each engine kept its own way", 0.01, 1, 1, 0.5, true, "uid-1", "uid-1"}}) {
        SCOPED_TRACE(c.name);
        local().execSQL(QStringLiteral("delete from PosComputerBill"));
        server().execSQL(QStringLiteral("delete from PosComputerBill where bilLevelCode like '2401150100101001%'"));
        addBill(1);
        const auto uid = [](const char *u) { return u ? QVariant(QString::fromLatin1(u)) : QVariant(QMetaType(QMetaType::QString)); };
        local().execSQL(QStringLiteral("update PosComputerBill set BillUid = :u"), {{QStringLiteral("u"), uid(c.localUid)}});
        server().execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, billtime, "
                                        "OperatorID, classid, returntag, amount, BillUid) values (:c, 0, :n, :t, 1, 1, 1, :a, :u)"),
                         {{QStringLiteral("c"), code(1)},
                          {QStringLiteral("n"), c.till},
                          {QStringLiteral("t"), kSold.addMSecs(c.msDelta)},
                          {QStringLiteral("a"), 1.25 + c.amountDelta},
                          {QStringLiteral("u"), uid(c.serverUid)}});
        for (int i = 1; i <= 2; ++i)
            server().execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitID, "
                                            "UnitQty, UnitPrice, amount, price, Discountount, BatchCode) values "
                                            "(0, :c, :i, 1, 1, 1, :p, 1, :p, 1, 'B1')"),
                             {{QStringLiteral("c"), code(1)}, {QStringLiteral("i"), i}, {QStringLiteral("p"), c.linePrice}});
        answers.clear();

        EXPECT_TRUE(uploader()->UploadLocalData());

        EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 0);
        EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBillDetail")), 0);
        EXPECT_EQ(onServer().bills, c.same ? 1 : 2);
        EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(1))), 2)
            << "never sent a second time, never mixed into the other bill";
        EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(2))),
                  c.same ? 0 : 2);
        for (const platform::DialogRequest &r : answers.calls())
            EXPECT_FALSE(r.isInput()) << qPrintable(r.text);
    }
}

// Another register with this till number sold under the code while this bill waited here:
// the upload gives the bill the next serial past the largest either side holds for its day,
// shift and cashier (whichever till wrote it), tells the cashier both codes, and asks nothing.
TEST_P(UploadTest, ADifferentBillUnderTheSameCodeTakesTheNextFreeCode)
{
    addBill(1);
    addBill(2);
    for (const int serial : {1, 5})
        server().execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, billtime, OperatorID, "
                                        "classid, returntag, amount) values (:c, 0, 2, :t, 2, 2, 1, 99)"),
                         {{QStringLiteral("c"), code(serial)}, {QStringLiteral("t"), kSold}});

    ASSERT_TRUE(uploader()->UploadLocalData());

    QStringList shown;
    for (const platform::DialogRequest &r : answers.calls())
        shown << (r.isInput() ? QStringLiteral("? ") + r.text : r.text);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("单号 %1 在服务器上已被其他单据使用，本单改用单号 %2 提交。请检查是否有两台收款机使用同一机号！")
                                      .arg(code(1), code(6)),
                                  QStringLiteral("数据已成功提交！")}));
    for (const int serial : {1, 5})
        EXPECT_EQ(scalar(server(), QStringLiteral("select amount from PosComputerBill where bilLevelCode=:c"), {{QStringLiteral("c"), code(serial)}}).toDouble(), 99);
    EXPECT_EQ(scalar(server(), QStringLiteral("select amount from PosComputerBill where bilLevelCode=:c"), {{QStringLiteral("c"), code(6)}}).toDouble(), 1.25);
    EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(6))), 2);
    EXPECT_EQ(countRows(server(), QStringLiteral("MoneyDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(6))), 2);
    EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(2))), 2);
    EXPECT_EQ(onServer().bills, 4);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 0);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBillDetail")), 0);
    EXPECT_EQ(countRows(local(), QStringLiteral("MoneyDetail")), 0);
}

// No serial is left for the bill's day, shift and cashier: the bill stays here whole and the
// upload stops, saying why, without a question.
TEST_P(UploadTest, ABillWithoutAFreeCodeStaysLocalWithItsLinesAndPayments)
{
    addBill(1);
    for (const int serial : {1, 9999})
        server().execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, billtime, OperatorID, "
                                        "classid, returntag, amount) values (:c, 0, 2, :t, 2, 2, 1, 99)"),
                         {{QStringLiteral("c"), code(serial)}, {QStringLiteral("t"), kSold}});

    EXPECT_FALSE(uploader()->UploadLocalData());

    ASSERT_FALSE(answers.calls().isEmpty());
    EXPECT_EQ(answers.calls().last().text,
              QStringLiteral("单号 %1 在服务器上已被其他单据使用，该班次收银员当天已没有可用的单号，本单留在本机，未提交。").arg(code(1)));
    for (const platform::DialogRequest &r : answers.calls())
        EXPECT_FALSE(r.isInput()) << qPrintable(r.text);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill"), QStringLiteral("bilLevelCode='%1'").arg(code(1))), 1);
    EXPECT_EQ(side(local(), QStringLiteral("1=1")).lines, 2);
    EXPECT_EQ(side(local(), QStringLiteral("1=1")).payments, 2);
    EXPECT_GT(progress.hidden, 0);
}

// The bill without a free code holds back no other: the bills after it and the cash go, the
// cashier is told once which bill stayed and why, and the upload says it did not send everything.
TEST_P(UploadTest, ABillWithoutAFreeCodeIsSkippedAndTheRestGo)
{
    addBill(1);
    addBill(2);
    addBill(3, 1);
    addCash(100, 0, 1);
    for (const int serial : {1, 9999})
        server().execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, billtime, OperatorID, "
                                        "classid, returntag, amount) values (:c, 0, 2, :t, 2, 2, 1, 99)"),
                         {{QStringLiteral("c"), code(serial)}, {QStringLiteral("t"), kSold}});

    EXPECT_FALSE(uploader()->UploadLocalData());

    EXPECT_EQ(boxes(answers),
              (QList<QPair<QString, unsigned>>{
                  {QStringLiteral("单号 %1 在服务器上已被其他单据使用，该班次收银员当天已没有可用的单号，本单留在本机，未提交。").arg(code(1)),
                   platform::MB_ICONERROR}}));
    EXPECT_EQ(side(local(), QStringLiteral("1=1")), (Side{1, 2, 2, 1.25, 0, 0}));
    for (const int serial : {2, 3}) {
        EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBill"), QStringLiteral("bilLevelCode='%1' and ComputerNoid=1").arg(code(serial))), 1);
        EXPECT_EQ(countRows(server(), QStringLiteral("MoneyDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(serial))), serial == 2 ? 2 : 1);
    }
    EXPECT_EQ(onServer().cash, 1);
    EXPECT_EQ(progress.positions.last(), 4);
}

// The server connection drops after the n-th statement sent to it: the bills
// before stay uploaded, the rest stay local, and a later upload finishes the
// job; at no point is a bill lost or doubled.
TEST_P(UploadTest, ADroppedConnectionLosesAndDuplicatesNothing)
{
    // 3 bills of 2 lines: statements 1-5 bill 1, 6-10 bill 2, 11-15 bill 3, 16-17 cash.
    for (int dropAfter : {1, 3, 5, 6, 12, 15, 16}) {
        SCOPED_TRACE(dropAfter);
        startOverWithThreeBills();
        addCash(50, 0, 1);
        addCash(70, 0, 2);
        const Side before = together();
        answers.clear();

        auto u = uploader();
        u->BeforeServerStatement = [&](int n) {
            if (n == dropAfter + 1)
                server().Close();
        };
        EXPECT_FALSE(u->UploadLocalData());

        server().Open();
        EXPECT_EQ(together(), before);
        EXPECT_EQ(onServer().bills, std::min(3, dropAfter / 5));
        ASSERT_EQ(boxes(answers).size(), 1);
        EXPECT_NE(boxes(answers).first().first, QStringLiteral("数据已成功提交！")) << boxes(answers).first().first.toStdString();

        answers.clear();
        ASSERT_TRUE(uploader()->UploadLocalData());
        EXPECT_EQ(together(), before);
        EXPECT_EQ(onServer(), before);
    }
}

// A save blocked by a lock held elsewhere (the engine gives up waiting) sends nothing and says
// the book is busy, under the register's caption: no "deadlock" under another edition's title.
TEST_P(UploadTest, ALockHeldElsewhereSaysTheBookIsBusy)
{
    startOverWithThreeBills();
    const Side before = together();
    answers.clear();
    auto u = uploader();
    u->BeforeServerStatement = [](int n) {
        if (n == 2)
            throw platform::EDBEngineError(platform::DBIERR_DEADLOCK,
                platform::EDBEngineError::standardText(platform::DBIERR_DEADLOCK));
    };
    EXPECT_FALSE(u->UploadLocalData());
    EXPECT_EQ(together(), before);
    EXPECT_EQ(onServer().bills, 0);
    const QList<platform::DialogRequest> shown = answers.calls();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text, QStringLiteral("账套正忙（其他收款机或后台正在使用），数据没有提交，请稍后再提交！"));
    EXPECT_EQ(shown.first().caption, QStringLiteral("商场POS系统"));
}

// The register dies after a server commit, before its local deletion: the next
// upload finds the rows on the server and books nothing twice.
TEST_P(UploadTest, ACrashBetweenTheTwoCommitsIsHealedByTheNextUpload)
{
    for (int crashAt : {1, 2, 4}) { // after bill 1, after bill 2, after the cash
        SCOPED_TRACE(crashAt);
        startOverWithThreeBills();
        addCash(50, 0, 1);
        addCash(50, 0, 1);
        Side expected = together();

        auto u = uploader();
        int commits = 0;
        u->AfterServerCommit = [&] {
            if (++commits == crashAt)
                throw Crash();
        };
        EXPECT_THROW(u->UploadLocalData(), Crash);
        for (platform::Database *db : {&server(), &local()}) {
            if (db->InTransaction())
                db->Rollback();
        }
        answers.clear();

        ASSERT_TRUE(uploader()->UploadLocalData());
        EXPECT_EQ(onServer(), expected);
        EXPECT_EQ(side(local(), QStringLiteral("1=1")).bills, 0);
        EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash")), 0);
    }
}

TEST_P(UploadTest, BillsChangedDuringTheUploadAreNeitherSentTwiceNorSkipped)
{
    // The waiting bills are read a page at a time: one page, pages of two, pages of one.
    for (const int perPage : {500, 2, 1}) {
        SCOPED_TRACE(perPage);
        local().execSQL(QStringLiteral("delete from PosComputerBill"));
        server().execSQL(QStringLiteral("delete from PosComputerBill where bilLevelCode like '2401150100101001%'"));
        for (int serial = 1; serial <= 4; ++serial)
            addBill(serial);
        int breaths = 0;
        progress.onProcessEvents = [&](bool userInput) {
            EXPECT_TRUE(userInput);
            // While bill 2 goes: the cashier hangs bill 3 and sells bill 9 off line.
            if (++breaths == 2) {
                local().execSQL(QStringLiteral("update PosComputerBill set returntag=-1 where bilLevelCode=:c"), {{QStringLiteral("c"), code(3)}});
                addBill(9);
            }
        };

        auto u = uploader();
        u->BillsPerPage = perPage;
        ASSERT_TRUE(u->UploadLocalData());

        EXPECT_EQ(u->billsSent(), 3);
        EXPECT_EQ(onServer().bills, 3);
        for (int serial : {1, 2, 4})
            EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(serial))), 2);
        EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill"), QStringLiteral("bilLevelCode='%1' and returntag=-1").arg(code(3))), 1);
        EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill"), QStringLiteral("bilLevelCode='%1'").arg(code(9))), 1);
    }
}

// Another upload (another register process on this till) sends a movement between
// this upload's reading it and its insert: the server keeps one copy. A different
// movement under the same id (a counter set back) is never taken for it.
struct CashMeanwhile
{
    const char *name;
    double otherIn; // what the row sent meanwhile holds
    bool sameMovement;
};

TEST_P(UploadTest, ACashMovementSentMeanwhileIsNotSentAgain)
{
    for (const CashMeanwhile c : {CashMeanwhile{"the same movement", 100, true},
                                  CashMeanwhile{"another movement under its id", 7, false}}) {
        SCOPED_TRACE(c.name);
        local().execSQL(QStringLiteral("delete from TurnoverCash"));
        server().execSQL(QStringLiteral("delete from TurnoverCash where Operator in ('张丽', '王五')"));
        addCash(100, 0, 1);
        answers.clear();
        // A connection of its own on PostgreSQL; SQLite has one writer, the upload's own.
        platform::Database other;
        if (!isSQLite()) {
            other.setEndpoint(server().endpoint());
            other.Params().setValue(QStringLiteral("DATABASE NAME"), server().Params().Values(QStringLiteral("DATABASE NAME")));
            other.Open();
        }
        platform::Database &sender = isSQLite() ? server() : other;

        auto u = uploader();
        u->BeforeServerStatement = [&](int n) {
            if (n != 1)
                return;
            // The local row has its id by now.
            QSqlQuery row = local().run(QStringLiteral("select id, InvoiceDate from TurnoverCash"));
            ASSERT_TRUE(row.next());
            sender.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator) "
                                          "values (:id, :t, :i, 1, :o)"),
                           {{QStringLiteral("id"), row.value(0).toInt()},
                            {QStringLiteral("t"), platform::Field::convertValue(platform::ftDateTime, row.value(1))},
                            {QStringLiteral("i"), c.otherIn},
                            {QStringLiteral("o"), c.sameMovement ? QStringLiteral("张丽") : QStringLiteral("王五")}});
            if (!c.sameMovement) // another cashier's movement
                sender.execSQL(QStringLiteral("update TurnoverCash set OperatorID = 2 where Operator = '王五'"));
        };

        EXPECT_EQ(u->UploadLocalData(), c.sameMovement);

        if (c.sameMovement) {
            EXPECT_EQ(onServer().cash, 1);
            EXPECT_NEAR(onServer().cashIn, 100, 1e-9);
            EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash")), 0);
        } else {
            EXPECT_EQ(onServer().cash, 0);
            EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash"), QStringLiteral("incash = 100")), 1);
            ASSERT_EQ(boxes(answers).size(), 1);
            EXPECT_TRUE(boxes(answers).first().first.contains(QStringLiteral("已被另一笔出入款使用")))
                << boxes(answers).first().first.toStdString();
        }
    }
}

// Numbered movements are unique on the server; the on-line register's id 0 is no key.
TEST_P(UploadTest, TheServerRefusesANumberedMovementTwice)
{
    const QString insert = QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator) "
                                          "values (:id, :t, 1, 1, '张丽')");
    for (int i = 0; i < 2; ++i)
        server().execSQL(insert, {{QStringLiteral("id"), 0}, {QStringLiteral("t"), kSold.addSecs(i)}});
    server().execSQL(insert, {{QStringLiteral("id"), 900001}, {QStringLiteral("t"), kSold}});
    try {
        server().execSQL(insert, {{QStringLiteral("id"), 900001}, {QStringLiteral("t"), kSold.addSecs(5)}});
        ADD_FAILURE() << "a second movement 900001 was taken";
    } catch (const platform::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), platform::DBIERR_KEYVIOL) << e.what();
    }
    EXPECT_EQ(onServer().cash, 3);
}

// A book made before the numbered-movement key: the upload makes the key and sends the cash.
TEST_P(UploadTest, ABookWithoutTheCashKeyGetsItAndTakesTheCash)
{
    server().execSQL(QStringLiteral("drop index TurnoverCash_Numbered"));
    addBill(1);
    addCash(100.1234, 0, 1);
    addCash(0, 20, 2);

    ASSERT_TRUE(uploader()->UploadLocalData()) << qPrintable(posdatatest::boxTexts(answers).join(u'\n'));

    EXPECT_EQ(onServer().bills, 1);
    EXPECT_EQ(onServer().cash, 2);
    EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash")), 0);
    EXPECT_TRUE(corelink::hasIndex(server(), QStringLiteral("TurnoverCash_Numbered")));
}

// Numbered movements already sharing an id keep the key away: the upload names them and
// stops before the cash, every time, with the bills delivered and the cash kept.
TEST_P(UploadTest, DuplicateNumberedCashOnTheServerStopsOnlyTheCashWithTheirIds)
{
    server().execSQL(QStringLiteral("drop index TurnoverCash_Numbered"));
    const QString insert = QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator) "
                                          "values (40, :t, 1, 2, '王五')");
    server().execSQL(insert, {{QStringLiteral("t"), kSold}});
    server().execSQL(insert, {{QStringLiteral("t"), kSold.addSecs(1)}});
    addBill(1);
    addCash(100, 0, 1);

    for (int run = 0; run < 2; ++run) {
        answers.clear();
        EXPECT_FALSE(uploader()->UploadLocalData());
        const QStringList shown = posdatatest::boxTexts(answers);
        ASSERT_EQ(shown.size(), 1) << run;
        EXPECT_TRUE(shown.first().contains(QStringLiteral("id 40 (2 行)"))) << qPrintable(shown.first());
        EXPECT_TRUE(shown.first().contains(QStringLiteral("出入款数据未提交"))) << qPrintable(shown.first());
        EXPECT_EQ(onServer().bills, 1);
        EXPECT_EQ(onServer().cash, 0);
        EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash")), 1);
    }
    EXPECT_FALSE(corelink::hasIndex(server(), QStringLiteral("TurnoverCash_Numbered")));
}

// The upload the sale window runs, with the register's locks.
TEST_P(UploadTest, ASecondUploadWhileOneRunsIsRefused)
{
    for (int serial = 1; serial <= 3; ++serial)
        addBill(serial);
    RecordingProgress secondProgress;
    int second = -1;
    progress.onProcessEvents = [&](bool) {
        // The upload key pressed again while the window breathes between bills.
        if (second < 0)
            second = posdata::UploadLocalData(module(), &secondProgress) ? 1 : 0;
    };

    ASSERT_TRUE(posdata::UploadLocalData(module(), &progress));

    EXPECT_EQ(second, 0);
    EXPECT_TRUE(secondProgress.details.isEmpty());
    EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{
                                  {QStringLiteral("本机数据正在由另一个上传提交，请稍后再试!"), platform::MB_ICONWARNING},
                                  {QStringLiteral("数据已成功提交！"), platform::MB_ICONINFORMATION}}));
    EXPECT_EQ(onServer().bills, 3);
    EXPECT_EQ(onServer().lines, 6);
    // The lock goes with the upload that held it.
    progress.onProcessEvents = {};
    addBill(4);
    EXPECT_TRUE(posdata::UploadLocalData(module(), &progress));
    EXPECT_EQ(onServer().bills, 4);
}

// Between this upload's reading a bill and its insert, another upload (another
// process on this till) commits the bill on the server and removes it here.
TEST_P(UploadTest, ABillAnotherUploadDeliveredMeanwhileCountsAsDelivered)
{
    for (int serial = 1; serial <= 2; ++serial)
        addBill(serial);
    platform::Database other;
    if (!isSQLite()) {
        other.setEndpoint(server().endpoint());
        other.Params().setValue(QStringLiteral("DATABASE NAME"), server().Params().Values(QStringLiteral("DATABASE NAME")));
        other.Open();
    }
    auto u = uploader();
    u->BeforeServerStatement = [&](int n) {
        if (n != 1)
            return;
        // SQLite lets one writer in: the other upload's commit lands before this one's transaction.
        if (isSQLite())
            server().Rollback();
        platform::Database &delivering = isSQLite() ? server() : other;
        delivering.StartTransaction();
        delivering.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, billtime, OperatorID, "
                                          "classid, returntag, amount, flag) values (:c, 0, 1, :t, 1, 1, 1, 1.25, 'F')"),
                           {{QStringLiteral("c"), code(1)}, {QStringLiteral("t"), kSold}});
        // With its lines, as an upload sends it.
        for (int i = 1; i <= 2; ++i)
            delivering.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitID, "
                                              "UnitQty, UnitPrice, amount, price, Discountount, BatchCode) values "
                                              "(0, :c, :i, 1, 1, 1, 0.625, 1, 0.625, 1, 'B1')"),
                               {{QStringLiteral("c"), code(1)}, {QStringLiteral("i"), i}});
        delivering.Commit();
        local().execSQL(QStringLiteral("delete from PosComputerBill where bilLevelCode=:c"), {{QStringLiteral("c"), code(1)}});
        if (isSQLite())
            server().StartTransaction();
    };

    ASSERT_TRUE(u->UploadLocalData()) << boxes(answers).value(0).first.toStdString();

    for (const platform::DialogRequest &r : answers.calls())
        EXPECT_FALSE(r.isInput()) << r.text.toStdString();
    EXPECT_EQ(u->billsFoundOnServer(), 1);
    EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBill"), QStringLiteral("bilLevelCode='%1'").arg(code(1))), 1);
    EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(2))), 2);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 0);
}

// Another connection to the register's local database (another thread or program) writes a
// line of a bill between the upload's reading the bill and its sending it: the line waits for
// the upload's local transaction, so it is never deleted with a bill that went without it.
// (What becomes of a line written to a bill already sent is the purge's business.)
TEST_P(UploadTest, ALineWrittenWhileItsBillGoesIsNeverDeletedUnsent)
{
    addBill(1);
    const platform::Endpoint localAt = local().endpoint();
    const QString localName = local().Params().Values(QStringLiteral("DATABASE NAME"));
    std::atomic<int> written { 0 }; // 1: the line was written, -1: it was refused
    std::unique_ptr<QThread> writer;
    bool landedBeforeSend = false;
    auto u = uploader();
    u->BeforeServerStatement = [&](int n) {
        if (n != 1)
            return;
        writer.reset(QThread::create([&] {
            platform::Database other;
            other.setEndpoint(localAt);
            other.Params().setValue(QStringLiteral("DATABASE NAME"), localName);
            other.Params().setValue(QStringLiteral("LOCK TIMEOUT"), QStringLiteral("20000"));
            try {
                other.Open();
                other.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, "
                                             "UnitID, UnitQty, UnitPrice, amount, price, Discountount, BatchCode) values "
                                             "(0, :c, 3, 1, 1, 1, 0.5, 1, 0.5, 1, 'B2')"),
                              {{QStringLiteral("c"), code(1)}});
                written = 1;
            } catch (const std::exception &) {
                written = -1;
            }
        }));
        writer->start();
        // Time for the line to land, were nothing holding it back.
        for (int i = 0; i < 50 && written == 0; ++i)
            QThread::msleep(10);
        landedBeforeSend = written == 1;
    };

    ASSERT_TRUE(u->UploadLocalData()) << boxes(answers).value(0).first.toStdString();
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->wait(30000));

    // The line waited for the bill's local transaction: it was not there to be deleted unsent.
    EXPECT_FALSE(landedBeforeSend);
    EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(1))), 2);
}

// The server restarts while bills go (it clears the lock table when it starts):
// the upload takes its share lock again before the next bill, or stops when the
// back office took the book exclusively meanwhile.
TEST_P(UploadTest, AnUploadKeepsItsShareLockBetweenBills)
{
    for (const bool backOfficeLocks : {false, true}) {
        SCOPED_TRACE(backOfficeLocks);
        startOverWithThreeBills();
        platform::Database &concourse = module().DbDataSet;
        concourse.execSQL(QStringLiteral("delete from ExclusiveLock"));
        answers.clear();
        int breaths = 0;
        progress.onProcessEvents = [&](bool) {
            if (++breaths != 2)
                return;
            concourse.execSQL(QStringLiteral("delete from ExclusiveLock"));
            if (backOfficeLocks)
                concourse.execSQL(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID, ACCLOCK) "
                                                 "values ('back-office', :b, 'True')"),
                                  {{QStringLiteral("b"), posdata::iAccountBooksID}});
        };

        EXPECT_EQ(posdata::UploadLocalData(module(), &progress), !backOfficeLocks);

        EXPECT_EQ(onServer().bills, backOfficeLocks ? 1 : 3);
        EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), backOfficeLocks ? 2 : 0);
        EXPECT_EQ(countRows(concourse, QStringLiteral("ExclusiveLock"), QStringLiteral("COMPUTERNOIP='register-upload'")),
                  backOfficeLocks ? 0 : 1);
        EXPECT_EQ(boxes(answers).value(0).first, backOfficeLocks ? QStringLiteral("帐套已被锁定，请稍后再试!")
                                                                 : QStringLiteral("数据已成功提交！"));
    }
    progress.onProcessEvents = {};
}

// The database restarted under the register while it was idle: the session is
// found lost before the next statement and opened anew, so the upload goes
// through at once instead of being refused once.
TEST_P(UploadTest, AnUploadAfterTheDatabaseRestartedGoesOnANewConnection)
{
    if (isSQLite())
        GTEST_SKIP() << "an SQLite database has no connection to lose";
    addCash(100, 0, 1);
    endSession(server());

    ASSERT_TRUE(uploader()->UploadLocalData()) << boxes(answers).value(0).first.toStdString();
    const auto shown = boxes(answers);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().first, QStringLiteral("数据已成功提交！"));
    EXPECT_EQ(onServer().cash, 1);
    EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash")), 0);
}

// The sale window's working table on a local database that restarted: opened on
// a new session, never refused as a missing table.
TEST_P(UploadTest, TheWorkingTableOfARestartedDatabaseOpensOnANewConnection)
{
    if (isSQLite())
        GTEST_SKIP() << "an SQLite database has no connection to lose";
    endSession(local());
    platform::Table lines;
    lines.setDatabaseName(posdata::dbLocalAlias());
    lines.setTableName(QStringLiteral("dbo.SALESTEMPDETAIL"));
    lines.Open();
    EXPECT_TRUE(lines.Active());
}

struct PurgeCase
{
    const char *name;
    int daysOld;
    int returnTag;
    bool kept;
};

TEST_P(UploadTest, ThePurgeRemovesOldHungBillsWithTheirLinesAndPayments)
{
    const QDateTime now(QDate(2024, 3, 31), QTime(12, 0));
    const QList<PurgeCase> cases = {{"old hung", 31, -1, false}, {"old test", 45, -3, false},
                                    {"hung within 30 days", 30, -1, true}};
    for (int i = 0; i < cases.size(); ++i)
        addBill(100 + i, 2, cases.at(i).returnTag, QDateTime(now.date().addDays(-cases.at(i).daysOld), QTime(9, 0)));
    addBill(1);
    auto u = uploader();
    u->Now = [now] { return now; };

    ASSERT_TRUE(u->UploadLocalData());

    for (int i = 0; i < cases.size(); ++i) {
        const QString c = QStringLiteral("bilLevelCode='%1'").arg(code(100 + i));
        EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill"), c), cases.at(i).kept ? 1 : 0) << cases.at(i).name;
        EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBillDetail"), c), cases.at(i).kept ? 2 : 0) << cases.at(i).name;
        EXPECT_EQ(countRows(local(), QStringLiteral("MoneyDetail"), c), cases.at(i).kept ? 2 : 0) << cases.at(i).name;
    }
}

// Thirty days back from the till's clock, cut at that day's midnight as the clock reads
// it, also where the zone skips that midnight: a bill of 00:30 that day is within them.
TEST_P(UploadTest, ThePurgeCutsAtMidnightOnADayWhoseMidnightTheZoneSkips)
{
    const testsupport::LocalZone santiago("America/Santiago");
    const QDate skipped(2024, 9, 8); // 00:00 to 01:00 skipped
    const QDateTime now(skipped.addDays(30), QTime(12, 0));
    addBill(100, 2, -1, platform::wallClock(skipped, QTime(0, 30)));
    addBill(101, 2, -1, platform::wallClock(skipped.addDays(-1), QTime(23, 30)));
    addBill(1);
    auto u = uploader();
    u->Now = [now] { return now; };

    ASSERT_TRUE(u->UploadLocalData());

    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill"), QStringLiteral("bilLevelCode='%1'").arg(code(100))), 1);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill"), QStringLiteral("bilLevelCode='%1'").arg(code(101))), 0);
}

TEST_P(UploadTest, NoPurgeAfterAStoppedUpload)
{
    const QDateTime now(QDate(2024, 3, 31), QTime(12, 0));
    addBill(100, 1, -1, QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    addBill(1);
    auto u = uploader();
    u->Now = [now] { return now; };
    u->BeforeServerStatement = [&](int) { server().Close(); };

    EXPECT_FALSE(u->UploadLocalData());
    server().Open();

    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 2);
}

// Bills that carry card payments (saved by an older register, which charged
// the card at the swipe): the upload copies them as they are and charges no
// card again, whether the book knows the card, it is empty or it holds enough;
// and no such bill keeps the bills behind it waiting.
struct CardBill
{
    const char *what;
    const char *card;
    double paid;
};

TEST_P(UploadTest, BillsPaidByCardGoOnceInOrderAndNoCardIsCharged)
{
    const CardBill cases[] = {{"unknown card", "8899999", 20},
                              {"empty card", "8800001", 5},
                              {"card holding less than the payment", "8800002", 500.01},
                              {"card holding enough", "8800002", 1.25}};
    int serial = 0;
    for (const CardBill &c : cases) {
        addBill(++serial, 1);
        local().execSQL(QStringLiteral("update MoneyDetail set Paytypeid = 4, card = :k, amount = :a where bilLevelCode = :c"),
                        {{QStringLiteral("k"), QString::fromLatin1(c.card)},
                         {QStringLiteral("a"), c.paid},
                         {QStringLiteral("c"), code(serial)}});
    }
    addBill(++serial); // paid in cash, behind them all
    auto balances = [this] {
        QStringList cards;
        QSqlQuery q = server().run(QStringLiteral("select VIPID, StoreMoney from VIP order by VIPID"));
        while (q.next())
            cards << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(corelink::Currency::fromDouble(q.value(1).toDouble()).raw);
        return cards << QStringLiteral("movements:") + scalar(server(), QStringLiteral("select count(*) from VipStoreMoney")).toString();
    };
    const QStringList cardsBefore = balances();
    const Side before = together();

    ASSERT_TRUE(uploader()->UploadLocalData()) << boxes(answers).value(0).first.toStdString();
    answers.clear();
    EXPECT_TRUE(uploader()->UploadLocalData()); // nothing is sent a second time

    EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{QStringLiteral("本地没有数据！"), platform::MB_ICONINFORMATION}}));
    EXPECT_EQ(balances(), cardsBefore);
    EXPECT_EQ(onServer(), before);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 0);
    QStringList sent;
    for (const QString &d : std::as_const(progress.details)) {
        if (d.startsWith(QStringLiteral("销售单号:")))
            sent << d.mid(5);
    }
    QStringList inOrder;
    for (int i = 1; i <= serial; ++i)
        inOrder << code(i);
    EXPECT_EQ(sent, inOrder);
    serial = 0;
    for (const CardBill &c : cases) {
        SCOPED_TRACE(c.what);
        QSqlQuery paid = server().run(QStringLiteral("select Paytypeid, card, amount from MoneyDetail where bilLevelCode = :c"),
                                      {{QStringLiteral("c"), code(++serial)}});
        ASSERT_TRUE(paid.next());
        EXPECT_EQ(paid.value(0).toInt(), 4);
        EXPECT_EQ(paid.value(1).toString(), QString::fromLatin1(c.card));
        EXPECT_EQ(corelink::Currency::fromDouble(paid.value(2).toDouble()), corelink::Currency::fromDouble(c.paid));
        EXPECT_FALSE(paid.next());
    }
}

// The server refuses the last line of a bill of thousands (its first rows have reached the
// server and run there by then): none of that bill stays on the server, the bills before it do,
// and once the server takes it again the next upload sends it whole, exactly once.
TEST_P(UploadTest, ABillRefusedAtItsLastLineIsSentWholeByTheNextUpload)
{
    constexpr int lines = 2000;
    addBill(1);
    addBill(2, lines);
    addBill(3);
    const Side before = together();
    const QString refuse = isSQLite()
        ? QStringLiteral("create trigger RefuseLine before insert on PosComputerBillDetail when new.itemno = %1 "
                         "begin select raise(abort, 'line refused'); end").arg(lines)
        : QStringLiteral("create function RefuseLine() returns trigger language plpgsql as $$ begin "
                         "if new.itemno = %1 then raise exception 'line refused'; end if; return new; end $$").arg(lines);
    server().execSQL(refuse);
    if (!isSQLite())
        server().execSQL(QStringLiteral("create trigger RefuseLine before insert on PosComputerBillDetail "
                                        "for each row execute function RefuseLine()"));
    auto dropTrigger = [this] {
        server().execSQL(isSQLite() ? QStringLiteral("drop trigger if exists RefuseLine")
                                    : QStringLiteral("drop trigger if exists RefuseLine on PosComputerBillDetail"));
        if (!isSQLite())
            server().execSQL(QStringLiteral("drop function if exists RefuseLine()"));
    };
    struct Undo
    {
        std::function<void()> undo;
        ~Undo() { undo(); }
    } undo{dropTrigger};

    EXPECT_FALSE(uploader()->UploadLocalData());

    EXPECT_EQ(together(), before);
    const QString second = QStringLiteral("bilLevelCode='%1'").arg(code(2));
    EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBill"), second), 0);
    EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), second), 0);
    EXPECT_EQ(countRows(server(), QStringLiteral("MoneyDetail"), second), 0);
    EXPECT_EQ(onServer().bills, 1);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBillDetail"), second), lines);
    ASSERT_EQ(boxes(answers).size(), 1);
    EXPECT_NE(boxes(answers).first().first, QStringLiteral("数据已成功提交！"));

    dropTrigger();
    answers.clear();
    ASSERT_TRUE(uploader()->UploadLocalData()) << boxes(answers).value(0).first.toStdString();

    EXPECT_EQ(onServer(), before);
    EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), second), lines);
    EXPECT_EQ(scalar(server(), QStringLiteral("select count(distinct itemno) from PosComputerBillDetail where ") + second).toInt(),
              lines);
    EXPECT_EQ(countRows(server(), QStringLiteral("MoneyDetail"), second), lines);
    EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 0);
}

// A till's own database on SQLite beside the book (the register's usual set-up): bills of
// two lines at `price` and one payment of their amount, each a second after the one before, as a
// till rings them up. With `uid` the bills carry their own identity, as bills made now do;
// without, they are an older register's.
class TillDatabase
{
    testsupport::ScratchBook m_book{platform::Engine::SQLite, QStringLiteral("OldTill"), platform::SchemaRunner::defaultRoot(),
                                    QStringLiteral("tavorpos")};
    int m_bills = 0;

public:
    platform::Database &db = m_book.db();

    void addBill(const QString &code, double price, bool uid)
    {
        db.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, billtime, "
                                  "OperatorID, classid, returntag, Discountount, amount, VIPID) "
                                  "values (:c, 0, 1, 99, 99, :t, 1, 1, 1, 1, :a, 0)"),
                   {{QStringLiteral("c"), code}, {QStringLiteral("t"), kSold.addSecs(m_bills++)}, {QStringLiteral("a"), 2 * price}});
        if (uid)
            db.execSQL(QStringLiteral("update PosComputerBill set BillUid = :u where bilLevelCode = :c"),
                       {{QStringLiteral("c"), code}, {QStringLiteral("u"), QUuid::createUuid().toString(QUuid::WithoutBraces)}});
        for (int i = 1; i <= 2; ++i)
            db.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitID, UnitQty, "
                                      "UnitPrice, amount, price, Discountount, BatchCode) values (0, :c, :i, 1, 1, 1, :p, 1, :p, 1, '')"),
                       {{QStringLiteral("c"), code}, {QStringLiteral("i"), i}, {QStringLiteral("p"), price}});
        db.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid, card) "
                                  "values (0, :c, 1, :a, 1, '')"),
                   {{QStringLiteral("c"), code}, {QStringLiteral("a"), 2 * price}});
    }
};

// Two registers with one till number each made a bill under one code, at one millisecond and
// for one amount, ours without identity. Sent by this release or an older one, the other's bill
// is this one only when their goods agree too, and never when it was made with an identity of
// its own: otherwise the upload gives this bill the next code and books both, and until then
// the day report counts it here.
TEST_P(UploadTest, BillsWithoutIdentityAlikeButForTheirGoodsAreTwoBills)
{
    enum class Sender {
        ThisRelease,
        PreviousRelease, // without identity
        LastRelease, // with the identity from its values and code
        OwnUid, // this release, the bill made with an identity of its own
    };
    const struct
    {
        const char *what;
        Sender sender; // of the other register's bill
        int commodity; // of the other's lines; ours are commodity 1
        double firstPrice; // of its two lines, 1.25 together; ours are 0.625 each
        bool same;
    } cases[] = {
        {"the same goods, sent by this release", Sender::ThisRelease, 1, 0.625, true},
        {"the same goods, sent by the release before", Sender::PreviousRelease, 1, 0.625, true},
        {"the same goods, sent by the last release", Sender::LastRelease, 1, 0.625, true},
        {"the same goods, made with an identity of its own", Sender::OwnUid, 1, 0.625, false},
        {"another commodity, sent by this release", Sender::ThisRelease, 2, 0.625, false},
        {"another commodity, sent by the release before", Sender::PreviousRelease, 2, 0.625, false},
        {"another commodity, sent by the last release", Sender::LastRelease, 2, 0.625, false},
        {"other prices, sent by this release", Sender::ThisRelease, 1, 0.5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        local().execSQL(QStringLiteral("delete from PosComputerBill"));
        server().execSQL(QStringLiteral("delete from PosComputerBill where bilLevelCode like '2401150100101001%'"));
        TillDatabase other;
        other.db.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, billtime, "
                                        "OperatorID, classid, returntag, Discountount, amount, VIPID) "
                                        "values (:c, 0, 1, 99, 99, :t, 1, 1, 1, 1, 1.25, 0)"),
                         {{QStringLiteral("c"), code(1)}, {QStringLiteral("t"), kSold}});
        for (int i = 1; i <= 2; ++i)
            other.db.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitID, "
                                            "UnitQty, UnitPrice, amount, price, Discountount, BatchCode) "
                                            "values (0, :c, :i, :g, 1, 1, :p, 1, :p, 1, 'B1')"),
                             {{QStringLiteral("c"), code(1)}, {QStringLiteral("i"), i}, {QStringLiteral("g"), c.commodity},
                              {QStringLiteral("p"), i == 1 ? c.firstPrice : 1.25 - c.firstPrice}});
        if (c.sender == Sender::OwnUid)
            other.db.execSQL(QStringLiteral("update PosComputerBill set BillUid = :u"), {{QStringLiteral("u"), posdata::newRecordUid()}});
        if (c.sender == Sender::PreviousRelease || c.sender == Sender::LastRelease) {
            EXPECT_EQ(posdatatest::previousReleaseUpload(server(), other.db, posdatatest::PreviousUploadCut::None,
                                                         c.sender == Sender::LastRelease ? posdatatest::PreviousBillUid::FromValuesWithCode
                                                                                         : posdatatest::PreviousBillUid::None),
                      0);
        } else {
            TBillUpload theirs(server(), other.db, progress);
            theirs.LockAccountBook = [] { return true; };
            ASSERT_TRUE(theirs.UploadLocalData());
        }
        addBill(1);
        EXPECT_EQ(posdata::serverHoldsLocalBill(server(), local(), code(1)), c.same) << "the day report's and the bill list's rule";
        answers.clear();

        EXPECT_TRUE(uploader()->UploadLocalData());

        EXPECT_EQ(countRows(local(), QStringLiteral("PosComputerBill")), 0);
        EXPECT_EQ(onServer().bills, c.same ? 1 : 2);
        EXPECT_EQ(onServer().lines, c.same ? 2 : 4);
        EXPECT_EQ(boxes(answers).size(), c.same ? 1 : 2) << "renumbered only when another bill";
        if (!c.same) {
            EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("bilLevelCode='%1' and Commodityid=1").arg(code(2))), 2);
        }
    }
}

// Header, lines and payments of one bill, in cents.
QList<qint64> billInCents(platform::Database &db, const QString &code)
{
    const platform::BoundValues c = {{QStringLiteral("c"), code}};
    return {qRound64(scalar(db, QStringLiteral("select sum(amount) * 100 from PosComputerBill where bilLevelCode = :c"), c).toDouble()),
            qRound64(scalar(db, QStringLiteral("select sum(UnitQty * UnitPrice) * 100 from PosComputerBillDetail where bilLevelCode = :c"), c)
                         .toDouble()),
            qRound64(scalar(db, QStringLiteral("select sum(amount) * 100 from MoneyDetail where bilLevelCode = :c"), c).toDouble())};
}

// Prices kept just below a fifth-decimal tie (2.00005 is 2.0000499... as a double) in the till's
// SQLite database; PostgreSQL's book rounds them to 2.0001. The answer to the second bill's COMMIT
// is lost after the server committed it (the relay cuts the connection, or the register dies): the
// next upload finds each bill it sent and books every bill once, under its own code.
TEST_P(UploadTest, BillsWithFifthDecimalPricesLostAfterTheServersCommitAreBookedOnce)
{
    const struct
    {
        const char *what;
        bool uid;
        bool relay;
    } cases[] = {
        {"older bills, register killed", false, false},
        {"older bills, connection cut", false, true},
        {"bills with their identity, register killed", true, false},
        {"bills with their identity, connection cut", true, true},
    };
    for (const auto &c : cases) {
        if (c.relay && isSQLite())
            continue; // a SQLite book has no connection to cut
        SCOPED_TRACE(c.what);
        answers.clear();
        server().execSQL(QStringLiteral("delete from PosComputerBill where bilLevelCode like '2401150100101001%'"));
        TillDatabase till;
        for (int serial = 1; serial <= 3; ++serial)
            till.addBill(code(serial), 2.00005, c.uid);

        std::unique_ptr<testsupport::CutProxy> proxy;
        platform::Database relayed;
        platform::Database *book = &server();
        if (c.relay) {
            const platform::Endpoint direct = server().endpoint();
            proxy = std::make_unique<testsupport::CutProxy>(direct.host, direct.port);
            platform::Endpoint through = direct;
            through.port = proxy->port();
            relayed.setEndpoint(through);
            relayed.Params().setValue(QStringLiteral("DATABASE NAME"), server().Params().Values(QStringLiteral("DATABASE NAME")));
            relayed.Open();
            book = &relayed;
        }
        {
            TBillUpload first(*book, till.db, progress);
            first.LockAccountBook = [] { return true; };
            int commits = 0;
            if (c.relay) {
                // The server commits bill 2 and the connection is cut before its answer reaches the
                // register. A bill goes in one batch that commits at its end: the cut waits for the
                // bill's code, then for the server to be done with the batch, however long it takes.
                // Armed at the batch's first statement: an older bill is looked for by its code first.
                bool armed = false;
                first.AfterServerCommit = [&] { ++commits; };
                first.BeforeServerStatement = [&](int) {
                    if (commits == 1 && !armed) {
                        armed = true;
                        proxy->cutOnAnswerAfter(code(2).toLatin1());
                    }
                };
                EXPECT_FALSE(first.UploadLocalData());
                ASSERT_TRUE(proxy->hasCut()) << (boxes(answers).isEmpty() ? std::string() : boxes(answers).last().first.toStdString());
            } else {
                first.AfterServerCommit = [&] {
                    if (++commits == 2)
                        throw Crash();
                };
                EXPECT_THROW(first.UploadLocalData(), Crash);
            }
        }
        for (platform::Database *db : {book, &till.db}) {
            if (db->InTransaction())
                db->Rollback();
        }
        if (c.relay) {
            relayed.Close();
            relayed.Open();
        }
        ASSERT_EQ(onServer().bills, 2) << "the second bill's COMMIT went through";
        answers.clear();

        TBillUpload second(*book, till.db, progress);
        second.LockAccountBook = [] { return true; };
        EXPECT_TRUE(second.UploadLocalData());

        EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{QStringLiteral("数据已成功提交！"), platform::MB_ICONINFORMATION}}));
        EXPECT_EQ(onServer().bills, 3);
        for (int serial = 1; serial <= 3; ++serial) {
            EXPECT_EQ(countRows(server(), QStringLiteral("PosComputerBillDetail"), QStringLiteral("bilLevelCode='%1'").arg(code(serial))), 2);
            EXPECT_EQ(billInCents(server(), code(serial)), (QList<qint64>{400, 400, 400})) << serial;
        }
        for (const char *table : {"PosComputerBill", "PosComputerBillDetail", "MoneyDetail"})
            EXPECT_EQ(countRows(till.db, QString::fromLatin1(table)), 0) << table;
    }
}

using posdatatest::putRegisterRows;
using posdatatest::registerRows;
using posdatatest::RegisterRows;

// A register's database restored from a backup taken before an upload, or copied to another
// till, sends what it holds again: each bill and each cash movement is booked once, known by
// the identity it was made with, and the register's copy goes.
TEST_P(UploadTest, ARestoredOrCopiedDatabaseBooksEachBillAndMovementOnce)
{
    for (const bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied to another till" : "restored from a backup");
        startOverWithThreeBills();
        local().execSQL(QStringLiteral("update PosComputerBill set BillUid = bilLevelCode || '-uid'"));
        addCash(50, 0, 1);
        addCash(0, 20, 2);
        addCash(50, 0, 1); // the same amount at the same minute is another movement
        const RegisterRows backup = registerRows(local());
        const Side before = together();
        ASSERT_TRUE(uploader()->UploadLocalData());
        ASSERT_EQ(onServer(), before);

        TillDatabase otherTill;
        platform::Database &again = copied ? otherTill.db : local();
        putRegisterRows(again, backup);
        answers.clear();
        TBillUpload second(server(), again, progress);
        second.LockAccountBook = [] { return true; };
        EXPECT_TRUE(second.UploadLocalData());

        EXPECT_EQ(onServer(), before);
        EXPECT_EQ(scalar(server(), QStringLiteral("select count(distinct CashUid) from TurnoverCash where Operator='张丽'")).toInt(), 3);
        EXPECT_EQ(second.billsFoundOnServer(), 3);
        EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{QStringLiteral("数据已成功提交！"), platform::MB_ICONINFORMATION}}));
        for (const char *table : {"PosComputerBill", "PosComputerBillDetail", "MoneyDetail", "TurnoverCash"})
            EXPECT_EQ(countRows(again, QString::fromLatin1(table)), 0) << table;
    }
}

// The answer to the cash stage's COMMIT is lost (the relay cuts the connection while the server
// commits): the movements stay here, and the next upload finds each on the server by its identity.
TEST_P(UploadTest, CashMovementsWhoseCommitAnswerIsLostAreBookedOnce)
{
    if (isSQLite())
        GTEST_SKIP() << "a SQLite book has no connection to cut";
    addBill(1);
    addCash(50, 0, 1);
    addCash(0, 20, 2);
    const Side before = together();
    const QString lastUid = scalar(local(), QStringLiteral("select CashUid from TurnoverCash where outcash = 20")).toString();
    ASSERT_FALSE(lastUid.isEmpty());

    const platform::Endpoint direct = server().endpoint();
    testsupport::CutProxy proxy(direct.host, direct.port);
    platform::Endpoint through = direct;
    through.port = proxy.port();
    platform::Database relayed;
    relayed.setEndpoint(through);
    relayed.setDatabaseName(QStringLiteral("RelayedBook"));
    relayed.Params().setValue(QStringLiteral("DATABASE NAME"), server().Params().Values(QStringLiteral("DATABASE NAME")));
    relayed.Open();
    // The COMMIT waits a second on the server once the last movement is in; the relay cuts the
    // connection meanwhile, and PostgreSQL finishes that COMMIT all the same.
    server().execSQL(QStringLiteral("create or replace function HoldCommitOfCash() returns trigger language plpgsql as $$ begin "
                                    "perform pg_sleep(1); return null; end $$"));
    server().execSQL(QStringLiteral("create constraint trigger HoldCommitOfCash after insert on TurnoverCash deferrable initially "
                                    "deferred for each row when (NEW.CashUid = '%1') execute function HoldCommitOfCash()")
                         .arg(lastUid));
    struct Undo
    {
        platform::Database &db;
        ~Undo()
        {
            db.execSQL(QStringLiteral("drop trigger if exists HoldCommitOfCash on TurnoverCash"));
            db.execSQL(QStringLiteral("drop function if exists HoldCommitOfCash()"));
        }
    } undo{server()};
    proxy.cutAfter(lastUid.toLatin1(), 300);
    {
        TBillUpload first(relayed, local(), progress);
        first.LockAccountBook = [] { return true; };
        EXPECT_FALSE(first.UploadLocalData());
    }
    ASSERT_TRUE(proxy.hasCut());
    for (platform::Database *db : {&relayed, &local()}) {
        if (db->InTransaction())
            db->Rollback();
    }
    QDeadlineTimer limit(30000);
    while (onServer().cash < 2 && !limit.hasExpired())
        QThread::msleep(50);
    ASSERT_EQ(onServer().cash, 2) << "the cash stage's COMMIT went through";
    EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash")), 2) << "kept here until the server's copy is known";
    relayed.Close();
    relayed.Open();
    answers.clear();

    TBillUpload second(relayed, local(), progress);
    second.LockAccountBook = [] { return true; };
    EXPECT_TRUE(second.UploadLocalData());

    EXPECT_EQ(onServer(), before);
    EXPECT_NEAR(onServer().cashIn, 50, 1e-9);
    EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash")), 0);
    EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{QStringLiteral("数据已成功提交！"), platform::MB_ICONINFORMATION}}));
}

// Movements of every age in one register database: made before movements carried an identity
// (two alike, as an older register could write them), made with one, and two the book holds
// already without one (sent by an older register, and by this register to a book that had no
// column yet). Put back again and again, and copied to another till, each is booked once; also
// when the book gains its column only after the first upload.
TEST_P(UploadTest, MovementsOfEveryAgeFromARestoredDatabaseAreBookedOnce)
{
    for (const bool columnLater : {false, true}) {
        SCOPED_TRACE(columnLater ? "the book gains its column after the first upload" : "the book keeps identities");
        startOverWithThreeBills();
        if (columnLater) {
            server().execSQL(QStringLiteral("drop index TurnoverCash_Uid"));
            server().execSQL(QStringLiteral("alter table TurnoverCash drop column CashUid"));
        }
        const auto at = [](int minute, int ms) { return QDateTime(QDate::currentDate(), QTime(8, minute, 0, ms)); };
        const QVariant none(QMetaType(QMetaType::Double));
        const auto cash = [&](platform::Database &db, int id, int minute, int ms, const QVariant &in, const QVariant &out, const QVariant &uid) {
            QString columns = QStringLiteral("id, InvoiceDate, incash, outcash, OperatorID, Operator");
            platform::BoundValues values = {{QStringLiteral("id"), id}, {QStringLiteral("t"), at(minute, ms)}, {QStringLiteral("i"), in},
                                            {QStringLiteral("o"), out}};
            if (posdata::carriesCashUid(db)) {
                columns += QStringLiteral(", CashUid");
                values.push_back({QStringLiteral("u"), uid});
            }
            db.execSQL(QStringLiteral("insert into TurnoverCash (%1) values (:id, :t, :i, :o, 1, '张丽'%2)")
                           .arg(columns, values.size() > 4 ? QStringLiteral(", :u") : QString()),
                       values);
        };
        const QVariant noUid(QMetaType(QMetaType::QString));
        cash(local(), 0, 1, 123, 40.0, none, noUid); // made before identities
        cash(local(), 0, 2, 0, 25.0, none, noUid); // twice alike
        cash(local(), 0, 2, 0, 25.0, none, noUid);
        cash(local(), 0, 3, 0, none, 20.0, posdata::newRecordUid()); // made with one
        cash(local(), 0, 4, 500, 30.0, none, posdata::newRecordUid()); // sent to a book without the column
        cash(server(), 900077, 4, 500, 30.0, none, noUid);
        cash(local(), 0, 5, 250, 15.0, none, noUid); // sent by an older register
        cash(server(), 900078, 5, 250, 15.0, none, noUid);
        const RegisterRows backup = registerRows(local());
        Side booked = together();
        booked.cash -= 2;
        booked.cashIn -= 45;
        const double out = 20;

        TillDatabase otherTill;
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            platform::Database &db = round == 3 ? otherTill.db : local();
            if (round > 0)
                putRegisterRows(db, backup);
            answers.clear();
            TBillUpload upload(server(), db, progress);
            upload.LockAccountBook = [] { return true; };
            EXPECT_TRUE(upload.UploadLocalData()) << qPrintable(posdatatest::boxTexts(answers).join(u'\n'));

            EXPECT_EQ(onServer(), booked);
            EXPECT_NEAR(scalar(server(), QStringLiteral("select coalesce(sum(outcash),0) from TurnoverCash where Operator='张丽'")).toDouble(),
                        out, 1e-9);
            EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{QStringLiteral("数据已成功提交！"), platform::MB_ICONINFORMATION}}));
            for (const char *table : {"PosComputerBill", "PosComputerBillDetail", "MoneyDetail", "TurnoverCash"})
                EXPECT_EQ(countRows(db, QString::fromLatin1(table)), 0) << table;
            if (round == 0 && columnLater) {
                EXPECT_TRUE(corelink::bringBookUpToDate(server()).failed.isEmpty());
                ASSERT_TRUE(posdata::carriesCashUid(server()));
            }
        }
    }
}

// How a release sent a movement made without an identity, as the book's copy shows it.
enum class SentBy {
    OlderRegister, // with none
    RandomAtUpload, // numbered at random as it was sent
    ThisRelease, // named by its values
};

// Movements made without an identity, sent by each release a shop's tills and backups may come
// from; the register's database, as a backup taken before the upload holds it, is then put back
// three times and copied to another till. The book holds each movement once, alike rows as many
// as they are, in every form a book keeps a time in. (A till left on the previous release whose
// upload was cut after the cash stage's COMMIT leaves the same behind as a backup.)
TEST_P(UploadTest, MovementsWithoutIdentityFromEveryReleaseAreBookedOnceWhateverTheirCopyCarries)
{
    const testsupport::TimeForms form;
    struct Producer
    {
        const char *what;
        SentBy sentBy;
        int alike;
        QString here; // the time's form in the register's database
        QString there; // and in the book
    };
    const Producer producers[] = {
        {"sent with none", SentBy::OlderRegister, 1, form.blank, form.blank},
        {"numbered at random", SentBy::RandomAtUpload, 1, form.blank, form.blank},
        {"named by its values", SentBy::ThisRelease, 1, form.blank, form.blank},
        {"an alike pair sent with none", SentBy::OlderRegister, 2, form.blank, form.blank},
        {"an alike pair numbered at random", SentBy::RandomAtUpload, 2, form.blank, form.blank},
        {"an alike pair named by its values", SentBy::ThisRelease, 2, form.blank, form.blank},
        {"a 'T' here, numbered at random", SentBy::RandomAtUpload, 1, form.t, form.blank},
        {"a 'T' without milliseconds here, sent with none", SentBy::OlderRegister, 1, form.tSeconds, form.blank},
        {"an alike pair with a 'T' in the book, numbered at random", SentBy::RandomAtUpload, 2, form.blank, form.t},
        {"a 'T' in the book, sent with none", SentBy::OlderRegister, 1, form.blank, form.tSeconds},
        {"no milliseconds in the book, named by its values", SentBy::ThisRelease, 1, form.blank, form.blankSeconds},
        {"a 'T' on both sides, named by its values", SentBy::ThisRelease, 2, form.t, form.t},
    };
    const QVariant none(QMetaType(QMetaType::Double));
    const QVariant noUid(QMetaType(QMetaType::QString));
    const double amount = 43.2157;
    for (const Producer &p : producers) {
        SCOPED_TRACE(p.what);
        local().execSQL(QStringLiteral("delete from TurnoverCash"));
        server().execSQL(QStringLiteral("delete from TurnoverCash where Operator='张丽'"));
        const bool seconds = !form.hasMilliseconds(p.here) || !form.hasMilliseconds(p.there);
        const QDateTime when(QDate::currentDate(), QTime(8, 1, 2, seconds ? 0 : 345));
        const auto cash = [&](platform::Database &db, int id, const QString &timeForm, const QVariant &uid) {
            db.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator, CashUid) "
                                      "values (:id, :t, :i, :o, 1, '张丽', :u)"),
                       {{QStringLiteral("id"), id}, {QStringLiteral("t"), testsupport::heldAs(db, when, timeForm)}, {QStringLiteral("i"), amount},
                        {QStringLiteral("o"), none}, {QStringLiteral("u"), uid}});
        };
        for (int i = 0; i < p.alike; ++i)
            cash(local(), 0, p.here, noUid);
        const RegisterRows backup = registerRows(local());

        if (p.sentBy == SentBy::ThisRelease) {
            ASSERT_TRUE(uploader()->UploadLocalData());
            server().execSQL(QStringLiteral("update TurnoverCash set InvoiceDate = :t where Operator='张丽'"),
                             {{QStringLiteral("t"), testsupport::heldAs(server(), when, p.there)}});
        } else {
            for (int i = 0; i < p.alike; ++i)
                cash(server(), 900100 + i, p.there, p.sentBy == SentBy::RandomAtUpload ? QVariant(posdata::newRecordUid()) : noUid);
            local().execSQL(QStringLiteral("delete from TurnoverCash"));
        }
        ASSERT_EQ(onServer().cash, p.alike);

        TillDatabase otherTill;
        for (int round = 1; round <= 4; ++round) {
            SCOPED_TRACE(round == 4 ? "copied to another till" : "put back");
            platform::Database &db = round == 4 ? otherTill.db : local();
            putRegisterRows(db, backup);
            answers.clear();
            TBillUpload upload(server(), db, progress);
            upload.LockAccountBook = [] { return true; };
            EXPECT_TRUE(upload.UploadLocalData()) << qPrintable(posdatatest::boxTexts(answers).join(u'\n'));
            EXPECT_EQ(boxes(answers), (QList<QPair<QString, unsigned>>{{QStringLiteral("数据已成功提交！"), platform::MB_ICONINFORMATION}}));
            EXPECT_EQ(onServer().cash, p.alike);
            EXPECT_NEAR(onServer().cashIn, p.alike * amount, 1e-9);
            EXPECT_EQ(countRows(db, QStringLiteral("TurnoverCash")), 0);
        }
    }
}

// A movement with an identity of its own is known by it; one without beside it, alike in every
// value, is another movement: it takes no copy whose identity the register's database holds.
TEST_P(UploadTest, AMovementWithoutIdentityIsNotTheCopyOfAnAlikeOneWithItsOwn)
{
    const QString own = posdata::newRecordUid();
    const QVariant noUid(QMetaType(QMetaType::QString));
    const QVariant none(QMetaType(QMetaType::Double));
    struct Case
    {
        const char *what;
        QList<QVariant> there; // the book's rows alike, by identity
    };
    const Case cases[] = {
        {"only the one with its own was sent", {own}},
        {"both were sent, the other numbered at random", {own, posdata::newRecordUid()}},
        {"both were sent, the other with none", {own, noUid}},
        {"neither was sent", {}},
        {"only the other was sent, numbered at random", {posdata::newRecordUid()}},
    };
    const QDateTime when(QDate::currentDate(), QTime(8, 5, 6, 789));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        local().execSQL(QStringLiteral("delete from TurnoverCash"));
        server().execSQL(QStringLiteral("delete from TurnoverCash where Operator='张丽'"));
        const auto cash = [&](platform::Database &db, int id, const QVariant &uid) {
            db.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator, CashUid) "
                                      "values (:id, :t, 12.5, :o, 1, '张丽', :u)"),
                       {{QStringLiteral("id"), id}, {QStringLiteral("t"), when}, {QStringLiteral("o"), none}, {QStringLiteral("u"), uid}});
        };
        cash(local(), 0, noUid);
        cash(local(), 0, own);
        for (int i = 0; i < c.there.size(); ++i)
            cash(server(), 900200 + i, c.there.at(i));
        answers.clear();
        EXPECT_TRUE(uploader()->UploadLocalData()) << qPrintable(posdatatest::boxTexts(answers).join(u'\n'));
        EXPECT_EQ(onServer().cash, 2);
        EXPECT_EQ(countRows(server(), QStringLiteral("TurnoverCash"), QStringLiteral("CashUid = '%1'").arg(own)), 1);
        EXPECT_EQ(countRows(local(), QStringLiteral("TurnoverCash")), 0);
    }
}

// The identity of a movement made without one follows from its cashier, time to the
// millisecond and amounts alone, so every copy gives the same; rows alike are told apart.
TEST(CashIdentity, AMovementWithoutOneGetsTheSameIdentityFromEveryCopy)
{
    using corelink::Currency;
    const QDateTime when(QDate(2024, 1, 15), QTime(9, 30, 15, 250));
    const posdata::CashMovement m{1, when, Currency::fromDouble(40), Currency(), {}};
    const QString uid = posdata::identityFromValues(m);
    EXPECT_EQ(uid.size(), 36) << "fits the identity column";
    EXPECT_EQ(posdata::identityFromValues(posdata::CashMovement{1, QDateTime(when.date(), when.time(), QTimeZone::utc()), m.in, m.out, {}}),
              uid)
        << "a reading, whatever zone it comes back in";
    struct Other
    {
        const char *what;
        posdata::CashMovement movement;
        int occurrence;
    };
    const Other others[] = {
        {"another cashier", {2, when, m.in, m.out, {}}, 1},
        {"another millisecond", {1, when.addMSecs(1), m.in, m.out, {}}, 1},
        {"out, not in", {1, when, Currency(), m.in, {}}, 1},
        {"a ten-thousandth more", {1, when, Currency::fromRaw(m.in.raw + 1), m.out, {}}, 1},
        {"the second alike", m, 2},
    };
    for (const Other &o : others)
        EXPECT_NE(posdata::identityFromValues(o.movement, o.occurrence), uid) << o.what;
}

INSTANTIATE_TEST_SUITE_P(Engines, UploadTest, testing::ValuesIn(dbtest::engines()), dbtest::engineName);

TEST(BillCodeCheck, OnlyTwentyCharactersEndingInASerialAreUsable)
{
    struct Case
    {
        const char *code;
        bool usable;
    } cases[] = {{"24011501001010010001", true}, {"2401150100101001000", false}, {"240115010010100100012", false},
                 {"2401150100101001000A", false}, {"ABCDEFGHIJKLMNOP9999", true}, {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(posdata::isUsableBillCode(QString::fromLatin1(c.code)), c.usable) << c.code;
}

} // namespace
