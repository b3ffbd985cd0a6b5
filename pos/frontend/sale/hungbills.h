#pragma once

#include <QList>
#include <QString>

namespace platform {
class Database;
}

// Hung bills and reprints. A hung bill is a bill saved locally with a
// negative return tag; recalling it loads it back and removes it, lines and
// payments with the header, in one transaction, and never a row of another
// register.

namespace posfront {

class SaleController;

// Parks the bill on screen; true when it was saved as a hung bill.
bool HangBill(SaleController &c);
// Picks a hung bill, loads it and removes it from the store.
void UnhangBill(SaleController &c);
// Asks for a bill number, shows the bill and offers its ticket again.
void QueryAndReprint(SaleController &c);
// Fills the sale window from a saved bill (hung: the local hung bills only). Every stored
// line is loaded, also one whose commodity or unit has left the catalogue; a recalled bill
// owes the sum of its lines.
bool LoadBill(SaleController &c, const QString &code, bool fromServer, bool hung);
// The name a stored line shows when its commodity is no longer in the catalogue.
QString goneCommodityName(int commodityId);
// The bill number dialog: empty when nothing was typed, cut to 20 characters.
QString AskBillNumber(const QString &title);

// One row of the bill search list.
struct BillListRow
{
    QString code;
    QString names;
};
// Bills of a kind (0 all, 1 saved, 2 hung; test bills are never listed as hung).
QList<BillListRow> FetchBillList(platform::Database &db, int kind);
// The search list as the dialog shows it: kind 0 the local rows alone, kinds
// 1 and 2 the server's rows (while on line) before the local ones. On line the
// local options are refreshed from the server first; a failed refresh raises
// and leaves them as they were.
QList<BillListRow> BillSearchRows(platform::Database *server, platform::Database &local, int kind);

// Removes a hung bill: on the server only this register's hung rows, locally
// the hung header with its lines and payments; each database in one transaction.
void RemoveHungBill(platform::Database *server, platform::Database &local, const QString &code, int computerNoId);

} // namespace posfront
