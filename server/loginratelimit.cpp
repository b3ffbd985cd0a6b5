/*
 * Limits logins with one allowance bucket per address, refilled from elapsed time whenever it is
 * looked at, so no timer runs here. A caller that take turns away must ask again with the same id;
 * nextTurn tells whom to retry and when, and leave must be called for one that gives up.
 */
#include "server/loginratelimit.h"

#include <algorithm>

namespace server {

LoginRateLimit::LoginRateLimit(int burst, int refillMs)
{
    setRate(burst, refillMs);
    m_clock.start();
}

void LoginRateLimit::setRate(int burst, int refillMs)
{
    m_burst = std::max(1, burst);
    m_refillMs = std::max(1, refillMs);
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        // An idle address is forgotten and starts with the full new allowance next time; one with
        // a line keeps its bucket, capped at the new burst.
        if (it->line.isEmpty()) {
            it = m_buckets.erase(it);
        } else {
            it->left = std::min(it->left, m_burst);
            ++it;
        }
    }
}

qint64 LoginRateLimit::now() const
{
    return m_now ? m_now() : m_clock.elapsed();
}

void LoginRateLimit::refill(Bucket &bucket, qint64 now) const
{
    const qint64 earned = (now - bucket.refilledAt) / m_refillMs;
    if (earned <= 0)
        return;
    bucket.left = int(std::min<qint64>(m_burst, bucket.left + earned));
    // Unused time is kept: with 6000 ms per login, 13000 ms earn two and the mark moves by 12000,
    // leaving 1000 towards the next. A full bucket saves nothing up.
    bucket.refilledAt = bucket.left == m_burst ? now : bucket.refilledAt + earned * m_refillMs;
}

qint64 LoginRateLimit::untilHolding(const Bucket &bucket, qsizetype count, qint64 now) const
{
    if (bucket.left >= count)
        return 0;
    return std::max<qint64>(0, bucket.refilledAt + (count - bucket.left) * m_refillMs - now);
}

LoginRateLimit::Bucket &LoginRateLimit::bucketFor(const QString &address, qint64 now)
{
    auto it = m_buckets.find(address);
    if (it == m_buckets.end()) {
        // Pruning comes before the insert, so it cannot erase the bucket about to be returned.
        if (m_buckets.size() >= m_pruneAt)
            prune(now);
        it = m_buckets.insert(address, { m_burst, now, {} });
    }
    refill(*it, now);
    return *it;
}

qint64 LoginRateLimit::take(const QString &address, quint64 who)
{
    const qint64 at = now();
    Bucket &bucket = bucketFor(address, at);
    const qsizetype place = who != 0 ? bucket.line.indexOf(who) : -1;
    const qsizetype ahead = place >= 0 ? place : bucket.line.size();
    if (ahead == 0 && bucket.left > 0) {
        --bucket.left;
        if (place == 0)
            bucket.line.removeFirst();
        return 0;
    }
    if (place < 0 && who != 0)
        bucket.line.append(who);
    // At least 1, since 0 means taken: with two logins left but one waiter ahead, untilHolding
    // gives 0 although this caller must still wait.
    return std::max<qint64>(1, untilHolding(bucket, ahead + 1, at));
}

void LoginRateLimit::leave(const QString &address, quint64 who)
{
    const auto it = m_buckets.find(address);
    if (it != m_buckets.end())
        it->line.removeOne(who);
}

LoginRateLimit::Turn LoginRateLimit::nextTurn(const QString &address)
{
    const auto it = m_buckets.find(address);
    if (it == m_buckets.end() || it->line.isEmpty())
        return {};
    const qint64 at = now();
    refill(*it, at);
    return { it->line.first(), untilHolding(*it, 1, at) };
}

qsizetype LoginRateLimit::waiting() const
{
    qsizetype count = 0;
    for (const Bucket &bucket : m_buckets)
        count += bucket.line.size();
    return count;
}

void LoginRateLimit::prune(qint64 now)
{
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        refill(*it, now);
        it = it->left == m_burst && it->line.isEmpty() ? m_buckets.erase(it) : std::next(it);
    }
    // Doubling spreads the cost of full scans: if 3000 addresses remain, the next comes at 6000.
    m_pruneAt = std::max<qsizetype>(1024, 2 * m_buckets.size());
}

} // namespace server
