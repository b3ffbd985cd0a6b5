/*
 * Stamps each address with a number from one shared, mutex-guarded counter.
 */
#include "server/addressepochs.h"

namespace server {

quint64 AddressEpochs::opened(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_epochs.insert(address, ++m_last);
    return m_last;
}

quint64 AddressEpochs::current(const QString &address) const
{
    QMutexLocker lock(&m_mutex);
    return m_epochs.value(address);
}

void AddressEpochs::forget(const QString &address, quint64 epoch)
{
    QMutexLocker lock(&m_mutex);
    // Comparing and removing under one lock keeps a newer epoch from slipping in between.
    if (m_epochs.value(address) == epoch)
        m_epochs.remove(address);
}

} // namespace server
