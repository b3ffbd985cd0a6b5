#pragma once

#include "pos/frontend/sale/operatorrecord.h"

// Changing an operator's own password: allowed only on line and when the
// account may change it; stored on the server and in the local copy in one go.

namespace posfront {

constexpr int MaxPasswordLength = 10;

// False after telling why (off line, or the account may not change it).
bool PasswordChangeAllowed(const TOperator &op);

enum class PasswordChange {
    Changed,
    WrongOld, // focus the old password
    TooLong, // focus the new password
    Unstorable, // a character the digest's GBK bytes cannot hold; focus the new password
    Mismatch, // focus the new password
    NotStored, // both databases as they were
};

// Validates in the dialog's order, stores, and on success puts the new digest
// into the record. Messages as the dialog shows them.
PasswordChange ChangeOperatorPassword(
    TOperator &op, const QString &oldPassword, const QString &newPassword, const QString &confirmation);

} // namespace posfront
