#pragma once

#include <QHash>

namespace server {

class LinkDirectory;
class RegisterLink;

// The connection check of the refresh dialog: every tick (5000 ms) each
// connection misses one keep-alive; one that missed more than four in a row is
// closed. A keep-alive sets its connection's count back to 0. The check ends
// after its fifth tick.
class ConnectionCheck
{
public:
    static constexpr int TickMs = 5000;
    static constexpr int MaxMisses = 4;
    static constexpr int Ticks = 5;

    // Returns the number of connections it closed.
    int TickConnections(LinkDirectory &links);
    void ResetConnectionCounter(const RegisterLink &link);

    bool finished() const { return m_ticks >= Ticks; }
    int ticks() const { return m_ticks; }
    int misses(const RegisterLink &link) const;

private:
    QHash<quint64, int> m_misses;
    int m_ticks = 0;
};

} // namespace server
