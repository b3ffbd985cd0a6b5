/*
 * Tests the message and input boxes in two ways: as real windows driven by simulated keys and
 * clicks, and through an answerer that replies in place of the user. Since a box blocks its
 * caller, the window tests queue their action first and then open the box, whose own event loop
 * runs it. With a DialogAnswererGuard in scope, requests go to its answerer instead, and the tests
 * compare the recorded requests and the remaining script. The last test calls from a worker thread
 * and checks that the answer, or the exception, comes back to it.
 */
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/messageboxdialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Runs action on the box as soon as it is shown (the next turn of its loop).
void whenShown(std::function<void(QDialog *)> action)
{
    // Must be called before the box opens, because the call that opens it does not return until it
    // closes. The action is copied into the timer's lambda, while variables it captures by
    // reference have to outlive the box.
    QTimer::singleShot(0, qApp, [action] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no dialog is showing";
        action(dialog);
    });
}

QPushButton *buttonOf(QDialog *dialog, int id)
{
    // Buttons are found by object name, "button" followed by the id, so IDOK (1) is "button1".
    return dialog->findChild<QPushButton *>(QStringLiteral("button%1").arg(id));
}

} // namespace

// The boxes the code asks for by flags: buttons left to right, what Esc gives
// (0: Esc does nothing), which button Enter presses.
struct BoxCase
{
    // Button set, icon and default button combined, as passed to MessageBox.
    unsigned flags;
    QList<int> buttons;
    int escape;
    int enter;
};

void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << "flags 0x" << std::hex << c.flags;
}

class MessageBoxWindow : public testing::TestWithParam<BoxCase>
{
};

