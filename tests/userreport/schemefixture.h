/*
 * Supplies the scheme tests with a filled sample scheme and with the byte form of a 32-bit number.
 */
#pragma once

#include "userreport/definitions/repquery.h"

#include <QtEndian>

namespace userreporttest {

// A scheme over the demo catalogue: sales lines joined to commodities, one
// user-defined field, a parameter, a sort key and both filters.
inline void fillSample(userreport::TRepQuery &q)
{
    using namespace userreport;
    q.Name = QStringLiteral("销售汇总");
    q.Views.add(std::make_unique<TRepView>(TRepView { "PosComputerBillDetail", "销售明细", "销售明细", "a" }));
    q.Views.add(std::make_unique<TRepView>(TRepView { "Commodity", "商品", "商品", "b" }));
    // The join condition holds a CR LF, as does the 利润 expression below, so saving the sample also
    // exercises the marking of breaks.
    q.Relations.add(std::make_unique<TRepRelation>(
        TRepRelation { "销售明细", "商品", "左联", "[销售明细.商品]=[商品.商品]\r\n并且 [商品.编码] 非空值" }));
    q.Fields.add(std::make_unique<TRepField>(TRepField { "商品", "名称", "Name", "字符", "", "商品名称" }));
    q.Fields.add(std::make_unique<TRepField>(TRepField { "销售明细", "金额", "amount", "实数", "合计", "金额" }));
    q.Fields.add(std::make_unique<TRepField>(
        TRepField { UserFieldAlias, "利润", "[销售明细.金额]-\r\n[销售明细.数量]", "实数", "合计", "利润" }));
    q.Parameters.add(std::make_unique<TRepParameter>(TRepParameter { "d1", "日期", "01/31/2024", "开始日期" }));
    // The lists are only added to, so the scheme passed in should be empty; filling it twice would
    // double the items and upset the counts that tests expect.
    q.OrderFields.add(std::make_unique<TRePurchaseOrderField>(TRePurchaseOrderField { "销售明细", "金额", "amount", "降序" }));
    q.WhereText = QStringLiteral("[销售明细.数量] > 0\r\n并且 [商品.编码] 类似 参数(\"d1\")");
    q.FilterText = QStringLiteral("[查询结果.金额] > 100");
}

// Puts the lowest byte first on any host: 2 becomes 02 00 00 00. The explicit length keeps those
// zero bytes.
inline QByteArray le32(qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

} // namespace userreporttest
