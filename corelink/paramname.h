#pragma once

#include <QByteArray>
#include <QString>

namespace corelink {

// A bag entry or interface name as stored: upper-cased in ASCII only, ordered
// by the GBK bytes the old system compared, so stored orders stay the same.
struct ParamName
{
    QString name; // upper-cased
    QByteArray bytes; // GBK bytes of name

    static ParamName stored(const QString &name); // upper-cases first
    static ParamName exact(const QString &name); // taken as it is
};

// ASCII letters a-z become A-Z; every other character stays.
QString upperAscii(const QString &name);

struct ParamNameLess
{
    bool operator()(const ParamName &a, const ParamName &b) const
    {
        // Unsigned byte order, a prefix first. Names the GBK table cannot hold
        // may share bytes; their text keeps them apart.
        const int c = a.bytes.compare(b.bytes);
        if (c != 0)
            return c < 0;
        return a.name < b.name;
    }
};

} // namespace corelink
