/*
 * Counts for each connection id the ticks since its last keep-alive, closes those over the limit
 * and forgets ids no longer listed.
 */
#include "server/connectioncheck.h"

#include "server/registerlink.h"

#include <QSet>

namespace server {

int ConnectionCheck::TickConnections(LinkDirectory &links)
{
    int closed = 0;
    QSet<quint64> seen;
    const QList<RegisterLink *> list = links.links();
    for (RegisterLink *link : list) {
        seen.insert(link->id());
        int &count = m_misses[link->id()];
        // Counted before comparing, so the fifth tick without a keep-alive gives 5 and closes. The
        // remove ends the life of the count reference.
        if (++count > MaxMisses) {
            m_misses.remove(link->id());
            link->close();
            ++closed;
        }
    }
    // Counts of connections that went away are of no use any more.
    for (auto it = m_misses.begin(); it != m_misses.end();) {
        if (seen.contains(it.key()))
            ++it;
        else
            it = m_misses.erase(it);
    }
    ++m_ticks;
    return closed;
}

void ConnectionCheck::ResetConnectionCounter(const RegisterLink &link)
{
    m_misses[link.id()] = 0;
}

int ConnectionCheck::misses(const RegisterLink &link) const
{
    return m_misses.value(link.id(), 0);
}

} // namespace server
