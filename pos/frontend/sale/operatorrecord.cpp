/*
 * Loads an operator's account and works out whether he may act as cashier or supervisor.
 * ReadOperator gives a system manager both rights; for others it collects them from the operator's
 * own blob and then from his groups, stopping once both are found. Rights are only ever added, so
 * a group cannot take away what another source granted. The password helpers digest and compare,
 * and the member cards use them too.
 */
#include "pos/frontend/sale/operatorrecord.h"

#include "corelink/md5unit.h"
#include "platform/db/query.h"

#include <QtEndian>

namespace posfront {

void ReadPrivileges(const QByteArray &blob, OperatorRights &rights)
{
    constexpr int RecordSize = 16;
    for (qsizetype at = 0; at + RecordSize <= blob.size() && !rights.complete(); at += RecordSize) {
        const auto *record = reinterpret_cast<const uchar *>(blob.constData() + at);
        // A record without the grant bit is passed over; it does not revoke a right found earlier.
        if (!(record[12] & 0x10))
            continue;
        const qint32 id = qFromLittleEndian<qint32>(record);
        if (id == CashierRightId)
            rights.cashier = true;
        else if (id == SupervisorRightId)
            rights.supervisor = true;
    }
}

QList<int> OperatorGroupIds(const QString &text)
{
    QList<int> ids;
    QStringList parts = text.split(QLatin1Char('|'));
    // "3|12|" gives 3 and 12, while "3|12" gives only 3.
    parts.removeLast(); // after the last "|", or the whole text without one
    for (const QString &part : parts) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

QString PasswordDigest(const QString &password)
{
    return corelink::RivestStr(password);
}

// The comparison is exact, so the digest must be passed in lower case.
bool PasswordOpens(const QString &typed, const QString &digest)
{
    try {
        return PasswordDigest(typed) == digest;
    } catch (const corelink::EDigestError &) {
        return false;
    }
}

void ReadOperator(const QString &databaseName, const QString &code, TOperator &op)
{
    // Clearing first keeps an earlier operator's rights from surviving when the code is not found
    // or the query raises.
    op = TOperator();
    op.OperatorCode = code;

    platform::Query query;
    query.setDatabaseName(databaseName);
    query.setSQL(QStringLiteral(
        "select OperatorID, OperatorName, Pass, SYSManager, MustChangePass, IsUse, CanChangePass, Privilege,\n"
        "OperatorGroupType from Operator where OperatorCode=:OperatorCode"));
    query.ParamByName(QStringLiteral("OperatorCode")).setAsString(code);
    query.Open();
    if (query.IsEmpty())
        return;
    auto field = [&](const char *name) { return query.FieldByName(QLatin1String(name)); };
    op.OperatorID = field("OperatorID")->AsInteger();
    op.Pass = field("Pass")->AsString();
    op.OperatorName = field("OperatorName")->AsString();
    op.bMustChangePass = field("MustChangePass")->AsInteger() == 1;
    // Here 1 in the column means not in use, and below it is 0 in CanChangePass that permits the
    // change; only MustChangePass reads straight.
    op.bInUse = field("IsUse")->AsInteger() != 1;
    op.bCanChangePass = field("CanChangePass")->AsInteger() == 0;

    OperatorRights rights;
    if (field("SYSManager")->AsString().trimmed() == QLatin1String("1")) {
        rights.cashier = rights.supervisor = true;
    } else {
        ReadPrivileges(field("Privilege")->AsBytes(), rights);
        // Both blobs must be read before the query is closed, because the same query object then
        // runs the group selects.
        const QList<int> groups = OperatorGroupIds(QString::fromLatin1(field("OperatorGroupType")->AsBytes()));
        query.Close();
        for (int group : groups) {
            if (rights.complete())
                break;
            query.setSQL(QStringLiteral("select Privilege from OperatorGroupType where ID=:ID"));
            query.ParamByName(QStringLiteral("ID")).setAsInteger(group);
            query.Open();
            // A group id with no row adds nothing, and the search goes on with the next group.
            if (!query.IsEmpty())
                ReadPrivileges(query.FieldByName(QStringLiteral("Privilege"))->AsBytes(), rights);
            query.Close();
        }
    }
    op.bCashier = rights.cashier;
    op.bSupervisor = rights.supervisor;
}

} // namespace posfront
