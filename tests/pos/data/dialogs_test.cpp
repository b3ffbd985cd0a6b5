// The two start-up dialogs, headless.
#include "posdatatest.h"

#include "pos/data/datasetmodel.h"
#include "pos/data/forms/frmselectaccountbooks.h"
#include "pos/data/posglobals.h"
#include "pos/data/forms/posinputdialog.h"
#include "pos/data/forms/setdbuserpftfrm.h"

#include "corelink/regsettings.h"
#include "platform/db/field.h"
#include "platform/db/memdataset.h"
#include "platform/settings/registry.h"
#include "platform/ui/messagebox.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace posdatatest;
using namespace platform;

namespace {

// Saves what the dialog looks like when TAVOR_SCREENSHOT_DIR names a folder.
void keepScreenshot(QWidget &w, const QString &name)
{
    // An unset variable reads as an empty string, so every run still shows the widget and checks
    // that the picture is not null, and only the writing to disk is skipped.
    const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR");
    w.show();
    const QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull());
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The dialogs get master by reference, so the tests can ask it afterwards whether a login really
// opened a connection. GoogleTest builds a new fixture for each test, and with it a new Database.
class LoginDialogTest : public PosEnvironment
{
protected:
    // Makes a plain file named blocker and returns an SQLite endpoint for a path beneath it. A
    // file cannot hold a folder, so opening fails whatever rights the test runs with. The name
    // also turns up in the error text, where ThreeFailuresThenTheDialogGivesUp looks for it.
    QString unreachableServer()
    {
        QFile blocker(home() + QStringLiteral("/blocker"));
        blocker.open(QIODevice::WriteOnly);
        return QStringLiteral("sqlite:") + home() + QStringLiteral("/blocker/data");
    }
    Database master{QStringLiteral("DBMaster")};
};

TEST_F(LoginDialogTest, LooksAsDesigned)
{
    // The globals must be set before the dialog is constructed, as it reads them there. With the
    // login name empty it falls back to "sa" and writes that back to the global, which the checks
    // below confirm.
    posdata::asSQLLoginPFR.clear();
    posdata::asSQLPasswordPFR = QStringLiteral("pw");
    posdata::TSetDBUserPFTFrm dialog(master);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("SQL Server用户与密码"));
    EXPECT_EQ(dialog.size(), QSize(317, 194));
    EXPECT_EQ(dialog.edt_Name->text(), QStringLiteral("sa"));
    EXPECT_EQ(posdata::asSQLLoginPFR, QStringLiteral("sa"));
    EXPECT_EQ(dialog.edt_Pwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.edt_Server->text(), QStringLiteral("."));
    EXPECT_FALSE(dialog.LoginSucceeded());
    keepScreenshot(dialog, QStringLiteral("TSetDBUserPFTFrm"));
    // The first click unfolds the server field and the second folds it again, back to exactly 194
    // pixels. The visibility checks rely on keepScreenshot having shown the dialog, since Qt
    // reports a child of a hidden window as not visible.
    dialog.btn_SetServerClick();
    EXPECT_TRUE(dialog.edt_Server->isVisible());
    EXPECT_EQ(dialog.btn_SetServer->text(), QStringLiteral("↑"));
    EXPECT_GT(dialog.height(), 194);
    keepScreenshot(dialog, QStringLiteral("TSetDBUserPFTFrm-server"));
    dialog.btn_SetServerClick();
    EXPECT_FALSE(dialog.edt_Server->isVisible());
    EXPECT_EQ(dialog.btn_SetServer->text(), QStringLiteral("↓"));
    EXPECT_EQ(dialog.height(), 194);
}

