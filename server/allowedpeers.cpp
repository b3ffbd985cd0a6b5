/*
 * Parses the list once into subnets, then tests each peer against them or, for an empty list,
 * against this computer's own addresses. Both ways compare the form `plain` gives.
 */
#include "server/allowedpeers.h"

#include <QNetworkInterface>
#include <QRegularExpression>

namespace server {

AllowedPeers::AllowedPeers()
    : AllowedPeers(QString())
{
}

AllowedPeers::AllowedPeers(const QString &list)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    const QStringList entries = list.split(separators, Qt::SkipEmptyParts);
    // A list holding only unusable entries is not empty: "abc" gives one problem and no subnet, so
    // even loopback is refused.
    m_localOnly = entries.isEmpty();
    for (const QString &entry : entries) {
        QPair<QHostAddress, int> subnet;
        if (entry.contains(QLatin1Char('/'))) {
            subnet = QHostAddress::parseSubnet(entry);
        } else {
            QHostAddress address(entry);
            if (!address.isNull())
                subnet = { address, address.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32 };
        }
        if (subnet.first.isNull() || subnet.second < 0)
            m_problems << entry;
        else
            m_subnets << subnet;
    }
}

bool AllowedPeers::allows(const QHostAddress &address) const
{
    const QHostAddress peer = plain(address);
    if (peer.isNull())
        return false;
    if (m_localOnly) {
        if (peer.isLoopback())
            return true;
        // Asked anew on each call, so a changed interface address counts at once.
        const QList<QHostAddress> own = QNetworkInterface::allAddresses();
        for (const QHostAddress &a : own) {
            if (plain(a).isEqual(peer))
                return true;
        }
        return false;
    }
    for (const auto &subnet : m_subnets) {
        if (peer.isInSubnet(subnet))
            return true;
    }
    return false;
}

QHostAddress AllowedPeers::plain(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4);
    QHostAddress copy(address);
    copy.setScopeId(QString());
    return copy;
}

QString AllowedPeers::addressText(const QHostAddress &address)
{
    return plain(address).toString();
}

} // namespace server
