// The sale window acts on what the cashier sees: the highlighted line, a cleared bill, the last
// bill code of a shift, the change box, the settings after a read error, and a save whose
// server answer was lost. Driven with keys and mouse clicks on the real window.
#include "tests/pos/frontend/sale/exactprices.h"
#include "tests/pos/frontend/sale/saletest.h"

#include "pos/frontend/app/demobasket.h"
#include "pos/frontend/devices/ticketprinting.h"
#include "pos/frontend/forms/tcash_frm.h"
#include "pos/frontend/forms/tmainfrm.h"
#include "pos/frontend/forms/tsearchbill_frm.h"
#include "pos/frontend/forms/tsethotkey_frm.h"
#include "pos/frontend/forms/tselvipfrm.h"
#include "pos/frontend/forms/tsetsystem_frm.h"
#include "pos/frontend/sale/dayreport.h"
#include "pos/frontend/sale/registersettings.h"

#include "pos/data/billcode.h"
#include "pos/data/billupload.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/tscharedit.h"
#include "platform/db/engineerror.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/db/transactionstate.h"
#include "platform/devices/devicesettings.h"
#include "platform/text/gbk.h"
#include "platform/settings/inifile.h"
#include "platform/settings/paths.h"
#include "platform/settings/registry.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/messagebox.h"
#include "support/cutproxy.h"
#include "support/figurereader.h"
#include "support/throwawaycluster.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <future>
#include <memory>

namespace {

using corelink::Currency;

Currency money(double v)
{
    return Currency::fromDouble(v);
}

class SaleWindowTest : public saletest::SaleRegister
{
protected:
    void SetUp() override
    {
        SaleRegister::SetUp();
        if (HasFatalFailure())
            return;
        answers.setAutoConfirm(true);
        posdata::bOnline = true;
        logInAs(QStringLiteral("001"));
    }

    // The window after the login, as the program opens it: shown, its bills numbered through it.
    void open(posfront::TMainfrm &window)
    {
        window.attach(&module(), nullptr);
        window.LoadPrintSettings();
        window.FinishStartUp();
        window.askBeforeClosing = false;
        posfront::SaleController &c = window.controller();
        // The share lock is the lock store's business; here it is always free.
        c.store.lockAccountBook = [] { return true; };
        c.store.pause = [this](int ms) { pauses << ms; };
        c.useCustomerDisplay = false;
        cashierHost.onNewBill = [&c] { c.NewBill(); };
        window.resize(1024, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    // The window opened on a bill of 1,234,567.89: ten of the ice tea at 123,456.789.
    void openOnALargeBill(posfront::TMainfrm &window)
    {
        for (platform::Database *db : { &server(), &module().DBLocal })
            db->execSQL(QStringLiteral("update CommodityUnit set SPrice = 123456.789 where UnitID = 3"));
        open(window);
        type(window, QStringLiteral("10"), Qt::Key_Asterisk, Qt::KeypadModifier);
        scan(window, QStringLiteral("20002"));
        ASSERT_EQ(window.controller().bill.dAmountDue, money(1234567.89)) << boxes().join(QLatin1Char('|')).toStdString();
    }

    // The card dialog a pay key opens is answered with card `code`.
    void answerCardDialogWith(const QString &code)
    {
        host.onDialog = [code](QDialog &dialog) {
            if (auto *card = qobject_cast<posfront::TSelVipFrm *>(&dialog)) {
                card->edtCardNO->setText(code);
                card->BitBtn2Click();
            }
            return dialog.result();
        };
    }

    static void press(QWidget *target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(target, &up);
    }
    // Typed into the input line, then the key.
    static void type(posfront::TMainfrm &w, const QString &text, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        w.input_sale->setText(text);
        press(w.input_sale, key, mods);
    }
    static void scan(posfront::TMainfrm &w, const QString &code) { type(w, code, Qt::Key_Return); }
    // The shipped keys: "+" takes cash, "-" clears the bill, Del deletes the line.
    static void cash(posfront::TMainfrm &w, const QString &amount = QString())
    {
        type(w, amount, Qt::Key_Plus, Qt::KeypadModifier);
    }
    static void click(posfront::TMainfrm &w, QPoint at)
    {
        QWidget *vp = w.Sales_Grid->viewport();
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at);
    }
    static QPoint cell(posfront::TMainfrm &w, int dataCol, int row)
    {
        widgets::TFlatDBGrid *g = w.Sales_Grid;
        return g->CellRect(g->DataToRawColumn(dataCol), row + g->TitleOffset()).center();
    }
    // The codes in the order the grid shows them.
    static QStringList shownCodes(posfront::TMainfrm &w)
    {
        QStringList codes;
        platform::Table &t = *w.Table_FlatDBGrid;
        const int at = t.RecNo();
        for (t.First(); !t.Eof(); t.Next())
            codes << t.FieldByName(QStringLiteral("CODE"))->AsString();
        if (at > 0)
            t.setRecNo(at);
        return codes;
    }
    // A click on the row that shows this code; the grid's cursor then stands on it.
    static void highlight(posfront::TMainfrm &w, const QString &code)
    {
        const qsizetype row = shownCodes(w).indexOf(code);
        ASSERT_GE(row, 0) << code.toStdString();
        click(w, cell(w, 2, int(row)));
        ASSERT_EQ(w.Table_FlatDBGrid->FieldByName(QStringLiteral("CODE"))->AsString(), code);
    }
    static QStringList billCodes(const posfront::OpenBill &b)
    {
        QStringList codes;
        for (const posfront::SaleLine &l : b.lines)
            codes << l.CODE;
        return codes;
    }
    // Whole cents as the amount boxes show them: "%8.2f", worked out without the code's formatting.
    static QString cents8(qint64 cents)
    {
        return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')).rightJustified(8, QLatin1Char(' '));
    }
    int count(platform::Database &db, const QString &sql, const QString &code)
    {
        return scalarInt(db, sql, { { QStringLiteral("c"), code } });
    }
    int bills(platform::Database &db, const QString &code)
    {
        return count(db, QStringLiteral("select count(*) from PosComputerBill where bilLevelCode = :c"), code);
    }
    QStringList errors() const
    {
        QStringList shown;
        for (const platform::DialogRequest &r : answers.calls())
            if (r.kind == platform::DialogKind::MessageBox && r.text.contains(QLatin1String("violation"), Qt::CaseInsensitive))
                shown << r.text;
        return shown;
    }

    // Line print mode, the printer port a file in `dir`: its path.
    static QString printLinesTo(const QTemporaryDir &dir)
    {
        const QString port = dir.filePath(QStringLiteral("printer"));
        QFile f(port);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        platform::setPortMap({ { QStringLiteral("LPT1"), port } });
        platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
        reg.OpenKey(posfront::SystemSetKey(), true);
        reg.WriteString(QStringLiteral("打印方式"), QStringLiteral("1"));
        reg.WriteString(QStringLiteral("PrintLinkPort"), QStringLiteral("LPT1"));
        return port;
    }

    // The cashier takes the first hung bill of the list.
    static int takeFirstHungBill(QDialog &dialog)
    {
        if (auto *list = qobject_cast<posfront::TSearchBill_Frm *>(&dialog)) {
            list->FlatDBGrid1->setCurrentCell(0, 0);
            press(list->FlatDBGrid1, Qt::Key_Return);
        }
        return dialog.result();
    }
    // How the goods of commodity 2 (unit 3, "20002") come under a rate.
    enum By { Member, WholeBill, SingleItem, Reduction };
    // The rate for the next line: a member's card of a class at it, the rate typed for the whole
    // bill or the next line, or a reduction row of the commodity by the rate alone (`price` the
    // list price it is written with).
    void giveRate(posfront::TMainfrm &window, By by, const exactprices::TypedRate &rate, const char *card, const char *price)
    {
        switch (by) {
        case Member:
            answerCardDialogWith(QString::fromLatin1(card));
            QTest::keyClick(window.input_sale, Qt::Key_R, Qt::ControlModifier); // 会员卡
            break;
        case WholeBill:
            window.input_sale->setText(QString::fromLatin1(rate.text));
            QTest::keyClick(window.input_sale, Qt::Key_F, Qt::ControlModifier); // 全单折扣
            break;
        case SingleItem:
            window.input_sale->setText(QString::fromLatin1(rate.text));
            QTest::keyClick(window.input_sale, Qt::Key_G, Qt::ControlModifier); // 单品 折扣
            break;
        case Reduction:
            server().execSQL(QStringLiteral("insert into CommodityDiscountountDetail (CommodityDiscountOuntID, ITEMNO, CommodityID, "
                                            "UnitID, UnitPrice, Rate, UseFlag, SPRice) values (1, 90, 2, 3, 0, %1, 1, %2)")
                                 .arg(exactprices::factorText(rate), QLatin1String(price)));
            break;
        }
    }

    QList<int> pauses;
};

// Two lines, the code title clicked twice (descending), the first row highlighted and deleted.
TEST_P(SaleWindowTest, ATitleClickLeavesTheLinesInOrderAndDeleteTakesTheHighlightedOne)
{
    posfront::TMainfrm window;
    open(window);
    scan(window, QStringLiteral("20002")); // 冰红茶 3.00
    scan(window, QStringLiteral("30003")); // 牙膏 11.80
    ASSERT_EQ(billCodes(window.controller().bill), (QStringList { QStringLiteral("20002"), QStringLiteral("30003") }));

    click(window, cell(window, 1, -1)); // "货品编码"
    click(window, cell(window, 1, -1));
    // The working table keeps its order and the title its caption.
    EXPECT_EQ(window.Table_FlatDBGrid->Sort(), QString());
    EXPECT_EQ(shownCodes(window), (QStringList { QStringLiteral("20002"), QStringLiteral("30003") }));
    EXPECT_EQ(window.Sales_Grid->Columns().GetColumn(1)->Title()->Caption(), QStringLiteral("货品编码"));

    highlight(window, QStringLiteral("30003"));
    press(window.input_sale, Qt::Key_Delete);
    const posfront::OpenBill &b = window.controller().bill;
    EXPECT_EQ(billCodes(b), QStringList { QStringLiteral("20002") });
    EXPECT_EQ(b.dAmountDue, money(3));
    EXPECT_EQ(shownCodes(window), QStringList { QStringLiteral("20002") });
}

// Whatever order the grid shows, the highlighted line is the one changed or deleted.
TEST_P(SaleWindowTest, TheHighlightedLineIsFoundByItsKeyInAnyOrderOfTheGrid)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    posfront::TMainfrm window;
    open(window);
    scan(window, QStringLiteral("20002")); // 3.00
    scan(window, QStringLiteral("30003")); // 11.80
    scan(window, QStringLiteral("6973112000104")); // 20001, 2.00 by bar code
    window.Table_FlatDBGrid->setSort(QStringLiteral("CODE DESC"));
    ASSERT_EQ(shownCodes(window),
        (QStringList { QStringLiteral("30003"), QStringLiteral("20002"), QStringLiteral("20001") }));

    // The arrow keys of the input line move the grid's cursor: up from the last row to 20002.
    window.Table_FlatDBGrid->Last();
    press(window.input_sale, Qt::Key_Up);
    ASSERT_EQ(window.Table_FlatDBGrid->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("20002"));
    answers.answerText(QStringLiteral("2.5"));
    QTest::keyClick(window.input_sale, Qt::Key_K, Qt::ControlModifier); // 单价优惠
    posfront::OpenBill &b = window.controller().bill;
    ASSERT_EQ(b.lines.size(), 3u);
    EXPECT_DOUBLE_EQ(b.lines[0].UNITPRICE, 2.5);
    EXPECT_DOUBLE_EQ(b.lines[1].UNITPRICE, 11.8);
    EXPECT_DOUBLE_EQ(b.lines[2].UNITPRICE, 2);
    EXPECT_EQ(b.dAmountDue, money(16.3));

    highlight(window, QStringLiteral("30003"));
    press(window.input_sale, Qt::Key_Delete);
    EXPECT_EQ(billCodes(b), (QStringList { QStringLiteral("20002"), QStringLiteral("20001") }));
    EXPECT_EQ(b.dAmountDue, money(4.5));
}

// 全部删除, Yes, then No to the refund: the goods go, the money stays for the next goods.
TEST_P(SaleWindowTest, AClearedBillKeepsOnlyItsMoneyAndTheNextGoodsAreSavedAlone)
{
    posfront::TMainfrm window;
    open(window);
    const QString code = posdata::asBillCode;
    scan(window, QStringLiteral("30003")); // 11.80
    cash(window, QStringLiteral("5"));
    ASSERT_EQ(window.controller().bill.payments.size(), 1u);

    answers.answerButton(platform::IDYES).answerButton(platform::IDNO);
    press(window.input_sale, Qt::Key_Minus, Qt::KeypadModifier);
    const posfront::OpenBill &b = window.controller().bill;
    EXPECT_TRUE(b.lines.empty());
    EXPECT_TRUE(shownCodes(window).isEmpty());
    EXPECT_EQ(b.payments.size(), 1u);
    EXPECT_EQ(window.Edit_demand_cash->text().trimmed(), QStringLiteral("0.00"));

    scan(window, QStringLiteral("30004")); // 洗发水 36.50
    EXPECT_EQ(shownCodes(window), QStringList { QStringLiteral("30004") });
    cash(window); // the rest: 31.50
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(bills(server(), code), 1);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c"), code), 1);
    EXPECT_EQ(count(server(),
                  QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c and Commodityid = 21 and itemno = 1"),
                  code),
        1);
    QSqlQuery sums = server().run(QStringLiteral("select (select sum(amount) from MoneyDetail where bilLevelCode = :c), "
                                                 "(select amount from PosComputerBill where bilLevelCode = :c)"),
        { { QStringLiteral("c"), code }, { QStringLiteral("c"), code } });
    ASSERT_TRUE(sums.next());
    EXPECT_NEAR(sums.value(0).toDouble(), 36.5, 1e-9);
    EXPECT_NEAR(sums.value(1).toDouble(), 36.5, 1e-9);
    EXPECT_FALSE(window.controller().bill.hasLines());
}

// Money kept at the till after 全部删除 (No to the refund) stays with the bill: every action that
// would replace or abandon it is refused with one message, before any of its own dialogs, and the
// money still pays the next goods. Each action gets what it needs to go through on the old rule:
// a hung bill to recall, a saved bill to look up, a supervisor who grants.
TEST_P(SaleWindowTest, MoneyKeptAtTheTillIsNeverDroppedByAnotherAction)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    QStringList dialogs;
    host.onDialog = [&dialogs](QDialog &dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        if (auto *list = qobject_cast<posfront::TSearchBill_Frm *>(&dialog)) {
            list->FlatDBGrid1->setCurrentCell(0, 0);
            press(list->FlatDBGrid1, Qt::Key_Return);
        }
        return dialog.result();
    };
    posfront::TMainfrm window;
    open(window);
    posfront::SaleController &c = window.controller();
    const QString saved = posdata::asBillCode;
    scan(window, QStringLiteral("20002")); // 3.00
    cash(window, QStringLiteral("3"));
    ASSERT_EQ(bills(server(), saved), 1);
    scan(window, QStringLiteral("30003")); // 11.80, hung
    answers.answerButton(platform::IDYES);
    press(window.input_sale, Qt::Key_F6);
    ASSERT_FALSE(c.bill.hasLines());

    const QString kept = posdata::asBillCode;
    scan(window, QStringLiteral("30004")); // 36.50
    cash(window, QStringLiteral("5"));
    answers.answerButton(platform::IDYES).answerButton(platform::IDNO);
    press(window.input_sale, Qt::Key_Minus, Qt::KeypadModifier);
    ASSERT_EQ(c.bill.payments.size(), 1u);
    ASSERT_FALSE(c.bill.hasLines());

