// The start-up data module against the four databases made from the schema
// with the demo account book, on every engine the database tests run on.
#include "posdatatest.h"

#include "platform/db/dbtest_engines.h"

#include "pos/data/forms/frmselectaccountbooks.h"
#include "pos/data/posglobals.h"
#include "pos/data/forms/setdbuserpftfrm.h"

#include "corelink/regsettings.h"
#include "platform/db/query.h"
#include "platform/settings/inifile.h"
#include "platform/settings/registry.h"
#include "platform/ui/messagebox.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTcpServer>

using namespace posdatatest;
using platform::IDNO;
using platform::IDYES;

namespace {

int count(platform::Database &db, const QString &table)
{
    QSqlQuery q = db.run(QStringLiteral("select count(*) from ") + table);
    return q.next() ? q.value(0).toInt() : -1;
}

class StartUpTest : public RegisterTest
{
protected:
    // A first start, so the local database exists, then the module goes.
    void startOnce()
    {
        auto module = startUp();
        ASSERT_TRUE(module->started());
        answers.clear();
    }
};

TEST_P(StartUpTest, FirstStartCreatesTheLocalDatabaseAndReadsTheAccountBook)
{
    ASSERT_FALSE(platform::Database::databaseExists(localEndpoint(), names.local));

    auto module = startUp();

    ASSERT_TRUE(module->started());
    EXPECT_TRUE(platform::Database::databaseExists(localEndpoint(), names.local));
    EXPECT_TRUE(module->DBLocal.Connected());
    EXPECT_TRUE(module->DbServer.Connected());
    EXPECT_TRUE(posdata::bOnline);
    EXPECT_EQ(posdata::iAccountBooksID, 1);
    EXPECT_EQ(posdata::asAccountBooksName, QStringLiteral("Sample1"));
    EXPECT_EQ(posdata::asAccountBooksGUID, demoGuid());
    EXPECT_EQ(storedGuid(), demoGuid());
    // Options of the demo book.
    EXPECT_EQ(posdata::asWeightPreCode, QStringLiteral("28"));
    EXPECT_TRUE(posdata::bPosClientCommodityName);
    EXPECT_TRUE(posdata::bWeightIsAmount);
    EXPECT_EQ(posdata::iAccType, 1);
    // The period, and its copy for off-line starts.
    EXPECT_EQ(posdata::iPosYear, 2024);
    EXPECT_EQ(posdata::iPosMonth, 1);
    EXPECT_EQ(setIniValue(QStringLiteral("POSYear")), QStringLiteral("2024"));
    EXPECT_EQ(setIniValue(QStringLiteral("POSMonth")), QStringLiteral("1"));
    // Key help: key names after ": ", single letters after ":\", the fixed lines last.
    ASSERT_GE(host.keyHelp.size(), 4);
    EXPECT_EQ(host.keyHelp.first(), QStringLiteral("现金: +"));
    EXPECT_TRUE(host.keyHelp.contains(QStringLiteral("帮助: F1")));
    EXPECT_TRUE(host.keyHelp.contains(QStringLiteral("硬件设置:\\W")));
    EXPECT_EQ(host.keyHelp.mid(host.keyHelp.size() - 3),
              QStringList({QStringLiteral("网络模式:\\103"), QStringLiteral("上传数据:\\104"),
                           QStringLiteral("货品信息:\\106")}));
    EXPECT_TRUE(answers.calls().isEmpty());
    EXPECT_EQ(host.terminated, 0);
}

TEST_P(StartUpTest, SecondStartKeepsTheLocalDatabase)
{
    startOnce();
    {
        auto local = openLocal();
        addLocalBill(*local, QStringLiteral("B1"), 1);
    }
    auto module = startUp();
    ASSERT_TRUE(module->started());
    auto local = openLocal();
    EXPECT_EQ(count(*local, QStringLiteral("PosComputerBill")), 1);
    EXPECT_TRUE(answers.calls().isEmpty());
}

} // namespace

