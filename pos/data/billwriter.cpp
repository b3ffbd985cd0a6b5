/*
 * Counts the server's bill rows that carry both the code and the transaction id.
 */
#include "pos/data/billwriter.h"

#include <QSqlQuery>

namespace posdata {

bool billWrittenBy(platform::Database &server, const QString &billCode, const QString &transaction)
{
    // The inner cast fixes the parameter's type as text, which PostgreSQL then converts to xid8.
    QSqlQuery q = server.run(QStringLiteral("select count(*) from PosComputerBill where bilLevelCode = :code "
                                            "and WriterXact = cast(cast(:xact as text) as xid8)"),
                             {{QStringLiteral("code"), billCode}, {QStringLiteral("xact"), transaction}});
    return q.next() && q.value(0).toInt() > 0;
}

} // namespace posdata