    QAction *testState = nullptr;
    for (QAction *a : window.findChildren<QAction *>())
        if (a->text() == QStringLiteral("测试商品"))
            testState = a;
    ASSERT_TRUE(testState);
    window.askBeforeClosing = true;
    const QString refusal = QStringLiteral("本单已收款 5.00 元，请先结账，或清空本单并退还已收金额！");
    const struct
    {
        const char *action;
        std::function<void()> run;
    } actions[] = {
        { "F7 recall", [&] { press(window.input_sale, Qt::Key_F7); } },
        { "F8 look-up", [&] {
             answers.answerText(saved).answerButton(platform::IDNO);
             press(window.input_sale, Qt::Key_F8);
         } },
        { "F9 return", [&] { press(window.input_sale, Qt::Key_F9); } },
        { "F10 change of cashier", [&] { press(window.input_sale, Qt::Key_F10); } },
        { "test state", [&] { testState->trigger(); } },
        { "Esc", [&] { press(window.input_sale, Qt::Key_Escape); } },
        { "closing the window", [&] {
             answers.answerButton(platform::IDNO).answerButton(platform::IDYES); // keep the hung bill; quit
             window.close();
         } },
    };
    for (const auto &a : actions) {
        SCOPED_TRACE(a.action);
        answers.clear();
        dialogs.clear();
        supervisor.asked = 0;
        a.run();
        EXPECT_EQ(boxes().filter(refusal).size(), 1) << boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(c.bill.payments.size(), 1u);
        EXPECT_EQ(c.bill.dPaid, money(5));
        EXPECT_FALSE(c.bill.hasLines());
        EXPECT_EQ(c.bill.iSaleState, posfront::ssSale);
        EXPECT_EQ(posdata::asBillCode, kept);
        EXPECT_EQ(supervisor.asked, 0);
        EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(window.isVisible());
    }
    window.askBeforeClosing = false;

    // The kept money pays the next goods: 3.00 due, 5.00 paid, 2.00 back.
    answers.clear();
    scan(window, QStringLiteral("20002"));
    cash(window);
    ASSERT_EQ(bills(server(), kept), 1) << boxes().join(QLatin1Char('|')).toStdString();
    QSqlQuery sums = server().run(QStringLiteral("select (select sum(amount) from MoneyDetail where bilLevelCode = :c), "
                                                 "(select amount from PosComputerBill where bilLevelCode = :c)"),
        { { QStringLiteral("c"), kept }, { QStringLiteral("c"), kept } });
    ASSERT_TRUE(sums.next());
    EXPECT_NEAR(sums.value(0).toDouble(), 3, 1e-9);
    EXPECT_NEAR(sums.value(1).toDouble(), 3, 1e-9);
    EXPECT_TRUE(c.bill.payments.empty());
}

// The drawer total lives in the settings; when its write fails after the bill was saved, the
// cashier is told, the sale still ends (ticket, next bill), and the figure is written when the
// window closes: the drawer total then holds that sale's cash.
TEST_P(SaleWindowTest, ADrawerTotalThatCouldNotBeWrittenIsWrittenLater)
{
    posfront::TMainfrm window;
    open(window);
    posfront::SaleController &c = window.controller();
    const Currency before = c.dSumMoney;
    const auto stored = [] {
        platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
        reg.OpenKey(posfront::SystemSetKey(), false);
        return Currency::tryFromDecimal(reg.ReadString(QStringLiteral("sum_money")));
    };
    ASSERT_EQ(stored(), before);

    // The settings file becomes unwritable, even for root: a folder stands where it was.
    const QString hive = platform::settingsRoot() + QStringLiteral("/machine.reg");
    ASSERT_TRUE(QFile::rename(hive, hive + QStringLiteral(".away")));
    ASSERT_TRUE(QDir().mkdir(hive));
    const QString code = posdata::asBillCode;
    scan(window, QStringLiteral("30003")); // 11.80
    cash(window, QStringLiteral("20"));
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_FALSE(c.bill.hasLines()) << "the sale ends: the next bill is open";
    EXPECT_TRUE(c.bill.payments.empty());
    EXPECT_NE(posdata::asBillCode, code);
    EXPECT_EQ(c.dSumMoney, before + money(11.8));
    EXPECT_EQ(boxes().filter(QStringLiteral("钱箱金额 ") + posfront::FormatMoney(before + money(11.8))).size(), 1)
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(c.drawerTotalUnsaved);

    ASSERT_TRUE(QDir().rmdir(hive));
    ASSERT_TRUE(QFile::rename(hive + QStringLiteral(".away"), hive));
    window.close();
    EXPECT_EQ(stored(), before + money(11.8));
}

// A key name belongs to one key and one function: the hot-key dialog refuses to give the
// cash key's function the name "Del", whether by renaming its key or by naming a new key so,
// and at the till Delete still deletes the line and nothing is paid or saved.
TEST_P(SaleWindowTest, TheHotKeyDialogRefusesANameAnotherKeyHas)
{
    const struct
    {
        const char *what;
        int key;
        Qt::KeyboardModifiers mods;
    } ways[] = { { "Alt+N renames the key", Qt::Key_N, Qt::AltModifier }, { "a new key named", Qt::Key_F13, Qt::NoModifier } };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        posfront::TMainfrm window;
        open(window);
        const QString code = posdata::asBillCode;
        int dialogs = 0;
        host.onDialog = [&](QDialog &dialog) {
            auto *keys = qobject_cast<posfront::TSetHotKey_Frm *>(&dialog);
            if (!keys)
                return int(QDialog::Rejected);
            ++dialogs;
            const QList<QTableWidgetItem *> cashRow = keys->Sdbsetkey->findItems(QStringLiteral("现金收款"), Qt::MatchExactly);
            if (cashRow.size() != 1)
                return int(QDialog::Rejected);
            const int row = cashRow.front()->row();
            keys->Sdbsetkey->selectRow(row);
            answers.answerText(QStringLiteral("Del"));
            press(keys->Sdbsetkey, way.key, way.mods);
            EXPECT_EQ(keys->Sdbsetkey->item(row, 1)->text(), QStringLiteral("+"));
            dialog.reject(); // Esc: the closing check
            return dialog.result();
        };
        answers.clear();
        type(window, QStringLiteral("1"), Qt::Key_Escape);
        ASSERT_EQ(dialogs, 1);
        EXPECT_TRUE(boxes().contains(QStringLiteral("按键名称“Del”已被其他按键或功能使用，请换一个名称！")))
            << boxes().join(QLatin1Char('|')).toStdString();
        host.onDialog = {};
        EXPECT_EQ(count(module().DBLocal, QStringLiteral("select count(*) from keysets where keyname = :c"), QStringLiteral("Del")), 1);
        EXPECT_EQ(count(module().DBLocal, QStringLiteral("select count(*) from KEYSETTING where KEYDEF = :c"), QStringLiteral("Del")), 1);

        scan(window, QStringLiteral("20002"));
        scan(window, QStringLiteral("30003"));
        press(window.input_sale, Qt::Key_Delete);
        const posfront::OpenBill &b = window.controller().bill;
        EXPECT_EQ(billCodes(b), QStringList { QStringLiteral("20002") });
        EXPECT_TRUE(b.payments.empty());
        EXPECT_EQ(bills(server(), code), 0);
    }
}

// Two functions that share a key name (a key table edited outside the dialog): the key runs
// neither, whatever order the engine returns the rows in.
TEST_P(SaleWindowTest, AKeyNameTwoFunctionsShareRunsNeither)
{
    posfront::TMainfrm window;
    open(window);
    const QString code = posdata::asBillCode;
    module().DBLocal.execSQL(QStringLiteral("update KEYSETTING set KEYDEF = 'Del' where FUNCTIONID = 11"));
    scan(window, QStringLiteral("20002"));
    press(window.input_sale, Qt::Key_Delete);
    const posfront::OpenBill &b = window.controller().bill;
    EXPECT_TRUE(b.payments.empty());
    EXPECT_EQ(bills(server(), code), 0);
    EXPECT_EQ(bills(module().DBLocal, code), 0);
    EXPECT_TRUE(b.hasLines());
}

// More money taken than the goods now come to (the goods changed after the payment): the pay
// key takes no new money, the cash window gives the difference back, and the bill is saved at
// the goods' sum with the cash that stays in the drawer.
TEST_P(SaleWindowTest, MoneyPaidBeyondWhatIsDueIsGivenBackByThePayKey)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    const struct
    {
        const char *what;
        std::function<void(posfront::TMainfrm &)> cheaper;
        double due;
    } cases[] = {
        { "cleared, money kept, cheaper goods",
            [this](posfront::TMainfrm &w) {
                answers.answerButton(platform::IDYES).answerButton(platform::IDNO);
                press(w.input_sale, Qt::Key_Minus, Qt::KeypadModifier); // 全部删除
                scan(w, QStringLiteral("20002")); // 冰红茶 3.00
            },
            3 },
        { "price of the line cut",
            [this](posfront::TMainfrm &w) {
                answers.answerText(QStringLiteral("2.5"));
                QTest::keyClick(w.input_sale, Qt::Key_K, Qt::ControlModifier); // 单价优惠
            },
            2.5 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        posfront::TMainfrm window;
        open(window);
        const QString code = posdata::asBillCode;
        QStringList change;
        host.onDialog = [&change](QDialog &dialog) {
            if (auto *cashWindow = qobject_cast<posfront::TCash_Frm *>(&dialog))
                change << cashWindow->Cash_Frm_back_cash->text();
            return int(QDialog::Accepted);
        };
        scan(window, QStringLiteral("30003")); // 牙膏 11.80
        cash(window, QStringLiteral("5"));
        c.cheaper(window);
        const posfront::OpenBill &b = window.controller().bill;
        ASSERT_TRUE(b.hasLines());
        ASSERT_EQ(b.dAmountDue, money(c.due));
        const QString owed = posfront::FormatMoney(money(5 - c.due), 8);
        EXPECT_EQ(window.Edit_back_cash->text(), owed);

        change.clear();
        cash(window);
        EXPECT_EQ(change, QStringList { owed });
        EXPECT_FALSE(b.hasLines());
        ASSERT_EQ(bills(server(), code), 1);
        QSqlQuery rows = server().run(
            QStringLiteral("select H.amount, M.amount, M.Paytypeid from PosComputerBill H join MoneyDetail M "
                           "on M.bilLevelCode = H.bilLevelCode where H.bilLevelCode = :c"),
            { { QStringLiteral("c"), code } });
        ASSERT_TRUE(rows.next());
        EXPECT_NEAR(rows.value(0).toDouble(), c.due, 1e-9);
        EXPECT_NEAR(rows.value(1).toDouble(), c.due, 1e-9);
        EXPECT_EQ(rows.value(2).toInt(), int(posfront::ptCash));
        EXPECT_FALSE(rows.next());
        host.onDialog = {};
    }
}

// The 9999th bill of a shift, the change of cashier declined: that bill is saved and closed,
// and nothing more is sold, hung or paid under no code.
TEST_P(SaleWindowTest, AfterTheLastSerialOfAShiftNothingIsSoldWithoutAChangeOfCashier)
{
    posfront::TMainfrm window;
    open(window);
    posdata::iBillSerial = posdata::MaxBillSerial - 1;
    ASSERT_TRUE(posdata::NextBillCode());
    const QString last = posdata::asBillCode;
    ASSERT_TRUE(last.endsWith(QLatin1String("9999")));
    scan(window, QStringLiteral("20002"));
    cash(window, QStringLiteral("5"));

    EXPECT_EQ(bills(server(), last), 1);
    EXPECT_TRUE(boxes().contains(QStringLiteral("本班本收银员收银单数已超出限额,请更换班次或收银员")));
    const posfront::OpenBill &b = window.controller().bill;
    EXPECT_FALSE(b.hasLines());
    EXPECT_TRUE(b.payments.empty());
    EXPECT_TRUE(shownCodes(window).isEmpty());
    EXPECT_EQ(window.Label_dh->text(), QString());

    const QString refusal = QStringLiteral("没有可用的单号，请更换班次或收银员后再收银！");
    const struct
    {
        const char *what;
        QString typed;
        int key;
        Qt::KeyboardModifiers mods;
        QString box;
    } tries[] = { { "sale", QStringLiteral("20002"), Qt::Key_Return, Qt::NoModifier, refusal },
        { "cash", QStringLiteral("5"), Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("收款金额不能为0!") },
        { "hang", QString(), Qt::Key_F6, Qt::NoModifier, refusal },
        { "recall", QString(), Qt::Key_F7, Qt::NoModifier, refusal } };
    for (const auto &t : tries) {
        answers.clear();
        type(window, t.typed, t.key, t.mods);
        EXPECT_EQ(boxes(), QStringList { t.box }) << t.what;
        EXPECT_FALSE(b.hasLines()) << t.what;
        EXPECT_TRUE(b.payments.empty()) << t.what;
    }
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBill where bilLevelCode <> :c"), last), 0);
}

// Without a bill code (the last serial used, the change of cashier declined) cash still goes
// into and out of the drawer: the cash for the hand-over is taken out before the change.
TEST_P(SaleWindowTest, CashInAndOutNeedNoBillCode)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    posfront::TMainfrm window;
    open(window);
    posdata::iBillSerial = posdata::MaxBillSerial - 1;
    ASSERT_TRUE(posdata::NextBillCode());
    scan(window, QStringLiteral("20002"));
    cash(window, QStringLiteral("5"));
    ASSERT_EQ(posdata::asBillCode, QString());

    answers.clear();
    answers.answerText(QStringLiteral("200"));
    QTest::keyClick(window.input_sale, Qt::Key_D, Qt::ControlModifier); // 找零入款
    answers.answerText(QStringLiteral("50"));
    QTest::keyClick(window.input_sale, Qt::Key_E, Qt::ControlModifier); // 金额出款
    EXPECT_FALSE(boxes().contains(QStringLiteral("没有可用的单号，请更换班次或收银员后再收银！")))
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(supervisor.asked, 2);
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash where incash = 200 and outcash is null")), 1);
    EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from TurnoverCash where outcash = 50 and incash is null")), 1);
}

// The card message, shown when the card payment is taken, tells what the save will take: a
// save that then fails has taken nothing, and nothing said otherwise.
TEST_P(SaleWindowTest, TheCardMessageTellsWhatTheSaveWillTake)
{
    posfront::TMainfrm window;
    open(window);
    answerCardDialogWith(QStringLiteral("8800002"));
    const auto balance = [this] {
        return scalarInt(server(), QStringLiteral("select cast(StoreMoney as integer) from VIP where Code = '8800002'"));
    };
    const int before = balance();
    window.controller().store.atServerCommit = [](platform::Database &db) {
        db.Rollback();
        throw platform::EDBEngineError(platform::DBIERR_KEYVIOL, platform::EDBEngineError::standardText(platform::DBIERR_KEYVIOL));
    };
    const QString code = posdata::asBillCode;
    scan(window, QStringLiteral("20002")); // 3.00
    answers.answerText(QStringLiteral("1234"));
    press(window.input_sale, Qt::Key_F4); // 储值卡
    EXPECT_TRUE(boxes().contains(QStringLiteral("结账保存时此卡将扣除:3  扣除后余额为: %1").arg(before - 3)))
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes().filter(QStringLiteral("已经扣除")).isEmpty());
    EXPECT_EQ(bills(server(), code), 0);
    EXPECT_EQ(balance(), before);
    EXPECT_TRUE(window.controller().bill.payments.empty());
}

