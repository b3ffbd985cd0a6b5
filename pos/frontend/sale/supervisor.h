#pragma once

#include "pos/frontend/sale/operatorrecord.h"

#include <QString>
#include <functional>

// Supervisor authorisation: a cashier with the supervisor right passes at
// once; anyone else needs a supervisor's code and password, three tries.

namespace posfront {

extern bool bSupervisorOK;
extern QString asSupervisorName;

constexpr int MaxSupervisorTries = 3;

// The supervisor dialog (caption, prompt); it leaves bSupervisorOK set or clear.
using SupervisorDialog = std::function<void(const QString &caption, const QString &prompt)>;
void setSupervisorDialog(SupervisorDialog dialog);

// bSupervisorOK after asking; without a dialog installed nobody is authorised.
bool AskSupervisor(const QString &caption, const QString &prompt);
// Asks and clears the grant after reading it, as every guarded function does.
bool SupervisorGrants(const QString &caption);

// The steps of the supervisor dialog, without the dialog.
class SupervisorCheck
{
public:
    enum class Step {
        EmptyCode, // focus back on the code
        NotSupervisor, // focus back on the code, text selected
        AwaitPassword,
        WrongPassword, // select the password again
        Granted, // close
        LockedOut, // close, not authorised
    };

    SupervisorCheck();
    Step codeEntered(const QString &code);
    Step passwordEntered(const QString &password);
    int tries() const { return m_tries; }

private:
    // Counts a try; true (told already) when that was the last one.
    bool countFailure();

    QString m_expectedDigest;
    TOperator m_operator;
    int m_tries = 0;
};

} // namespace posfront
