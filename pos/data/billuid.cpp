#include "pos/data/billuid.h"

#include "corelink/bookindexes.h"

#include <QUuid>

namespace posdata {

QString newRecordUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool carriesBillUid(const platform::Database &db)
{
    return corelink::hasColumn(db, QStringLiteral("PosComputerBill"), QStringLiteral("BillUid"));
}

} // namespace posdata
