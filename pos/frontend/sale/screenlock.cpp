/*
 * Checks the typed password against CurrentOperator.Pass and counts misses in m_tries, which
 * decides whether the cashier or a supervisor can open the lock.
 */
#include "pos/frontend/sale/screenlock.h"

#include "pos/frontend/sale/cashier.h"

namespace posfront {

ScreenLock::Step ScreenLock::passwordEntered(const QString &password)
{
    if (supervisorNeeded())
        return Step::SupervisorNeeded;
    if (PasswordOpens(password, CurrentOperator.Pass))
        return Step::Unlocked;
    ++m_tries;
    // Asked again after the increment, so the third miss itself reports SupervisorNeeded.
    return supervisorNeeded() ? Step::SupervisorNeeded : Step::Wrong;
}

ScreenLock::Step ScreenLock::supervisorAnswered(bool granted)
{
    if (!supervisorNeeded())
        return Step::Wrong;
    return granted ? Step::Unlocked : Step::SupervisorNeeded;
}

} // namespace posfront
