#include "pos/data/storedvalue.h"

namespace posdata {

const QString kStoredValueShort = QStringLiteral("储值卡余额不足!");
const QString kStoredValueOffline = QStringLiteral("单机模式下不能用储值卡!");

void BookStoredValuePayment(platform::Database &book, int vipId, corelink::Currency amount, const QDateTime &when)
{
    // No id and no read-back: the book numbers the row and moves the balance.
    book.execSQL(QStringLiteral("insert into VipStoreMoney (VipID, StoreAmount, InvoiceDate, Memo) values (:v, :a, :d, :m)"),
                 {{QStringLiteral("v"), vipId},
                  {QStringLiteral("a"), (-amount).toDouble()},
                  {QStringLiteral("d"), when},
                  {QStringLiteral("m"), QStringLiteral("POS消费")}});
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