struct GuidCase
{
    const char *name;
    bool chooseBook; // "bNeedSelAccount" on: the book comes from the choice dialog
    int answer;      // to the question whether to clear the local data
};

class UnsentBillsTest : public RegisterBase,
                        public testing::WithParamInterface<std::tuple<platform::Engine, GuidCase>>
{
protected:
    platform::Engine engine() const override { return std::get<0>(GetParam()); }
};

TEST_P(UnsentBillsTest, BookChangedWithUnsentBills)
{
    const GuidCase c = std::get<1>(GetParam());
    {
        auto module = startUp();
        ASSERT_TRUE(module->started());
    }
    {
        auto local = openLocal();
        addLocalBill(*local, QStringLiteral("SALE1"), 1);
        addLocalBill(*local, QStringLiteral("HUNG1"), -1);
        local->execSQL(QStringLiteral("insert into Operator (OperatorID, OperatorCode, OperatorName) values (1, '001', 'x')"));
    }
    storeGuid(QStringLiteral("{OTHER-BOOK}"));
    if (c.chooseBook) {
        setIni(QStringLiteral("bNeedSelAccount"), QStringLiteral("true"));
        host.onDialog = [](QDialog &d) {
            EXPECT_NE(qobject_cast<posdata::TfrmSelectAccountBooks *>(&d), nullptr);
            return int(QDialog::Accepted);
        };
    }
    answers.answerButton(c.answer);
    answers.setAutoConfirm(true);

    auto module = startUp();

    const QStringList texts = boxTexts(answers);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(),
              QStringLiteral("帐套已经改变,本地还有没有处理的数据,清除本地数据后再连接服务器.清空当前单据吗?"));
    const bool started = module->started();
    module.reset();
    auto local = openLocal();
    if (c.answer == IDYES) {
        EXPECT_TRUE(started);
        EXPECT_TRUE(texts.contains(QStringLiteral("成功清除本地数据!")));
        EXPECT_EQ(host.terminated, 0);
        EXPECT_EQ(storedGuid(), demoGuid());
        EXPECT_EQ(count(*local, QStringLiteral("PosComputerBill")), 0);
        EXPECT_EQ(count(*local, QStringLiteral("PosComputerBillDetail")), 0);
        EXPECT_EQ(count(*local, QStringLiteral("MoneyDetail")), 0);
        EXPECT_EQ(count(*local, QStringLiteral("Operator")), 0);
    } else {
        EXPECT_FALSE(started);
        EXPECT_TRUE(texts.contains(QStringLiteral("请在服务器重新设置回原来的帐套,然后重新启动前台!!")));
        EXPECT_EQ(host.freedSaleWindow, 1);
        EXPECT_EQ(host.terminated, 1);
        EXPECT_EQ(storedGuid(), QStringLiteral("{OTHER-BOOK}"));
        EXPECT_EQ(count(*local, QStringLiteral("PosComputerBill")), 2);
        EXPECT_EQ(count(*local, QStringLiteral("PosComputerBillDetail")), 2);
        EXPECT_EQ(count(*local, QStringLiteral("Operator")), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsentBillsTest,
    testing::Combine(testing::ValuesIn(dbtest::engines()),
                     testing::Values(GuidCase{"Declined", false, IDNO}, GuidCase{"Cleared", false, IDYES},
                                     GuidCase{"ChosenBookDeclined", true, IDNO})),
    [](const testing::TestParamInfo<std::tuple<platform::Engine, GuidCase>> &info) {
        return std::string(std::get<0>(info.param) == platform::Engine::SQLite ? "SQLite_" : "PostgreSQL_")
            + std::get<1>(info.param).name;
    });

TEST_P(StartUpTest, BookChangedWithNothingWaitingStoresTheNewGuidSilently)
{
    startOnce();
    {
        auto local = openLocal();
        local->execSQL(QStringLiteral("insert into Operator (OperatorID, OperatorCode, OperatorName) values (1, '001', 'x')"));
    }
    storeGuid(QStringLiteral("{OTHER-BOOK}"));

    auto module = startUp();

    ASSERT_TRUE(module->started());
    EXPECT_TRUE(answers.calls().isEmpty());
    EXPECT_EQ(storedGuid(), demoGuid());
    auto local = openLocal();
    EXPECT_EQ(count(*local, QStringLiteral("Operator")), 1); // base data stays until the next download
}

TEST_P(StartUpTest, TheChoiceListsLiveBooksAndClosingItCancelsTheStartUp)
{
    setIni(QStringLiteral("bNeedSelAccount"), QStringLiteral("true"));
    int rows = -1;
    QString first;
    host.onDialog = [&](QDialog &d) {
        auto *dialog = qobject_cast<posdata::TfrmSelectAccountBooks *>(&d);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            rows = dialog->TSFlatDBGrids1->model()->rowCount();
            first = dialog->TSFlatDBGrids1->model()->index(0, 1).data().toString();
        }
        return int(QDialog::Rejected);
    };

    auto module = startUp();

    EXPECT_EQ(rows, 1); // the deleted book is not offered
    EXPECT_EQ(first, QStringLiteral("禾丰里超市有限公司"));
    EXPECT_FALSE(module->started());
    EXPECT_EQ(host.terminated, 1);
    EXPECT_EQ(storedGuid(), QString());
    EXPECT_EQ(posdata::iAccountBooksID, 0);
}