// A bill rung up in the test state moves no money: the stored-value card is refused and keeps
// its balance, and a cash test bill leaves the drawer figure and the day report's cash alike.
TEST_P(SaleWindowTest, ATestBillTakesNothingOffACardAndCountsInNoFigure)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    posfront::TMainfrm window;
    open(window);
    answerCardDialogWith(QStringLiteral("8800002"));
    const auto balance = [this] {
        return scalarInt(server(), QStringLiteral("select cast(StoreMoney * 100 as integer) from VIP where Code = '8800002'"));
    };
    const auto movements = [this] { return scalarInt(server(), QStringLiteral("select count(*) from VipStoreMoney")); };
    const auto dayCash = [this] {
        return posfront::ComputeDayReport(&server(), &module().DBLocal, posfront::CurrentOperator.OperatorID, QDate::currentDate())
            .figures[posfront::dfCash];
    };
    const int before = balance();
    const int moved = movements();
    const std::optional<Currency> cashBefore = dayCash();
    ASSERT_TRUE(cashBefore);
    posfront::SaleController &c = window.controller();
    const Currency drawer = c.dSumMoney;

    QAction *test = nullptr;
    for (QAction *a : window.findChildren<QAction *>())
        if (a->text() == QStringLiteral("测试商品"))
            test = a;
    ASSERT_TRUE(test);
    test->trigger();
    ASSERT_EQ(c.bill.iSaleState, posfront::ssTest);
    const QString code = posdata::asBillCode;
    scan(window, QStringLiteral("20002")); // 3.00
    answers.answerText(QStringLiteral("1234"));
    press(window.input_sale, Qt::Key_F4); // 储值卡
    EXPECT_TRUE(boxes().contains(QStringLiteral("测试状态不能用储值卡支付!"))) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(c.bill.payments.empty());
    EXPECT_EQ(bills(server(), code), 0);
    cash(window, QStringLiteral("5"));
    EXPECT_FALSE(c.bill.hasLines());

    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBill where bilLevelCode = :c and returntag = -3"), code), 1);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from MoneyDetail where bilLevelCode = :c and Paytypeid = 1"), code), 1);
    EXPECT_EQ(balance(), before);
    EXPECT_EQ(movements(), moved);
    EXPECT_EQ(c.dSumMoney, drawer);
    EXPECT_EQ(dayCash(), cashBefore);
    EXPECT_EQ(c.bill.iSaleState, posfront::ssSale);
}

// Every positive amount is a payment: a cent beside any other tender, or a card's last cent
// paying a bill of a cent, is saved with the bill, and header, lines and payments agree.
TEST_P(SaleWindowTest, ACentBesideAnyOtherTenderIsSaved)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    posfront::TMainfrm window;
    open(window);
    answerCardDialogWith(QStringLiteral("8800002"));
    const auto balance = [this] {
        return scalarInt(server(), QStringLiteral("select cast(round(StoreMoney * 100) as integer) from VIP where Code = '8800002'"));
    };
    const auto payByCard = [this](posfront::TMainfrm &w) {
        answers.answerText(QStringLiteral("1234"));
        press(w.input_sale, Qt::Key_F4); // 储值卡: what is due, at most what the card holds
    };
    const auto payByCreditCard = [this](posfront::TMainfrm &w) {
        answers.answerText(QStringLiteral("6222020200112233"));
        QTest::keyClick(w.input_sale, Qt::Key_B, Qt::ControlModifier); // 信用卡: the rest
    };
    const auto payByCheque = [this](posfront::TMainfrm &w) {
        answers.answerText(QStringLiteral("ZP-0001"));
        QTest::keyClick(w.input_sale, Qt::Key_C, Qt::ControlModifier); // 支票收款: the rest
    };
    const struct
    {
        const char *what;
        int cardCents; // what the card holds before
        const char *price; // the ice tea's 3.00 cut to this
        std::function<void(posfront::TMainfrm &)> pay;
        QList<QPair<int, int>> payments; // pay type, cents
    } cases[] = {
        { "a card's last 7.77 and a cent of cash", 777, "7.78",
            [&](posfront::TMainfrm &w) {
                payByCard(w);
                cash(w, QStringLiteral("0.01"));
            },
            { { 4, 777 }, { 1, 1 } } },
        { "cash and a cent by credit card", 1000, nullptr,
            [&](posfront::TMainfrm &w) {
                cash(w, QStringLiteral("2.99"));
                payByCreditCard(w);
            },
            { { 1, 299 }, { 3, 1 } } },
        { "a cent of cash and a cheque", 1000, nullptr,
            [&](posfront::TMainfrm &w) {
                cash(w, QStringLiteral("0.01"));
                payByCheque(w);
            },
            { { 1, 1 }, { 2, 299 } } },
        { "a card's last cent and cash", 1, nullptr,
            [&](posfront::TMainfrm &w) {
                payByCard(w);
                cash(w);
            },
            { { 4, 1 }, { 1, 299 } } },
        { "a card holding a cent pays a bill of a cent", 1, "0.01", [&](posfront::TMainfrm &w) { payByCard(w); }, { { 4, 1 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        server().execSQL(QStringLiteral("update VIP set StoreMoney = :m where Code = '8800002'"),
            { { QStringLiteral("m"), c.cardCents / 100.0 } });
        const QString code = posdata::asBillCode;
        scan(window, QStringLiteral("20002")); // 3.00
        if (c.price) {
            answers.answerText(QString::fromLatin1(c.price));
            QTest::keyClick(window.input_sale, Qt::Key_K, Qt::ControlModifier); // 单价优惠
        }
        c.pay(window);
        EXPECT_FALSE(boxes().contains(QStringLiteral("收款保存错误，已收款被置0，请重新录入收款记录！")))
            << boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(window.controller().bill.hasLines()) << boxes().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(bills(server(), code), 1);

        QList<QPair<int, int>> saved;
        int paid = 0;
        QSqlQuery rows = server().run(
            QStringLiteral("select Paytypeid, cast(round(amount * 100) as integer) from MoneyDetail where bilLevelCode = :c order by ItemNO"),
            { { QStringLiteral("c"), code } });
        while (rows.next()) {
            saved << qMakePair(rows.value(0).toInt(), rows.value(1).toInt());
            paid += rows.value(1).toInt();
        }
        EXPECT_EQ(saved, c.payments);
        EXPECT_EQ(count(server(), QStringLiteral("select cast(round(amount * 100) as integer) from PosComputerBill where bilLevelCode = :c"), code),
            paid);
        EXPECT_EQ(count(server(), QStringLiteral("select cast(round(sum(UnitQty * UnitPrice) * 100) as integer) from PosComputerBillDetail "
                                                 "where bilLevelCode = :c"),
                      code),
            paid);
        int byCard = 0;
        for (const auto &[type, cents] : c.payments)
            byCard += type == 4 ? cents : 0;
        EXPECT_EQ(balance(), c.cardCents - byCard);
    }
}

// Through the window, a line whose exact amount is a hair below half a cent (1.6001 x 9.99 =
// 15.984999) is charged, shown and saved at what its stored quantity and price give: 15.98.
TEST_P(SaleWindowTest, TheWindowChargesWhatTheStoredLineGives)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    posfront::TMainfrm window;
    open(window);
    const QString code = posdata::asBillCode;
    window.input_sale->setText(QStringLiteral("1.6001"));
    QTest::keyClick(window.input_sale, Qt::Key_I, Qt::ControlModifier); // 数量
    scan(window, QStringLiteral("20002"));
    answers.answerText(QStringLiteral("9.99"));
    QTest::keyClick(window.input_sale, Qt::Key_K, Qt::ControlModifier); // 单价优惠
    EXPECT_EQ(window.controller().bill.dAmountDue, money(15.98));
    cash(window, QStringLiteral("20"));
    ASSERT_EQ(bills(server(), code), 1);
    for (const char *sql : { "select cast(round(amount * 100) as integer) from PosComputerBill where bilLevelCode = :c",
             "select cast(round(round(cast(UnitQty * UnitPrice as numeric), 2) * 100) as integer) from PosComputerBillDetail "
             "where bilLevelCode = :c",
             "select cast(round(sum(amount) * 100) as integer) from MoneyDetail where bilLevelCode = :c" })
        EXPECT_EQ(count(server(), QString::fromLatin1(sql), code), 1598) << sql;
}

// A line under a rate (a member's class, a whole-bill or a single-item rate typed, a timed
// reduction given by its rate) is priced at the exact decimal product rounded once at the fourth
// decimal, halves up: 总额 is quantity × list price, 折额 what was charged less it (a timed
// reduction is the line's own price: nothing off). The boxes, the line ticket and the saved bill
// agree; every figure is worked out here in whole numbers.
TEST_P(SaleWindowTest, ADiscountedLineIsChargedTheExactDecimalProductEverywhere)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    QTemporaryDir dir;
    const QString port = printLinesTo(dir);
    struct Case
    {
        qint64 qty;
        const char *price;
        qint64 priceUnits; // ten-thousandths
        By by;
        exactprices::TypedRate rate;
        const char *due; // as the box shows it
        const char *card = nullptr; // the member's, of a class at the rate
    };
    const Case cases[] = {
        { 100, "1.2345", 12345, Member, { "90", 90, 0 }, "  111.11", "8800002" }, // 1.11105 charged 1.1111
        { 12, "2.4995", 24995, Member, { "90", 90, 0 }, "   27.00", "8800002" },  // 2.24955
        { 28, "1.007", 10070, Member, { "95", 95, 0 }, "   26.79", "8800004" },   // 0.95665
        { 100, "7.0005", 70005, WholeBill, { "90", 90, 0 }, "  630.05" }, // 总额 700.05, no rebuild
        { 5, "1.001", 10010, WholeBill, { "95", 95, 0 }, "    4.76" },
        { 9, "1.2345", 12345, WholeBill, { "88", 88, 0 }, "    9.78" },
        { 11, "1.007", 10070, WholeBill, { "85", 85, 0 }, "    9.42" },
        { 12, "1.0148", 10148, SingleItem, { "87.5", 875, 1 }, "   10.66" },
        { 13, "1.05", 10500, SingleItem, { "33.3", 333, 1 }, "    4.55" },
        { 2, "1.0225", 10225, SingleItem, { "90", 90, 0 }, "    1.84" }, // 总额 2.05
        { 100, "1.41", 14100, Reduction, { "87.5", 875, 1 }, "  123.38" }, // 1.23375 (old: 123.37)
        { 100, "3.19", 31900, Reduction, { "87.5", 875, 1 }, "  279.13" }, // 2.79125 (old: 279.12)
        { 100, "1.2345", 12345, Reduction, { "90", 90, 0 }, "  111.11" }, // 1.11105
        { 12, "2.4995", 24995, Reduction, { "90", 90, 0 }, "   27.00" },
    };
    // The member of the class at 0.95, its card found again.
    for (platform::Database *db : { &server(), &module().DBLocal })
        db->execSQL(QStringLiteral("update VIP set ISVALIDIT = 1 where VIPID = 4"));
    posfront::TMainfrm window;
    open(window);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.qty) + " x " + c.price + " at " + c.rate.text);
        for (platform::Database *db : { &server(), &module().DBLocal })
            db->execSQL(QStringLiteral("update CommodityUnit set SPrice = %1 where UnitID = 3").arg(QLatin1String(c.price)));
        const QString code = posdata::asBillCode;
        giveRate(window, c.by, c.rate, c.card, c.price);
        window.input_sale->setText(QString::number(c.qty));
        QTest::keyClick(window.input_sale, Qt::Key_I, Qt::ControlModifier); // 数量
        scan(window, QStringLiteral("20002"));
        const posfront::OpenBill &b = window.controller().bill;
        ASSERT_EQ(b.lines.size(), 1u) << boxes().join(QLatin1Char('|')).toStdString();

        const qint64 unit = exactprices::discounted(c.priceUnits, c.rate);
        const qint64 due = exactprices::amount(c.qty, unit);
        const qint64 total = c.by == Reduction ? due : exactprices::amount(c.qty, c.priceUnits);
        EXPECT_EQ(Currency::fromDouble(b.lines[0].UNITPRICE).raw, unit);
        EXPECT_EQ(cents8(due), QString::fromLatin1(c.due));
        EXPECT_EQ(window.Edit_demand_cash->text(), cents8(due));
        EXPECT_EQ(window.Edit_total_cash->text(), cents8(total));
        EXPECT_EQ(window.Edit_Discountount->text(), cents8(total - due));
        EXPECT_EQ(window.Table_FlatDBGrid->FieldByName(QStringLiteral("MoneySum"))->AsFloat(), double(due) / 100);

        cash(window, cents8(due).trimmed());
        ASSERT_EQ(bills(server(), code), 1) << boxes().join(QLatin1Char('|')).toStdString();
        const auto value = [this, &code](const char *sql) {
            QSqlQuery q = server().run(QString::fromLatin1(sql), { { QStringLiteral("c"), code } });
            EXPECT_TRUE(q.next()) << sql;
            return q.value(0).toDouble();
        };
        EXPECT_EQ(qRound64(value("select UnitPrice from PosComputerBillDetail where bilLevelCode = :c") * 10000), unit);
        EXPECT_EQ(qRound64(value("select UnitQty from PosComputerBillDetail where bilLevelCode = :c")), c.qty);
        EXPECT_EQ(value("select Discountount from PosComputerBillDetail where bilLevelCode = :c"),
            c.by == Reduction ? 1.0 : double(c.rate.digits) / double(exactprices::powerOfTen(c.rate.places + 2)));
        EXPECT_EQ(qRound64(value("select amount from PosComputerBill where bilLevelCode = :c") * 100), due);
        EXPECT_EQ(qRound64(value("select sum(amount) from MoneyDetail where bilLevelCode = :c") * 100), due);
        server().execSQL(QStringLiteral("delete from CommodityDiscountountDetail where CommodityID = 2"));
    }
    platform::reloadDeviceSettings();
    QFile f(port);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList printed = platform::fromGbk(f.readAll()).split(QLatin1Char('\n'));
    for (const Case &c : cases) {
        // The item line: no batch, then the quantity, the price as the line keeps it (four
        // decimals, zeros past the cent dropped) and the amount charged.
        const qint64 unit = exactprices::discounted(c.priceUnits, c.rate);
        QString price = QStringLiteral("%1.%2").arg(unit / 10000).arg(unit % 10000, 4, 10, QLatin1Char('0'));
        while (price.endsWith(u'0') && price.size() - price.indexOf(u'.') > 3)
            price.chop(1);
        const QString item = QLatin1Char(' ') + cents8(c.qty * 100) + price.rightJustified(8, QLatin1Char(' '))
            + cents8(exactprices::amount(c.qty, unit));
        EXPECT_TRUE(printed.contains(item)) << item.toStdString() << "\n" << printed.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("应收款:") + QString::fromLatin1(c.due) + QStringLiteral(" 实收:") + QString::fromLatin1(c.due)));
    }
}

// Answers as the script does and, when asked whether to print a bill looked up, first notes
// what the window shows: what the layout ticket is printed from.
class NotingBeforePrinting : public platform::DialogAnswerer
{
public:
    NotingBeforePrinting(platform::ScriptedAnswerer &script, std::function<void()> note)
        : m_script(script)
        , m_note(std::move(note))
    {
    }
    platform::DialogReply answer(const platform::DialogRequest &request) override
    {
        if (request.text == QStringLiteral("你想打印这个单据吗？"))
            m_note();
        return m_script.answer(request);
    }

private:
    platform::ScriptedAnswerer &m_script;
    std::function<void()> m_note;
};

