#pragma once

#include <QString>

// A PostgreSQL cluster of a test's own (scripts/lib/pgcluster.sh), for what the shared test
// server must never undergo: a crash. Stopped and removed with the object.

namespace testsupport {

class ThrowawayCluster
{
public:
    // Whether the PostgreSQL programs are installed here.
    static bool installed();

    // Starts the cluster; isRunning() tells whether that worked, problem() why not.
    ThrowawayCluster();
    ~ThrowawayCluster();
    ThrowawayCluster(const ThrowawayCluster &) = delete;
    ThrowawayCluster &operator=(const ThrowawayCluster &) = delete;

    bool isRunning() const { return !m_url.isEmpty(); }
    QString problem() const { return m_problem; }
    // postgresql://USER:PASSWORD@127.0.0.1:PORT, as TAVOR_TEST_PG takes it.
    QString url() const { return m_url; }
    // The server dies at once, as with a power cut to its processes (what it had not yet
    // written of its log is lost), and starts again, recovering; false when it did not.
    bool crashAndRestart();
    // The server stops in order (its sessions end), and starts again on the same port; false
    // when it did not.
    bool stop();
    bool start();

private:
    QString m_url;
    QString m_dir;
    QString m_problem;
};

} // namespace testsupport
