#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An operator as the register checks him: password digest, rights from the
// privilege blobs (his own, then his groups'), and the account flags.

namespace posfront {

struct TOperator
{
    int OperatorID = 0;
    QString Pass; // lower-case MD5 hex digest
    QString OperatorCode;
    QString OperatorName;
    bool bSupervisor = false;
    bool bCashier = false;
    bool bMustChangePass = false;
    bool bInUse = false;
    bool bCanChangePass = false;
};

constexpr int CashierRightId = 179;
constexpr int SupervisorRightId = 180;

struct OperatorRights
{
    bool cashier = false;
    bool supervisor = false;
    bool complete() const { return cashier && supervisor; }
};

// Adds the rights a privilege blob grants: 16-byte records, bytes 0-3 the
// function id (little-endian), byte 12 bit 0x10 the grant. A short tail is no record.
void ReadPrivileges(const QByteArray &blob, OperatorRights &rights);
// Group ids of an OperatorGroupType text: each id ends with "|"; what follows
// the last "|" is not an id, and a part that is no number is skipped.
QList<int> OperatorGroupIds(const QString &text);

// The digest stored for a password; raises corelink::EDigestError for one GBK cannot hold.
QString PasswordDigest(const QString &password);
// Whether the typed password is the one of the digest. A text GBK cannot hold is none:
// no password is stored so.
bool PasswordOpens(const QString &typed, const QString &digest);

// Fills the record from table Operator of that database (id 0 and empty texts
// when there is no such code). Database errors propagate.
void ReadOperator(const QString &databaseName, const QString &code, TOperator &op);

} // namespace posfront
