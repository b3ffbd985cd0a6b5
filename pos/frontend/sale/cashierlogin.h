#pragma once

#include "pos/frontend/sale/cashier.h"

#include <QString>
#include <functional>

// What the login dialog does with the cashier's entries, without the dialog.
// A wrong password is counted once however often it is confirmed: leaving the
// password field and then pressing OK with the same entry is one try.

namespace posfront {

enum class LoginStep {
    Stay, // nothing to move
    FocusCode,
    FocusPassword,
    FocusClass,
    LoggedIn, // the dialog closes; the session is set up
    EndProgram, // too many tries or no database; told already
};

class CashierLogin
{
public:
    // After a successful confirmation while on line: the login line to the server.
    std::function<void(const QString &operatorName)> sendLoginMessage;
    // Status panel 2 of the sale window.
    std::function<void(const QString &text)> setNetworkStatus;

    // Focus enters the password field.
    LoginStep passwordEntered(const QString &code);
    // Focus leaves the password field.
    LoginStep passwordLeft(const QString &code, const QString &password);
    // OK, or Enter in the shift box. The shift is taken by its code, and only
    // one the mode's shift table has.
    LoginStep confirm(const QString &code, const QString &password, const QString &classText);

    bool loggedIn() const { return m_loggedIn; }

private:
    LoginStep check(const QString &code, const QString &password);
    // Bill serial and code for the new session; false (told already) when no code can be made.
    bool startSession();
    // Another register sells under this till number today: the cashier is warned.
    void warnOfTwinTill();

    bool m_loggedIn = false;
    bool m_haveFailed = false;
    QString m_failedCode;
    QString m_failedPassword;
};

// The text of status panel 2 after a login, and what it adds when the
// operators were read from the local copy because the server failed.
QString NetworkStatusText();

} // namespace posfront
