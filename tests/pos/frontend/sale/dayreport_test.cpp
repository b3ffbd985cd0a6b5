// The day report. Headless, on the demo book for every engine.
#include "extrastest.h"

#include "pos/data/billuid.h"
#include "pos/data/cashuid.h"

#include "platform/db/schemarunner.h"
#include "support/scratchbook.h"
#include "support/timeforms.h"
#include "tests/pos/data/previousupload.h"

#include <QSqlRecord>

using corelink::Currency;
using posfront::SaleController;

namespace {

using saletest::yuan;

class DayReport : public extrastest::Extras
{
};

TEST_P(DayReport, TheDayReportCountsSalesReturnsAndCashOfTheCashierToday)
{
    const QDate today = QDate::currentDate();
    auto bill = [&](platform::Database &db, const char *code, int tag, double amount, const QDate &day, int op = 1) {
        addBill(db, QString::fromLatin1(code), 1, 1, op, day, tag);
        db.execSQL(QStringLiteral("update PosComputerBill set amount = :a where bilLevelCode = :c"),
            { { QStringLiteral("a"), amount }, { QStringLiteral("c"), QString::fromLatin1(code) } });
    };
    auto pay = [](platform::Database &db, const char *code, int type, double amount) {
        db.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid) values (0, :c, 1, :a, :t)"),
            { { QStringLiteral("c"), QString::fromLatin1(code) }, { QStringLiteral("a"), amount }, { QStringLiteral("t"), type } });
    };
    bill(server(), "S1", 1, 70, today);
    pay(server(), "S1", 1, 50);
    pay(server(), "S1", 3, 20);
    bill(server(), "S2", 2, 10, today); // a return
    pay(server(), "S2", 1, 10);
    bill(server(), "S3", 1, 999, today.addDays(-1)); // yesterday
    bill(server(), "S4", 1, 999, today, 2); // another cashier
    bill(local(), "L1", 1, 10.1, today); // waiting for upload
    pay(local(), "L1", 2, 10.1);
    bill(local(), "L2", -1, 999, today); // hung
    auto cash = [](platform::Database &db, const QVariant &in, const QVariant &out, const QDateTime &when) {
        db.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator) values (0, :d, :i, :o, 1, 'x')"),
            { { QStringLiteral("d"), when }, { QStringLiteral("i"), in }, { QStringLiteral("o"), out } });
    };
    const QVariant none(QMetaType(QMetaType::Double));
    cash(server(), 200.0, none, QDateTime(today, QTime(9, 0)));
    cash(local(), none, 50.0, QDateTime(today, QTime(23, 59, 59)));
    cash(server(), 1000.0, none, QDateTime(today.addDays(1), QTime(0, 0)));

    const posfront::DayReport r = posfront::ComputeDayReport(&server(), &local(), 1, today);
    EXPECT_TRUE(r.errors.isEmpty()) << qPrintable(r.errors.join(QLatin1Char('\n')));
    const double expected[posfront::DayFigureCount] = { 70.1, 70.1, 40, 10.1, 20, 200, 50 };
    for (int f = 0; f < posfront::DayFigureCount; ++f) {
        ASSERT_TRUE(r.figures[f].has_value()) << f;
        EXPECT_EQ(*r.figures[f], yuan(expected[f])) << qPrintable(posfront::DayFigureCaption(f));
    }
    EXPECT_EQ(*r.toHandIn(), yuan(220.1));

    const posfront::DayReport empty = posfront::ComputeDayReport(&server(), &local(), 3, today);
    EXPECT_EQ(posfront::DayFigureText(empty.figures[posfront::dfSales]), QStringLiteral("0.00"));
}

