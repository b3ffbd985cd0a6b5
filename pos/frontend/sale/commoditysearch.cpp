/*
 * Builds and runs the catalogue search. SearchCommodities chooses the database and hands the
 * finished LIKE pattern to SearchCommodityRows, which binds it into the one statement both
 * databases share. A read error travels up as an exception, and SearchCommodities decides what it
 * leads to.
 */
#include "pos/frontend/sale/commoditysearch.h"

#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"
#include "pos/data/posglobals.h"

#include "platform/db/database.h"

#include <QSqlQuery>

namespace posfront {

QString CommoditySearchPattern(const QString &text, SearchPlace place)
{
    // " abc " becomes ABC% for Start, %ABC for End and %ABC% for Anywhere; an empty text leaves
    // the wildcards alone and so matches every non-null value.
    const QString t = text.trimmed().toUpper();
    switch (place) {
    case SearchPlace::Start:
        return t + QLatin1Char('%');
    case SearchPlace::End:
        return QLatin1Char('%') + t;
    case SearchPlace::Anywhere:
        break;
    }
    return QLatin1Char('%') + t + QLatin1Char('%');
}

QString CommoditySearchStatement()
{
    // The store condition sits in the join, not in the where, so an article without a stock row in
    // this store still appears, with a null Storehouse. One with three units gives three rows. The
    // pinyin columns are wrapped in upper() because the pattern is upper-cased.
    return QStringLiteral(
        "select distinct G.COMMODITYID, G.Code as CommodityCode, G.Name as CommodityName, G.APrice, G.kind, G.closed, "
        "G.PYASSIST, G.NameWb, G.FactoryPy, G.FactoryWb, G.Abbreviation, G.ValidDates, G.physicType, G.approvalNo, "
        "G.Factory, G.StorePlace, G.trademark, G.Spec, G.CUserDefine1, G.CUserDefine2, G.CUserDefine3, G.CUserDefine4, "
        "G.MedArchivesNo, G.MedDosage, G.MedCkeckProperty, G.MedStoreContain, G.MedMaintainKind, G.MedMaintainDay, "
        "G.CostMeansid, G.CostMeansTypeID, O.Storehouse, CU.unitid as BaseUnitID, CU.Rate, CU.BarCode, "
        "CU.unitname as BaseUnit, CU.PPRICE, CU.SPRICE, CU.LPRICE1, CU.LPRICE2, CU.LPRICE3, CU.LPRICE4, CU.LPRICE5\n"
        "from Commodity G\n"
        "left outer join CommodityType GT on GT.CommodityTypeID = G.CommodityTypeID\n"
        "left outer join Storehouse O on O.CommodityID = G.CommodityID and O.StoreID = :StoreID\n"
        "left outer join CommodityUnit CU on CU.CommodityID = G.CommodityID\n"
        "where G.Name like :P or upper(G.PYASSIST) like :P or G.NameWB like :P or G.Code like :P "
        "or G.Factory like :P or CU.BarCode like :P or upper(G.FactoryPY) like :P or G.FactoryWB like :P\n"
        "order by G.Code, CU.unitid");
}

QList<QSqlRecord> SearchCommodityRows(platform::Database &db, const QString &pattern, int storeId)
{
    QList<QSqlRecord> rows;
    QSqlQuery q = db.run(CommoditySearchStatement(), { { QStringLiteral("P"), pattern }, { QStringLiteral("StoreID"), storeId } });
    while (q.next())
        rows << q.record();
    return rows;
}

QList<QSqlRecord> SearchCommodities(platform::Database *server, platform::Database *local, const QString &pattern, int storeId)
{
    if (posdata::bOnline && server) {
        try {
            // An empty answer from the server is returned as it stands; the local copy is read
            // after an exception, or when off line.
            return SearchCommodityRows(*server, pattern, storeId);
        } catch (const std::exception &) {
            posdata::posHost().switchToStandAlone();
        }
    }
    try {
        if (!local)
            throw platform::Exception(QStringLiteral("no local database"));
        return SearchCommodityRows(*local, pattern, storeId);
    } catch (const std::exception &) {
        posdata::PosMessageBox(QStringLiteral("读数据库错误！"), 2);
    }
    return {};
}

} // namespace posfront
