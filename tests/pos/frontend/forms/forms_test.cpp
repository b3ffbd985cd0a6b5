/*
 * Opens the register's windows and dialogs one by one, drives them with key events, clicks and
 * direct calls to their handlers, and checks what they show, how they close and what they leave in
 * globals, files and databases. A typical test logs a cashier in, builds the sale window on the
 * stack, runs it through the fixture's start(), then acts on the input line or the controller and
 * reads the widgets back. Dialogs the sale window opens itself pass through the fixture's host,
 * where a callback can play the cashier; message boxes are answered and recorded by `answers`.
 * Session state such as the bill code, shift and supervisor flag is global, so the login comes
 * before the window, and some tests reset what they changed.
 */
#include "tests/pos/frontend/sale/saletest.h"

#include "pos/frontend/forms/codecombo.h"
#include "pos/frontend/forms/tbatcodesel_frm.h"
#include "pos/frontend/forms/tcommodityselecterform.h"
#include "pos/frontend/forms/tfrmnocommodity.h"
#include "pos/frontend/forms/tselvipfrm.h"
#include "pos/frontend/forms/tselviplistfrm.h"
#include "pos/frontend/forms/tchange_frm.h"
#include "pos/frontend/forms/tfrmmanage.h"
#include "pos/frontend/forms/tlogin_frm.h"
#include "pos/frontend/forms/tmainfrm.h"
#include "pos/frontend/forms/tpassworddlg_frm.h"
#include "pos/frontend/forms/tsethotkey_frm.h"
#include "pos/frontend/forms/tsetsystem_frm.h"
#include "pos/frontend/sale/registersettings.h"
#include "pos/frontend/sale/supervisor.h"
#include "pos/frontend/sale/windowmessages.h"

