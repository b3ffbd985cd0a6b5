#include "support/throwawaycluster.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

namespace testsupport {

namespace {

// Runs a command line after sourcing the cluster script, with $1 the cluster's directory.
// False, with what it said on stderr in `problem`, when it failed.
bool runClusterScript(const QString &command, const QString &dir, QString *output = nullptr, QString *problem = nullptr)
{
    const QString script = QDir(qEnvironmentVariable("TAVOR_SOURCE_DIR")).filePath(QStringLiteral("scripts/lib/pgcluster.sh"));
    QProcess p;
    p.start(QStringLiteral("bash"), { QStringLiteral("-c"), QStringLiteral("source \"$0\" && ") + command, script, dir });
    const bool done = p.waitForFinished(120000);
    if (!done) {
        p.kill();
        p.waitForFinished();
    }
    if (!done || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (problem) {
            *problem = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
            if (problem->isEmpty())
                *problem = QStringLiteral("the cluster script failed: ") + command;
        }
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

} // namespace

bool ThrowawayCluster::installed()
{
    return runClusterScript(QStringLiteral("pg_available"), QString());
}

ThrowawayCluster::ThrowawayCluster()
{
    QString out;
    // WAL stays in the server's buffers until a commit writes it: the WAL writer and the background
    // writer would otherwise write it within 200 ms, and a crash test on a busy machine would lose
    // nothing. Autovacuum's ANALYZE commits (writing every WAL before it) and takes transaction
    // ids, and a timed checkpoint writes the WAL too: neither runs here.
    if (!runClusterScript(QStringLiteral("pg_start && psql \"$PG_URL/postgres\" -qAt -c \"alter system set wal_writer_delay = '10s'\" "
                                         "-c \"alter system set bgwriter_lru_maxpages = 0\" -c \"alter system set autovacuum = off\" "
                                         "-c \"alter system set checkpoint_timeout = '1d'\" -c \"select pg_reload_conf()\" >/dev/null "
                                         "&& printf '%s\\n%s\\n' \"$PG_URL\" \"$PG_DIR\""),
            QString(), &out, &m_problem))
        return;
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() != 2) {
        m_problem = QStringLiteral("the cluster script said: ") + out;
        return;
    }
    m_url = lines[0];
    m_dir = lines[1];
}

ThrowawayCluster::~ThrowawayCluster()
{
    if (!m_dir.isEmpty())
        runClusterScript(QStringLiteral("PG_DIR=\"$1\"; pg_stop"), m_dir);
}

bool ThrowawayCluster::crashAndRestart()
{
    // pg_ctl starts it again with the options it was started with (postmaster.opts).
    return isRunning()
        && runClusterScript(QStringLiteral("pg_run \"$(pg_bindir)/pg_ctl\" -D \"$1/data\" -l \"$1/server.log\" "
                                           "-m immediate -w restart >/dev/null"),
                            m_dir, nullptr, &m_problem);
}

bool ThrowawayCluster::stop()
{
    return isRunning()
        && runClusterScript(QStringLiteral("pg_run \"$(pg_bindir)/pg_ctl\" -D \"$1/data\" -m fast -w stop >/dev/null"), m_dir,
                            nullptr, &m_problem);
}

bool ThrowawayCluster::start()
{
    // The options it was first started with, which a stop keeps in postmaster.opts.
    return isRunning()
        && runClusterScript(QStringLiteral("opts=$(sed -e 's/^[^ ]* //' -e 's/\"//g' \"$1/data/postmaster.opts\") && "
                                           "pg_run \"$(pg_bindir)/pg_ctl\" -D \"$1/data\" -l \"$1/server.log\" -w -o \"$opts\" start >/dev/null"),
                            m_dir, nullptr, &m_problem);
}

} // namespace testsupport
