#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

namespace platform {
class Database;
}

// The catalogue search of the commodity information window: any part of a
// name, pinyin or five-stroke code, commodity code, factory or bar code, with
// the stock of the register's store. The pattern is one bound value.

namespace posfront {

enum class SearchPlace { Anywhere, Start, End };

// The LIKE pattern of the search text (trimmed, upper-cased).
QString CommoditySearchPattern(const QString &text, SearchPlace place);
QString CommoditySearchStatement();
// Runs the search on one database; raises on a read error.
QList<QSqlRecord> SearchCommodityRows(platform::Database &db, const QString &pattern, int storeId);
// The server while on line (a failure switches the register off line), else
// the local copy; "读数据库错误！" when that fails too.
QList<QSqlRecord> SearchCommodities(platform::Database *server, platform::Database *local, const QString &pattern, int storeId);

} // namespace posfront