// Goods sold by the pack, looked up again for a reprint or hung and recalled, show the 总额 and
// 折额 they were sold with: the amount before a discount is packs × pack price, not the pieces at
// a price per piece kept to four decimals (2,400 at 2.0792 is 4,990.08, not 4,990.00).
TEST_P(SaleWindowTest, ABillOfPacksShowsItsOwnTotalAndDiscountWhenLookedUpOrRecalled)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    enum Way { Reprint, Recall };
    const struct
    {
        qint64 packs;
        const char *rate; // a whole-bill rate typed, or none
        qint64 rateDigits; // percent
        Way way;
    } cases[] = {
        { 100, nullptr, 100, Reprint }, // old: 折额 0.08
        { 1000, nullptr, 100, Reprint }, // old: 0.80
        { 100, "90", 90, Reprint },     // 44.91 a box; old: 总额 4,990.13
        { 100, nullptr, 100, Recall },
        { 1000, "90", 90, Recall },
    };
    constexpr qint64 packPrice = 499000; // 49.90 a box of 24, in ten-thousandths
    for (platform::Database *db : { &server(), &module().DBLocal })
        db->execSQL(QStringLiteral("update CommodityUnit set SPrice = 49.90 where UnitID = 2"));
    posfront::TMainfrm window;
    open(window);
    host.onDialog = takeFirstHungBill;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.packs) + " boxes at " + (c.rate ? c.rate : "100") + (c.way == Reprint ? ", reprinted" : ", recalled"));
        const qint64 unit = exactprices::discounted(packPrice, { "", c.rateDigits, 0 });
        const qint64 total = exactprices::amount(c.packs, packPrice);
        const qint64 due = exactprices::amount(c.packs, unit);
        const QString code = posdata::asBillCode;
        if (c.rate)
            type(window, QString::fromLatin1(c.rate), Qt::Key_F, Qt::ControlModifier); // 全单折扣
        type(window, QString::number(c.packs), Qt::Key_I, Qt::ControlModifier); // 数量
        scan(window, QStringLiteral("6973112000111")); // the box of 24
        ASSERT_EQ(window.controller().bill.lines.size(), 1u) << boxes().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(window.Edit_total_cash->text(), cents8(total));
        ASSERT_EQ(window.Edit_Discountount->text(), cents8(total - due));

        QString shownTotal, shownDiscount, printedDiscount;
        const auto note = [&] {
            shownTotal = window.Edit_total_cash->text();
            shownDiscount = window.Edit_Discountount->text();
            for (const auto &[name, value] : posfront::LayoutTicketVars(window.controller().bill, code, shownDiscount))
                if (name == QLatin1String("VarDiscounValue"))
                    printedDiscount = value;
        };
        if (c.way == Reprint) {
            cash(window, cents8(due).trimmed());
            ASSERT_EQ(bills(server(), code), 1) << boxes().join(QLatin1Char('|')).toStdString();
            NotingBeforePrinting noting(answers, note);
            platform::DialogAnswererGuard guard(&noting);
            answers.answerText(code).answerButton(platform::IDNO);
            press(window.input_sale, Qt::Key_F8); // 查询
            ASSERT_FALSE(shownTotal.isEmpty()) << boxes().join(QLatin1Char('|')).toStdString();
        } else {
            answers.answerButton(platform::IDYES);
            press(window.input_sale, Qt::Key_F6); // 挂单
            ASSERT_EQ(bills(module().DBLocal, code), 1);
            answers.clear();
            press(window.input_sale, Qt::Key_F7); // 解挂
            ASSERT_EQ(window.controller().bill.lines.size(), 1u) << boxes().join(QLatin1Char('|')).toStdString();
            note();
        }
        EXPECT_EQ(shownTotal, cents8(total));
        EXPECT_EQ(shownDiscount, cents8(total - due));
        EXPECT_EQ(printedDiscount, total == due ? QString() : QStringLiteral("折额：") + cents8(total - due));
        if (c.way == Recall) {
            cash(window, cents8(due).trimmed());
            ASSERT_EQ(bills(server(), code), 1) << boxes().join(QLatin1Char('|')).toStdString();
        }
        answers.clear();
    }
}

// A rate goes with a hung bill: recalled, its line keeps the price it was charged and a line added
// after is priced at the same rate exactly. A return under a rate refunds the exact product. Every
// figure is worked out here in whole numbers.
TEST_P(SaleWindowTest, ARecalledBillAndAReturnTakeTheirRateExactly)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    enum Way { Recall, Return };
    const struct
    {
        Way way;
        By by;
        exactprices::TypedRate rate;
        const char *price;
        qint64 priceUnits; // ten-thousandths
        qint64 qty;
        const char *card = nullptr;
    } cases[] = {
        { Recall, WholeBill, { "87.5", 875, 1 }, "1.0148", 10148, 12 }, // 0.88795
        { Recall, WholeBill, { "33.3", 333, 1 }, "1.05", 10500, 13 },   // 0.34965
        { Recall, Member, { "95", 95, 0 }, "1.007", 10070, 28, "8800004" }, // 0.95665
        { Return, WholeBill, { "90", 90, 0 }, "1.2345", 12345, 100 },  // 1.11105
        { Return, SingleItem, { "87.5", 875, 1 }, "1.0148", 10148, 12 },
        { Return, Reduction, { "87.5", 875, 1 }, "1.41", 14100, 100 }, // 1.23375
    };
    // The member of the class at 0.95, its card found again.
    for (platform::Database *db : { &server(), &module().DBLocal })
        db->execSQL(QStringLiteral("update VIP set ISVALIDIT = 1 where VIPID = 4"));
    posfront::TMainfrm window;
    open(window);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.way == Recall ? "recalled: " : "returned: ") + std::to_string(c.qty) + " x " + c.price + " at "
            + c.rate.text);
        for (platform::Database *db : { &server(), &module().DBLocal })
            db->execSQL(QStringLiteral("update CommodityUnit set SPrice = %1 where UnitID = 3").arg(QLatin1String(c.price)));
        const QString code = posdata::asBillCode;
        if (c.way == Return)
            press(window.input_sale, Qt::Key_F9); // 退货
        giveRate(window, c.by, c.rate, c.card, c.price);
        type(window, QString::number(c.qty), Qt::Key_I, Qt::ControlModifier); // 数量
        scan(window, QStringLiteral("20002"));
        ASSERT_EQ(window.controller().bill.lines.size(), 1u) << boxes().join(QLatin1Char('|')).toStdString();
        int lines = 1;
        if (c.way == Recall) {
            answers.answerButton(platform::IDYES);
            press(window.input_sale, Qt::Key_F6); // 挂单
            ASSERT_EQ(bills(module().DBLocal, code), 1) << boxes().join(QLatin1Char('|')).toStdString();
            answers.clear();
            host.onDialog = takeFirstHungBill;
            press(window.input_sale, Qt::Key_F7); // 解挂
            ASSERT_EQ(window.controller().bill.lines.size(), 1u) << boxes().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(window.Edit8->text(), QString::fromLatin1(c.rate.text));
            type(window, QString::number(c.qty), Qt::Key_I, Qt::ControlModifier);
            scan(window, QStringLiteral("20002")); // the same again, at the recalled bill's rate
            lines = 2;
        }
        const posfront::OpenBill &b = window.controller().bill;
        ASSERT_EQ(b.lines.size(), std::size_t(lines)) << boxes().join(QLatin1Char('|')).toStdString();
        const qint64 unit = exactprices::discounted(c.priceUnits, c.rate);
        const qint64 due = lines * exactprices::amount(c.qty, unit);
        const qint64 total = c.by == Reduction ? due : lines * exactprices::amount(c.qty, c.priceUnits);
        const qint64 sign = c.way == Return ? -1 : 1;
        for (const posfront::SaleLine &l : b.lines)
            EXPECT_EQ(Currency::fromDouble(l.UNITPRICE).raw, unit);
        EXPECT_EQ(b.dAmountDue, Currency::fromRaw(sign * due * 100));
        EXPECT_EQ(b.dTotalAmount, Currency::fromRaw(sign * total * 100));
        if (c.way == Recall) {
            EXPECT_EQ(window.Edit_demand_cash->text(), cents8(due));
            EXPECT_EQ(window.Edit_total_cash->text(), cents8(total));
            EXPECT_EQ(window.Edit_Discountount->text(), cents8(total - due));
        }

        cash(window, c.way == Recall ? cents8(due).trimmed() : QString());
        ASSERT_EQ(bills(server(), code), 1) << boxes().join(QLatin1Char('|')).toStdString();
        QSqlQuery h = server().run(QStringLiteral("select returntag, amount from PosComputerBill where bilLevelCode = :c"),
            { { QStringLiteral("c"), code } });
        ASSERT_TRUE(h.next());
        EXPECT_EQ(h.value(0).toInt(), c.way == Return ? 2 : 1);
        EXPECT_EQ(qRound64(h.value(1).toDouble() * 100), due);
        QSqlQuery d = server().run(QStringLiteral("select UnitPrice from PosComputerBillDetail where bilLevelCode = :c"),
            { { QStringLiteral("c"), code } });
        int saved = 0;
        for (; d.next(); ++saved)
            EXPECT_EQ(qRound64(d.value(0).toDouble() * 10000), unit);
        EXPECT_EQ(saved, lines);
        server().execSQL(QStringLiteral("delete from CommodityDiscountountDetail where CommodityID = 2"));
        answers.clear();
    }
}

// A deleted line takes off the amount at list price it added, whatever its rate or a later
// price cut: nothing is rebuilt by dividing its rounded price, so 总额 and 折额 stay exact.
TEST_P(SaleWindowTest, ADeletedDiscountedLineTakesOffExactlyWhatItAdded)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    struct Goods
    {
        const char *code;
        int unitId;
        const char *price;
        qint64 priceUnits;
        qint64 qty;
    };
    const Goods goods[] = {
        { "20002", 3, "7.0005", 70005, 100 }, // 6.30045 at 90 %: 630.05 of 700.05
        { "20101", 9, "2.4995", 24995, 12 },  // 2.24955: 27.00 of 29.99
        { "20006", 8, "2.00", 20000, 1 },
    };
    const exactprices::TypedRate rate { "90", 90, 0 };
    for (const Goods &g : goods)
        for (platform::Database *db : { &server(), &module().DBLocal })
            db->execSQL(QStringLiteral("update CommodityUnit set SPrice = %1 where UnitID = %2").arg(QLatin1String(g.price)).arg(g.unitId));
    posfront::TMainfrm window;
    open(window);
    window.input_sale->setText(QString::fromLatin1(rate.text));
    QTest::keyClick(window.input_sale, Qt::Key_F, Qt::ControlModifier); // 全单折扣
    qint64 total = 0;
    qint64 due = 0;
    std::map<QString, qint64> charged;
    for (const Goods &g : goods) {
        window.input_sale->setText(QString::number(g.qty));
        QTest::keyClick(window.input_sale, Qt::Key_I, Qt::ControlModifier); // 数量
        scan(window, QString::fromLatin1(g.code));
        total += exactprices::amount(g.qty, g.priceUnits);
        charged[QString::fromLatin1(g.code)] = exactprices::amount(g.qty, exactprices::discounted(g.priceUnits, rate));
        due += charged[QString::fromLatin1(g.code)];
    }
    const auto expectBoxes = [&](const char *step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(window.Edit_total_cash->text(), cents8(total));
        EXPECT_EQ(window.Edit_demand_cash->text(), cents8(due));
        EXPECT_EQ(window.Edit_Discountount->text(), cents8(total - due));
    };
    ASSERT_EQ(billCodes(window.controller().bill), QStringList({ QStringLiteral("20002"), QStringLiteral("20101"), QStringLiteral("20006") }))
        << boxes().join(QLatin1Char('|')).toStdString();
    expectBoxes("three lines");

    highlight(window, QStringLiteral("20002"));
    press(window.input_sale, Qt::Key_Delete);
    total -= exactprices::amount(goods[0].qty, goods[0].priceUnits);
    due -= charged[QStringLiteral("20002")];
    expectBoxes("the ice tea deleted");

    // A price cut leaves the amount at list price; deleting the line then takes off that.
    highlight(window, QStringLiteral("20101"));
    answers.answerText(QStringLiteral("2"));
    QTest::keyClick(window.input_sale, Qt::Key_K, Qt::ControlModifier); // 单价优惠
    due += exactprices::amount(goods[1].qty, 20000) - charged[QStringLiteral("20101")];
    expectBoxes("the bread cut to 2.00");
    highlight(window, QStringLiteral("20101"));
    press(window.input_sale, Qt::Key_Delete);
    total -= exactprices::amount(goods[1].qty, goods[1].priceUnits);
    due -= exactprices::amount(goods[1].qty, 20000);
    expectBoxes("the bread deleted");
    EXPECT_EQ(cents8(total - due), QStringLiteral("    0.20"));
}

// "找零:" is what has been paid less what is due, after every line and every payment.
TEST_P(SaleWindowTest, TheChangeBoxFollowsEveryLineAndPayment)
{
    posfront::TMainfrm window;
    open(window);
    EXPECT_EQ(window.Edit_back_cash->text(), QStringLiteral("    0.00"));
    scan(window, QStringLiteral("20002")); // 3.00
    EXPECT_EQ(window.Edit_back_cash->text(), QStringLiteral("   -3.00"));
    cash(window, QStringLiteral("1"));
    EXPECT_EQ(window.Edit_back_cash->text(), QStringLiteral("   -2.00"));
    scan(window, QStringLiteral("30003")); // 11.80
    EXPECT_EQ(window.Edit_back_cash->text(), QStringLiteral("  -13.80"));
    highlight(window, QStringLiteral("20002"));
    press(window.input_sale, Qt::Key_Delete);
    EXPECT_EQ(window.Edit_back_cash->text(), QStringLiteral("  -10.80"));
}

// A shop text that cannot be read: the dialog tells so, closes, and its OK never saves.
TEST_P(SaleWindowTest, TheSettingsDialogNeverSavesOverTextsItCouldNotRead)
{
    const QString iniFile = posdata::setIniFileName();
    {
        platform::IniFile ini(iniFile);
        ini.WriteString(QStringLiteral("set"), QStringLiteral("主窗口标题"), QStringLiteral("本店"));
        ini.WriteString(QStringLiteral("set"), QStringLiteral("登录标题"), QStringLiteral("收银"));
    }
    posfront::TMainfrm window;
    open(window);
    const struct
    {
        const char *what;
        std::function<void()> spoil;
    } faults[] = {
        { "a registry value of another kind",
            [] {
                platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
                reg.OpenKey(posfront::SystemSetKey(), true);
                reg.WriteInteger(QStringLiteral("机纸标题"), 7);
            } },
        { "a Set.ini that is neither UTF-8 nor GBK",
            [iniFile] {
                platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
                reg.OpenKey(posfront::SystemSetKey(), true);
                reg.WriteString(QStringLiteral("机纸标题"), QStringLiteral("本店小票"));
                QFile f(iniFile);
                ASSERT_TRUE(f.open(QIODevice::Append));
                f.write("\n[x]\nk=\xff\xfe\xff\n");
            } },
    };
    // The ticket title as stored, whatever its kind.
    const auto ticketTitle = [] {
        platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
        reg.OpenKey(posfront::SystemSetKey(), true);
        try {
            return reg.ReadString(QStringLiteral("机纸标题"));
        } catch (const std::exception &) {
            return QString::number(reg.ReadInteger(QStringLiteral("机纸标题")));
        }
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.what);
        fault.spoil();
        QFile ini(iniFile);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray before = ini.readAll();
        ini.close();
        const QString title = ticketTitle();
        answers.clear();
        int shown = 0;
        host.onDialog = [&](QDialog &dialog) {
            ++shown;
            // The cashier presses "确定(&O)" and stays.
            if (auto *settings = qobject_cast<posfront::TSetSystem_Frm *>(&dialog)) {
                answers.answerButton(platform::IDNO);
                settings->Button5Click();
            }
            return int(QDialog::Rejected);
        };
        type(window, QStringLiteral("\\"), Qt::Key_S); // 系统设置
        EXPECT_TRUE(boxes().contains(QStringLiteral("读取设置出错!"))) << boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(shown, 0);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), before);
        ini.close();
        EXPECT_EQ(ticketTitle(), title);

        // However the dialog is reached, its OK keeps away from what it could not read.
        posfront::TSetSystem_Frm dialog(QStringLiteral("SysParam"), &window);
        EXPECT_FALSE(dialog.titlesRead());
        dialog.Button5Click();
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), before);
        ini.close();
        EXPECT_EQ(ticketTitle(), title);
    }
}

