#pragma once

#include <QString>

// The screen lock: opens with the logged-in cashier's password. After three
// wrong passwords the cashier's password no longer opens it; a supervisor must.

namespace posfront {

constexpr int MaxLockTries = 3;

class ScreenLock
{
public:
    enum class Step { Unlocked, Wrong, SupervisorNeeded };

    Step passwordEntered(const QString &password);
    // The supervisor dialog's verdict once the lock wants one.
    Step supervisorAnswered(bool granted);
    bool supervisorNeeded() const { return m_tries >= MaxLockTries; }
    int tries() const { return m_tries; }

private:
    int m_tries = 0;
};

} // namespace posfront
