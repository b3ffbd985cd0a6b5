#pragma once

#include <QString>

// One register program per register home: two would share the local database and the
// bill serials, and sell under the same bill codes.

namespace posfront {

class HomeLock
{
public:
    enum class State { Taken, HeldByAnother, Failed };

    explicit HomeLock(const QString &home);
    ~HomeLock();
    HomeLock(const HomeLock &) = delete;
    HomeLock &operator=(const HomeLock &) = delete;

    // Takes the lock for as long as this object lives; the system drops it with the
    // process, so a register that crashed holds the next start back for nothing.
    // On Failed, `error` says why.
    State take(QString *error = nullptr);

    static QString fileName() { return QStringLiteral("TavorPos.lock"); }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace posfront