// The download took a commodity out of the catalogue while its bill hung: the recall brings
// back every line at its stored price, the cash key takes their sum, and the drawer counts
// exactly what the saved bills hold.
TEST_P(SaleWindowTest, ARecalledBillKeepsEveryLineWhenItsCommodityLeftTheCatalogue)
{
    posfront::TMainfrm window;
    open(window);
    host.onDialog = takeFirstHungBill;
    const Currency drawerBefore = window.controller().dSumMoney;
    const QString code = posdata::asBillCode;
    scan(window, QStringLiteral("30003")); // 牙膏 11.80
    scan(window, QStringLiteral("20002")); // 冰红茶 3.00
    answers.answerButton(platform::IDYES);
    press(window.input_sale, Qt::Key_F6); // 挂单
    ASSERT_EQ(bills(module().DBLocal, code), 1);
    ASSERT_EQ(count(module().DBLocal, QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c"), code), 2);
    ASSERT_FALSE(window.controller().bill.hasLines());

    // 冰红茶 is deleted on the server and the download refills the local catalogue without it.
    for (platform::Database *db : { &server(), &module().DBLocal }) {
        db->execSQL(QStringLiteral("delete from CommodityUnit where CommodityID = 2"));
        db->execSQL(QStringLiteral("delete from Commodity where CommodityID = 2"));
    }
    answers.clear();
    press(window.input_sale, Qt::Key_F7); // 解挂
    const posfront::OpenBill &b = window.controller().bill;
    ASSERT_EQ(b.lines.size(), 2u) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.lines[1].COMMODITYID, 2);
    EXPECT_DOUBLE_EQ(b.lines[1].UNITPRICE, 3);
    EXPECT_FALSE(b.lines[1].NAME.isEmpty());
    EXPECT_EQ(b.dAmountDue, money(14.8));
    EXPECT_EQ(window.Edit_demand_cash->text().trimmed(), QStringLiteral("14.80"));
    EXPECT_EQ(posdata::asBillCode, code);

    cash(window, QStringLiteral("14.8"));
    EXPECT_FALSE(b.hasLines()) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(module().DBLocal, QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c"), code), 0);
    ASSERT_EQ(bills(server(), code), 1);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c"), code), 2);
    QSqlQuery sums = server().run(QStringLiteral("select (select sum(amount) from MoneyDetail where bilLevelCode = :c), "
                                                 "(select amount from PosComputerBill where bilLevelCode = :c), "
                                                 "(select sum(UnitQty * UnitPrice) from PosComputerBillDetail where bilLevelCode = :c)"),
        { { QStringLiteral("c"), code }, { QStringLiteral("c"), code }, { QStringLiteral("c"), code } });
    ASSERT_TRUE(sums.next());
    EXPECT_NEAR(sums.value(0).toDouble(), 14.8, 1e-9);
    EXPECT_NEAR(sums.value(1).toDouble(), 14.8, 1e-9);
    EXPECT_NEAR(sums.value(2).toDouble(), 14.8, 1e-9);
    EXPECT_EQ(window.controller().dSumMoney - drawerBefore, money(14.8));
}

// A quantity the line would keep as 0.0000 is refused like 0: the next line sells one.
TEST_P(SaleWindowTest, AQuantityThatRoundsToNothingIsRefused)
{
    posfront::TMainfrm window;
    open(window);
    const QString code = posdata::asBillCode;
    type(window, QStringLiteral("0.00001"), Qt::Key_Asterisk, Qt::KeypadModifier); // 数量
    EXPECT_EQ(boxes(), QStringList { QStringLiteral("请在输入框内正确的数量，然后按数量键!") });
    scan(window, QStringLiteral("20002")); // 3.00
    const posfront::OpenBill &b = window.controller().bill;
    ASSERT_EQ(b.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(b.lines[0].UNITQTY, 1);
    cash(window, QStringLiteral("3"));
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c and UnitQty = 1"), code), 1);
}

// The card was good at its pay key and is stopped, reported lost or runs out before the
// cash key finishes the bill: it is not charged, its payment comes off the bill, and the
// cash pays for the goods.
TEST_P(SaleWindowTest, ACardThatIsNoLongerValidAtTheSaveIsNotCharged)
{
    posfront::TMainfrm window;
    open(window);
    answerCardDialogWith(QStringLiteral("8800002"));
    const auto balance = [this] {
        return scalarInt(server(), QStringLiteral("select cast(StoreMoney * 100 as integer) from VIP where Code = '8800002'"));
    };
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0));
    const QDateTime farAhead(QDate(2099, 12, 31), QTime(0, 0));
    const struct
    {
        int state;
        QDateTime validTo;
        QString box;
    } cases[] = {
        { 2, farAhead, QStringLiteral("该会员卡已停用！") },
        { 3, farAhead, QStringLiteral("该会员卡已挂失！") },
        { 4, farAhead, QStringLiteral("该会员卡已挂失并补办！") },
        { 1, longAgo, QStringLiteral("该会员卡已过期！") },
        { 5, farAhead, QStringLiteral("该会员卡不能使用，储值卡付款已取消！") },
        { 9, farAhead, QStringLiteral("该会员卡不能使用，储值卡付款已取消！") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        server().execSQL(QStringLiteral("update VIP set ISVALIDIT = 1, VALIDITYTO = :t where Code = '8800002'"),
            { { QStringLiteral("t"), farAhead } });
        const int before = balance();
        const QString code = posdata::asBillCode;
        scan(window, QStringLiteral("20002")); // 3.00
        scan(window, QStringLiteral("30003")); // 11.80
        answers.answerText(QStringLiteral("1234"));
        type(window, QStringLiteral("2"), Qt::Key_F4); // 储值卡 2.00
        const posfront::OpenBill &b = window.controller().bill;
        ASSERT_EQ(b.payments.size(), 1u) << boxes().join(QLatin1Char('|')).toStdString();

        // The back office changes the card on the server.
        server().execSQL(QStringLiteral("update VIP set ISVALIDIT = :s, VALIDITYTO = :t where Code = '8800002'"),
            { { QStringLiteral("s"), c.state }, { QStringLiteral("t"), c.validTo } });
        answers.clear();
        cash(window, QStringLiteral("20"));
        EXPECT_TRUE(boxes().contains(c.box)) << boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(balance(), before);
        EXPECT_FALSE(b.hasLines());
        ASSERT_EQ(bills(server(), code), 1);
        EXPECT_EQ(count(server(), QStringLiteral("select count(*) from MoneyDetail where bilLevelCode = :c and Paytypeid = 4"), code), 0);
        EXPECT_EQ(count(server(), QStringLiteral("select cast(sum(amount) * 100 as integer) from MoneyDetail where bilLevelCode = :c"), code),
            1480);
        EXPECT_TRUE(posdata::bOnline);
    }
}

// Another register with the same till number (or a second program on this one) sold under the
// next two codes first: the save draws the next free serial from the server, the cashier is
// told, the other bills stay as they were and the register stays on line.
TEST_P(SaleWindowTest, ACodeTheServerAlreadyHoldsIsReplacedByTheNextFreeOne)
{
    posfront::TMainfrm window;
    open(window);
    const QString code = posdata::asBillCode;
    const auto withSerial = [&code](int serial) { return code.left(16) + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0')); };
    const int serial = posdata::iBillSerial;
    for (int taken : { serial, serial + 1 })
        addBill(server(), withSerial(taken), 1, 1, posfront::CurrentOperator.OperatorID, QDate::currentDate());
    const QString free = withSerial(serial + 2);

    scan(window, QStringLiteral("20002")); // 3.00
    cash(window, QStringLiteral("5"));
    EXPECT_TRUE(boxes().contains(QStringLiteral("单号 %1 在服务器上已被使用，本单改用单号 %2 保存。请检查是否有两台收款机使用同一机号！")
                                     .arg(code, free)))
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(boxes().contains(QStringLiteral("主键、单号、编码相同！")));
    EXPECT_FALSE(window.controller().bill.hasLines());
    EXPECT_TRUE(posdata::bOnline);
    ASSERT_EQ(bills(server(), free), 1);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c and Commodityid = 2"), free), 1);
    EXPECT_EQ(count(server(), QStringLiteral("select cast(amount * 10 as integer) from PosComputerBill where bilLevelCode = :c"), code), 35);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c"), code), 1);
    EXPECT_EQ(bills(module().DBLocal, free), 0);
    EXPECT_EQ(posdata::asBillCode, withSerial(serial + 3));
}

// Another home was set up with this till's number (registered as another till): its bills,
// sent before or sent while this register sells, hold the codes this register would draw. Each
// sale is saved once, on the server, past the till's largest code of the day; the register
// stays on line, the cashier hears of both codes once, and the other home's bills stay as sent.
TEST_P(SaleWindowTest, ASaleStaysOnLineWhileAnotherHomeWithTheTillNumberSendsItsBills)
{
    posfront::TMainfrm window;
    open(window);
    const int otherTill = posdata::ComputerNoInfo.ComputerNoID + 1;
    // The tries: the first under the register's own code, then one per code drawn. Drawn past
    // the server's largest code, the first draw is free of the bills sent before; one sent
    // before each try takes the first drawn, and the second skips one.
    const struct
    {
        const char *what;
        int sentBefore;
        bool sendingMeanwhile;
        int tries;
    } cases[] = {
        { "sent before", 30, false, 2 },
        { "sending while this one saves", 3, true, 3 },
    };
    int otherBills = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        answers.setAutoConfirm(true);
        const QString code = posdata::asBillCode;
        const QString prefix = code.left(16);
        const auto withSerial = [&prefix](int serial) { return prefix + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0')); };
        int otherSerial = posdata::iBillSerial;
        const auto sendOne = [&] {
            addBill(server(), withSerial(otherSerial++), otherTill, posfront::iClassID,
                posfront::CurrentOperator.OperatorID, QDate::currentDate());
            ++otherBills;
        };
        for (int i = 0; i < c.sentBefore; ++i)
            sendOne();
        int tries = 0;
        window.controller().store.beforeServerAttempt = [&](int) {
            ++tries;
            if (c.sendingMeanwhile)
                sendOne();
        };
        scan(window, QStringLiteral("20002")); // 3.00
        scan(window, QStringLiteral("30003")); // 11.80
        cash(window, QStringLiteral("20"));
        window.controller().store.beforeServerAttempt = nullptr;

        const QString ours = QStringLiteral("select bilLevelCode from PosComputerBill where ComputerNoid = %1 and bilLevelCode like '%2%'")
                                 .arg(posdata::ComputerNoInfo.ComputerNoID)
                                 .arg(prefix);
        QSqlQuery saved = server().run(ours);
        ASSERT_TRUE(saved.next()) << boxes().join(QLatin1Char('|')).toStdString();
        const QString savedCode = saved.value(0).toString();
        EXPECT_FALSE(saved.next()) << "one bill of this till";
        saved.finish();
        // Saved under the first serial the other home had not sent, found by asking the server.
        EXPECT_EQ(savedCode.toStdString(), withSerial(otherSerial).toStdString());
        EXPECT_EQ(tries, c.tries);
        EXPECT_TRUE(posdata::bOnline) << boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(window.controller().bill.hasLines());
        EXPECT_FALSE(boxes().contains(QStringLiteral("主键、单号、编码相同！")));
        EXPECT_FALSE(boxes().contains(QStringLiteral("本单未保存!")));
        EXPECT_EQ(boxes().filter(QStringLiteral("在服务器上已被使用")),
            QStringList { QStringLiteral("单号 %1 在服务器上已被使用，本单改用单号 %2 保存。请检查是否有两台收款机使用同一机号！")
                              .arg(code, savedCode) });
        EXPECT_EQ(scalarInt(module().DBLocal, QStringLiteral("select count(*) from PosComputerBill")), 0);
        // header = lines = payments
        EXPECT_EQ(count(server(), QStringLiteral("select cast(round(amount * 100) as integer) from PosComputerBill where bilLevelCode = :c"), savedCode), 1480);
        EXPECT_EQ(count(server(), QStringLiteral("select cast(round(sum(UnitQty * UnitPrice) * 100) as integer) from PosComputerBillDetail where bilLevelCode = :c"), savedCode), 1480);
        EXPECT_EQ(count(server(), QStringLiteral("select cast(round(sum(amount) * 100) as integer) from MoneyDetail where bilLevelCode = :c"), savedCode), 1480);
        // The other home's bills are as it sent them.
        EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from PosComputerBill where ComputerNoid = %1 and amount = 3.5").arg(otherTill)), otherBills);
        EXPECT_EQ(scalarInt(server(), QStringLiteral("select count(*) from PosComputerBillDetail d join PosComputerBill b on b.bilLevelCode = d.bilLevelCode "
                                                     "where b.ComputerNoid = %1").arg(otherTill)), otherBills);
        server().execSQL(QStringLiteral("delete from PosComputerBill where ComputerNoid = %1").arg(posdata::ComputerNoInfo.ComputerNoID));
    }
}

// The local book is full (here: its page limit is reached): the grid's copy of the lines
// cannot be written. The cashier is told once what it is, every scan still sells from the bill
// in memory, the off-line save says it failed and keeps the bill; once the book has room again
// the grid shows every line and the bill is saved whole.
TEST_P(SaleWindowTest, AFullLocalBookIsToldOnceAndLosesNoLine)
{
    if (GetParam() != platform::Engine::SQLite)
        GTEST_SKIP() << "a page limit is SQLite's";
    posfront::TMainfrm window;
    open(window);
    platform::Database &local = module().DBLocal;
    local.execSQL(QStringLiteral("create table Filler (b blob)"));
    local.execSQL(QStringLiteral("pragma max_page_count = %1").arg(scalarInt(local, QStringLiteral("pragma page_count")) + 8));
    // Whatever room is left goes: the book is full.
    const auto fillUp = [&local](const QString &statement) {
        for (int i = 0; i < 5000; ++i) {
            try {
                local.execSQL(statement);
            } catch (const platform::EDBEngineError &) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(fillUp(QStringLiteral("insert into Filler values (zeroblob(200))")));
    answers.clear();
    answers.setAutoConfirm(true);
    const QString code = posdata::asBillCode;
    const QString fullBook = QStringLiteral("本机数据库已满或磁盘空间不足，数据不能写入本机。请清理磁盘或通知系统管理员！");

    for (int i = 0; i < 60; ++i)
        scan(window, i % 2 ? QStringLiteral("20002") : QStringLiteral("30003")); // 3.00, 11.80
    const posfront::OpenBill &b = window.controller().bill;
    EXPECT_EQ(b.lines.size(), 60u);
    EXPECT_EQ(b.dAmountDue, money(444));
    EXPECT_EQ(boxes(), QStringList { fullBook }) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('|')).toStdString();

    // The server has gone meanwhile, and the book has filled up to its last page again.
    // (A hung bill's lines take the room the bill's lines would have.)
    posdata::bOnline = false;
    addBill(local, QStringLiteral("FILLER"), posdata::ComputerNoInfo.ComputerNoID, 1, 1, QDate::currentDate(), -1);
    ASSERT_TRUE(fillUp(QStringLiteral("insert into PosComputerBillDetail (bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice) "
                                      "values ('FILLER', 1, 1, 1, 1)")));
    ASSERT_TRUE(fillUp(QStringLiteral("insert into Filler values (zeroblob(1))")));
    cash(window, QStringLiteral("500"));
    EXPECT_EQ(boxes().count(QStringLiteral("本单未保存!")), 1) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.lines.size(), 60u);
    EXPECT_EQ(bills(local, code), 0);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('|')).toStdString();

    // Room again, and the server back: the next line brings the grid back whole, and the bill
    // is saved, once.
    local.execSQL(QStringLiteral("drop table Filler"));
    local.execSQL(QStringLiteral("delete from PosComputerBill where bilLevelCode = 'FILLER'"));
    posdata::bOnline = true;
    scan(window, QStringLiteral("20002"));
    EXPECT_EQ(shownCodes(window).size(), 61) << boxes().join(QLatin1Char('|')).toStdString();
    if (b.dPaid >= b.dAmountDue)
        cash(window);
    else
        cash(window, QStringLiteral("500"));
    EXPECT_FALSE(b.hasLines()) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bills(local, code), 0);
    ASSERT_EQ(bills(server(), code), 1);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from PosComputerBillDetail where bilLevelCode = :c"), code), 61);
    EXPECT_EQ(count(server(), QStringLiteral("select cast(round(amount * 100) as integer) from PosComputerBill where bilLevelCode = :c"), code), 44700);
    EXPECT_EQ(count(server(), QStringLiteral("select cast(round(sum(UnitQty * UnitPrice) * 100) as integer) from PosComputerBillDetail where bilLevelCode = :c"), code), 44700);
    EXPECT_EQ(count(server(), QStringLiteral("select cast(round(sum(amount) * 100) as integer) from MoneyDetail where bilLevelCode = :c"), code), 44700);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('|')).toStdString();
}

