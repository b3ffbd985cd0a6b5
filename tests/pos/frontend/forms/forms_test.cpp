#include "tests/pos/frontend/sale/saletest.h"

#include "pos/frontend/forms/codecombo.h"
#include "pos/frontend/forms/tchange_frm.h"
#include "pos/frontend/forms/tfrmmanage.h"
#include "pos/frontend/forms/tlogin_frm.h"
#include "pos/frontend/forms/tmainfrm.h"
#include "pos/frontend/forms/tpassworddlg_frm.h"
#include "pos/frontend/forms/tsethotkey_frm.h"
#include "pos/frontend/forms/tsetsystem_frm.h"
#include "pos/frontend/sale/supervisor.h"

#include "pos/data/billcode.h"
#include "pos/data/posglobals.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableWidget>
#include <QTest>

namespace {

// Pictures for a person to look at: $TAVOR_SCREENSHOT_DIR, else nowhere.
void snapshot(QWidget &w, const QString &name)
{
    if (!w.isVisible() && !qobject_cast<QMainWindow *>(&w))
        w.adjustSize(); // as showing it would

    const QImage image = w.grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

void press(QWidget *target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(target, &up);
}

class FormsTest : public saletest::SaleRegister
{
protected:
    void SetUp() override
    {
        SaleRegister::SetUp();
        answers.setAutoConfirm(true);
    }
};

TEST_P(FormsTest, SaleWindowStartsAndShowsTheSession)
{
    logInAs(QStringLiteral("001"));
    posfront::TMainfrm window;
    window.attach(&module(), nullptr);
    window.LoadPrintSettings();
    window.FinishStartUp();
    window.askBeforeClosing = false;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("欢迎Tavor软件"));
    EXPECT_EQ(window.statusText(0), QStringLiteral("现在处于销售状态!"));
    EXPECT_EQ(window.statusText(1), QStringLiteral("整张打印时,开启打印"));
    EXPECT_EQ(window.Label_dh->text(), posdata::asBillCode);
    EXPECT_EQ(window.Label_cashman->text(), QStringLiteral("张丽"));
    EXPECT_EQ(window.Label_order->text(), QStringLiteral("01"));
    EXPECT_EQ(window.Edit_amount->text(), QStringLiteral(" 1.00"));
    EXPECT_FALSE(window.VipPanel->isVisible());
    snapshot(window, QStringLiteral("TMainfrm"));

    // A quantity typed and the shipped "*" key: the read-out follows.
    window.input_sale->setText(QStringLiteral("3"));
    press(window.input_sale, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_TRUE(window.input_sale->text().isEmpty());
    EXPECT_EQ(window.Edit_amount->text(), QStringLiteral(" 3.00"));
    // Letters are typed, not looked up.
    press(window.input_sale, Qt::Key_A);
    EXPECT_EQ(window.statusText(0), QStringLiteral("现在处于销售状态!"));

    // The menu's Ctrl keys reach the dispatch from the input line (Ctrl+L: the lock).
    window.show();
    QApplication::setActiveWindow(&window);
    window.input_sale->setFocus();
    QTest::keyClick(window.input_sale, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(host.dialogs, 1);
    EXPECT_EQ(window.statusText(0), QStringLiteral("现在处于销售状态!"));
    // Ctrl+A is the edit's select-all too; the cash payment wins (and finds nothing to take).
    QTest::keyClick(window.input_sale, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(boxes().contains(QStringLiteral("收款金额不能为0!"))) << boxes().join(QLatin1Char('|')).toStdString();
    window.close();
}

TEST_P(FormsTest, TheLockSwallowsTheCloseKeysAndOpensWithThePassword)
{
    logInAs(QStringLiteral("001"));
    posfront::TPasswordDlg_Frm lock;
    lock.show();
    snapshot(lock, QStringLiteral("TPasswordDlg_Frm"));
    press(lock.Password, Qt::Key_F4, Qt::AltModifier);
    press(&lock, Qt::Key_Escape, Qt::ControlModifier);
    press(&lock, Qt::Key_Escape);
    lock.close();
    EXPECT_TRUE(lock.isVisible());
    lock.Password->setText(QStringLiteral("9999"));
    press(lock.Password, Qt::Key_Return);
    EXPECT_TRUE(lock.isVisible());
    EXPECT_TRUE(lock.Password->text().isEmpty());
    lock.Password->setText(QStringLiteral("1111"));
    press(lock.Password, Qt::Key_Return);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(lock.result(), QDialog::Accepted);
}

TEST_P(FormsTest, LoginDialogLogsInWithCodePasswordAndShift)
{
    posfront::TLogin_Frm login(QStringLiteral("商场收银系统"));
    EXPECT_GE(login.CECode->count(), 4);
    login.CECode->setCurrentIndex(login.CECode->findData(QVariantList { QStringLiteral("002"), 2 }));
    login.CEPass->setText(QStringLiteral("2222"));
    login.DBLCClass->setCurrentIndex(1);
    snapshot(login, QStringLiteral("TLogin_Frm"));
    login.BitOkClick();
    EXPECT_EQ(login.result(), 1);
    EXPECT_EQ(posfront::CurrentOperator.OperatorCode, QStringLiteral("002"));
    EXPECT_EQ(posfront::asClassCode, QStringLiteral("02"));
    EXPECT_EQ(posfront::iClassID, 2);
}

TEST_P(FormsTest, DialogsStartHeadless)
{
    logInAs(QStringLiteral("001"));
    posfront::TfrmManage manage(QStringLiteral("退货授权"), QStringLiteral("     请柜长授权"));
    snapshot(manage, QStringLiteral("TfrmManage"));
    manage.Edit2->setText(QStringLiteral("002"));
    manage.codeEntered();
    manage.Edit3->setText(QStringLiteral("2222"));
    manage.passwordEntered();
    EXPECT_TRUE(posfront::bSupervisorOK);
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
    display.BaudRateEdit->setText(QStringLiteral("0"));
    display.OKBtnClick();
    EXPECT_EQ(posdatatest::boxTexts(answers).last(), QStringLiteral("请输入一个1~2147483647的整数！"));
}

TAVOR_ENGINE_TEST_SUITE(FormsTest);

} // namespace
