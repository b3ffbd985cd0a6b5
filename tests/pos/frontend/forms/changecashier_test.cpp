// The change-of-cashier dialog driven by keys and focus as at the till: the
// till changes hands only when the leaving cashier has proved who he is,
// whichever way the cashier moves through the boxes.
#include "tests/pos/frontend/sale/saletest.h"

#include "pos/frontend/forms/codecombo.h"
#include "pos/frontend/forms/tchange_frm.h"

#include "pos/data/posglobals.h"

#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

const QString kLeavingRefused = QStringLiteral("原收款员退出失败,请重新输入!");

class ChangeCashier : public saletest::SaleRegister
{
protected:
    void SetUp() override
    {
        SaleRegister::SetUp();
        answers.setAutoConfirm(true);
        logInAs(QStringLiteral("001")); // 张丽, password 1111, shift 01
    }

    // The dialog on screen with the focus in it, as the sale window opens it.
    void open(posfront::TChange_Frm &dialog)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.CECode->setFocus();
    }

    static void enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

    // The last box shown as "text|caption|icon", empty when none was.
    QString lastBox() const
    {
        for (auto it = answers.calls().crbegin(); it != answers.calls().crend(); ++it) {
            if (it->kind == platform::DialogKind::MessageBox)
                return QStringLiteral("%1|%2|%3").arg(it->text, it->caption).arg(it->flags & 0xF0u);
        }
        return QString();
    }
    static QString box(const QString &text, unsigned icon)
    {
        return QStringLiteral("%1|商场POS系统|%2").arg(text).arg(icon);
    }
};

struct LeavingCase
{
    const char *what;
    const char *password;
    bool proved;
};

TEST_P(ChangeCashier, TheTillChangesHandsOnlyWhenTheLeavingCashierProvedWhoHeIs)
{
    const LeavingCase cases[] = {
        { "password left empty", "", false },
        { "wrong password", "1112", false },
        { "right password", "1111", true },
    };
    for (const LeavingCase &c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        const QString billCode = posdata::asBillCode;
        posfront::TChange_Frm dialog(&module());
        open(dialog);
        dialog.CECode->SetKeyValue(QStringLiteral("001"));
        dialog.CEPass->setText(QString::fromLatin1(c.password));
        dialog.DBLCClass->SetKeyValue(QStringLiteral("01"));
        const QString refused = box(kLeavingRefused, platform::MB_ICONERROR);

        // Enter in the leaving cashier's shift box.
        dialog.DBLCClass->setFocus();
        enter(dialog.DBLCClass);
        EXPECT_EQ(lastBox(), c.proved ? QString() : refused);
        EXPECT_EQ(QApplication::focusWidget(), c.proved ? static_cast<QWidget *>(dialog.DBCBUpgOperate) : dialog.CECode);

        // Tab from the shift box into the new cashier's code.
        answers.clear();
        dialog.DBLCClass->setFocus();
        QTest::keyClick(dialog.DBLCClass, Qt::Key_Tab);
        EXPECT_EQ(lastBox(), c.proved ? QString() : refused);
        EXPECT_EQ(QApplication::focusWidget(), c.proved ? static_cast<QWidget *>(dialog.DBCBUpgOperate) : dialog.CECode);

        // The new cashier's boxes reached by the mouse, past the code box, and his shift entered.
        answers.clear();
        dialog.DBCBUpgOperate->SetKeyValue(QStringLiteral("002"));
        dialog.EdUpgOperatePassWord->setText(QStringLiteral("2222"));
        dialog.DBLCUpgClass->SetKeyValue(QStringLiteral("02"));
        dialog.DBLCUpgClass->setFocus();
        enter(dialog.DBLCUpgClass);

        EXPECT_EQ(lastBox(), c.proved ? QString() : refused);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.proved);
        EXPECT_EQ(posfront::CurrentOperator.OperatorCode, c.proved ? QStringLiteral("002") : QStringLiteral("001"));
        EXPECT_EQ(posfront::asClassCode, c.proved ? QStringLiteral("02") : QStringLiteral("01"));
        EXPECT_EQ(posdata::asBillCode != billCode, c.proved);
        if (!c.proved) {
            EXPECT_EQ(QApplication::focusWidget(), dialog.CECode);
        }
        logInAs(QStringLiteral("001"));
    }
}

TEST_P(ChangeCashier, EnteringTheNewShiftWithoutTheNewCashiersCodeSendsTheCashierBackToIt)
{
    posfront::TChange_Frm dialog(&module());
    open(dialog);
    dialog.CECode->SetKeyValue(QStringLiteral("001"));
    dialog.CEPass->setText(QStringLiteral("1111"));
    dialog.DBLCClass->SetKeyValue(QStringLiteral("01"));

    dialog.DBLCUpgClass->setFocus();

    EXPECT_EQ(lastBox(), box(QStringLiteral("新操作员的编号为空!"), platform::MB_ICONINFORMATION));
    EXPECT_EQ(QApplication::focusWidget(), dialog.DBCBUpgOperate);
    EXPECT_EQ(posfront::CurrentOperator.OperatorCode, QStringLiteral("001"));
    EXPECT_TRUE(dialog.isVisible());
}

TAVOR_ENGINE_TEST_SUITE(ChangeCashier);

} // namespace