// A record both books hold (sent, its local copy still here after a lost answer; a restored or
// copied register database) counts once in the day report and is listed once; a local bill under
// a code another till's bill holds on the server counts on both sides.
TEST_P(DayReport, ARecordBothBooksHoldCountsOnceInTheDayReportAndTheBillList)
{
    const QDate today = QDate::currentDate();
    const auto bill = [&](platform::Database &db, const QString &code, int till, double amount, const QVariant &uid) {
        addBill(db, code, till, 1, 1, today);
        db.execSQL(QStringLiteral("update PosComputerBill set amount = :a, BillUid = :u where bilLevelCode = :c"),
            { { QStringLiteral("a"), amount }, { QStringLiteral("u"), uid }, { QStringLiteral("c"), code } });
        db.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid) values (0, :c, 1, :a, 1)"),
            { { QStringLiteral("c"), code }, { QStringLiteral("a"), amount } });
    };
    const QVariant noUid(QMetaType(QMetaType::QString));
    const QString withUid = QStringLiteral("B0000000000000000001");
    const QString older = QStringLiteral("B0000000000000000002");
    const QString clash = QStringLiteral("B0000000000000000003");
    for (platform::Database *db : { &server(), &local() }) {
        bill(*db, withUid, 1, 14.80, QStringLiteral("bill-uid-1")); // the lost answer's bill
        bill(*db, older, 1, 3.50, noUid); // made before bills carried an identity
    }
    bill(server(), clash, 2, 3.50, noUid); // another till's bill
    bill(local(), clash, 1, 3.50, noUid);
    // A sale of its own: alike in till, time, amount and goods it would be the older bill renumbered.
    local().execSQL(QStringLiteral("update PosComputerBill set billtime = :t where bilLevelCode = :c"),
        { { QStringLiteral("t"), QDateTime(today, QTime(9, 16)) }, { QStringLiteral("c"), clash } });
    const QVariant none(QMetaType(QMetaType::Double));
    const auto cash = [&](platform::Database &db, int id, int second, const QVariant &in, const QVariant &out, const QVariant &uid) {
        db.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator, CashUid) "
                                  "values (:id, :d, :i, :o, 1, 'x', :u)"),
            { { QStringLiteral("id"), id }, { QStringLiteral("d"), QDateTime(today, QTime(10, 20, second, 456)) },
                { QStringLiteral("i"), in }, { QStringLiteral("o"), out }, { QStringLiteral("u"), uid } });
    };
    cash(server(), 0, 1, 50.0, none, QStringLiteral("cash-uid-1"));
    cash(local(), 0, 1, 50.0, none, QStringLiteral("cash-uid-1"));
    cash(server(), 900001, 2, 40.0, none, noUid); // sent by an older register
    cash(local(), 0, 2, 40.0, none, noUid);
    cash(local(), 0, 3, none, 5.0, QStringLiteral("cash-uid-2")); // here only

    const posfront::DayReport r = posfront::ComputeDayReport(&server(), &local(), 1, today);
    EXPECT_TRUE(r.errors.isEmpty()) << qPrintable(r.errors.join(QLatin1Char('\n')));
    const double expected[posfront::DayFigureCount] = { 25.30, 25.30, 25.30, 0, 0, 90, 5 };
    for (int f = 0; f < posfront::DayFigureCount; ++f) {
        ASSERT_TRUE(r.figures[f].has_value()) << f;
        EXPECT_EQ(*r.figures[f], yuan(expected[f])) << qPrintable(posfront::DayFigureCaption(f));
    }
    EXPECT_EQ(*r.toHandIn(), yuan(110.30));

    QStringList listed;
    for (const posfront::BillListRow &row : posfront::BillSearchRows(&server(), local(), 1))
        listed << row.code;
    EXPECT_EQ(listed, QStringList({ withUid, older, clash, clash }));

    // After the upload the server alone holds them, and the figures stay.
    posdata::TBillUpload upload(server(), local());
    upload.LockAccountBook = [] { return true; };
    upload.FilialeID = 1;
    upload.StoreID = 1;
    EXPECT_TRUE(upload.UploadLocalData()) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from PosComputerBill")), 0);
    const posfront::DayReport after = posfront::ComputeDayReport(&server(), &local(), 1, today);
    for (int f = 0; f < posfront::DayFigureCount; ++f)
        EXPECT_EQ(after.figures[f], r.figures[f]) << qPrintable(posfront::DayFigureCaption(f));
}

