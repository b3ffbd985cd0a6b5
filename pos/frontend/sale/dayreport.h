#pragma once

#include "corelink/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class Database;
}

// The day's takings of one cashier: bills of the day on the server and those
// still waiting in the local database, payments joined to their bills by
// code, cash put in and taken out. Returns count against the day. A record
// both databases hold (the server by its identity: sent, its local copy not
// yet gone, or a restored or copied local database) counts once.

namespace posfront {

enum DayFigure : int { dfSales, dfGathering, dfCash, dfCheque, dfCredit, dfInCash, dfOutCash, DayFigureCount };

struct DayReport
{
    // A figure one of the databases could not deliver has no value.
    std::optional<corelink::Currency> figures[DayFigureCount];
    // Why figures are missing, one text per failed read.
    QStringList errors;

    // Sales + cash in - cash out; none when one of them is missing.
    std::optional<corelink::Currency> toHandIn() const;
};

// The figures of the cashier for the day, from each database given (null ones are skipped).
DayReport ComputeDayReport(platform::Database *server, platform::Database *local, int operatorId, const QDate &day);
// One figure as the window shows it: "0.00", or "读取失败" when missing.
QString DayFigureText(const std::optional<corelink::Currency> &value);
QString DayFigureCaption(int figure);

// Said above the figures when the server's book was not read (off line): they hold this
// register's own bills only. Empty when the server's book was read.
QString DayReportScopeNote(bool serverRead);

// The day report command: supervisor, then the window; refused off line.
class SaleController;
void ShowTodaySales(SaleController &c);

} // namespace posfront
