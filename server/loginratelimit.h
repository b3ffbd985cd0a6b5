#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <functional>

namespace server {

// How often one address may log in. A register logs in when it starts and when
// a cashier signs on: a few a minute at most. A peer sending logins as fast as it
// can would otherwise add a row to the login log for each (thousands a second).
// Each address has a few at once and earns one more every `refillMs`; a login past
// that waits its turn (the socket server holds it), it is not lost.
class LoginRateLimit
{
public:
    LoginRateLimit(int burst = 10, int refillMs = 6000);
    void setRate(int burst, int refillMs);
    int burst() const { return m_burst; }
    int refillMs() const { return m_refillMs; }

    // Takes one login of the address; false when it has none left now.
    bool admit(const QString &address) { return take(address) == 0; }
    // The same: 0 when taken, else the milliseconds until the address earns its next one.
    qint64 take(const QString &address);
    // The milliseconds the allowance is earned by; a steady clock unless a test sets one.
    void setClock(std::function<qint64()> ms) { m_now = std::move(ms); }

private:
    struct Bucket
    {
        int left = 0;
        qint64 refilledAt = 0; // m_clock ms
    };
    void refill(Bucket &bucket, qint64 now) const;
    // Forgets addresses back at their full allowance, so those that left cost nothing.
    void prune(qint64 now);

    int m_burst;
    int m_refillMs;
    QHash<QString, Bucket> m_buckets;
    qsizetype m_pruneAt = 1024;
    QElapsedTimer m_clock;
    std::function<qint64()> m_now;
};

} // namespace server