// Line printing: the ticket's header goes out with the first line, under the code drawn then.
// A bill saved under another code (the server held the first) names that code at its end.
TEST_P(SaleWindowTest, ALineTicketNamesTheCodeItsBillWasSavedUnder)
{
    QTemporaryDir dir;
    const QString port = printLinesTo(dir);
    posfront::TMainfrm window;
    open(window);
    for (const bool taken : { false, true }) {
        SCOPED_TRACE(taken ? "code taken" : "code free");
        QFile f(port);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.close();
        const QString code = posdata::asBillCode;
        if (taken)
            addBill(server(), code, posdata::ComputerNoInfo.ComputerNoID + 1, posfront::iClassID, posfront::CurrentOperator.OperatorID,
                QDate::currentDate());
        scan(window, QStringLiteral("20002"));
        cash(window, QStringLiteral("5"));
        const QString saved = window.controller().savedBillCode;
        EXPECT_EQ(saved == code, !taken);
        ASSERT_EQ(bills(server(), saved), 1);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString ticket = platform::fromGbk(f.readAll());
        EXPECT_TRUE(ticket.contains(QStringLiteral(" 单号:") + code.right(4))) << ticket.toStdString();
        EXPECT_EQ(ticket.contains(QStringLiteral("本单单号:") + saved), taken) << ticket.toStdString();
        EXPECT_FALSE(ticket.contains(QStringLiteral("本单单号:") + code)) << ticket.toStdString();
    }
    platform::reloadDeviceSettings();
}

// At the window's smallest the total boxes are 90 pixels wide: a bill of 1,234,567.89 reads
// off the window's picture whole (smaller) or marked "#", never as its last digits.
TEST_P(SaleWindowTest, TheTotalBoxesAtTheirSmallestShowALargeTotalWholeOrMarked)
{
    posfront::TMainfrm window;
    ASSERT_NO_FATAL_FAILURE(openOnALargeBill(window));
    window.resize(200, window.height());
    QApplication::processEvents();
    for (QLineEdit *box : { window.Edit_total_cash, window.Edit_demand_cash }) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_EQ(box->text().trimmed(), QStringLiteral("1234567.89"));
        // At the window's smallest the layout gives it a little more here; its own minimum is
        // 90 pixels. Read in a font big enough for the reader, the box as narrow against it.
        ASSERT_LE(box->width(), 120);
        ASSERT_EQ(box->minimumWidth(), 90);
        QFont big(QStringLiteral("DejaVu Sans"));
        big.setPixelSize(40);
        big.setBold(true);
        box->setFont(big);
        const int need = QFontMetrics(big).horizontalAdvance(box->text().trimmed());
        for (const double share : { 0.85, 0.5 }) {
            box->setFixedSize(int(need * share) + 8, 60);
            QApplication::processEvents();
            const QImage picture = box->grab().toImage();
            const QString read = testsupport::readFigure(picture, picture.rect().adjusted(2, 1, -2, -1), big);
            if (share > 0.8)
                EXPECT_EQ(read.toStdString(), "1234567.89") << share;
            else
                EXPECT_TRUE(!read.isEmpty() && read.count(u'#') == read.size()) << share << ": " << read.toStdString();
        }
    }
    // A total that fits is drawn as the box always drew it.
    window.Edit_total_cash->setFixedSize(600, 60);
    QApplication::processEvents();
    const QImage wide = window.Edit_total_cash->grab().toImage();
    EXPECT_EQ(testsupport::readFigure(wide, wide.rect().adjusted(2, 1, -2, -1), window.Edit_total_cash->font()),
        QStringLiteral("1234567.89"));
}

// The cash window after a payment of a bill of 1,234,567.89, at its smallest: each amount reads
// off the window's picture whole, or marked "#", never as some of its digits.
TEST_P(SaleWindowTest, TheCashWindowAtItsSmallestShowsItsAmountsWholeOrMarked)
{
    posfront::TMainfrm window;
    ASSERT_NO_FATAL_FAILURE(openOnALargeBill(window));
    QStringList shown;
    host.onDialog = [&shown](QDialog &dialog) {
        auto *cashWindow = qobject_cast<posfront::TCash_Frm *>(&dialog);
        if (!cashWindow)
            return int(QDialog::Accepted);
        cashWindow->show();
        cashWindow->resize(1, 1);
        QApplication::processEvents();
        for (QLabel *box : { cashWindow->Cash_Frm_demand_cash, cashWindow->Cash_Frm_real_cash, cashWindow->Cash_Frm_back_cash }) {
            const QImage picture = box->grab().toImage();
            const QString read = testsupport::readFigure(picture, picture.rect().adjusted(1, 1, -1, -1), box->font());
            const QString figure = box->text().trimmed();
            EXPECT_TRUE(read == figure || (!read.isEmpty() && read.count(u'#') == read.size()))
                << read.toStdString() << " for " << figure.toStdString() << " in " << box->width();
            shown << figure;
        }
        cashWindow->hide();
        return int(QDialog::Accepted);
    };
    cash(window, QStringLiteral("1234600"));
    EXPECT_EQ(shown, (QStringList { QStringLiteral("1234567.89"), QStringLiteral("1234600.00"), QStringLiteral("32.11") }));
    host.onDialog = {};
}

// Line printing with a typed line amount: the ticket shows the price the bill stores (four
// decimals) and the line's new amount under the amount column, so the printed lines come to the
// amount due.
TEST_P(SaleWindowTest, ALineTicketShowsTheStoredPriceAndTheNewAmountOfATypedLine)
{
    saletest::FakeSupervisor supervisor;
    supervisor.install();
    QTemporaryDir dir;
    const QString port = printLinesTo(dir);
    posfront::TMainfrm window;
    open(window);
    type(window, QStringLiteral("3"), Qt::Key_Asterisk, Qt::KeypadModifier);
    scan(window, QStringLiteral("20002")); // 3 × 3.00
    QAction *lineAmount = nullptr;
    for (QAction *a : window.findChildren<QAction *>())
        if (a->text() == QStringLiteral("单笔优惠"))
            lineAmount = a;
    ASSERT_TRUE(lineAmount);
    answers.answerText(QStringLiteral("8.53"));
    lineAmount->trigger();
    const posfront::OpenBill &b = window.controller().bill;
    ASSERT_EQ(b.lines.size(), 1u);
    ASSERT_DOUBLE_EQ(b.lines[0].UNITPRICE, 2.8433) << boxes().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(b.dAmountDue, money(8.53));
    cash(window, QStringLiteral("10"));
    ASSERT_TRUE(b.lines.empty()) << boxes().join(QLatin1Char('|')).toStdString();
    platform::reloadDeviceSettings();

    QFile f(port);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList printed = platform::fromGbk(f.readAll()).split(QLatin1Char('\n'));
    const QString all = printed.join(QLatin1Char('\n'));
    EXPECT_TRUE(printed.contains(QStringLiteral("数量    3.00 优惠价  2.8433"))) << all.toStdString();
    EXPECT_TRUE(printed.contains(QString(17, QLatin1Char(' ')) + QStringLiteral("    8.53"))) << all.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("应收款:    8.53 实收:   10.00"))) << all.toStdString();
}

// An unattended basket that is not sold says the register's own refusal and is closed as the
// clear key closes a bill: in line printing the cleared bill's code, already on paper, is
// never taken by a later bill, and cash taken is handed back, never kept or counted.
TEST_P(SaleWindowTest, AnUnsoldUnattendedBasketSaysWhyAndIsClosed)
{
    QTemporaryDir dir;
    const QString port = printLinesTo(dir);
    posfront::TMainfrm window;
    open(window);
    window.cashWindowUnattended = true;
    posfront::SaleController &c = window.controller();
    const Currency drawer = c.dSumMoney;
    const struct
    {
        const char *basket;
        QString said;
        bool cashTaken;
    } cases[] = {
        { "20002;-5", QStringLiteral("refused cash -5: 收款金额不能为负数！"), false },
        { "20002;abc", QStringLiteral("refused cash abc: 请输入正确的数"), false },
        // Nothing taken is no payment: no 0.00 row, no drawer. Before, each was a row of 0.00.
        { "20002;0", QStringLiteral("refused cash 0: 收款金额不能为0!"), false },
        { "20002;-0", QStringLiteral("refused cash -0: 收款金额不能为0!"), false },
        { "20002;0.004", QStringLiteral("refused cash 0.004: 收款金额不能为0!"), false },
        { "20002;1e-3", QStringLiteral("refused cash 1e-3: 收款金额不能为0!"), false },
        // No coin pays below the cent; before, 50.999 was taken as 51.00 and the bill sold.
        { "20002;50.999", QStringLiteral("refused cash 50.999: 请输入正确的数"), false },
        { "20002*2,30003;1", QStringLiteral("the basket was not sold: the cash paid, 1.00, does not cover the amount due, 17.80"), true },
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.basket);
        QFile f(port);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.close();
        const QString code = posdata::asBillCode;
        const int serial = posdata::iBillSerial;
        const QStringList log = posfront::SellBasket(window, QString::fromUtf8(t.basket), {});
        const QString all = log.join(QLatin1Char('\n'));
        EXPECT_TRUE(log.contains(t.said)) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("0.00, does not cover"))) << all.toStdString();
        EXPECT_EQ(log.filter(QStringLiteral("the cash taken, 1.00, was handed back")).size(), t.cashTaken ? 1 : 0) << all.toStdString();
        EXPECT_TRUE(c.bill.lines.empty());
        EXPECT_TRUE(c.bill.payments.empty());
        EXPECT_EQ(c.dSumMoney, drawer);
        EXPECT_EQ(bills(server(), code) + bills(module().DBLocal, code), 0);
        EXPECT_NE(posdata::asBillCode, code);
        // A later start draws its first code past this one.
        EXPECT_GE(posdata::GetMaxBillSerial(posfront::iClassID, posfront::CurrentOperator.OperatorID), serial);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString ticket = platform::fromGbk(f.readAll());
        EXPECT_TRUE(ticket.contains(QStringLiteral(" 单号:") + code.right(4))) << ticket.toStdString();
        EXPECT_TRUE(ticket.endsWith(QStringLiteral("此单已清空\n\n\n"))) << ticket.toStdString();
    }
    platform::reloadDeviceSettings();
}

// The answer to the bill's COMMIT is lost: the register asks the server for the bill by its
// code before it says anything or keeps a local copy.
class LostCommitAnswer : public SaleWindowTest
{
protected:
    void sellAndPay(posfront::TMainfrm &window)
    {
        code = posdata::asBillCode;
        scan(window, QStringLiteral("20002"));
        scan(window, QStringLiteral("30003"));
        cash(window, QStringLiteral("20"));
    }
    static void commitThenDrop(platform::Database &db)
    {
        db.Commit();
        throw platform::EDBEngineError(platform::DBIERR_SERVERUNREACHABLE,
            platform::EDBEngineError::standardText(platform::DBIERR_SERVERUNREACHABLE),
            QStringLiteral("server closed the connection unexpectedly"));
    }
    static void dropBeforeCommit(platform::Database &db)
    {
        db.Rollback();
        throw platform::Exception(QStringLiteral("server closed the connection unexpectedly"));
    }
    // The upload of the bills kept here, on line again; how many it found on the server already.
    int uploadFindsOnServer()
    {
        posdata::bOnline = true;
        posdata::TBillUpload upload(server(), module().DBLocal);
        upload.LockAccountBook = [] { return true; };
        upload.FilialeID = 1;
        upload.StoreID = 1;
        EXPECT_TRUE(upload.UploadLocalData()) << boxes().join(QLatin1Char('|')).toStdString();
        return upload.billsFoundOnServer();
    }
    QString code;
};

TEST_P(LostCommitAnswer, ABillTheServerCommittedIsSavedThereOnlyAndTheCashierIsToldSo)
{
    posfront::TMainfrm window;
    open(window);
    window.controller().store.atServerCommit = commitThenDrop;
    sellAndPay(window);
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_EQ(bills(module().DBLocal, code), 0);
    EXPECT_TRUE(boxes().contains(QStringLiteral("保存时与服务器的连接中断，经与服务器核对，本单已保存到服务器。")))
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(boxes().contains(QStringLiteral("本单未保存!")));
    EXPECT_TRUE(posdata::bOnline);
    EXPECT_FALSE(window.controller().bill.hasLines());
    EXPECT_NE(posdata::asBillCode, code);
}

// The server answers that the bill's transaction never committed: nothing is saved, the
// register stays on line (it has just reached the server), and the bill waits with its money.
TEST_P(LostCommitAnswer, ABillTheServerNeverCommittedStaysOnScreenAndTheRegisterOnLine)
{
    posfront::TMainfrm window;
    open(window);
    window.controller().store.atServerCommit = dropBeforeCommit;
    sellAndPay(window);
    EXPECT_EQ(bills(server(), code), 0);
    EXPECT_EQ(bills(module().DBLocal, code), 0);
    EXPECT_TRUE(boxes().contains(QStringLiteral("保存时与服务器的连接中断，经与服务器核对，本单没有保存到服务器。请按收款键重新结账。")))
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(posdata::bOnline);
    const posfront::OpenBill &b = window.controller().bill;
    EXPECT_TRUE(b.hasLines());
    EXPECT_EQ(b.payments.size(), 1u);
    EXPECT_FALSE(b.saveUnconfirmed);

    // The pay key saves it, taking no more money.
    window.controller().store.atServerCommit = {};
    cash(window);
    EXPECT_FALSE(b.hasLines());
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_NEAR(scalarInt(server(), QStringLiteral("select cast(sum(amount) * 100 as integer) from MoneyDetail where bilLevelCode = :c"),
                    { { QStringLiteral("c"), code } }),
        1480, 0);
}