TEST_F(LoginDialogTest, EmptyNameIsRefusedBeforeAnyAttempt)
{
    posdata::TSetDBUserPFTFrm dialog(master);
    dialog.edt_Name->clear();
    // The answer is queued before the click because the box is raised and answered inside
    // btn_EnterClick.
    answers.answerButton(IDOK);
    dialog.btn_EnterClick();
    ASSERT_EQ(answers.calls().size(), 1);
    EXPECT_EQ(answers.calls().first().text, QStringLiteral("用户名不能为空"));
    EXPECT_EQ(answers.calls().first().caption, QStringLiteral("提示"));
    // A refused empty name does not use up one of the three attempts, and master is left closed.
    EXPECT_EQ(dialog.failedAttempts(), 0);
    EXPECT_FALSE(master.Connected());
}

TEST_F(LoginDialogTest, AWorkingLoginIsStoredForTheNextStart)
{
    // filePath only joins the names. Nothing in this test creates the folder, so the login has to
    // work with a path that is new.
    const QString dataDir = QDir(home()).filePath(QStringLiteral("other"));
    posdata::TSetDBUserPFTFrm dialog(master);
    dialog.edt_Name->setText(QStringLiteral("cashier"));
    dialog.edt_Pwd->setText(QStringLiteral("secret"));
    dialog.edt_Server->setText(QStringLiteral("sqlite:") + dataDir);
    // The handler is called directly and the dialog is never run modally, so the result checked
    // below was set by the handler itself.
    dialog.btn_EnterClick();

    EXPECT_TRUE(dialog.LoginSucceeded());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(answers.calls().isEmpty());
    EXPECT_EQ(posdata::asLocalServer, QStringLiteral("sqlite:") + dataDir);
    EXPECT_EQ(posdata::asSQLLoginPFR, QStringLiteral("cashier"));
    EXPECT_EQ(posdata::asSQLPasswordPFR, QStringLiteral("secret"));
    // The server name is read back as plain text, while login and password go through
    // ReadWordFromReg, which returns them in readable form. The raw bytes of the password are
    // compared separately.
    Registry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\SOFTWARE\\Vantrel"), false);
    EXPECT_EQ(reg.ReadString(QStringLiteral("PosFrontSQLName")), QStringLiteral("sqlite:") + dataDir);
    EXPECT_EQ(corelink::ReadWordFromReg(QStringLiteral("SQLLogin")), QStringLiteral("cashier"));
    EXPECT_EQ(corelink::ReadWordFromReg(QStringLiteral("SQLPassword")), QStringLiteral("secret"));
    // Not kept in clear.
    EXPECT_NE(reg.ReadBinaryData(QStringLiteral("SQLPassword")), QByteArray("secret"));
}

TEST_F(LoginDialogTest, ThreeFailuresThenTheDialogGivesUp)
{
    posdata::TSetDBUserPFTFrm dialog(master);
    dialog.edt_Server->setText(unreachableServer());
    // Each failed attempt raises a box, so they are confirmed automatically and the loop can run
    // through.
    answers.setAutoConfirm(true);
    for (int i = 0; i < 3; ++i)
        dialog.btn_EnterClick();
    EXPECT_EQ(dialog.failedAttempts(), 3);
    // The server's own words, captioned as an error.
    ASSERT_EQ(answers.calls().size(), 3);
    EXPECT_EQ(answers.calls().first().caption, QStringLiteral("错误"));
    // The general "wrong name or password" text would hide the cause here. The box has to carry
    // the database's message, recognisable by the blocker path in it.
    EXPECT_NE(answers.calls().first().text, QStringLiteral("用户名 或 密码输入错误！请重新登录。"));
    EXPECT_TRUE(answers.calls().first().text.contains(QStringLiteral("blocker")));

    // This is the fourth click. The count stays at 3, the closing notice is shown and the dialog
    // ends as rejected, even though the server name has been changed in the meantime.
    dialog.edt_Server->setText(QStringLiteral("."));
    dialog.btn_EnterClick();
    EXPECT_EQ(dialog.failedAttempts(), 3);
    EXPECT_FALSE(dialog.LoginSucceeded());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(answers.calls().last().text, QStringLiteral("用户名或密码错误！\r\n 系统将退出。"));
    EXPECT_EQ(answers.calls().last().caption, QStringLiteral("提示"));
    EXPECT_FALSE(master.Connected());
    Registry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\SOFTWARE\\Vantrel"), true);
    // A server name that never worked must not be stored, or the next start would pick it up.
    EXPECT_EQ(reg.ReadString(QStringLiteral("PosFrontSQLName")), QString());
}

