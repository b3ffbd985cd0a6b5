#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace server {

// How often one address may log in. A register logs in when it starts and when
// a cashier signs on: a few a minute at most. A peer sending logins as fast as it
// can would otherwise add a row to the login log for each (thousands a second).
// Each address has a few at once and earns one more every `refillMs`; a login past
// that waits its turn (the socket server holds it), it is not lost.
//
// Those that wait form a line per address, in the order they came: an allowance
// earned goes to the first in the line, whichever of them asks first, so a login
// never overtakes one that waited before it.
class LoginRateLimit
{
public:
    LoginRateLimit(int burst = 10, int refillMs = 6000);
    // Keeps the lines: a login waiting now keeps its place.
    void setRate(int burst, int refillMs);
    int burst() const { return m_burst; }
    int refillMs() const { return m_refillMs; }

    // Takes one login of the address; false when it has none left now (or others wait).
    bool admit(const QString &address) { return take(address) == 0; }
    // The same: 0 when taken, else about the milliseconds until it is `who`'s turn, and
    // `who` (not 0) holds its place in the address's line until it is taken or leaves.
    qint64 take(const QString &address, quint64 who = 0);
    // `who` waits no more (it left); its place goes to the next.
    void leave(const QString &address, quint64 who);
    // The first in the address's line (0 when none waits) and the milliseconds until its turn.
    struct Turn
    {
        quint64 who = 0;
        qint64 inMs = 0;
    };
    Turn nextTurn(const QString &address);
    // Logins waiting in every line.
    qsizetype waiting() const;
    // The milliseconds the allowance is earned by; a steady clock unless a test sets one.
    void setClock(std::function<qint64()> ms) { m_now = std::move(ms); }

private:
    struct Bucket
    {
        int left = 0;
        qint64 refilledAt = 0; // m_clock ms
        QList<quint64> line;
    };
    qint64 now() const;
    Bucket &bucketFor(const QString &address, qint64 now);
    void refill(Bucket &bucket, qint64 now) const;
    // Milliseconds until the bucket holds `count` logins.
    qint64 untilHolding(const Bucket &bucket, qsizetype count, qint64 now) const;
    // Forgets addresses back at their full allowance with none waiting, so those that left cost nothing.
    void prune(qint64 now);

    int m_burst;
    int m_refillMs;
    QHash<QString, Bucket> m_buckets;
    qsizetype m_pruneAt = 1024;
    QElapsedTimer m_clock;
    std::function<qint64()> m_now;
};

} // namespace server
