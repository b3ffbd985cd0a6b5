// Runs with its own main: the handler lives in the application object, and
// there is one per process.
#include "platform/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/dialoganswerer.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;

// A slot that throws: the box comes up with the error, and the loop runs on
// to the next event.
TEST(Application, ShowsErrorsThatEscapeSlotsAndGoesOn)
{
    ScriptedAnswerer answerer;
    DialogAnswererGuard guard(&answerer);
    answerer.answerButton(IDOK).answerButton(IDOK);

    QEventLoop loop;
    bool ranAfter = false;
    QObject target;
    QMetaObject::invokeMethod(
        &target, [] { throw Exception(QStringLiteral("接口已经被重复注册:ABC")); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &target, [] { throw std::runtime_error("plain failure"); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &target,
        [&] {
            ranAfter = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    loop.exec();

    EXPECT_TRUE(ranAfter);
    ASSERT_EQ(answerer.calls().size(), 2);
    const DialogRequest &first = answerer.calls().at(0);
    EXPECT_EQ(first.kind, DialogKind::MessageBox);
    EXPECT_EQ(first.text, QStringLiteral("接口已经被重复注册:ABC"));
    EXPECT_EQ(first.caption, QStringLiteral("商场POS系统"));
    EXPECT_EQ(first.flags, MB_OK | MB_ICONHAND);
    EXPECT_EQ(answerer.calls().at(1).text, QStringLiteral("plain failure"));
}

// A guarded slot shows its error itself; the signal's arguments reach it.
TEST(Application, GuardedSlotShowsItsError)
{
    ScriptedAnswerer answerer;
    DialogAnswererGuard guard(&answerer);
    answerer.answerButton(IDOK);
    QTimer timer;
    int seen = 0;
    QObject::connect(&timer, &QObject::objectNameChanged, &timer, guarded([&](const QString &name) {
        seen = name.size();
        throw Exception(QStringLiteral("数据转换出错！"));
    }));
    timer.setObjectName(QStringLiteral("abc"));
    EXPECT_EQ(seen, 3);
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls().at(0).text, QStringLiteral("数据转换出错！"));
    EXPECT_EQ(answerer.calls().at(0).flags, MB_OK | MB_ICONHAND);
}

// When showing the error fails too (here: no answer scripted), the program
// must still not end.
TEST(Application, SurvivesAFailingErrorBox)
{
    ScriptedAnswerer answerer;
    DialogAnswererGuard guard(&answerer);
    QEventLoop loop;
    QObject target;
    QMetaObject::invokeMethod(
        &target, [] { throw Exception(QStringLiteral("x")); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &target, [&] { loop.quit(); }, Qt::QueuedConnection);
    loop.exec();
    EXPECT_EQ(answerer.unexpected().size(), 1);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("商场POS系统"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