// A movement made without an identity whose copy the book holds counts once, however the release
// that sent it named that copy (with none, at random, by its values) and in whatever form either
// book keeps its time; rows alike in every value count one by one.
TEST_P(DayReport, AMovementWithoutIdentityCountsOnceWhateverItsCopyCarries)
{
    enum class Named { None, AtRandom, ByValues };
    const testsupport::TimeForms form;
    struct Case
    {
        const char *what;
        Named named;
        int here; // alike rows in the register's database
        int there; // and in the book
        QString hereForm;
        QString thereForm;
        int counted;
    };
    const Case cases[] = {
        { "sent with none", Named::None, 1, 1, form.blank, form.blank, 1 },
        { "numbered at random", Named::AtRandom, 1, 1, form.blank, form.blank, 1 },
        { "named by its values", Named::ByValues, 1, 1, form.blank, form.blank, 1 },
        { "an alike pair numbered at random", Named::AtRandom, 2, 2, form.blank, form.blank, 2 },
        { "one of an alike pair sent, at random", Named::AtRandom, 2, 1, form.blank, form.blank, 2 },
        { "a 'T' here, numbered at random", Named::AtRandom, 1, 1, form.t, form.blank, 1 },
        { "a 'T' in the book, sent with none", Named::None, 1, 1, form.blank, form.tSeconds, 1 },
        { "a 'T' on both sides, numbered at random", Named::AtRandom, 2, 2, form.t, form.t, 2 },
        { "a 'T' in the book, named by its values", Named::ByValues, 1, 1, form.blank, form.t, 1 },
    };
    const QVariant none(QMetaType(QMetaType::Double));
    const QVariant noUid(QMetaType(QMetaType::QString));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (platform::Database *db : { &server(), &local() })
            db->execSQL(QStringLiteral("delete from TurnoverCash"));
        const bool seconds = !form.hasMilliseconds(c.hereForm) || !form.hasMilliseconds(c.thereForm);
        const QDateTime when(QDate::currentDate(), QTime(11, 12, 13, seconds ? 0 : 456));
        const auto cash = [&](platform::Database &db, int id, const QString &timeForm, const QVariant &uid) {
            const QVariant at = testsupport::heldAs(db, when, timeForm);
            db.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, outcash, OperatorID, Operator, CashUid) "
                                      "values (:id, :d, 30.5, :o, 1, 'x', :u)"),
                { { QStringLiteral("id"), id }, { QStringLiteral("d"), at }, { QStringLiteral("o"), none }, { QStringLiteral("u"), uid } });
        };
        for (int i = 0; i < c.here; ++i)
            cash(local(), 0, c.hereForm, noUid);
        for (int i = 1; i <= c.there; ++i) {
            const posdata::CashMovement sent { 1, when, Currency::fromDouble(30.5), Currency(), {} };
            cash(server(), 900300 + i, c.thereForm,
                c.named == Named::None           ? noUid
                    : c.named == Named::AtRandom ? QVariant(posdata::newRecordUid())
                                                 : QVariant(posdata::identityFromValues(sent, i)));
        }
        const posfront::DayReport r = posfront::ComputeDayReport(&server(), &local(), 1, QDate::currentDate());
        EXPECT_TRUE(r.errors.isEmpty()) << qPrintable(r.errors.join(QLatin1Char('\n')));
        ASSERT_TRUE(r.figures[posfront::dfInCash].has_value());
        EXPECT_EQ(*r.figures[posfront::dfInCash], yuan(30.5 * c.counted));
    }
}

// What an upload did to the bills it sent, as it stopped.
enum class Outcome {
    Sent,
    Renumbered, // another till's bill held the second bill's code
    CutBeforeCommit, // the second bill's send, before the server's COMMIT
    CutAfterCommit, // its COMMIT went through, the answer did not
    RenumberedCutBefore,
    RenumberedCutAfter,
    // The release before this one renumbered the second bill in the register's book and sent it
    // without identity; then this release's upload, when that one left anything.
    PreviousRenumbered,
    PreviousRenumberedCutBefore, // the send under the new code never reached the server
    PreviousRenumberedCutAfter, // the server committed it; the local deletion was lost
    // The other till's bill under its first code was a hung one, recalled and removed from the
    // server before the book's older copies come back: the first code is free again.
    PreviousRenumberedCodeFreed,
    PreviousRenumberedCutAfterCodeFreed,
    // The last release sent the bills with the identity their values give with their codes, and
    // wrote it into the second bill before renumbering it.
    LastRenumbered,
    LastRenumberedCodeFreed,
};

// The register dies, or its connection drops, at a chosen point.
struct Cut
{
};

