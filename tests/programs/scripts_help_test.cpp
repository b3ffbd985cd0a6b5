// Every script of scripts/ answers --help with its head comment and 0, before it installs,
// builds or starts anything.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(Scripts, EveryScriptAnswersHelpWithItsHeadComment)
{
    const QDir scripts(QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts"));
    const QStringList names = scripts.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(scripts.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray shebang = file.readLine();
        const QString interpreter = shebang.contains("python") ? QStringLiteral("python3") : QStringLiteral("bash");
        QProcess script;
        script.start(interpreter, { file.fileName(), QStringLiteral("--help") });
        // A script that took --help for work of its own would not end this soon.
        const bool ended = script.waitForFinished(20000);
        if (!ended) {
            script.kill();
            script.waitForFinished();
        }
        ASSERT_TRUE(ended);
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        EXPECT_EQ(script.exitCode(), 0) << qPrintable(script.readAllStandardError());
        // The head comment's first line, less its comment marks (a shell's "# ", Python's quotes).
        QByteArray first = file.readLine().trimmed();
        for (const QByteArray mark : { QByteArray("# "), QByteArray("\"\"\"") })
            if (first.startsWith(mark))
                first = first.mid(mark.size());
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(first))) << qPrintable(out);
    }
}

} // namespace
