#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace server {

// Which connection from an address came last, for work decided on the loop and done
// later on the database worker: "no connection from there" may no longer hold by the
// time the work runs, so the work asks again. Read on any thread.
class AddressEpochs
{
public:
    // A connection from the address was taken: its epoch, newer than every other.
    quint64 opened(const QString &address);
    // The epoch of the address's last connection; 0 when none is kept.
    quint64 current(const QString &address) const;
    // Forgets the address, unless a connection came from it after `epoch`.
    void forget(const QString &address, quint64 epoch);

private:
    mutable QMutex m_mutex;
    QHash<QString, quint64> m_epochs;
    quint64 m_last = 0;
};

} // namespace server