// Bills saved off line by every release a shop's tills may run, uploaded by this release or the
// one before with every outcome an upload may have; the register's book as it was before that upload is then put back three
// times and copied to another till, and uploaded each time. Every bill is booked once, under
// whatever code the upload gave it, and the day report counts it once, before each upload (both
// books holding it) and after. Another till's bill under one of their codes is another bill.
TEST_P(DayReport, EveryBillIsBookedAndCountedOnceWhateverCodeTheUploadGaveIt)
{
    const testsupport::TimeForms form;
    struct Producer
    {
        const char *what;
        bool ownUid;
        QString timeForm; // as the register's book keeps it
    };
    const Producer producers[] = {
        { "made with an identity of its own (this release and the one before)", true, form.blank },
        { "made before bills carried an identity", false, form.blank },
        { "made before bills carried an identity, a 'T' time without milliseconds", false, form.tSeconds },
    };
    const struct
    {
        const char *what;
        Outcome outcome;
    } outcomes[] = {
        { "sent", Outcome::Sent },
        { "renumbered", Outcome::Renumbered },
        { "cut before the COMMIT", Outcome::CutBeforeCommit },
        { "cut after the COMMIT", Outcome::CutAfterCommit },
        { "renumbered, cut before the COMMIT", Outcome::RenumberedCutBefore },
        { "renumbered, cut after the COMMIT", Outcome::RenumberedCutAfter },
        { "renumbered by the release before", Outcome::PreviousRenumbered },
        { "renumbered by the release before, cut before its send", Outcome::PreviousRenumberedCutBefore },
        { "renumbered by the release before, cut after the COMMIT", Outcome::PreviousRenumberedCutAfter },
        { "renumbered by the release before, its first code free again", Outcome::PreviousRenumberedCodeFreed },
        { "renumbered by the release before, cut after the COMMIT, its first code free again", Outcome::PreviousRenumberedCutAfterCodeFreed },
        { "renumbered by the last release, sent with identities from values and codes", Outcome::LastRenumbered },
        { "renumbered by the last release, its first code free again", Outcome::LastRenumberedCodeFreed },
    };
    const QDate today = QDate::currentDate();
    const auto code = [](int serial) { return QStringLiteral("2401150100101001%1").arg(serial, 4, 10, QLatin1Char('0')); };
    // Four decimals, the lines' prices each a half of it.
    const double amounts[] = { 12.3456, 7.0002, 101.1238 };
    const double clashAmount = 55.5;
    const QVariant noUid(QMetaType(QMetaType::QString));
    for (const Producer &p : producers) {
        for (const auto &o : outcomes) {
            SCOPED_TRACE(std::string(p.what) + ", " + o.what);
            answers.clear();
            for (platform::Database *db : { &server(), &local() })
                db->execSQL(QStringLiteral("delete from PosComputerBill"));
            const QDateTime when(today, QTime(10, 11, 12, form.hasMilliseconds(p.timeForm) ? 345 : 0));
            for (int i = 0; i < 3; ++i) {
                local().execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, "
                                               "billtime, OperatorID, classid, returntag, Discountount, amount, VIPID, BillUid) "
                                               "values (:c, 0, 1, 1, 1, :t, 1, 1, 1, 1, :a, 0, :u)"),
                    { { QStringLiteral("c"), code(i + 1) }, { QStringLiteral("t"), testsupport::heldAs(local(), when, p.timeForm) },
                        { QStringLiteral("a"), amounts[i] },
                        { QStringLiteral("u"), p.ownUid ? QVariant(posdata::newRecordUid()) : noUid } });
                for (int line = 1; line <= 2; ++line)
                    local().execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitID, "
                                                   "UnitQty, UnitPrice, amount, price, Discountount, BatchCode) "
                                                   "values (0, :c, :i, 1, 1, 1, :p, 1, :p, 1, null)"),
                        { { QStringLiteral("c"), code(i + 1) }, { QStringLiteral("i"), line }, { QStringLiteral("p"), amounts[i] / 2 } });
                local().execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid, card) "
                                               "values (0, :c, 1, :a, 1, '')"),
                    { { QStringLiteral("c"), code(i + 1) }, { QStringLiteral("a"), amounts[i] } });
            }
            const posdatatest::RegisterRows backup = posdatatest::registerRows(local());
            const bool codeFreed = o.outcome == Outcome::PreviousRenumberedCodeFreed
                || o.outcome == Outcome::PreviousRenumberedCutAfterCodeFreed || o.outcome == Outcome::LastRenumberedCodeFreed;
            const bool byLast = o.outcome == Outcome::LastRenumbered || o.outcome == Outcome::LastRenumberedCodeFreed;
            const bool byPrevious = o.outcome == Outcome::PreviousRenumbered || o.outcome == Outcome::PreviousRenumberedCutBefore
                || o.outcome == Outcome::PreviousRenumberedCutAfter || o.outcome == Outcome::PreviousRenumberedCodeFreed
                || o.outcome == Outcome::PreviousRenumberedCutAfterCodeFreed || byLast;
            const bool renumbered = byPrevious || o.outcome == Outcome::Renumbered || o.outcome == Outcome::RenumberedCutBefore
                || o.outcome == Outcome::RenumberedCutAfter;
            Currency expected = yuan(amounts[0]) + yuan(amounts[1]) + yuan(amounts[2]);
            if (renumbered) {
                // Another register with this till number sold under the second bill's code (or hung a
                // bill under it, which the day report leaves out).
                server().execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, billtime, OperatorID, "
                                                "classid, returntag, amount, BillUid) values (:c, 0, 1, :t, 1, 1, :r, :a, :u)"),
                    { { QStringLiteral("c"), code(2) }, { QStringLiteral("t"), QDateTime(today, QTime(9, 0)) },
                        { QStringLiteral("r"), codeFreed ? -1 : 1 }, { QStringLiteral("a"), clashAmount },
                        { QStringLiteral("u"), posdata::newRecordUid() } });
                server().execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid) values (0, :c, 1, :a, 1)"),
                    { { QStringLiteral("c"), code(2) }, { QStringLiteral("a"), clashAmount } });
                if (!codeFreed)
                    expected += yuan(clashAmount);
            }
            const auto upload = [&](platform::Database &book) {
                posdata::TBillUpload u(server(), book);
                u.LockAccountBook = [] { return true; };
                u.FilialeID = 1;
                u.StoreID = 1;
                return u;
            };
            // Each bill of ours on the server once at most, whatever its code (once when `uploaded`),
            // else waiting in `book`; and the day report's figures.
            const auto check = [&](platform::Database &book, const char *when, bool uploaded) {
                SCOPED_TRACE(when);
                for (const double a : amounts) {
                    const platform::BoundValues ofIt { { QStringLiteral("a"), a } };
                    const QString sql = QStringLiteral("select count(*) from PosComputerBill where abs(amount - :a) < 0.00001");
                    const int there = scalarInt(server(), sql, ofIt);
                    const int here = scalarInt(book, sql, ofIt);
                    EXPECT_EQ(there, uploaded ? 1 : std::min(there, 1)) << a;
                    EXPECT_GE(there + here, 1) << a;
                }
                const posfront::DayReport r = posfront::ComputeDayReport(&server(), &book, 1, today);
                EXPECT_TRUE(r.errors.isEmpty()) << qPrintable(r.errors.join(QLatin1Char('\n')));
                for (const posfront::DayFigure f : { posfront::dfSales, posfront::dfCash }) {
                    ASSERT_TRUE(r.figures[f].has_value());
                    EXPECT_EQ(*r.figures[f], expected) << qPrintable(posfront::DayFigureCaption(f));
                }
            };

            if (byPrevious) {
                const posdatatest::PreviousUploadCut cut = o.outcome == Outcome::PreviousRenumberedCutBefore
                    ? posdatatest::PreviousUploadCut::AfterRenumbering
                    : o.outcome == Outcome::PreviousRenumberedCutAfter || o.outcome == Outcome::PreviousRenumberedCutAfterCodeFreed
                    ? posdatatest::PreviousUploadCut::AfterCommit
                    : posdatatest::PreviousUploadCut::None;
                EXPECT_EQ(posdatatest::previousReleaseUpload(server(), local(), cut,
                              byLast ? posdatatest::PreviousBillUid::FromValuesWithCode : posdatatest::PreviousBillUid::None),
                    1);
                check(local(), "after the release before", cut == posdatatest::PreviousUploadCut::None);
                // Then the shop upgrades; this release sends what is left.
                posdata::TBillUpload again = upload(local());
                EXPECT_TRUE(again.UploadLocalData()) << boxes().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(boxes().filter(QStringLiteral("本单改用单号")).size(), 0);
                EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from PosComputerBill")), 0);
                check(local(), "uploaded", true);
                if (codeFreed) {
                    for (const char *table : { "MoneyDetail", "PosComputerBill" })
                        server().execSQL(QStringLiteral("delete from %1 where bilLevelCode = :c").arg(QLatin1String(table)),
                            { { QStringLiteral("c"), code(2) } });
                    ASSERT_EQ(scalarInt(server(), QStringLiteral("select count(*) from PosComputerBill where returntag < 0")), 0);
                    check(local(), "the hung bill under the first code removed", true);
                }
            } else {
                posdata::TBillUpload first = upload(local());
                int commits = 0;
                const bool before = o.outcome == Outcome::CutBeforeCommit || o.outcome == Outcome::RenumberedCutBefore;
                const bool after = o.outcome == Outcome::CutAfterCommit || o.outcome == Outcome::RenumberedCutAfter;
                // The second bill's send: after the first bill's, and once renumbered under its new code.
                const auto secondBillGoes = [&] {
                    return commits == 1 && (!renumbered || scalarInt(local(), QStringLiteral("select count(*) from PosComputerBill where bilLevelCode = :c"), { { QStringLiteral("c"), code(2) } }) == 0);
                };
                first.BeforeServerStatement = [&](int) {
                    if (before && secondBillGoes())
                        throw Cut();
                };
                first.AfterServerCommit = [&] {
                    if (after && secondBillGoes())
                        throw Cut();
                    ++commits;
                };
                if (before || after) {
                    EXPECT_THROW(first.UploadLocalData(), Cut);
                    for (platform::Database *db : { &server(), &local() })
                        if (db->InTransaction())
                            db->Rollback();
                    check(local(), "after the cut", false);
                    posdata::TBillUpload again = upload(local());
                    EXPECT_TRUE(again.UploadLocalData()) << boxes().join(QLatin1Char('|')).toStdString();
                } else {
                    EXPECT_TRUE(first.UploadLocalData()) << boxes().join(QLatin1Char('|')).toStdString();
                }
                EXPECT_EQ(boxes().filter(QStringLiteral("本单改用单号")).size(), renumbered ? 1 : 0);
                EXPECT_EQ(scalarInt(local(), QStringLiteral("select count(*) from PosComputerBill")), 0);
                check(local(), "uploaded", true);
            }

            testsupport::ScratchBook otherTill(GetParam(), QStringLiteral("OtherTill"), platform::SchemaRunner::defaultRoot(),
                QStringLiteral("tavorpos"));
            for (int round = 1; round <= 4; ++round) {
                SCOPED_TRACE(round == 4 ? "copied to another till" : "put back");
                platform::Database &book = round == 4 ? otherTill.db() : local();
                posdatatest::putRegisterRows(book, backup);
                check(book, "before its upload", true);
                answers.clear();
                posdata::TBillUpload u = upload(book);
                EXPECT_TRUE(u.UploadLocalData()) << boxes().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(boxes(), QStringList { QStringLiteral("数据已成功提交！") });
                EXPECT_EQ(scalarInt(book, QStringLiteral("select count(*) from PosComputerBill")), 0);
                check(book, "after its upload", true);
            }
            EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode in "
                                                         "(select bilLevelCode from PosComputerBill where ComputerNoid = 1)")),
                6);
            answers.clear();
        }
    }
}

TEST_P(DayReport, AFailedDayQueryIsReportedNotCountedAsZero)
{
    local().execSQL(QStringLiteral("drop table TurnoverCash"));
    const posfront::DayReport r = posfront::ComputeDayReport(&server(), &local(), 1, QDate::currentDate());
    EXPECT_EQ(r.errors.size(), 1);
    EXPECT_FALSE(r.figures[posfront::dfSales].has_value());
    EXPECT_FALSE(r.toHandIn().has_value());
    EXPECT_EQ(posfront::DayFigureText(r.figures[posfront::dfCash]), QStringLiteral("读取失败"));
}

TEST_P(DayReport, TheDayReportNeedsTheSupervisorAndTheServer)
{
    key(posfront::fnTodaySales);
    EXPECT_EQ(windows.dayReports, 1);
    posdata::bOnline = false;
    key(posfront::fnTodaySales);
    EXPECT_EQ(boxes().last(), QStringLiteral("在单机模式下无法统计销售情况！"));
    EXPECT_EQ(windows.dayReports, 1);
}

TAVOR_ENGINE_TEST_SUITE(DayReport);

} // namespace