TEST_P(MessageBoxWindow, ButtonsEscapeAndDefault)
{
    const BoxCase c = GetParam();
    // An installed answerer would reply without a window, and the queued actions would find no
    // dialog.
    ASSERT_EQ(currentDialogAnswerer(), nullptr);

    // Order on screen.
    QList<int> order;
    whenShown([&](QDialog *d) {
        QList<QPushButton *> shown = d->findChildren<QPushButton *>();
        // findChildren follows the object tree, not the layout, so the position decides the order.
        std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        // Cuts off the six letters of "button" and leaves the id.
        for (QPushButton *b : shown)
            order.append(b->objectName().mid(6).toInt());
        // Sent to the dialog rather than to a button, so it is the default button that reacts. It
        // also closes the box, which lets the call below return.
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_EQ(MessageBox(QStringLiteral("正文"), QStringLiteral("标题"), c.flags), c.enter);
    EXPECT_EQ(order, c.buttons);

    // Esc closes only a box that has a way out; otherwise it stays and the
    // first button closes it.
    bool openAfterEscape = false;
    whenShown([&](QDialog *d) {
        QTest::keyClick(d, Qt::Key_Escape);
        // Read right after the key, while the dialog still exists; once MessageBox has returned
        // there is nothing left to ask.
        openAfterEscape = d->isVisible();
        if (openAfterEscape)
            buttonOf(d, c.buttons.first())->click();
    });
    const int result = MessageBox(QStringLiteral("正文"), QStringLiteral("标题"), c.flags);
    EXPECT_EQ(openAfterEscape, c.escape == 0);
    // With MB_YESNO Esc does nothing, so the click on the first button gives IDYES. With
    // MB_OKCANCEL Esc gives IDCANCEL, and with MB_OK alone it gives IDOK.
    EXPECT_EQ(result, c.escape == 0 ? c.buttons.first() : c.escape);
}

INSTANTIATE_TEST_SUITE_P(Flags, MessageBoxWindow,
    testing::Values(BoxCase { MB_OK | MB_ICONHAND, { IDOK }, IDOK, IDOK },
        BoxCase { MB_OKCANCEL | MB_DEFBUTTON2, { IDOK, IDCANCEL }, IDCANCEL, IDCANCEL },
        BoxCase { MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, { IDABORT, IDRETRY, IDIGNORE }, 0, IDIGNORE },
        BoxCase { MB_YESNOCANCEL | MB_ICONQUESTION, { IDYES, IDNO, IDCANCEL }, IDCANCEL, IDYES },
        BoxCase { MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, { IDYES, IDNO }, 0, IDNO },
        // A default beyond the last button falls back to the first.
        BoxCase { MB_YESNO | MB_DEFBUTTON3, { IDYES, IDNO }, 0, IDYES },
        BoxCase { MB_RETRYCANCEL | MB_TASKMODAL, { IDRETRY, IDCANCEL }, IDCANCEL, IDRETRY }));

TEST(MessageBoxWindow, ShowsTextAsPlainTextWithLineBreaks)
{
    QString shown;
    whenShown([&](QDialog *d) {
        // The label has to be read before Return closes the box. The cast relies on MessageBox
        // showing a MessageBoxDialog.
        shown = static_cast<MessageBoxDialog *>(d)->textLabel()->text();
        QTest::keyClick(d, Qt::Key_Return);
    });
    // The tags must come through as typed instead of turning the text bold, and the CR LF pair
    // becomes a single line feed.
    MessageBox(
        QStringLiteral("<b>库存</b>\r\n导致负库存操作无效"), QStringLiteral("库存不足"), MB_OK | MB_ICONHAND);
    EXPECT_EQ(shown, QStringLiteral("<b>库存</b>\n导致负库存操作无效"));
}

TEST(MessageBoxWindow, UnknownButtonSetShowsNothing)
{
    ScriptedAnswerer answerer;
    DialogAnswererGuard guard(&answerer);
    // The value 7 selects no known button set, so the result is 0. The answerer is there to prove
    // that no dialog was even requested, since it would have recorded the call.
    EXPECT_EQ(MessageBox(QStringLiteral("x"), QStringLiteral("y"), 7), 0);
    EXPECT_TRUE(answerer.calls().isEmpty());
}

TEST(InputWindow, OkReturnsTypedTextCancelKeepsValue)
{
    whenShown([](QDialog *d) {
        auto *edit = static_cast<InputQueryDialog *>(d)->edit();
        // The default is selected, so typing replaces it.
        QTest::keyClicks(edit, QStringLiteral("A12"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(InputBox(QStringLiteral("单号"), QStringLiteral("输入你想要的单号"), QStringLiteral("0001")),
        QStringLiteral("A12"));

    // The text typed before Esc is thrown away, and InputBox returns the default it was given.
    whenShown([](QDialog *d) {
        QTest::keyClicks(static_cast<InputQueryDialog *>(d)->edit(), QStringLiteral("edited"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(InputBox(QStringLiteral("单号"), QStringLiteral("输入"), QStringLiteral("0001")),
        QStringLiteral("0001"));

    // InputQuery uses value both as the default and as the result, and on Cancel it must leave it
    // untouched. The false result is what tells Cancel from an unchanged OK.
    QString value = QStringLiteral("old");
    whenShown([](QDialog *d) { buttonOf(d, IDCANCEL)->click(); });
    EXPECT_FALSE(InputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(value, QStringLiteral("old"));
}

// The echo mode is taken while the box is open and checked afterwards.
TEST(InputWindow, PasswordHidesAndLimitsLength)
{
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenShown([&](QDialog *d) {
        auto *edit = static_cast<InputQueryDialog *>(d)->edit();
        echo = edit->echoMode();
        // Eight keys against a limit of 6: the edit ignores the last two, which leaves "secret".
        QTest::keyClicks(edit, QStringLiteral("secret99"));
        buttonOf(d, IDOK)->click();
    });
    QString value;
    EXPECT_TRUE(PasswordQuery(QStringLiteral("密码"), QStringLiteral("请输入密码"), value, 6));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(value, QStringLiteral("secret"));
}

TEST(ScriptedAnswerer, RecordsEveryDialogAndAnswersInOrder)
{
    // The application name differs from the display name, so the caption check for ShowMessage
    // shows which of the two is used.
    QCoreApplication::instance()->setApplicationName(QStringLiteral("app"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("商场POS系统"));
    ScriptedAnswerer answerer;
    DialogAnswererGuard guard(&answerer);
    // Replies are used up in this order, one for each dialog below: IDNO for the message box, IDOK
    // for ShowMessage, "A7" for the first input, cancel for the second and "pw" for the password.
    answerer.answerButton(IDNO)
        .answerButton(IDOK)
        .answerText(QStringLiteral("A7"))
        .answerCancel()
        .answerText(QStringLiteral("pw"));

    EXPECT_EQ(MessageBox(QStringLiteral("确认?"), QStringLiteral("退出"), MB_YESNO | MB_DEFBUTTON2), IDNO);
    ShowMessage(QStringLiteral("信息"));
    EXPECT_EQ(InputBox(QStringLiteral("营业员"), QStringLiteral("请输入营业员编号"), QString()),
        QStringLiteral("A7"));
    EXPECT_EQ(
        InputBox(QStringLiteral("单号"), QStringLiteral("p"), QStringLiteral("def")), QStringLiteral("def"));
    QString pw;
    EXPECT_TRUE(PasswordQuery(QStringLiteral("密码"), QStringLiteral("p"), pw));
    EXPECT_EQ(pw, QStringLiteral("pw"));

    ASSERT_EQ(answerer.calls().size(), 5);
    const DialogRequest &box = answerer.calls().at(0);
    EXPECT_EQ(box.kind, DialogKind::MessageBox);
    EXPECT_EQ(box.caption, QStringLiteral("退出"));
    EXPECT_EQ(box.text, QStringLiteral("确认?"));
    EXPECT_EQ(box.flags, MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(answerer.calls().at(1).kind, DialogKind::ShowMessage);
    EXPECT_EQ(answerer.calls().at(1).caption, QStringLiteral("商场POS系统"));
    EXPECT_EQ(answerer.calls().at(2).kind, DialogKind::Input);
    EXPECT_EQ(answerer.calls().at(2).text, QStringLiteral("请输入营业员编号"));
    // The request carries the default text, so a script can be checked against what the user would
    // have seen in the edit.
    EXPECT_EQ(answerer.calls().at(3).value, QStringLiteral("def"));
    EXPECT_EQ(answerer.calls().at(4).kind, DialogKind::Password);
    EXPECT_EQ(answerer.pending(), 0);
    EXPECT_TRUE(answerer.unexpected().isEmpty());
}

// Dialogs the script does not fit are reported and raise; the answer waits
// for the dialog it was meant for.
struct MisfitCase
{
    // Becomes the end of the test's name through the function given to the instantiation, so it
    // may hold only letters, digits and underscores and must be unique.
    const char *name;
    // Prepares the answerer before the dialog is opened.
    std::function<void(ScriptedAnswerer &)> script;
    std::function<void()> dialog;
};

class ScriptedMisfit : public testing::TestWithParam<MisfitCase>
{
};

TEST_P(ScriptedMisfit, RaisesAndKeepsTheAnswer)
{
    ScriptedAnswerer answerer;
    DialogAnswererGuard guard(&answerer);
    QStringList reported;
    answerer.setOnUnexpected([&](const QString &m) { reported.append(m); });
    GetParam().script(answerer);
    // Taken after the script and before the dialog: 0 for NothingScripted and 1 for the other
    // cases. The same number must remain after the failure, which shows that the unsuitable answer
    // was not consumed.
    const qsizetype pending = answerer.pending();

    EXPECT_THROW(GetParam().dialog(), EUnexpectedDialog);
    // The callback and the list kept by the answerer must both receive the message, once and with
    // the same wording.
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(answerer.unexpected(), reported);
    EXPECT_EQ(answerer.pending(), pending);
    // The dialog is recorded even though it could not be answered.
    EXPECT_EQ(answerer.calls().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptedMisfit,
    testing::Values(MisfitCase { "NothingScripted", [](ScriptedAnswerer &) {},
                        [] {
                            MessageBox(QStringLiteral("钱箱错误!"), QStringLiteral("商场POS系统"),
                                MB_OK | MB_ICONWARNING);
                        } },
        MisfitCase { "ButtonForInput", [](ScriptedAnswerer &a) { a.answerButton(IDOK); },
            [] { InputBox(QStringLiteral("c"), QStringLiteral("p"), QString()); } },
        MisfitCase { "TextForBox", [](ScriptedAnswerer &a) { a.answerText(QStringLiteral("x")); },
            [] { MessageBox(QStringLiteral("t"), QStringLiteral("c"), MB_OKCANCEL); } },
        MisfitCase { "ButtonNotOnBox", [](ScriptedAnswerer &a) { a.answerButton(IDYES); },
            [] { MessageBox(QStringLiteral("t"), QStringLiteral("c"), MB_OK); } }),
    [](const testing::TestParamInfo<MisfitCase> &info) { return std::string(info.param.name); });

TEST(ScriptedAnswerer, AutoConfirmAnswersOkBoxesWithoutUsingTheScript)
{
    ScriptedAnswerer answerer;
    DialogAnswererGuard guard(&answerer);
    answerer.setAutoConfirm(true);
    // This answer fits neither of the next two boxes. It has to survive them and serve the Yes/No
    // box, which automatic confirmation leaves to the script.
    answerer.answerButton(IDYES);
    EXPECT_EQ(MessageBox(QStringLiteral("错误"), QStringLiteral("c"), MB_OK | MB_ICONHAND), IDOK);
    ShowMessage(QStringLiteral("信息"));
    EXPECT_EQ(MessageBox(QStringLiteral("是否?"), QStringLiteral("c"), MB_YESNO), IDYES);
    // Boxes confirmed automatically are recorded like the others.
    EXPECT_EQ(answerer.calls().size(), 3);
}

TEST(ScriptedAnswerer, ScriptedTextIsCutToTheEditLength)
{
    ScriptedAnswerer answerer;
    DialogAnswererGuard guard(&answerer);
    // Nine characters against a limit of 4 give "1234", as if they had been typed into a real
    // edit, so a script cannot enter more than a user could.
    answerer.answerText(QStringLiteral("123456789"));
    QString value;
    EXPECT_TRUE(InputQuery(QStringLiteral("c"), QStringLiteral("p"), value, 4));
    EXPECT_EQ(value, QStringLiteral("1234"));
}

// A guard puts back the answerer it found, so guards have to end in the reverse order of their
// creation, which block scopes ensure. The last one leaves nullptr, the state that the window
// tests require.
TEST(DialogAnswererGuard, NestsAndRestores)
{
    ScriptedAnswerer outer;
    ScriptedAnswerer inner;
    {
        DialogAnswererGuard g1(&outer);
        {
            DialogAnswererGuard g2(&inner);
            EXPECT_EQ(currentDialogAnswerer(), &inner);
        }
        EXPECT_EQ(currentDialogAnswerer(), &outer);
    }
    EXPECT_EQ(currentDialogAnswerer(), nullptr);
}

namespace {
// Notes the thread each dialog is answered on.
class ThreadNotingAnswerer : public DialogAnswerer
{
public:
    DialogReply answer(const DialogRequest &request) override
    {
        // Noted before the possible throw, so the failing request counts as well and the test
        // finds two threads.
        threads.append(QThread::currentThread());
        if (request.text == QLatin1String("fail"))
            throw EUnexpectedDialog(QStringLiteral("fail"));
        return { IDYES, QString() };
    }
    QList<QThread *> threads;
};
} // namespace

TEST(MessageBoxThreads, CallsFromAWorkerRunOnTheGuiThread)
{
    ThreadNotingAnswerer answerer;
    DialogAnswererGuard guard(&answerer);
    int result = 0;
    bool raised = false;
    QThread *worker = QThread::create([&] {
        // Written by the worker and read by the test only after wait() has returned, so the two
        // threads do not touch it at the same time.
        result = MessageBox(QStringLiteral("ok"), QStringLiteral("c"), MB_YESNO);
        // Caught inside the thread function, because an exception that leaves it would end the
        // program.
        try {
            MessageBox(QStringLiteral("fail"), QStringLiteral("c"), MB_YESNO);
        } catch (const EUnexpectedDialog &) {
            raised = true;
        }
    });
    // The loop keeps the GUI thread handling events while the worker runs. Waiting with wait()
    // alone would block both: the worker on its dialog, and this thread on the worker.
    QEventLoop loop;
    // Connected before the start, so that a worker that ends quickly is not missed.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // The finished signal comes shortly before the thread has really ended, and deleting a QThread
    // that still runs aborts the program.
    worker->wait();
    delete worker;

    EXPECT_EQ(result, IDYES);
    EXPECT_TRUE(raised) << "the answerer's exception must reach the calling thread";
    ASSERT_EQ(answerer.threads.size(), 2);
    EXPECT_EQ(answerer.threads.at(0), qApp->thread());
    EXPECT_EQ(answerer.threads.at(1), qApp->thread());
}
