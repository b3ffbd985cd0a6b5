#include "pos/data/billuid.h"

#include "corelink/bookindexes.h"
#include "platform/db/field.h"

#include <QUuid>

namespace posdata {

namespace {

// The namespace of identities made from a bill's values; fixed for good, as every register
// and every copy of a book must make the same ones.
const QUuid kBillValuesSpace(QStringLiteral("{b3a0e7d2-4c19-4f86-a5d1-7e2c90f4b618}"));

} // namespace

QString newRecordUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool carriesBillUid(const platform::Database &db)
{
    return corelink::hasColumn(db, QStringLiteral("PosComputerBill"), QStringLiteral("BillUid"));
}

QString billIdentityFromValues(qint64 till, const QString &code, const QDateTime &time, corelink::Currency amount)
{
    const QString what = QStringLiteral("%1|%2|%3T%4|%5")
                             .arg(till)
                             .arg(code.trimmed(), time.date().toString(Qt::ISODate), time.time().toString(QStringLiteral("HH:mm:ss.zzz")))
                             .arg(amount.rounded(4).raw);
    return QUuid::createUuidV5(kBillValuesSpace, what).toString(QUuid::WithoutBraces);
}

QString billIdentityFromValues(const QSqlRecord &bill)
{
    using platform::Field;
    const QVariant amount = bill.value(QStringLiteral("amount"));
    // A book keeps four decimals: the same amount from every copy, whatever its binary form.
    return billIdentityFromValues(Field::convertValue(platform::ftInteger, bill.value(QStringLiteral("ComputerNoid"))).toLongLong(),
                                  bill.value(QStringLiteral("bilLevelCode")).toString(),
                                  Field::convertValue(platform::ftDateTime, bill.value(QStringLiteral("billtime"))).toDateTime(),
                                  amount.isNull() ? corelink::Currency() : corelink::Currency::fromDouble(amount.toDouble()));
}

QString billIdentityOf(const QSqlRecord &bill)
{
    const QString own = bill.value(QStringLiteral("BillUid")).toString();
    return own.isEmpty() ? billIdentityFromValues(bill) : own;
}

} // namespace posdata
