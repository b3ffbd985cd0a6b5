// The server's database login dialog driven by keys: Enter in the name only
// moves on, and only "确定" spends one of the three tries.

#include "platform/db/dbtest_engines.h"

#include "corelink/globals.h"
#include "corelink/units.h"
#include "platform/ui/dialoganswerer.h"
#include "server/forms/fsetdbuser.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class DatabaseLoginDialog : public dbtest::EngineTest
{
protected:
    QString schemaName() const override { return {}; }
};

// A key as the person at the dialog gives it: to whatever holds the focus.
void pressInDialog(QWidget &dialog, Qt::Key key)
{
    QWidget *focus = dialog.focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
}

TEST_P(DatabaseLoginDialog, EnterInTheNameOnlyMovesOnAndOnlyTheButtonTriesALogin)
{
    corelink::UnitScope units;
    platform::ScriptedAnswerer boxes;
    platform::DialogAnswererGuard guard(&boxes);
    const QString user = isSQLite() ? QStringLiteral("anyone") : endpoint().user;
    const QString password = isSQLite() ? QStringLiteral("secret") : endpoint().password;

    platform::Database connection;
    connection.setEndpoint(endpoint());
    connection.Params().setValue(QStringLiteral("DATABASE NAME"), databaseName());
    server::TFSetDBUser dialog(connection);
    dialog.show();
    dialog.activateWindow();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.edt_Name->setFocus();
    dialog.edt_Name->selectAll();
    QTest::keyClicks(dialog.edt_Name, user);

    pressInDialog(dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), dialog.edt_Pwd);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.failedAttempts(), 0);
    EXPECT_FALSE(connection.Connected());
    EXPECT_TRUE(boxes.calls().isEmpty());

    QTest::keyClicks(dialog.edt_Pwd, password);
    pressInDialog(dialog, Qt::Key_Enter);
    EXPECT_EQ(dialog.focusWidget(), dialog.btn_Enter);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(connection.Connected());

    // Enter on "确定" presses it: one login, the one typed.
    pressInDialog(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.succeeded());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.failedAttempts(), 0);
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(corelink::asSQLLogin, user);
    EXPECT_EQ(corelink::asSQLPassword, password);
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TAVOR_ENGINE_TEST_SUITE(DatabaseLoginDialog);

} // namespace