// The save is known to have failed after the bill was paid: the pay key takes no new money, and
// an amount typed for it is not dropped without a word.
TEST_P(LostCommitAnswer, AnAmountTypedForABillAlreadyPaidIsNotTakenAndTheCashierIsTold)
{
    const struct
    {
        QString typed;
        QStringList told;
    } cases[] = {
        { QString(), {} },
        { QStringLiteral("20"), { QStringLiteral("本单货款已收足，输入的金额 20 元没有收取！") } },
        { QStringLiteral(" 5.5 "), { QStringLiteral("本单货款已收足，输入的金额 5.5 元没有收取！") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        posfront::TMainfrm window;
        open(window);
        window.controller().store.atServerCommit = dropBeforeCommit;
        sellAndPay(window);
        ASSERT_TRUE(window.controller().bill.hasLines());
        window.controller().store.atServerCommit = {};
        answers.clear();
        cash(window, c.typed);
        EXPECT_EQ(boxes().filter(QStringLiteral("没有收取")), c.told);
        EXPECT_FALSE(window.controller().bill.hasLines());
        EXPECT_EQ(count(server(), QStringLiteral("select cast(sum(amount) * 100 as integer) from MoneyDetail where bilLevelCode = :c"), code),
            1480);
    }
}

// The server answers that a card bill's transaction never committed: no card was charged, so
// the card payment comes off the bill, and the cash the customer then pays is what it is saved with.
TEST_P(LostCommitAnswer, ACardBillTheServerNeverCommittedIsPaidByTheNextTenderAlone)
{
    posfront::TMainfrm window;
    open(window);
    answerCardDialogWith(QStringLiteral("8800002"));
    const auto balance = [this] {
        return scalarInt(server(), QStringLiteral("select cast(StoreMoney * 100 as integer) from VIP where Code = '8800002'"));
    };
    const int before = balance();
    posfront::BillStore &store = window.controller().store;
    store.atServerCommit = dropBeforeCommit;
    code = posdata::asBillCode;
    scan(window, QStringLiteral("20002")); // 3.00
    answers.answerText(QStringLiteral("1234"));
    press(window.input_sale, Qt::Key_F4); // 储值卡
    EXPECT_TRUE(boxes().contains(QStringLiteral("保存时与服务器的连接中断，经与服务器核对，本单没有保存到服务器。请按收款键重新结账。")))
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes().contains(QStringLiteral("所付金额不够！还差 3.00 元。"))) << boxes().join(QLatin1Char('|')).toStdString();
    const posfront::OpenBill &b = window.controller().bill;
    ASSERT_TRUE(b.hasLines());
    EXPECT_TRUE(b.payments.empty());
    EXPECT_EQ(b.dPaid, Currency());
    EXPECT_EQ(balance(), before);

    // The customer pays cash instead.
    store.atServerCommit = {};
    answers.clear();
    cash(window, QStringLiteral("3"));
    EXPECT_FALSE(b.hasLines());
    ASSERT_EQ(bills(server(), code), 1);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from MoneyDetail where bilLevelCode = :c and Paytypeid = 4"), code), 0);
    EXPECT_EQ(count(server(), QStringLiteral("select cast(sum(amount) * 100 as integer) from MoneyDetail where bilLevelCode = :c and Paytypeid = 1"),
                  code),
        300);
    EXPECT_EQ(balance(), before);
}

// An error the server answered the COMMIT with is no lost answer: nothing to ask, the save
// goes on as it would (a deadlock is tried again).
TEST_P(LostCommitAnswer, AServerVerdictOnTheCommitNeedsNoAsking)
{
    posfront::TMainfrm window;
    open(window);
    posfront::BillStore &store = window.controller().store;
    int commits = 0;
    store.atServerCommit = [&](platform::Database &db) {
        if (++commits > 1)
            return;
        db.Rollback();
        throw platform::EDBEngineError(platform::DBIERR_DEADLOCK, platform::EDBEngineError::standardText(platform::DBIERR_DEADLOCK));
    };
    int asked = 0;
    store.beforeCommitCheck = [&](int) { ++asked; };
    sellAndPay(window);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_EQ(bills(module().DBLocal, code), 0);
    for (const QString &box : boxes())
        EXPECT_FALSE(box.contains(QStringLiteral("连接中断"))) << box.toStdString();
}

// The COMMIT never happened, and meanwhile another till (an older register, its bill without an
// identity) saved a bill under the same code with the same amount and time: that bill is not
// this one. The cashier is told it was not saved, and the pay key saves it once, beside the other.
TEST_P(LostCommitAnswer, AnotherTillsBillOfTheSameCodeAmountAndTimeIsNeverTakenForThisOne)
{
    posfront::TMainfrm window;
    open(window);
    posfront::BillStore &store = window.controller().store;
    store.atServerCommit = [this](platform::Database &db) {
        QSqlQuery h = db.run(QStringLiteral("select amount, billtime from PosComputerBill where bilLevelCode = :c"),
            { { QStringLiteral("c"), code } });
        ASSERT_TRUE(h.next());
        const QVariant amount = h.value(0);
        const QVariant time = platform::Field::convertValue(platform::ftDateTime, h.value(1));
        h.finish();
        db.Rollback();
        const platform::BoundValues v { { QStringLiteral("c"), code }, { QStringLiteral("a"), amount }, { QStringLiteral("t"), time },
            { QStringLiteral("n"), posdata::ComputerNoInfo.ComputerNoID + 1 } };
        book().execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, billtime, OperatorID, classid, "
                                      "returntag, amount) values (:c, 0, :n, :t, 1, 1, 1, :a)"), v);
        book().execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitQty, UnitPrice, "
                                      "amount, price) values (0, :c, 1, 1, 1, :a, 1, :a)"), v);
        book().execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid) values (0, :c, 1, :a, 1)"), v);
        commitThenDrop(db);
    };
    sellAndPay(window);
    EXPECT_TRUE(boxes().filter(QStringLiteral("已保存到服务器")).isEmpty()) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes().contains(QStringLiteral("保存时与服务器的连接中断，经与服务器核对，本单没有保存到服务器。请按收款键重新结账。")))
        << boxes().join(QLatin1Char('|')).toStdString();
    const posfront::OpenBill &b = window.controller().bill;
    ASSERT_TRUE(b.hasLines());
    EXPECT_EQ(bills(module().DBLocal, code), 0);

    store.atServerCommit = {};
    cash(window);
    EXPECT_FALSE(b.hasLines());
    const QString saved = window.controller().savedBillCode;
    ASSERT_NE(saved, code);
    EXPECT_EQ(bills(server(), saved), 1);
    EXPECT_EQ(scalarInt(module().DBLocal, QStringLiteral("select count(*) from PosComputerBill")), 0);
    // header = lines = payments, this bill's and the other till's, each once
    for (const QString &c : { saved, code }) {
        EXPECT_EQ(bills(server(), c), 1);
        EXPECT_EQ(count(server(), QStringLiteral("select cast(round(amount * 100) as integer) from PosComputerBill where bilLevelCode = :c"), c), 1480);
        EXPECT_EQ(count(server(), QStringLiteral("select cast(round(sum(UnitQty * UnitPrice) * 100) as integer) from PosComputerBillDetail where bilLevelCode = :c"), c), 1480);
        EXPECT_EQ(count(server(), QStringLiteral("select cast(round(sum(amount) * 100) as integer) from MoneyDetail where bilLevelCode = :c"), c), 1480);
    }
}

// No answer from the server either: a bill without a card payment is kept locally too, and
// the upload books it once.
TEST_P(LostCommitAnswer, WhenTheServerCannotBeAskedTheLocalCopyIsBookedOnce)
{
    posfront::TMainfrm window;
    open(window);
    posfront::BillStore &store = window.controller().store;
    store.atServerCommit = commitThenDrop;
    int asked = 0;
    store.beforeCommitCheck = [&](int) {
        ++asked;
        throw platform::Exception(QStringLiteral("could not connect to server"));
    };
    sellAndPay(window);
    EXPECT_EQ(asked, posfront::CommitCheckAttempts);
    EXPECT_EQ(pauses, QList<int>(posfront::CommitCheckAttempts - 1, posfront::CommitCheckPauseMs));
    EXPECT_TRUE(boxes().contains(QStringLiteral(
        "保存时与服务器的连接中断，无法确认本单是否已保存到服务器。本单另存到本机，上传时按单号核对，不会重复记账。")))
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bills(module().DBLocal, code), 1);
    EXPECT_FALSE(window.controller().bill.hasLines());

    store.beforeCommitCheck = {};
    server().Open();
    EXPECT_EQ(uploadFindsOnServer(), 1);
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_EQ(bills(module().DBLocal, code), 0);
}

// A server that lets each connection run into its timeout: no look-up starts after the limit,
// so the cashier waits a bounded time.
TEST_P(LostCommitAnswer, NoLookUpStartsAfterTheLimit)
{
    posfront::TMainfrm window;
    open(window);
    posfront::BillStore &store = window.controller().store;
    store.atServerCommit = commitThenDrop;
    int asked = 0;
    store.beforeCommitCheck = [&](int) {
        ++asked;
        QThread::msleep(posfront::CommitCheckLimitMs + 100); // a connection that times out
        throw platform::Exception(QStringLiteral("timeout expired"));
    };
    sellAndPay(window);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(boxes().contains(QStringLiteral(
        "保存时与服务器的连接中断，无法确认本单是否已保存到服务器。本单另存到本机，上传时按单号核对，不会重复记账。")))
        << boxes().join(QLatin1Char('|')).toStdString();
}

// A card payment whose save cannot be settled: the card payment stays on the bill (the card
// may have been charged), nothing is kept locally, and the next pay key settles it.
TEST_P(LostCommitAnswer, ACardBillWaitsUntilTheServerSaysWhetherItHoldsIt)
{
    posfront::TMainfrm window;
    open(window);
    answerCardDialogWith(QStringLiteral("8800002"));
    posfront::BillStore &store = window.controller().store;
    store.atServerCommit = commitThenDrop;
    bool reachable = false;
    store.beforeCommitCheck = [&](int) {
        if (!reachable)
            throw platform::Exception(QStringLiteral("could not connect to server"));
    };
    const auto balance = [this] {
        return scalarInt(server(), QStringLiteral("select cast(StoreMoney as integer) from VIP where Code = '8800002'"));
    };
    const int before = balance();
    code = posdata::asBillCode;
    scan(window, QStringLiteral("20002")); // 3.00
    answers.answerText(QStringLiteral("1234"));
    press(window.input_sale, Qt::Key_F4); // 储值卡
    const posfront::OpenBill &b = window.controller().bill;
    EXPECT_TRUE(boxes().contains(QStringLiteral(
        "保存时与服务器的连接中断，无法确认本单是否已保存到服务器，储值卡可能已经扣款。请不要重新收款，网络恢复后再按收款键结账。")))
        << boxes().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(b.hasLines());
    ASSERT_EQ(b.payments.size(), 1u);
    EXPECT_EQ(b.payments.front().PayTypeID, int(posfront::ptStoredValue));
    EXPECT_EQ(bills(module().DBLocal, code), 0);
    EXPECT_EQ(balance(), before - 3);

    // Nothing else may change the bill meanwhile.
    answers.clear();
    scan(window, QStringLiteral("20001"));
    press(window.input_sale, Qt::Key_Delete);
    EXPECT_EQ(boxes(), QStringList(2, QStringLiteral("本单是否已保存到服务器尚未确认，请网络恢复后按收款键结账！")));
    EXPECT_EQ(b.lines.size(), 1u);

    // The server answers again; the cash key settles the bill without taking money.
    reachable = true;
    answers.clear();
    cash(window, QStringLiteral("3"));
    EXPECT_TRUE(boxes().contains(QStringLiteral("经与服务器核对，本单已保存到服务器。"))) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(b.hasLines());
    EXPECT_EQ(bills(server(), code), 1);
    EXPECT_EQ(count(server(), QStringLiteral("select count(*) from MoneyDetail where bilLevelCode = :c"), code), 1);
    EXPECT_EQ(balance(), before - 3);
}

// The server's key refuses the bill as one it holds already (a save whose answer went astray),
// and the server cannot then be asked whether that one is this bill: the register takes it
// neither as saved nor as not saved. A bill paid in cash is kept here under its code and
// identity, and the upload books it once; a card bill waits with its card payment.
TEST_P(LostCommitAnswer, ABillTheServerRefusedAsHeldIsNeitherSavedAgainNorDroppedWhenItCannotBeAsked)
{
    for (const bool byCard : { false, true }) {
        SCOPED_TRACE(byCard ? "paid by card" : "paid in cash");
        posdata::bOnline = true;
        answers.clear();
        posfront::TMainfrm window;
        open(window);
        posfront::BillStore &store = window.controller().store;
        bool reachable = false;
        store.beforeHeldCheck = [&] {
            if (!reachable)
                throw platform::Exception(QStringLiteral("could not connect to server"));
        };
        code = posdata::asBillCode;
        scan(window, QStringLiteral("20002")); // 3.00
        const posfront::OpenBill &b = window.controller().bill;
        const QString uid = b.billUid;
        addBill(server(), code, posdata::ComputerNoInfo.ComputerNoID, posfront::iClassID, posfront::CurrentOperator.OperatorID,
            QDate::currentDate());
        server().execSQL(QStringLiteral("update PosComputerBill set BillUid = :u where bilLevelCode = :c"),
            { { QStringLiteral("u"), uid }, { QStringLiteral("c"), code } });
        const auto copies = [&] { return count(server(), QStringLiteral("select count(*) from PosComputerBill where BillUid = :c"), uid); };
        if (byCard) {
            answerCardDialogWith(QStringLiteral("8800002"));
            answers.answerText(QStringLiteral("1234"));
            press(window.input_sale, Qt::Key_F4); // 储值卡
        } else {
            cash(window, QStringLiteral("5"));
        }

        EXPECT_EQ(copies(), 1);
        EXPECT_EQ(bills(server(), code), 1);
        EXPECT_FALSE(boxes().contains(QStringLiteral("本单未保存!"))) << boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('|')).toStdString();
        if (!byCard) {
            EXPECT_TRUE(boxes().contains(QStringLiteral("无法确认本单是否已保存到服务器。本单另存到本机，上传时按单号核对，不会重复记账。")))
                << boxes().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(count(module().DBLocal, QStringLiteral("select count(*) from PosComputerBill where BillUid = :c"), uid), 1);
            EXPECT_EQ(bills(module().DBLocal, code), 1);
            EXPECT_FALSE(b.hasLines());

            EXPECT_EQ(uploadFindsOnServer(), 1);
            EXPECT_EQ(copies(), 1);
            EXPECT_EQ(bills(module().DBLocal, code), 0);
            continue;
        }
        EXPECT_TRUE(boxes().contains(QStringLiteral(
            "无法确认本单是否已保存到服务器，储值卡可能已经扣款。请不要重新收款，网络恢复后再按收款键结账。")))
            << boxes().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(b.hasLines());
        ASSERT_EQ(b.payments.size(), 1u);
        EXPECT_TRUE(b.saveUnconfirmed);
        EXPECT_EQ(bills(module().DBLocal, code), 0);

        // Once the server answers, the pay key settles it as the bill the server holds.
        reachable = true;
        posdata::bOnline = true;
        cash(window, QStringLiteral("3"));
        EXPECT_TRUE(boxes().contains(QStringLiteral("经与服务器核对，本单已保存到服务器。"))) << boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(b.hasLines());
        EXPECT_EQ(copies(), 1);
    }
}

// The connection to PostgreSQL is cut for real (a relay between the register and the server)
// while a deferred trigger holds the bill's COMMIT on the server, as a slow disk or a busy
// server does. PostgreSQL finishes that COMMIT whatever became of its client.
class CutConnection : public LostCommitAnswer
{
protected:
    void SetUp() override
    {
        LostCommitAnswer::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (isSQLite())
            GTEST_SKIP() << "a SQLite server has no connection to cut";
        const platform::Endpoint direct = server().endpoint();
        proxy = std::make_unique<testsupport::CutProxy>(direct.host, direct.port);
        platform::Endpoint relayed = direct;
        relayed.port = proxy->port();
        server().Close();
        server().setEndpoint(relayed);
        server().Open();
        answerCardDialogWith(QStringLiteral("8800002"));
    }
    void TearDown() override
    {
        proxy.reset();
        LostCommitAnswer::TearDown();
    }

