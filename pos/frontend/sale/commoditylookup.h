#pragma once

#include "pos/frontend/sale/openbill.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>

namespace platform {
class Database;
}

// From a typed or scanned code to the commodity a sale line needs: weighed
// bar codes, several matches, batch numbers and the price that applies.

namespace posfront {

struct TCommodityInfo
{
    int CommodityID = 0;
    int UnitID = 0;
    QString Code;
    QString Name;
    QString Spec;
    QString UnitName;
    QString BatchCode;
    QString Factory;
    QString StorePlace;
    QString MedArchivesNo;
    QString ApprovalNo;
    QString TradeMark;
    QString PhysicType;
    double Price = 0;
    double UnitPrice = 0;
    double UnitRate = 1;
};

// A code read against the weighed-article prefix.
struct WeighedCode
{
    bool weighed = false;
    bool readable = true; // false: the weight/amount digits are not a number
    QString lookupCode;   // what the catalogue is asked for
    int value = 0;        // characters 8 to 12
};

// 13 characters starting with the prefix: the commodity code is characters 3
// to 7 and characters 8 to 12 a weight or an amount; the check digit is ignored.
WeighedCode ParseWeighedCode(const QString &code, const QString &prefix);

// The price for this customer: a discount price for everybody, else the
// member price for members other than type 1 when there is one, else the
// unit price.
double ApplicablePrice(double unitPrice, double vipPrice, double discountPrice, int vipId, int vipType);

// The name column of the several-matches list: full names or abbreviations,
// as the register's name option says.
struct NameColumn
{
    QString field;
    QString title;
};
NameColumn CommodityNameColumn(bool fullNames);

// One batch a commodity can be sold or returned from.
struct BatchRow
{
    QString batchCode;
    double qty = 0;
};

// Batches with stock (return mode: with stock or none left): stock movements
// of the store on the server, the downloaded batch list locally.
QList<BatchRow> BatchRows(platform::Database &db, bool server, int commodityId, int storeId, bool returnMode);

// The windows of the look-up. Tests and the headless demo answer without them.
class CommodityPicker
{
public:
    virtual ~CommodityPicker();
    // Several matches: the chosen row, or -1 when cancelled.
    virtual int chooseRow(const QList<QSqlRecord> &rows) = 0;
    // The batch number, empty when cancelled.
    virtual QString chooseBatch(int commodityId, int storeId, bool returnMode) = 0;
    // The code is not in the catalogue (shown until Esc).
    virtual void notFound() = 0;
};

// Where the look-up reads and who it sells to.
struct LookupContext
{
    platform::Database *server = nullptr; // the account book (on line)
    platform::Database *local = nullptr;
    CommodityPicker *picker = nullptr;
    int storeId = 0;
    int vipId = 0;
    int vipType = 0;
    QDate today = QDate::currentDate();
};

// Fills info for the code; true when the line may be added. A weighed code
// sets bill.dQuantity. A server failure switches the register off line and
// reads the local catalogue.
bool FetchCommodity(const QString &code, TCommodityInfo &info, bool returnMode, OpenBill &bill, const LookupContext &ctx);

} // namespace posfront