TEST_P(StartUpTest, OfflineStartNeedsTheStoredPeriod)
{
    startOnce();
    {
        platform::IniFile ini(posdata::setIniFileName());
        ini.DeleteKey(QStringLiteral("set"), QStringLiteral("POSYear"));
        ini.DeleteKey(QStringLiteral("set"), QStringLiteral("POSMonth"));
    }
    answers.setAutoConfirm(true);
    // No period stored: said, and the process ends with a failure code.
    try {
        auto module = startUp(false);
        ADD_FAILURE() << "the start-up went on without a sales period";
    } catch (const ProcessExit &e) {
        EXPECT_NE(e.code, 0);
    }
    EXPECT_EQ(boxTexts(answers), QStringList{QStringLiteral("没有读到POS帐套的进销存期间，程序不能继续！")});

    answers.clear();
    setIni(QStringLiteral("POSYear"), QStringLiteral("2024"));
    setIni(QStringLiteral("POSMonth"), QStringLiteral("2"));
    auto module = startUp(false);
    ASSERT_TRUE(module->started());
    EXPECT_FALSE(module->DbServer.Connected());
    EXPECT_EQ(posdata::iPosMonth, 2);
    EXPECT_TRUE(answers.calls().isEmpty());
}

TEST_P(StartUpTest, ServerWithoutPosBookStartsOffline)
{
    concourse().execSQL(QStringLiteral("update Accountbooks set POTransferFlag = 'F'"));
    setIni(QStringLiteral("POSYear"), QStringLiteral("2024"));
    setIni(QStringLiteral("POSMonth"), QStringLiteral("1"));
    answers.setAutoConfirm(true);

    auto module = startUp();

    ASSERT_TRUE(module->started());
    EXPECT_FALSE(posdata::bOnline);
    EXPECT_EQ(boxTexts(answers), QStringList{QStringLiteral("错误信息为：没有设置POS帐套!")});
}

TEST_P(StartUpTest, BookNotEnabledEndsTheStartUp)
{
    book().execSQL(QStringLiteral("update AccountState set Status = 0"));
    answers.setAutoConfirm(true);

    auto module = startUp();

    EXPECT_FALSE(module->started());
    EXPECT_FALSE(module->DbServer.Connected());
    EXPECT_EQ(boxTexts(answers), QStringList{QStringLiteral("POS帐套没有启用!")});
    EXPECT_EQ(host.freedSaleWindow, 1);
    EXPECT_EQ(host.terminated, 1);
}

