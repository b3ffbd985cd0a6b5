// The register's shared functions: boxes, rounding, text helpers, the period.
#include "posdatatest.h"

#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/forms/posinputdialog.h"
#include "pos/data/sqlhelpers.h"

#include "platform/settings/inifile.h"
#include "platform/ui/messagebox.h"

#include <QLineEdit>
#include <QPushButton>

using namespace posdatatest;
using namespace platform;

namespace {

// Adds nothing to PosEnvironment, whose scripted answers and dialog host the tests use. Most tests
// here are tables of input and expected result, run in one loop, so a new case is usually just a
// new row.
class HelpersTest : public PosEnvironment
{
};

TEST_F(HelpersTest, MessageBoxKinds)
{
    // Kinds 0 to 3 stand for information, warning, error and question. The last has the flags
    // 0x24, the question icon 0x20 plus the Yes/No buttons 0x04, and appears twice to show that
    // either answer is passed through.
    const struct
    {
        int kind;
        unsigned flags;
        int answer;
    } cases[] = {{0, 0x40, IDOK}, {1, 0x30, IDOK}, {2, 0x10, IDOK}, {3, 0x24, IDYES}, {3, 0x24, IDNO}};
    for (const auto &c : cases) {
        answers.clear();
        answers.answerButton(c.answer);
        EXPECT_EQ(posdata::PosMessageBox(QStringLiteral("文本"), c.kind), c.answer) << "kind " << c.kind;
        ASSERT_EQ(answers.calls().size(), 1);
        EXPECT_EQ(answers.calls().first().flags, c.flags);
        EXPECT_EQ(answers.calls().first().caption, QStringLiteral("商场POS系统"));
    }
    answers.clear();
    // An unknown kind shows no box and gives -1, which differs from the button ids expected above.
    EXPECT_EQ(posdata::PosMessageBox(QStringLiteral("文本"), 5), -1);
    EXPECT_TRUE(answers.calls().isEmpty());
}

TEST_F(HelpersTest, InputBoxesGiveTheTextOnOkAndNothingOtherwise)
{
    answers.answerText(QStringLiteral("12.5"));
    EXPECT_EQ(posdata::PosInputBox(QStringLiteral("数量"), QStringLiteral("请输入数量"), QStringLiteral("1")),
              QStringLiteral("12.5"));
    // Cancelling gives an empty text and not the default "x", so a caller cannot take the default
    // for something entered.
    answers.answerCancel();
    EXPECT_EQ(posdata::PosPasswordBox(QStringLiteral("储值卡"), QStringLiteral("请输入储值卡密码!!"), QStringLiteral("x")),
              QString());
    // Both boxes were recorded in order, the first with its default text and length limit, the
    // second as a password request.
    ASSERT_EQ(answers.calls().size(), 2);
    EXPECT_EQ(answers.calls().at(0).value, QStringLiteral("1"));
    EXPECT_EQ(answers.calls().at(0).maxLength, 260);
    EXPECT_EQ(answers.calls().at(1).kind, DialogKind::Password);
}

TEST_F(HelpersTest, TheRealInputFormCancelledAfterEditingGivesNothing)
{
    // With no scripted answerer in place the function opens its real form, which then arrives at
    // host.onDialog.
    DialogAnswererGuard realWindows(nullptr);
    const struct
    {
        bool ok;
        QString expected;
    } cases[] = {{true, QStringLiteral("edited")}, {false, QString()}};
    for (const auto &c : cases) {
        // Set anew for each case, as the lambda refers to the current row to decide which button
        // to press.
        host.onDialog = [&](QDialog &d) {
            auto *form = qobject_cast<posdata::PosInputDialog *>(&d);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            EXPECT_EQ(form->size(), QSize(304, 106));
            // The default text is selected on opening, so typing replaces it.
            EXPECT_EQ(form->edit()->selectedText(), QStringLiteral("default"));
            EXPECT_EQ(form->edit()->echoMode(), QLineEdit::Password);
            // The text is changed before either button is pressed. In the cancelled case this
            // shows that the edit is thrown away.
            form->edit()->setText(QStringLiteral("edited"));
            (c.ok ? form->okButton() : form->cancelButton())->click();
            return form->result();
        };
        EXPECT_EQ(posdata::PosPasswordBox(QStringLiteral("标题"), QStringLiteral("提示"), QStringLiteral("default")),
                  c.expected);
    }
}

TEST_F(HelpersTest, RoundMoneyIsSymmetric)
{
    // Values such as 2.675 and 1.005 are stored slightly below their decimal form, so simple
    // rounding would give 2.67 and 1.00. Halves go away from zero on both sides: 0.125 gives 0.13
    // and -0.125 gives -0.13.
    const struct
    {
        double in;
        double out;
    } cases[] = {{2.675, 2.68}, {3, 3}, {1.005, 1.01}, {0.125, 0.13}, {2.674, 2.67}, {0.004, 0},
                 {-2.675, -2.68}, {-1.005, -1.01}, {-0.125, -0.13}, {-0.004, 0}, {12345.675, 12345.68}};
    for (const auto &c : cases) {
        const double got = posdata::RoundMoney(c.in);
        EXPECT_DOUBLE_EQ(got, c.out) << c.in;
        // EXPECT_DOUBLE_EQ treats -0 and 0 as equal, so the sign bit is checked separately. The
        // row -0.004 is the one that could produce it.
        EXPECT_FALSE(std::signbit(got) && got == 0) << "negative zero for " << c.in;
    }
}

TEST_F(HelpersTest, UpdateStringReplacesWithoutGluingWords)
{
    // Matches are taken from the left without overlapping: in "aaa" the first "aa" becomes "b" and
    // the last "a" stays, giving "ba". Leading blanks are dropped, and an empty search text
    // changes nothing.
    const struct
    {
        const char *text, *oldText, *newText, *expected;
    } cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"a , b", ",", ";", "a ; b"},
        {"x and y and z", "and", "or", "x or y or z"},
        {"sum(amount) as total, count(*) as n", "amount", "price", "sum(price) as total, count(*) as n"},
        {"  lead,tail", ",", ";", "lead;tail"},
        {"abc", "", "x", "abc"},
        {"Abc", "a", "x", "Abc"}, // case-sensitive
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.text);
        // The text is changed in place, so each case works on its own copy.
        posdata::UpdateString(text, QString::fromUtf8(c.oldText), QString::fromUtf8(c.newText));
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST_F(HelpersTest, PaddingHelpers)
{
    // The number is how many times the pad is added, not the final width: "ab" with 3 becomes five
    // characters long.
    EXPECT_EQ(posdata::RightInsStr(QStringLiteral("ab"), 3, QStringLiteral("-")), QStringLiteral("ab---"));
    EXPECT_EQ(posdata::RightInsStr(QStringLiteral("ab"), 0, QStringLiteral("-")), QStringLiteral("ab"));
    EXPECT_EQ(posdata::LeftInsStr(QStringLiteral("ab"), 2, QStringLiteral("0")), QStringLiteral("00ab"));
    // Here the number is the final width, and a longer text keeps its first characters even when
    // padding on the left. The pad "xy" goes in at position 2 each time: "ab" becomes "axyb" and
    // then "axyxyb".
    const struct
    {
        const char *text;
        int length;
        const char *pad;
        bool left;
        const char *expected;
    } cases[] = {
        {"12", 5, "0", true, "00012"},
        {"12", 5, " ", false, "12   "},
        {"123456", 4, "0", true, "1234"},
        {"ab", 6, "xy", true, "axyxyb"}, // inserted at the pad's length, 1-based
        {"ab", 0, "0", false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(posdata::SetLengthStr(QString::fromLatin1(c.text), c.length, QString::fromLatin1(c.pad), c.left),
                  QString::fromLatin1(c.expected))
            << c.text << " " << c.length;
}

TEST_F(HelpersTest, SqlDateTexts)
{
    const QDateTime t(QDate(2012, 3, 7), QTime(14, 5, 9));
    // Month comes first, and neither month nor day gets a leading zero, while minutes and seconds
    // keep theirs.
    EXPECT_EQ(posdata::DateToSQLStr(t), QStringLiteral("3/7/2012"));
    EXPECT_EQ(posdata::DateTimeToSQLStr(t), QStringLiteral("3/7/2012 14:05:09"));
}

TEST_F(HelpersTest, PeriodCheckOffline)
{
    // Off line, the period is taken from the ini file that each case writes below.
    posdata::bOnline = false;
    answers.setAutoConfirm(true);
    const QString before = QStringLiteral("系统日期在POS帐套进销存期间之前，请检查系统日期！");
    const QString missing = QStringLiteral("没有读到POS帐套的进销存期间，程序不能继续！");
    // The first two rows sit on either side of the limit: the last second of January is too early
    // for period 2024-2, the first moment of February is accepted. The unusable periods are paired
    // with a date in 2025, so they are not refused for being early.
    const struct
    {
        const char *year, *month;
        QDateTime now;
        bool ok;
        QString message;
    } cases[] = {
        {"2024", "2", QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)), false, before},
        {"2024", "2", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), true, QString()},
        {"2024", "13", QDateTime(QDate(2025, 1, 1), QTime(0, 0)), false, missing},
        {"", "", QDateTime(QDate(2025, 1, 1), QTime(0, 0)), false, missing},
        {"2024", "x", QDateTime(QDate(2025, 1, 1), QTime(0, 0)), false, missing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.year) + "-" + c.month);
        answers.clear();
        // Both keys are written in every case, so nothing of the previous period remains.
        IniFile ini(posdata::setIniFileName());
        ini.WriteString(QStringLiteral("set"), QStringLiteral("POSYear"), QString::fromLatin1(c.year));
        ini.WriteString(QStringLiteral("set"), QStringLiteral("POSMonth"), QString::fromLatin1(c.month));
        EXPECT_EQ(posdata::CheckPosPeriod(c.now), c.ok);
        // An accepted date must show no box, and a refused one exactly one.
        EXPECT_EQ(boxTexts(answers), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (c.ok) {
            // The globals are checked only after success, since a refused period makes no promise
            // about them.
            EXPECT_EQ(posdata::iPosYear, 2024);
            EXPECT_EQ(posdata::iPosMonth, 2);
        }
    }
}

} // namespace
