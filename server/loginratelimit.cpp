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
    m_buckets.clear();
}

void LoginRateLimit::refill(Bucket &bucket, qint64 now) const
{
    const qint64 earned = (now - bucket.refilledAt) / m_refillMs;
    if (earned <= 0)
        return;
    bucket.left = int(std::min<qint64>(m_burst, bucket.left + earned));
    bucket.refilledAt = bucket.left == m_burst ? now : bucket.refilledAt + earned * m_refillMs;
}

qint64 LoginRateLimit::take(const QString &address)
{
    const qint64 now = m_now ? m_now() : m_clock.elapsed();
    auto it = m_buckets.find(address);
    if (it == m_buckets.end()) {
        if (m_buckets.size() >= m_pruneAt)
            prune(now);
        it = m_buckets.insert(address, { m_burst, now });
    }
    refill(*it, now);
    if (it->left <= 0)
        return std::max<qint64>(1, it->refilledAt + m_refillMs - now);
    --it->left;
    return 0;
}

void LoginRateLimit::prune(qint64 now)
{
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        refill(*it, now);
        it = it->left == m_burst ? m_buckets.erase(it) : std::next(it);
    }
    m_pruneAt = std::max<qsizetype>(1024, 2 * m_buckets.size());
}

} // namespace server