TEST_P(StartUpTest, UnreachableLocalServerEndsTheStartUp)
{
    // A directory that cannot be made: below a plain file.
    QFile blocker(home() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\SOFTWARE\\Vantrel"), true);
    reg.WriteString(QStringLiteral("PosFrontSQLName"), QStringLiteral("sqlite:") + home() + QStringLiteral("/blocker/data"));
    answers.setAutoConfirm(true);

    auto module = startUp();

    EXPECT_FALSE(module->started());
    // The box says why too, in the engine's words.
    const QStringList boxes = boxTexts(answers);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("SQL SERVER没用启动或者不可用!\n"))) << boxes.first().toStdString();
    EXPECT_GT(boxes.first().size(), QStringLiteral("SQL SERVER没用启动或者不可用!\n").size());
    EXPECT_EQ(host.dialogs, 0);
    EXPECT_EQ(host.terminated, 1);
}

// A database host too busy to answer within the connect limit (here: a port that takes the
// connection and never says a word) is named as that, not only as a server that is not there.
TEST_P(StartUpTest, AHostThatDoesNotAnswerInTimeIsNamed)
{
    if (!isSQLite())
        GTEST_SKIP() << "needs no PostgreSQL server: once is enough";
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\SOFTWARE\\Vantrel"), true);
    reg.WriteString(QStringLiteral("PosFrontSQLName"),
                    QStringLiteral("postgresql://tavor:secret@127.0.0.1:%1").arg(silent.serverPort()));
    answers.setAutoConfirm(true);

    auto module = startUp();

    EXPECT_FALSE(module->started());
    EXPECT_EQ(boxTexts(answers), QStringList{QStringLiteral("SQL SERVER没用启动或者不可用!\n"
                                                           "数据库服务器在连接时限内没有应答（服务器可能过忙）："
                                                           "connection to server at \"127.0.0.1\", port %1 failed: "
                                                           "timeout expired").arg(silent.serverPort())});
    EXPECT_EQ(host.terminated, 1);
}

TEST_P(StartUpTest, RefusedLocalLoginAsksForANewOneAndStoresIt)
{
    if (isSQLite())
        GTEST_SKIP() << "SQLite has no logins";
    const QString rightPassword = corelink::ReadWordFromReg(QStringLiteral("SQLPassword"));
    corelink::WriteWordToReg(QStringLiteral("wrong-password"), QStringLiteral("SQLPassword"));
    answers.setAutoConfirm(true);
    host.onDialog = [&](QDialog &d) {
        auto *dialog = qobject_cast<posdata::TSetDBUserPFTFrm *>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->btn_SetServerClick();
        dialog->edt_Server->setText(QStringLiteral("LOCALPG"));
        dialog->edt_Pwd->setText(rightPassword);
        EXPECT_EQ(dialog->edt_Name->text(), QStringLiteral("sa"));
        dialog->btn_EnterClick(); // "sa" is no role here: refused, the dialog stays
        EXPECT_EQ(dialog->failedAttempts(), 1);
        dialog->edt_Name->setText(serverEndpoint().user);
        dialog->btn_EnterClick();
        return dialog->result();
    };

    auto module = startUp();

    ASSERT_TRUE(module->started()) << boxTexts(answers).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(host.dialogs, 1);
    EXPECT_EQ(boxTexts(answers), QStringList({QStringLiteral("SQL SERVER 用户名 或 密码可能更改，请重新设置。"),
                                              QStringLiteral("用户名 或 密码输入错误！请重新登录。")}));
    EXPECT_EQ(corelink::ReadWordFromReg(QStringLiteral("SQLPassword")), rightPassword);
    EXPECT_EQ(posdata::asSQLPasswordPFR, rightPassword);
}

TAVOR_ENGINE_TEST_SUITE(StartUpTest);
