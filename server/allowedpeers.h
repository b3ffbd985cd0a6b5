#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace server {

// The registers the server talks to. Only these get an answer, and with it the
// database login; any other peer is disconnected at once.
//
// The list is a text of entries separated by ";", "," or blanks: an address
// ("10.0.0.5", "::1") or a subnet ("192.168.1.0/24"). An empty list means this
// computer only (its loopback and its own interface addresses).
class AllowedPeers
{
public:
    AllowedPeers();
    explicit AllowedPeers(const QString &list);

    bool allows(const QHostAddress &address) const;
    // Entries that are no address or subnet; they allow nothing.
    const QStringList &problems() const { return m_problems; }
    bool thisComputerOnly() const { return m_localOnly; }

    // The address as the server names a connection: dotted form for IPv4,
    // also when it reached a dual-stack socket as an IPv4-mapped IPv6 address.
    static QString addressText(const QHostAddress &address);
    static QHostAddress plain(const QHostAddress &address);

private:
    QList<QPair<QHostAddress, int>> m_subnets;
    QStringList m_problems;
    bool m_localOnly = true;
};

} // namespace server
