#include "userreport/wizard/viewcolumns.h"

#include "platform/db/query.h"
#include "platform/exception.h"

namespace userreport {

QString FieldTypeText(const platform::Field *field)
{
    if (!field)
        return QString();
    switch (field->DataType()) {
    case platform::ftString:
        return QStringLiteral("字符");
    case platform::ftSmallint:
    case platform::ftInteger:
    case platform::ftWord:
    // Both engines report their whole numbers as 64-bit; they are the old
    // server's integers and must stay summable.
    case platform::ftLargeint:
        return QStringLiteral("整数");
    case platform::ftBoolean:
        return QStringLiteral("逻辑");
    case platform::ftFloat:
    case platform::ftCurrency:
    case platform::ftBCD:
        return QStringLiteral("实数");
    case platform::ftDate:
    case platform::ftTime:
    case platform::ftDateTime:
        return QStringLiteral("日期");
    case platform::ftMemo:
        return QStringLiteral("备注");
    default:
        return QStringLiteral("其他");
    }
}

std::vector<TRepField> catalogueColumns(platform::Database &db, const TRepView &view)
{
    // The probe puts the id into SQL: only an id the catalogue lists as a view
    // gets that far (a stored report may carry any text there). A listed view
    // may have no columns catalogued yet.
    platform::Query listed(&db);
    listed.setSQL(QStringLiteral("Select View_Id From MAKEREPORTDATAVIEW Where View_Id = :View_Id"));
    listed.ParamByName(QStringLiteral("View_Id")).setValue(view.View_Id);
    listed.Open();
    if (listed.Eof())
        throw platform::Exception(QStringLiteral("数据视图不存在:") + view.View_Id);
    platform::Query catalogue(&db);
    catalogue.setSQL(
        QStringLiteral("Select * From MAKEREPORTSELECTFIELD Where View_Id = :View_Id Order By Order_Id"));
    catalogue.ParamByName(QStringLiteral("View_Id")).setValue(view.View_Id);
    catalogue.Open();
    platform::Query probe(&db);
    probe.setSQL(QStringLiteral("Select * from ") + view.View_Id + QStringLiteral(" where 1=0 "));
    probe.Open();
    std::vector<TRepField> out;
    for (catalogue.First(); !catalogue.Eof(); catalogue.Next()) {
        TRepField f;
        f.View_Alias = view.Alias;
        f.CName = catalogue.FieldByName(QStringLiteral("CName"))->AsString();
        f.EName = catalogue.FieldByName(QStringLiteral("EName"))->AsString();
        f.DataType = FieldTypeText(probe.FieldByName(f.EName));
        out.push_back(f);
    }
    return out;
}

} // namespace userreport
