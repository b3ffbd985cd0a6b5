/*
 * Books card payments as negative movements and decides whether a card may be used on a given day.
 * BookStoredValuePayment writes the movement first and then judges the card through cardRefusal,
 * so a refusal comes as an exception with the movement already in the caller's transaction, which
 * must be rolled back.
 */
#include "pos/data/storedvalue.h"

#include <QSqlQuery>

namespace posdata {

const QString kStoredValueShort = QStringLiteral("储值卡余额不足!");
const QString kStoredValueOffline = QStringLiteral("单机模式下不能用储值卡!");
const QString kStoredValueCardUnusable = QStringLiteral("该会员卡不能使用，储值卡付款已取消！");

QDate cardDay(const QVariant &v)
{
    if (v.isNull())
        return {};
    // Text is cut to its first ten characters, yyyy-MM-dd, so a time behind the date does not
    // spoil the parse.
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

std::optional<QString> cardRefusal(const QVariant &validTo, const QVariant &built, int state, const QDate &today)
{
    const QDate to = cardDay(validTo);
    const QDate from = cardDay(built);
    // Both limits are inclusive: a card that ends or starts today passes. A missing or unreadable
    // date sets no limit.
    if (to.isValid() && to < today)
        return QStringLiteral("该会员卡已过期！");
    if (from.isValid() && from > today)
        return QStringLiteral("该会员卡尚未生效！");
    switch (state) {
    case 2:
        return QStringLiteral("该会员卡已停用！");
    case 3:
        return QStringLiteral("该会员卡已挂失！");
    case 4:
        return QStringLiteral("该会员卡已挂失并补办！");
    default:
        // An empty text is still a refusal; only nullopt means valid, which covers every state
        // below 2.
        if (state >= 5)
            return QString();
        return std::nullopt;
    }
}

void BookStoredValuePayment(platform::Database &book, int vipId, corelink::Currency amount, const QDateTime &when)
{
    const platform::BoundValues card { { QStringLiteral("v"), vipId } };
    // No id and no read-back: the book numbers the row and moves the balance.
    book.execSQL(QStringLiteral("insert into VipStoreMoney (VipID, StoreAmount, InvoiceDate, Memo) values (:v, :a, :d, :m)"),
                 {{QStringLiteral("v"), vipId},
                  {QStringLiteral("a"), (-amount).toDouble()},
                  {QStringLiteral("d"), when},
                  {QStringLiteral("m"), QStringLiteral("POS消费")}});
    // The movement holds the card row until the bill commits: what is read now stays true.
    QSqlQuery q = book.run(QStringLiteral("select ISVALIDIT, VALIDITYTO, BUILDDATE from VIP where VIPID = :v"), card);
    if (!q.next())
        return; // the book refuses a movement for no card itself
    const std::optional<QString> refusal = cardRefusal(q.value(1), q.value(2), q.value(0).toInt(), when.date());
    q.finish();
    // The cashier needs a reason here, so the empty text of an unknown state is replaced.
    if (refusal)
        throw StoredValueCardRefused(refusal->isEmpty() ? kStoredValueCardUnusable : *refusal);
}

bool IsStoredValueRefusal(const platform::EDBEngineError &e)
{
    for (int i = 0; i < e.errorCount(); ++i) {
        if (e.errors(i).message.contains(QLatin1String("STOREDVALUE_REFUSED")))
            return true;
    }
    return false;
}

} // namespace posdata