#include "pos/data/billcode.h"
#include "pos/data/localprocedures.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "corelink/interfaceregistry.h"
#include "components/widgets/tscharedit.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "pos/data/posglobals.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMainWindow>
#include <QPointer>
#include <QTableWidget>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Pictures for a person to look at: $TAVOR_SCREENSHOT_DIR, else nowhere.
void snapshot(QWidget &w, const QString &name)
{
    // A main window keeps the size it has; any other widget that was never shown is first fitted
    // to its layout, so that the picture does not come out at a default size.
    if (!w.isVisible() && !qobject_cast<QMainWindow *>(&w))
        w.adjustSize(); // as showing it would

    // grab() renders hidden widgets as well, and the null check runs even when no picture folder
    // is set, so each snapshot also tests that the window can paint itself.
    const QImage image = w.grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

// Sends both events synchronously and straight to the target, so focus does not matter and the
// handlers have run on return. The events carry no text, and they bypass Qt's shortcut matching;
// tests of menu shortcuts use QTest::keyClick instead. The target must survive its key press,
// because the release goes to the same pointer.
void press(QWidget *target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(target, &up);
}


// Records the window messages sent to it.
class MessageProbe : public QObject
{
public:
    // Pairs of message number and wParam, in order of arrival.
    QList<std::pair<int, int>> received;
    bool event(QEvent *e) override
    {
        // Only these two messages are recorded, and they are consumed here; other events take
        // QObject's normal path. The cast relies on isWindowMessage having matched first.
        for (int message : { posfront::WM_TICKETLAYOUT, posfront::WM_POSRESTORE }) {
            if (posfront::TPosWindowMessage::isWindowMessage(e, message)) {
                received.append({ message, static_cast<posfront::TPosWindowMessage *>(e)->wParam() });
                return true;
            }
        }
        return QObject::event(e);
    }
};

// A file that is missing or cannot be opened reads as empty, so callers compare with contents that
// are not empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file. The ASSERT needs a void function and ends only this helper, not the
// calling test; the bytes are flushed when `f` goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening for writing does not create folders, and temp/ may not exist yet when a test writes
    // temp/1.Rpt.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class FormsTest : public saletest::SaleRegister
{
protected:
    void SetUp() override
    {
        SaleRegister::SetUp();
        answers.setAutoConfirm(true);
    }
    // The sale window after the login, closing without questions.
    void start(posfront::TMainfrm &window)
    {
        // The window is attached to its data module before settings are loaded and the start-up is
        // finished. The closing question is switched off last; a test about that question has to
        // switch it on again after calling start().
        window.attach(&module(), nullptr);
        window.LoadPrintSettings();
        window.FinishStartUp();
        window.askBeforeClosing = false;
    }
};

TEST_P(FormsTest, SaleWindowStartsAndShowsTheSession)
{
    // The labels checked below show the cashier, shift and bill code of the session, so somebody
    // must be logged in before the window starts.
    logInAs(QStringLiteral("001"));
    posfront::TMainfrm window;
    start(window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("欢迎Tavor软件"));
    EXPECT_EQ(window.statusText(0), QStringLiteral("现在处于销售状态!"));
    EXPECT_EQ(window.statusText(1), QStringLiteral("整张打印时,开启打印"));
    EXPECT_EQ(window.Label_dh->text(), posdata::asBillCode);
    EXPECT_EQ(window.Label_cashman->text(), QStringLiteral("张丽"));
    EXPECT_EQ(window.Label_order->text(), QStringLiteral("01"));
    // The read-out is padded to five characters, so the leading space belongs to the expected
    // text.
    EXPECT_EQ(window.Edit_amount->text(), QStringLiteral(" 1.00"));
    EXPECT_FALSE(window.VipPanel->isVisible());
    snapshot(window, QStringLiteral("TMainfrm"));

    // A quantity typed and the shipped "*" key: the read-out follows.
    window.input_sale->setText(QStringLiteral("3"));
    // The keypad modifier is part of the key: the tests press the quantity key as the numeric
    // pad's asterisk. It takes the 3 out of the input line and leaves it as the quantity for the
    // next line.
    press(window.input_sale, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_TRUE(window.input_sale->text().isEmpty());
    EXPECT_EQ(window.Edit_amount->text(), QStringLiteral(" 3.00"));
    // Letters are typed, not looked up.
    press(window.input_sale, Qt::Key_A);
    EXPECT_EQ(window.statusText(0), QStringLiteral("现在处于销售状态!"));

    // The menu's Ctrl keys reach the dispatch from the input line (Ctrl+L: the lock).
    window.show();
    // Qt matches window shortcuts only in the active window, and keyClick, unlike press(), goes
    // through that matching. Hence the window is shown, activated and focused first.
    QApplication::setActiveWindow(&window);
    window.input_sale->setFocus();
    QTest::keyClick(window.input_sale, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(host.dialogs, 1);
    EXPECT_EQ(window.statusText(0), QStringLiteral("现在处于销售状态!"));
    // Ctrl+A is the edit's select-all too; the cash payment wins (and finds nothing to take).
    QTest::keyClick(window.input_sale, Qt::Key_A, Qt::ControlModifier);
    // Nothing has been scanned, so the cash payment can only complain about a zero amount. That
    // complaint is the proof that Ctrl+A reached the payment and not the edit's select-all.
    EXPECT_TRUE(boxes().contains(QStringLiteral("收款金额不能为0!"))) << boxes().join(QLatin1Char('|')).toStdString();
    window.close();
}

// Each read-out of the input panel carries its own caption ("合计" would be a
// different word from "总额:"; "应收：" keeps its full-width colon).
TEST_P(FormsTest, TheInputPanelNamesEachReadOut)
{
    logInAs(QStringLiteral("001"));
    posfront::TMainfrm window;
    start(window);
    const std::pair<QLineEdit *, const char *> captions[] = { { window.input_sale, "输入:" }, { window.Edit8, "折扣:" },
        { window.Edit_Discountount, "折额:" }, { window.Edit_amount, "数量:" }, { window.Edit_total_cash, "总额:" },
        { window.Edit_demand_cash, "应收：" }, { window.Edit_back_cash, "找零:" } };
    // Labels are found through their buddy, not by name or position. Comparing the whole list
    // catches a missing caption (empty list) as well as a second label tied to the same edit (two
    // entries).
    for (const auto &[edit, caption] : captions) {
        QStringList labels;
        for (const QLabel *label : window.PLInput->findChildren<QLabel *>())
            if (label->buddy() == edit)
                labels << label->text();
        EXPECT_EQ(labels, QStringList { QString::fromUtf8(caption) }) << qPrintable(edit->objectName());
    }
    window.show();
    snapshot(window, QStringLiteral("TMainfrm_input_panel"));
    window.close();
}

TEST_P(FormsTest, TheLockSwallowsTheCloseKeysAndOpensWithThePassword)
{
    logInAs(QStringLiteral("001"));
    posfront::TPasswordDlg_Frm lock;
    lock.show();
    snapshot(lock, QStringLiteral("TPasswordDlg_Frm"));
    // Alt+F4, Ctrl+Esc, Esc and a plain close() are tried in turn. The last covers close requests
    // that come from no key at all.
    press(lock.Password, Qt::Key_F4, Qt::AltModifier);
    press(&lock, Qt::Key_Escape, Qt::ControlModifier);
    press(&lock, Qt::Key_Escape);
    lock.close();
    EXPECT_TRUE(lock.isVisible());
    // A wrong password leaves the lock up and empties the field, so the next attempt does not get
    // appended to the old one.
    lock.Password->setText(QStringLiteral("9999"));
    press(lock.Password, Qt::Key_Return);
    EXPECT_TRUE(lock.isVisible());
    EXPECT_TRUE(lock.Password->text().isEmpty());
    lock.Password->setText(QStringLiteral("1111"));
    press(lock.Password, Qt::Key_Return);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(lock.result(), QDialog::Accepted);
}

// No logInAs() here: the dialog itself has to set the operator and shift globals checked at the
// end.
TEST_P(FormsTest, LoginDialogLogsInWithCodePasswordAndShift)
{
    posfront::TLogin_Frm login(QStringLiteral("商场收银系统"));
    EXPECT_GE(login.CECode->count(), 4);
    // The operator is chosen by key value, not by list position, so the order of the operators
    // does not matter.
    login.CECode->SetKeyValue(QStringLiteral("002"));
    login.CEPass->setText(QStringLiteral("2222"));
    // Index 1 is the second shift, which must come out both as code "02" and as ID 2.
    login.DBLCClass->setCurrentIndex(1);
    snapshot(login, QStringLiteral("TLogin_Frm"));
    // The handler is called directly because the dialog is never run modally; result 1 is the
    // value of QDialog::Accepted.
    login.BitOkClick();
    EXPECT_EQ(login.result(), 1);
    EXPECT_EQ(posfront::CurrentOperator.OperatorCode, QStringLiteral("002"));
    EXPECT_EQ(posfront::asClassCode, QStringLiteral("02"));
    EXPECT_EQ(posfront::iClassID, 2);
}

// A bill of this till on the server today that this register never rang up: another register
// sells under the same till number, and the login says so (and still logs in).
TEST_P(FormsTest, TheLoginWarnsWhenAnotherRegisterSellsUnderThisTillNumber)
{
    // The warning depends on bills held by the server, so the register has to count as on line.
    posdata::bOnline = true;
    const QString warning = QStringLiteral("服务器上今天已有机号 001 的单据不是本机收的，可能有两台收款机使用同一机号，请询问系统管理员！");
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *what;
        int till;
        QDate day;
        // When true, the same bill code is also put into the local database, which is what marks
        // the bill as this register's own.
        bool rungUpHere;
        bool warned;
    } cases[] = {
        { "a bill of this till today, rung up elsewhere", 1, today, false, true },
        { "a bill this register rang up itself", 1, today, true, false },
        { "a bill of another till", 2, today, false, false },
        { "a bill of this till yesterday", 1, today.addDays(-1), false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString code = c.day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("01%1010030007").arg(c.till, 3, 10, QLatin1Char('0'));
        addBill(server(), code, c.till, 1, 3, c.day);
        if (c.rungUpHere)
            addBill(module().DBLocal, code, c.till, 1, 3, c.day);
        // Drops the boxes recorded by the previous case; otherwise its warning would be found
        // again in this one.
        answers.clear();
        posfront::TLogin_Frm login(QStringLiteral("商场收银系统"));
        login.CECode->SetKeyValue(QStringLiteral("002"));
        login.CEPass->setText(QStringLiteral("2222"));
        login.DBLCClass->setCurrentIndex(1);
        login.BitOkClick();
        // The login must succeed in each case: the warning informs the cashier but does not block.
        EXPECT_EQ(login.result(), 1);
        EXPECT_EQ(boxes().contains(warning), c.warned) << boxes().join(QLatin1Char('|')).toStdString();
        // Both databases are cleaned after each case. A bill left on the server by the first case
        // could raise the warning in a later one that expects none.
        for (platform::Database *db : { &server(), &module().DBLocal })
            db->execSQL(QStringLiteral("delete from PosComputerBill where bilLevelCode = :c"), { { QStringLiteral("c"), code } });
    }
}

TEST_P(FormsTest, DialogsStartHeadless)
{
    logInAs(QStringLiteral("001"));
    posfront::TfrmManage manage(QStringLiteral("退货授权"), QStringLiteral("     请柜长授权"));
    snapshot(manage, QStringLiteral("TfrmManage"));
    // The code and the password are confirmed in two separate steps, as the cashier would with
    // Enter; only after the second is the supervisor flag checked.
    manage.Edit2->setText(QStringLiteral("002"));
    manage.codeEntered();
    manage.Edit3->setText(QStringLiteral("2222"));
    manage.passwordEntered();
    EXPECT_TRUE(posfront::bSupervisorOK);
    // The flag is global, so the grant is taken back before the other dialogs open.
    posfront::bSupervisorOK = false;

    for (const char *page : { "SysParam", "DrawSet", "StartSet" }) {
        posfront::TSetSystem_Frm settings(QString::fromLatin1(page));
        snapshot(settings, QStringLiteral("TSetSystem_Frm_") + QString::fromLatin1(page));
    }
    posfront::TSetHotKey_Frm keys;
    EXPECT_GE(keys.Sdbsetkey->rowCount(), 30);
    snapshot(keys, QStringLiteral("TSetHotKey_Frm"));
    posfront::TChange_Frm change(&module());
    snapshot(change, QStringLiteral("TChange_Frm"));
    posfront::TCustomeDisplaySetterForm display;
    // Zero lies just below the accepted range of 1 to 2147483647, the largest 32-bit signed
    // integer, so OK must answer with the range message.
    display.BaudRateEdit->setText(QStringLiteral("0"));
    display.OKBtnClick();
    EXPECT_EQ(posdatatest::boxTexts(answers).last(), QStringLiteral("请输入一个1~2147483647的整数！"));
}

TEST_P(FormsTest, LookUpWindowsTakeTheirKeys)
{
    logInAs(QStringLiteral("001"));

    // Batches: the edit follows the list; the arrow keys in the edit move the list.
    posfront::TBatCodeSel_Frm batches({ { QStringLiteral("B240301"), 48 }, { QStringLiteral("B240615"), 80 } });
    EXPECT_EQ(batches.BatchCodeEdit->text(), QStringLiteral("B240301"));
    // Down is pressed in the edit, yet it is the list that moves, from row 0 to row 1, and the
    // edit then takes that row's batch number.
    press(batches.BatchCodeEdit, Qt::Key_Down);
    EXPECT_EQ(batches.FlatDBGrid->currentRow(), 1);
    EXPECT_EQ(batches.BatchCodeEdit->text(), QStringLiteral("B240615"));
    batches.show();
    snapshot(batches, QStringLiteral("TBatCodeSel_Frm"));
    // Typed text wins over the highlighted row even when Enter is pressed in the grid, and it is
    // trimmed: "  X-77 " is returned as "X-77".
    batches.BatchCodeEdit->setText(QStringLiteral("  X-77 "));
    press(batches.FlatDBGrid, Qt::Key_Return);
    EXPECT_EQ(batches.result(), QDialog::Accepted);
    EXPECT_EQ(batches.choice().chosen(), QStringLiteral("X-77")) << "a number the list lacks, as typed";
    posfront::TBatCodeSel_Frm none({ { QStringLiteral("B240301"), 48 } });
    press(none.BatchCodeEdit, Qt::Key_Escape);
    EXPECT_EQ(none.result(), QDialog::Rejected);
    // Esc yields an empty batch number although the list offered one.
    EXPECT_EQ(none.choice().chosen(), QString());

    // Not found: only Esc closes the notice (a scanner's Enter does not).
    posfront::TFrmNoCommodity notFound;
    notFound.show();
    snapshot(notFound, QStringLiteral("TFrmNoCommodity"));
    press(&notFound, Qt::Key_Return);
    EXPECT_TRUE(notFound.isVisible());
    press(&notFound, Qt::Key_Escape);
    EXPECT_FALSE(notFound.isVisible());
    EXPECT_EQ(notFound.result(), QDialog::Rejected);

    // Several catalogue rows: the name column by the option, Enter takes the highlighted row.
    const posdata::SqlCall call = posdata::FetchCommmodityDataCall(book().engine(), QStringLiteral("20001"), QStringLiteral("F"), QDate(2024, 2, 1));
    QSqlQuery q = book().run(call.sql, call.params);
    QList<QSqlRecord> rows;
    while (q.next())
        rows << q.record();
    // A hard stop, because the loop below moves to the second row and expects index 1 from it.
    ASSERT_EQ(rows.size(), 2);
    for (bool fullNames : { true, false }) {
        // The option is global and is set before the window is built, since the column title
        // checked next depends on it.
        posdata::bPosClientCommodityName = fullNames;
        posfront::TCommoditySelecterForm several(rows);
        EXPECT_EQ(several.FlatDBGrid1->horizontalHeaderItem(1)->text(), fullNames ? QStringLiteral("品名") : QStringLiteral("货品简称"));
        EXPECT_EQ(several.FlatDBGrid1->item(0, 5)->text(), QStringLiteral("2.00"));
        if (fullNames) {
            several.show();
            snapshot(several, QStringLiteral("TCommoditySelecterForm"));
        }
        // Down highlights row 1 in both rounds. Enter then returns 1, while Esc returns -1, so a
        // highlight alone does not count as a choice.
        press(several.FlatDBGrid1, Qt::Key_Down);
        press(several.FlatDBGrid1, fullNames ? Qt::Key_Return : Qt::Key_Escape);
        EXPECT_EQ(several.result(), fullNames ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(several.chosenRow(), fullNames ? 1 : -1);
    }

    // The member card: something must be typed; the arrow shows the name line.
    posfront::TSelVipFrm card;
    // OK on an empty card number gives a message and must not accept the dialog.
    card.BitBtn2Click();
    EXPECT_EQ(posdatatest::boxTexts(answers).last(), QStringLiteral("会员卡或不能为空！"));
    EXPECT_NE(card.result(), QDialog::Accepted);
    card.btnNameClick();
    EXPECT_FALSE(card.edtName->isHidden());
    EXPECT_EQ(card.btnName->text(), QStringLiteral("↑"));
    EXPECT_EQ(card.height(), 150);
    card.edtCardNO->setText(QStringLiteral("8800001"));
    card.show();
    snapshot(card, QStringLiteral("TSelVipFrm"));
    press(card.edtCardNO, Qt::Key_Return);
    EXPECT_EQ(card.result(), QDialog::Accepted);

    // Several members: Esc takes none.
    QList<posfront::TVIPCard> members(2);
    members[0].Code = QStringLiteral("8800001");
    members[1].Code = QStringLiteral("8800002");
    posfront::TSelVipListFrm list(members);
    list.show();
    snapshot(list, QStringLiteral("TSelVipListFrm"));
    // The highlight is moved first, so that -1 shows Esc discarding it and not merely a list
    // nobody touched.
    press(list.FlatDBGrid1, Qt::Key_Down);
    press(list.FlatDBGrid1, Qt::Key_Escape);
    EXPECT_EQ(list.chosenRow(), -1);
}

TEST_P(FormsTest, TheSaleWindowSellsThroughTheLookUpWindows)
{
    logInAs(QStringLiteral("001"));
    posfront::TMainfrm window;
    start(window);
    QStringList shown;
    // Captured by reference in the callback below, so changing it later changes how the next
    // member list is answered.
    QString memberKey = QStringLiteral("Esc");
    // Plays the cashier for every dialog the window opens, choosing the action by the dialog's
    // type. Types without a branch of their own, such as the notice for unknown goods, get Esc.
    // The dialog's result is handed back as the outcome.
    host.onDialog = [&](QDialog &dialog) {
        shown << dialog.windowTitle();
        if (auto *batches = qobject_cast<posfront::TBatCodeSel_Frm *>(&dialog)) {
            press(batches->BatchCodeEdit, Qt::Key_Down);
            press(batches->BatchCodeEdit, Qt::Key_Return);
        } else if (auto *card = qobject_cast<posfront::TSelVipFrm *>(&dialog)) {
            card->edtCardNO->setText(QStringLiteral("1")); // every phone begins with 1
            card->BitBtn2Click();
        } else if (auto *list = qobject_cast<posfront::TSelVipListFrm *>(&dialog)) {
            if (memberKey == QLatin1String("Down")) {
                press(list->FlatDBGrid1, Qt::Key_Down);
                press(list->FlatDBGrid1, Qt::Key_Return);
            } else {
                press(list->FlatDBGrid1, Qt::Key_Escape);
            }
        } else {
            press(&dialog, Qt::Key_Escape);
        }
        return dialog.result();
    };

    // Several members and Esc: no member; the second one taken: its rate.
    window.controller().MemberCard();
    // A VIPID of 0 means that no member is attached to the bill.
    EXPECT_EQ(window.controller().bill.CurrentMember.VIPID, 0);
    EXPECT_TRUE(window.VipPanel->isHidden());
    memberKey = QStringLiteral("Down");
    window.controller().MemberCard();
    EXPECT_EQ(window.controller().bill.CurrentMember.Code, QStringLiteral("8800002"));
    EXPECT_FALSE(window.VipPanel->isHidden());
    // The rate is held as a percentage: 90 means the customer pays 90 % of the price.
    EXPECT_DOUBLE_EQ(window.controller().bill.dBillDiscountRate, 90);
    // Each call opens the card dialog and then the list, because the typed "1" matches more than
    // one member.
    EXPECT_EQ(shown, (QStringList { QStringLiteral("会员卡"), QStringLiteral("选择会员"), QStringLiteral("会员卡"), QStringLiteral("选择会员") }));

    shown.clear();
    // The unknown code 99999 only brings up the notice and adds no line. 50001 opens the batch
    // list, where the callback's Down and Enter take the second batch, so exactly one line with
    // B240615 remains.
    window.input_sale->setText(QStringLiteral("99999"));
    press(window.input_sale, Qt::Key_Return);
    window.input_sale->setText(QStringLiteral("50001"));
    press(window.input_sale, Qt::Key_Return);
    EXPECT_EQ(shown, (QStringList { QStringLiteral("货品信息"), QStringLiteral("选择批次") }));
    ASSERT_EQ(window.controller().bill.lines.size(), 1u);
    EXPECT_EQ(window.controller().bill.lines.front().BATCHCODE, QStringLiteral("B240615"));
    snapshot(window, QStringLiteral("TMainfrm_member_batch"));
}

TEST_P(FormsTest, SaleLinesShowTheirAmountEachRoundedAlone)
{
    logInAs(QStringLiteral("001"));
    posfront::TMainfrm window;
    start(window);
    posfront::OpenBill &bill = window.controller().bill;
    // 2 × 3.335 is 6.67, 1 × 0.004 falls below half a cent and shows 0.00, and -3 × 1.25 gives
    // -3.75, so sign and rounding are covered on separate lines.
    const struct
    {
        double qty;
        double price;
        const char *shown;
    } lines[] = { { 2, 3.335, "6.67" }, { 1, 0.004, "0.00" }, { -3, 1.25, "-3.75" } };
    int seq = 0;
    for (const auto &l : lines) {
        // Lines are put straight into the bill, bypassing the scan and its catalogue price, so
        // that any quantity and price can be tried. SEQU is numbered from 1 without gaps.
        posfront::SaleLine line;
        line.SEQU = ++seq;
        line.CODE = QStringLiteral("20001");
        line.UNITQTY = l.qty;
        line.UNITPRICE = l.price;
        bill.lines.push_back(line);
    }
    // Lines pushed by hand reach the grid's working table only through this call.
    window.showBill();
    // The field belongs to the table, not to a row: the same pointer reads whichever row the
    // cursor stands on, so First() and Next() below are what change the value.
    platform::Field *sum = window.Table_FlatDBGrid->FieldByName(QStringLiteral("MoneySum"));
    EXPECT_EQ(sum->DisplayLabel(), QStringLiteral("金额"));
    window.Table_FlatDBGrid->First();
    for (const auto &l : lines) {
        SCOPED_TRACE(l.shown);
        EXPECT_EQ(sum->DisplayText(), QString::fromLatin1(l.shown));
        window.Table_FlatDBGrid->Next();
    }
    QStringList titles;
    for (int i = 0; i < window.Sales_Grid->Columns().Count(); ++i) {
        const widgets::TGXColumn *c = window.Sales_Grid->Columns()[i];
        // Hidden columns are skipped; the comparison then checks both which columns the cashier
        // sees and their order.
        if (c->Visible())
            titles << c->Title()->Caption();
    }
    EXPECT_EQ(titles, (QStringList { QStringLiteral("序号"), QStringLiteral("货品编码"), QStringLiteral("品名"), QStringLiteral("规格"),
                          QStringLiteral("产地"), QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                          QStringLiteral("金额"), QStringLiteral("货架位") }));
    snapshot(window, QStringLiteral("TMainfrm_lines"));
}

TEST_P(FormsTest, TheDiscountColumnReadsAsAPercentage)
{
    logInAs(QStringLiteral("001"));
    posfront::TMainfrm window;
    start(window);
    posfront::OpenBill &bill = window.controller().bill;
    // The stored factor is shown times 100 with two decimals, padded to nine characters including
    // the sign: 0.855 becomes "   85.50%" and 1.25 becomes "  125.00%".
    const struct
    {
        double factor;
        const char *shown;
    } lines[] = { { 0.855, "   85.50%" }, { 1, "  100.00%" }, { 0.9, "   90.00%" }, { 1.25, "  125.00%" } };
    int seq = 0;
    for (const auto &l : lines) {
        posfront::SaleLine line;
        line.SEQU = ++seq;
        line.CODE = QStringLiteral("20001");
        line.UNITQTY = 1;
        // The price is derived from a list price of 10, so price and factor of each line agree,
        // for instance 8.55 at 0.855.
        line.UNITPRICE = 10 * l.factor;
        line.DiscountOUNT = l.factor;
        bill.lines.push_back(line);
    }
    window.showBill();
    platform::Field *discount = window.Table_FlatDBGrid->FieldByName(QStringLiteral("DiscountOUNT"));
    window.Table_FlatDBGrid->First();
    for (const auto &l : lines) {
        SCOPED_TRACE(l.shown);
        EXPECT_EQ(discount->DisplayText(), QString::fromLatin1(l.shown));
        EXPECT_EQ(discount->Text(), QString::fromLatin1(l.shown)) << "an editor gets the same text";
        window.Table_FlatDBGrid->Next();
    }
}

// Lets the window messages pass to the watched window and counts them.
class MessageWatch : public QObject
{
public:
    // Pairs of message number and wParam. The list is not cleared between the cases of a test, so
    // its size is a running total.
    QList<std::pair<int, int>> seen;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (posfront::TPosWindowMessage::isWindowMessage(e, posfront::WM_TICKETLAYOUT))
            seen.append({ posfront::WM_TICKETLAYOUT, static_cast<posfront::TPosWindowMessage *>(e)->wParam() });
        // Returning false lets the event go on to the watched window, which still reacts to it;
        // MessageProbe above consumes it instead.
        return false;
    }
};

TEST_P(FormsTest, LeavingTellsTheOpenDesignerOnlyWhenTheCashierSaysYes)
{
    logInAs(QStringLiteral("001"));
    writeFile(posdata::exeDir() + QStringLiteral("Ticket.Rpt"), "layout");
    posfront::TMainfrm window;
    start(window);
    // start() switched the question off; this test is about the answer to it.
    window.askBeforeClosing = true;
    ASSERT_TRUE(window.hDesignerPackage.loaded()) << window.hDesignerPackage.errorString().toStdString();
    window.ticketDesigner();
    // A QPointer turns null by itself if the designer is destroyed, which makes the later check
    // for it possible without touching a dead object.
    QPointer<QWidget> designer;
    // The designer comes out of a package loaded at run time, so the test looks it up among the
    // top-level windows by class name. Matching only the end of the name lets a namespace stand
    // before it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (QString::fromLatin1(w->metaObject()->className()).endsWith(QLatin1String("TFrmmain_PrintStyle")))
            designer = w;
    ASSERT_FALSE(designer.isNull());
    MessageWatch watch;
    designer->installEventFilter(&watch);

    const struct
    {
        int answer;
        bool closes;
        int messages;
    } cases[] = { { platform::IDNO, false, 0 }, { platform::IDYES, true, 1 } };
    // "No" has to come first, because "Yes" really closes the window. The expected message counts,
    // 0 and then 1, add up over both rounds.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        answers.clear();
        answers.answerButton(c.answer);
        EXPECT_EQ(window.close(), c.closes);
        EXPECT_TRUE(answers.calls().size() >= 1 && answers.calls().first().text == QStringLiteral("是否要退出收款员窗口!"));
        ASSERT_EQ(watch.seen.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(watch.seen.first(), std::make_pair(int(posfront::WM_TICKETLAYOUT), int(posfront::TL_CASHIERLEAVES)));
        } else {
            // After "No" the designer must still exist and be on screen, and it must not have been
            // told that the cashier is leaving.
            EXPECT_TRUE(designer && designer->isVisible()) << "the designer stays with the register";
        }
    }
}

TEST_P(FormsTest, TheDesignersLayoutReplacesTheTicketWholeOrTellsTheDesigner)
{
    logInAs(QStringLiteral("001"));
    posfront::TMainfrm window;
    // Attaching is enough here: the test plays the designer itself by sending the window its
    // message, so no package is loaded.
    window.attach(&module(), nullptr);
    window.askBeforeClosing = false;
    const QString ticket = posdata::exeDir() + QStringLiteral("Ticket.Rpt");
    const QString edited = posdata::exeDir() + QStringLiteral("temp/1.Rpt");
    writeFile(ticket, "old layout");
    writeFile(edited, "new layout");
    MessageProbe designer;
    // The probe goes along as the sender, the object that a failure would be reported to. The
    // window then copies temp/1.Rpt over Ticket.Rpt.
    posfront::SendWindowMessage(&window, posfront::WM_TICKETLAYOUT, 0, &designer);
    EXPECT_EQ(fileBytes(ticket), QByteArray("new layout"));
    EXPECT_TRUE(designer.received.isEmpty()) << "a copy that worked sends nothing";

    // Without its source the copy must fail. The ticket then keeps its earlier contents, and the
    // sender gets one TL_COPYFAILED message.
    QFile::remove(edited);
    posfront::SendWindowMessage(&window, posfront::WM_TICKETLAYOUT, 0, &designer);
    EXPECT_EQ(fileBytes(ticket), QByteArray("new layout")) << "the ticket stays as it was";
    ASSERT_EQ(designer.received.size(), 1);
    EXPECT_EQ(designer.received.first(), std::make_pair(int(posfront::WM_TICKETLAYOUT), int(posfront::TL_COPYFAILED)));

    // No designer here: the register goes on without it.
    posfront::DesignerPackage package;
    // A package that does not exist makes load() return false with an error text; it must not
    // throw or end the program.
    EXPECT_FALSE(package.load(posdata::exeDir(), QStringLiteral("NoSuchDesignerPackage")));
    EXPECT_FALSE(package.loaded());
    EXPECT_FALSE(package.errorString().isEmpty());
}

TEST_P(FormsTest, TheDesignerPackageOpensOnTheTicketAndItsLayoutComesBack)
{
    logInAs(QStringLiteral("001"));
    const QString ticket = posdata::exeDir() + QStringLiteral("Ticket.Rpt");
    // The ticket layout is put in place before the designer is opened on it, so there is something
    // for it to load and save back.
    writeFile(ticket, "layout");
    posfront::TMainfrm window;
    start(window); // loads the designer's stand-in from beside the program
    ASSERT_TRUE(window.hDesignerPackage.loaded()) << window.hDesignerPackage.errorString().toStdString();
    // Loading the package registers its entry function under this name; the end of the test checks
    // that unloading removes it again.
    EXPECT_TRUE(corelink::IsFunctionRegistered(QStringLiteral("ShowLumivane")));
    window.ticketDesigner();
    QWidget *designer = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (QString::fromLatin1(w->metaObject()->className()).endsWith(QLatin1String("TFrmmain_PrintStyle")))
            designer = w;
    ASSERT_NE(designer, nullptr);
    // The button is found by object name, since the test has no class definition for the
    // designer's window.
    auto *save = designer->findChild<QPushButton *>(QStringLiteral("save"));
    ASSERT_NE(save, nullptr);
    save->click();
    // Saving takes two steps: the designer writes temp/1.Rpt, and the sale window copies that file
    // over the ticket.
    EXPECT_EQ(fileBytes(posdata::exeDir() + QStringLiteral("temp/1.Rpt")), QByteArray("layout"));
    EXPECT_EQ(fileBytes(ticket), QByteArray("layout"));
    // Closing the form unloads the package, so `designer` and `save` are not used after this call.
    window.FormClose();
    EXPECT_FALSE(window.hDesignerPackage.loaded());
    EXPECT_FALSE(corelink::IsFunctionRegistered(QStringLiteral("ShowLumivane")));
}

// TEST_P only defines test patterns; without this instantiation, which supplies the engine
// parameters, none of the tests above would run.
TAVOR_ENGINE_TEST_SUITE(FormsTest);

} // namespace
