/*
 * Makes and classifies the identities by which a bill is recognised in the register's database and
 * in the account book. A header and its line rows are first reduced to a SentBill, whose values
 * are then written as one text and hashed into a name-based UUID. A bill that already carries an
 * identity keeps it, and the hash is used only when there is none. Nothing here writes to a
 * database.
 */
#include "pos/data/billuid.h"

#include "pos/data/sqlhelpers.h"

#include "corelink/bookindexes.h"
#include "platform/db/field.h"

#include <QUuid>

#include <algorithm>
#include <tuple>

namespace posdata {

namespace {

// The namespace of identities made from a bill's values; fixed for good, as every register
// and every copy of a book must make the same ones.
const QUuid kBillValuesSpace(QStringLiteral("{4e8a1f6c-93d2-4b57-8c0e-d61a5f27b3c9}"));

// A book keeps four decimals: the same value from every copy, whatever its binary form.
qint64 tenThousandths(double value)
{
    return corelink::Currency::fromDouble(value).raw;
}

} // namespace

QString newRecordUid()
{
    // Version 4, which billUidForm reports as Random; without braces, like the identities made
    // from values, so both are stored in one form.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool carriesBillUid(const platform::Database &db)
{
    return corelink::hasColumn(db, QStringLiteral("PosComputerBill"), QStringLiteral("BillUid"));
}

SentBill sentBillOf(const QSqlRecord &bill, const QList<QSqlRecord> &lines)
{
    using platform::Field;
    // Converting to a fixed type first keeps a driver's own column types from leaking into
    // comparisons or the hashed text.
    const auto value = [&bill](const char *name, platform::TFieldType type) {
        return Field::convertValue(type, bill.value(QLatin1String(name)));
    };
    SentBill sent{value("ComputerNoid", platform::ftInteger), value("amount", platform::ftFloat).toDouble(),
                  value("billtime", platform::ftDateTime).toDateTime(), {}};
    for (const QSqlRecord &l : lines)
        sent.lines.append({Field::convertValue(platform::ftInteger, l.value(QStringLiteral("itemno"))).toLongLong(),
                           Field::convertValue(platform::ftInteger, l.value(QStringLiteral("Commodityid"))).toLongLong(),
                           Field::convertValue(platform::ftFloat, l.value(QStringLiteral("UnitQty"))).toDouble(),
                           Field::convertValue(platform::ftFloat, l.value(QStringLiteral("UnitPrice"))).toDouble()});
    return sent;
}

SentBill sentBillOf(platform::Database &db, const QString &code, const QSqlRecord &bill)
{
    return sentBillOf(bill, readAllRows(db, QStringLiteral("select itemno,Commodityid,UnitQty,UnitPrice from PosComputerBillDetail "
                                                           "where bilLevelCode=:c"),
                                        {{QStringLiteral("c"), code}}));
}

QString billIdentityFromValues(const SentBill &bill)
{
    using Line = std::tuple<qint64, qint64, qint64, qint64>;
    QList<Line> lines;
    for (const SentBillLine &l : bill.lines)
        lines.append({l.item, l.commodity, tenThousandths(l.quantity), tenThousandths(l.price)});
    // The line query sets no order, so sorting makes the text independent of how rows were read;
    // identical lines all stay in.
    std::sort(lines.begin(), lines.end());
    QStringList goods;
    for (const auto &[item, commodity, quantity, price] : lines)
        goods << QStringLiteral("%1:%2:%3:%4").arg(item).arg(commodity).arg(quantity).arg(price);
    const QString what = QStringLiteral("%1|%2T%3|%4|%5")
                             .arg(platform::Field::convertValue(platform::ftInteger, bill.till).toLongLong())
                             .arg(bill.time.date().toString(Qt::ISODate), bill.time.time().toString(QStringLiteral("HH:mm:ss.zzz")))
                             .arg(tenThousandths(bill.amount))
                             .arg(goods.join(u';'));
    return QUuid::createUuidV5(kBillValuesSpace, what).toString(QUuid::WithoutBraces);
}

BillUidForm billUidForm(const QString &uid)
{
    if (uid.trimmed().isEmpty())
        return BillUidForm::None;
    // Name-based (SHA-1) ones are only ever made from a bill's values; a register's own are random.
    const QUuid id = QUuid::fromString(uid.trimmed());
    // Text that does not parse gives a null id and so counts as Random, which makes uploadBill
    // insert without looking first.
    return !id.isNull() && id.variant() == QUuid::DCE && id.version() == QUuid::Sha1 ? BillUidForm::FromValues : BillUidForm::Random;
}

QString billIdentityOf(const QSqlRecord &bill, const QList<QSqlRecord> &lines)
{
    // A header without the column yields an empty string too, and so takes the identity from its
    // values.
    const QString own = bill.value(QStringLiteral("BillUid")).toString();
    return own.isEmpty() ? billIdentityFromValues(sentBillOf(bill, lines)) : own;
}

} // namespace posdata