TEST_F(LoginDialogTest, InputFormLooksAsDesigned)
{
    posdata::PosInputDialog form(QStringLiteral("储值卡"), QStringLiteral("请输入储值卡密码!!"), QString(), true);
    EXPECT_EQ(form.size(), QSize(304, 106));
    EXPECT_EQ(form.edit()->maxLength(), 260);
    keepScreenshot(form, QStringLiteral("PosInputDialog"));
}

// Two account books in memory serve both the dialog's grid and the test. The choice is passed on
// through the cursor of this data set, so the tests read the current record to learn what was
// selected.
class AccountBooksDialogTest : public PosEnvironment
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the fields are added, because CreateDataSet builds the
        // table from them and records can only follow after that.
        PosEnvironment::SetUp();
        books.addField(QStringLiteral("AccountBooksID"), ftInteger);
        books.addField(QStringLiteral("AccountBooksName"), ftString, 50);
        books.addField(QStringLiteral("CORPNAME"), ftString, 100);
        books.CreateDataSet();
        // The ids 1 and 3 leave a gap on purpose of the check: grid row 1 holds id 3, so a row
        // number mistaken for an id would show.
        books.AppendRecord({1, QStringLiteral("Sample1"), QStringLiteral("禾丰里超市有限公司")});
        books.AppendRecord({3, QStringLiteral("Branch3"), QStringLiteral("禾丰里超市三分店")});
        // Starts the cursor on id 1, so that reaching id 3 later proves a real move.
        books.First();
    }
    MemDataSet books;
};

TEST_F(AccountBooksDialogTest, LooksAsDesignedAndTheGridMovesTheCursor)
{
    posdata::TfrmSelectAccountBooks dialog;
    dialog.setAccountBooks(&books);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择帐套"));
    EXPECT_EQ(dialog.size(), QSize(437, 307));
    EXPECT_EQ(dialog.btnOK1->text(), QStringLiteral("选择"));
    QAbstractItemModel *model = dialog.TSFlatDBGrids1->model();
    // The lines below index into the second row, so a wrong count stops the test here.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("帐套编码"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("企业名称"));
    EXPECT_EQ(dialog.TSFlatDBGrids1->columnWidth(0), 136);
    EXPECT_EQ(dialog.TSFlatDBGrids1->columnWidth(1), 265);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Branch3"));
    keepScreenshot(dialog, QStringLiteral("TfrmSelectAccountBooks"));

    // Rows count from zero, so this is Branch3, and the data set's cursor must follow the grid.
    dialog.selectRow(1);
    EXPECT_EQ(books.FieldByName(QStringLiteral("AccountBooksID"))->AsInteger(), 3);
    dialog.btnOK1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AccountBooksDialogTest, TheModelIsAWellBehavedModel)
{
    posdata::DataSetModel model;
    // The tester is attached while the model is still empty, so it also watches the changes of
    // columns and data set. In this mode it reports problems as Qt warnings and not as GoogleTest
    // failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The first name differs in case from the field AccountBooksName, and the second matches no
    // field. Such a column must give an invalid QVariant and not an error.
    model.setColumns({{QStringLiteral("AccountBooksNAME"), QStringLiteral("帐套编码")},
                      {QStringLiteral("NoSuchField"), QStringLiteral("x")}});
    model.setDataSet(&books);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 1).data(), QVariant());
    // The data set is closed behind the model's back, and reset makes the model look again. A
    // closed data set counts as no rows.
    books.Close();
    model.reset();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