    // Every bill's COMMIT waits a second on the server; the first `refused` of them then fail.
    void holdCommits(int refused)
    {
        book().execSQL(QStringLiteral("create sequence HoldCommitCount"));
        book().execSQL(QStringLiteral(
            "create function HoldCommitOfBill() returns trigger language plpgsql as $$ begin "
            "perform pg_sleep(1); "
            "if nextval('HoldCommitCount') <= cast(TG_ARGV[0] as integer) then raise exception 'commit refused'; end if; "
            "return null; end $$"));
        book().execSQL(QStringLiteral("create constraint trigger HoldCommitOfBill after insert on PosComputerBill "
                                      "deferrable initially deferred for each row execute function HoldCommitOfBill('%1')")
                           .arg(refused));
    }
    // Until no other session works on the book (a COMMIT the register left behind has ended).
    void waitForTheServer()
    {
        QDeadlineTimer limit(30000);
        while (!limit.hasExpired()
            && scalarInt(book(), QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                                "and state = 'active' and pid <> pg_backend_pid()"))
                > 0)
            QThread::msleep(50);
    }
    int balance() { return scalarInt(book(), QStringLiteral("select cast(StoreMoney as integer) from VIP where Code = '8800002'")); }
    int payments(platform::Database &db, int payType)
    {
        return scalarInt(db, QStringLiteral("select count(*) from MoneyDetail where bilLevelCode = :c and Paytypeid = :t"),
            { { QStringLiteral("c"), code }, { QStringLiteral("t"), payType } });
    }
    // 冰红茶 3.00 paid by the stored-value card, the card's password typed.
    void sellByCard(posfront::TMainfrm &window)
    {
        code = posdata::asBillCode;
        scan(window, QStringLiteral("20002"));
        answers.answerText(QStringLiteral("1234"));
        press(window.input_sale, Qt::Key_F4); // 储值卡
    }
    // The cashier does what the register asks until the bill is done: the pay key settles a bill
    // whose save is open, a shortfall is paid in cash.
    void finishAsTold(posfront::TMainfrm &window)
    {
        const posfront::OpenBill &b = window.controller().bill;
        for (int round = 0; round < 3 && b.hasLines(); ++round) {
            if (b.saveUnconfirmed)
                waitForTheServer();
            const Currency owed = b.dAmountDue - b.dPaid;
            cash(window, owed > Currency() ? QString::number(owed.toDouble(), 'f', 2) : QString());
        }
    }
    // The customer paid once: one bill, by card on the server or in cash, never both.
    void expectPaidOnce(int before)
    {
        waitForTheServer();
        const int cardRows = payments(book(), posfront::ptStoredValue);
        const int cashRows = payments(book(), posfront::ptCash) + payments(module().DBLocal, posfront::ptCash);
        EXPECT_EQ(bills(book(), code) + bills(module().DBLocal, code), 1);
        EXPECT_EQ(cardRows + cashRows, 1) << cardRows << " card, " << cashRows << " cash";
        EXPECT_EQ(balance(), before - 3 * cardRows);
    }

    std::unique_ptr<testsupport::CutProxy> proxy;
};

// The COMMIT goes on after the cut and succeeds: the bill is saved, by card, once.
TEST_P(CutConnection, ACommitStillRunningWhenTheConnectionWentIsWaitedFor)
{
    posfront::TMainfrm window;
    open(window);
    window.controller().store.pause = [](int ms) { QThread::msleep(ms); };
    holdCommits(0);
    const int before = balance();
    proxy->cutAfterCommit(300);
    sellByCard(window);
    ASSERT_TRUE(proxy->hasCut());
    EXPECT_TRUE(boxes().contains(QStringLiteral("保存时与服务器的连接中断，经与服务器核对，本单已保存到服务器。")))
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(posdata::bOnline);
    EXPECT_FALSE(window.controller().bill.hasLines());
    finishAsTold(window);
    expectPaidOnce(before);
    EXPECT_EQ(payments(book(), posfront::ptStoredValue), 1);

    // On line on the same server: the next bill is saved there.
    const QString first = code;
    code = posdata::asBillCode;
    ASSERT_NE(code, first);
    scan(window, QStringLiteral("20002"));
    cash(window, QStringLiteral("5"));
    waitForTheServer();
    EXPECT_EQ(bills(book(), code), 1);
}

// The COMMIT goes on after the cut and fails: nothing was charged, the register stays on line,
// the card payment comes off the bill and the cash the customer pays instead saves it, once.
TEST_P(CutConnection, ACommitThatFailsAfterTheCutLeavesTheBillToBeSavedOnce)
{
    posfront::TMainfrm window;
    open(window);
    window.controller().store.pause = [](int ms) { QThread::msleep(ms); };
    holdCommits(1);
    const int before = balance();
    proxy->cutAfterCommit(300);
    sellByCard(window);
    ASSERT_TRUE(proxy->hasCut());
    EXPECT_TRUE(boxes().contains(QStringLiteral("保存时与服务器的连接中断，经与服务器核对，本单没有保存到服务器。请按收款键重新结账。")))
        << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(posdata::bOnline);
    const posfront::OpenBill &b = window.controller().bill;
    ASSERT_TRUE(b.hasLines());
    EXPECT_TRUE(b.payments.empty());
    EXPECT_EQ(balance(), before);
    finishAsTold(window);
    EXPECT_FALSE(b.hasLines());
    expectPaidOnce(before);
    EXPECT_EQ(payments(book(), posfront::ptStoredValue), 0);
}

// The server is gone after the cut: the card bill stays on screen, the window kept painting
// while the register tried to reach the server, and the pay key settles the bill once the
// server is back.
TEST_P(CutConnection, WhileTheServerCannotBeReachedTheWindowPaintsAndTheBillWaits)
{
    posfront::TMainfrm window;
    open(window);
    holdCommits(0);
    const int before = balance();
    std::atomic<int> ticks { 0 };
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(10);
    bool painting = false;
    window.controller().store.beforeCommitCheck = [&](int attempt) {
        if (attempt != 1)
            return;
        const int at = ticks.load();
        QDeadlineTimer limit(5000);
        while (ticks.load() == at && !limit.hasExpired())
            QThread::msleep(5);
        painting = ticks.load() != at;
    };
    proxy->cutAfterCommit(300, true);
    sellByCard(window);
    ASSERT_TRUE(proxy->hasCut());
    EXPECT_TRUE(painting);
    const posfront::OpenBill &b = window.controller().bill;
    EXPECT_TRUE(b.saveUnconfirmed);
    EXPECT_TRUE(b.hasLines());
    EXPECT_EQ(bills(module().DBLocal, code), 0);

    window.controller().store.beforeCommitCheck = {};
    proxy->refuse(false);
    finishAsTold(window);
    EXPECT_FALSE(b.hasLines());
    expectPaidOnce(before);
    EXPECT_EQ(payments(book(), posfront::ptStoredValue), 1);
}

// The book's server crashes (an immediate stop) while a deferred trigger holds the bill's
// COMMIT, and starts again. What it had not written of its log is gone, the bill's transaction
// with it, and it hands that transaction's id out again. The server is one of the test's own:
// the shared test server must not crash under other tests.
class ServerCrash : public LostCommitAnswer
{
protected:
    void SetUp() override
    {
        if (GetParam() == platform::Engine::PostgreSQL && testsupport::ThrowawayCluster::installed())
            cluster = std::make_unique<testsupport::ThrowawayCluster>();
        // The register and its book on that server: the fixture reads the server from here.
        const QByteArray shared = qgetenv("TAVOR_TEST_PG");
        if (cluster && cluster->isRunning())
            qputenv("TAVOR_TEST_PG", cluster->url().toUtf8());
        LostCommitAnswer::SetUp();
        qputenv("TAVOR_TEST_PG", shared);
        if (HasFatalFailure() || IsSkipped())
            return;
        if (isSQLite())
            GTEST_SKIP() << "a SQLite book has no server to crash";
        if (!cluster)
            GTEST_SKIP() << "no PostgreSQL programs here to run a server of the test's own";
        ASSERT_TRUE(cluster->isRunning()) << cluster->problem().toStdString();
    }
    void TearDown() override
    {
        LostCommitAnswer::TearDown();
        cluster.reset();
    }

    // This till's bills wait on the server at their COMMIT until it crashes.
    void holdThisTillsCommits(bool on)
    {
        if (on) {
            book().execSQL(QStringLiteral("create or replace function HoldCommitOfTill() returns trigger language plpgsql "
                                          "as $$ begin perform pg_sleep(60); return null; end $$"));
            book().execSQL(QStringLiteral("create constraint trigger HoldCommitOfTill after insert on PosComputerBill "
                                          "deferrable initially deferred for each row when (NEW.ComputerNoid = %1) "
                                          "execute function HoldCommitOfTill()")
                               .arg(posdata::ComputerNoInfo.ComputerNoID));
        } else {
            book().execSQL(QStringLiteral("drop trigger HoldCommitOfTill on PosComputerBill"));
        }
    }
    // Every connection of the register and the test went with the crash.
    void reconnect()
    {
        for (platform::Database *db : { &module().DbServer, &module().DbDataSet, &module().DBLocal, &module().DbLocalTemp, &book() }) {
            if (db->Connected()) {
                db->Close();
                db->Open();
            }
        }
    }
    // On a connection of the calling thread: once the COMMIT waits, the server crashes and restarts.
    bool crashWhileTheCommitWaits(const platform::Endpoint &endpoint, const QString &database)
    {
        {
            platform::Database watch;
            watch.setEndpoint(endpoint);
            watch.Params().setValue(QStringLiteral("DATABASE NAME"), database);
            watch.Open();
            QDeadlineTimer limit(30000);
            while (!limit.hasExpired()
                && scalarInt(watch, QStringLiteral("select count(*) from pg_stat_activity where wait_event = 'PgSleep'")) == 0)
                QThread::msleep(20);
        }
        return cluster->crashAndRestart();
    }
    // Another till sells after the restart until its bills reach the id `transaction`: true when
    // one of them was given that very id.
    bool otherTillSellsUpTo(const platform::Endpoint &endpoint, const QString &database, const QString &transaction)
    {
        platform::Database other;
        other.setEndpoint(endpoint);
        other.Params().setValue(QStringLiteral("DATABASE NAME"), database);
        other.Open();
        for (int i = 0; i < 50; ++i) {
            const QString otherCode = QStringLiteral("OTHERTILL%1").arg(otherBills.size(), 11, 10, QLatin1Char('0'));
            // One transaction a bill, as a till saves it: every id handed out goes to a bill's
            // header, never to a line written in a transaction of its own.
            other.StartTransaction();
            addBill(other, otherCode, posdata::ComputerNoInfo.ComputerNoID + 1, 1, 1, QDate::currentDate());
            other.Commit();
            otherBills << otherCode;
            QSqlQuery q = other.run(QStringLiteral("select cast(WriterXact as text) from PosComputerBill where bilLevelCode = :c"),
                { { QStringLiteral("c"), otherCode } });
            const qulonglong id = q.next() ? q.value(0).toString().toULongLong() : 0;
            otherIds << QString::number(id);
            if (id >= transaction.toULongLong())
                return id == transaction.toULongLong();
        }
        return false;
    }

    // One bill sold through a crash at its COMMIT, checked, then saved by the pay key once the
    // server is itself again. True when another till's bill was given the lost bill's id.
    bool sellThroughACrash(const platform::Endpoint &endpoint, const QString &database, bool otherTillSells)
    {
        posfront::TMainfrm window;
        open(window);
        posfront::BillStore &store = window.controller().store;
        holdThisTillsCommits(true);
        QString transaction;
        std::future<bool> restarted;
        store.atServerCommit = [&](platform::Database &db) {
            transaction = platform::currentTransaction(db);
            restarted = std::async(std::launch::async, [&] { return crashWhileTheCommitWaits(endpoint, database); });
        };
        bool restartedInTime = false;
        bool idGivenToOtherTill = false;
        otherIds.clear();
        store.beforeCommitCheck = [&](int attempt) {
            if (attempt != 1)
                return;
            restartedInTime = restarted.get();
            if (otherTillSells)
                idGivenToOtherTill = otherTillSellsUpTo(endpoint, database, transaction);
        };
        answers.clear();
        sellAndPay(window);
        [&] { ASSERT_TRUE(restartedInTime) << cluster->problem().toStdString(); }();
        if (HasFatalFailure())
            return false;
        otherIds.prepend(QStringLiteral("(lost: %1)").arg(transaction));
        reconnect();
        EXPECT_TRUE(boxes().contains(QStringLiteral("保存时与服务器的连接中断，经与服务器核对，本单没有保存到服务器。请按收款键重新结账。")))
            << boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes().filter(QStringLiteral("已保存到服务器")).isEmpty()) << boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(posdata::bOnline);
        const posfront::OpenBill &b = window.controller().bill;
        EXPECT_TRUE(b.hasLines());
        EXPECT_EQ(bills(server(), code), 0);
        EXPECT_EQ(bills(module().DBLocal, code), 0);

        // The server is itself again: the pay key saves the bill, once, beside the other till's.
        holdThisTillsCommits(false);
        store.atServerCommit = {};
        store.beforeCommitCheck = {};
        cash(window);
        EXPECT_FALSE(b.hasLines());
        EXPECT_EQ(bills(server(), code), 1);
        EXPECT_EQ(bills(module().DBLocal, code), 0);
        EXPECT_EQ(count(server(), QStringLiteral("select cast(sum(amount) * 100 as integer) from MoneyDetail where bilLevelCode = :c"), code),
            1480);
        for (const QString &other : otherBills)
            EXPECT_EQ(bills(server(), other), 1) << other.toStdString();
        return idGivenToOtherTill;
    }

    std::unique_ptr<testsupport::ThrowawayCluster> cluster;
    QStringList otherBills;
    QStringList otherIds;
};

// Neither the bill's transaction id committed by another till's bill nor an id the server has
// not handed out again says the bill was saved: it was not, the cashier is told so, and the pay
// key saves it once.
TEST_P(ServerCrash, ABillTheServerLostInACrashIsNeverReportedSaved)
{
    const struct
    {
        const char *what;
        bool otherTillSells;
    } cases[] = {
        { "another till's bill is given the id", true },
        { "the id is not handed out again before the asking", false },
    };
    const platform::Endpoint endpoint = server().endpoint();
    const QString database = server().Params().Values(QStringLiteral("DATABASE NAME"));
    for (const auto &c : cases) {
        // Whether the lost id goes to another till is the server's doing: the crash keeps the id
        // from being handed out again when the server's log had reached the disk. Each round
        // checks the register; a case that needs the id handed out again is sold again until it was.
        for (int round = 1;; ++round) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(round);
            const bool idGivenToOtherTill = sellThroughACrash(endpoint, database, c.otherTillSells);
            if (HasFatalFailure())
                return;
            if (idGivenToOtherTill == c.otherTillSells || round == 3) {
                // The crash did lose the bill's transaction: its id went to another bill.
                EXPECT_EQ(idGivenToOtherTill, c.otherTillSells) << "the other till's ids " << otherIds.join(QLatin1Char(' ')).toStdString();
                break;
            }
        }
    }
}

TAVOR_ENGINE_TEST_SUITE(SaleWindowTest);
TAVOR_ENGINE_TEST_SUITE(LostCommitAnswer);
TAVOR_ENGINE_TEST_SUITE(CutConnection);
TAVOR_ENGINE_TEST_SUITE(ServerCrash);

} // namespace
