/*
 * Holds the saved reports in memory as a read-only dataset for the grid. The constructor defines
 * the fields, setRows() swaps the whole content, and the two getters read the record under the
 * cursor.
 */
#include "userreport/definitions/forms/reportlistdataset.h"

#include "platform/db/field.h"

namespace userreport {

ReportListDataSet::ReportListDataSet()
{
    Name = QStringLiteral("qryQuerys");
    addField(QStringLiteral("QUERY_ID"), platform::ftInteger)->setVisible(false);
    addField(QStringLiteral("QUERY_NAME"), platform::ftString, 80)->setDisplayLabel(QStringLiteral("报表名称"));
    addField(QStringLiteral("OWNER"), platform::ftString, 20)->setDisplayLabel(QStringLiteral("创建人"));
    addField(QStringLiteral("CREATE_DATE"), platform::ftString, 10)->setDisplayLabel(QStringLiteral("创建日期"));
    CreateDataSet();
    setReadOnly(true);
}

void ReportListDataSet::setRows(const QList<ReportRow> &rows, int current)
{
    // The dataset is read-only to the grid, so both the swap and the cursor move are done inside
    // this call.
    changeReadOnlyRows([&] {
        EmptyDataSet();
        // Values must follow the order of the addField() calls. A report without a valid date gets
        // an empty text.
        for (const ReportRow &r : rows)
            AppendRecord({ r.id, r.name, r.owner, r.created.date().toString(QStringLiteral("yyyy-MM-dd")) });
        if (current == 0 || !Locate(QStringLiteral("QUERY_ID"), current))
            First();
    });
}

int ReportListDataSet::currentId() const
{
    if (!Active() || IsEmpty())
        return 0;
    return FieldByName(QStringLiteral("QUERY_ID"))->AsVariant().toInt();
}

QString ReportListDataSet::currentName() const
{
    if (!Active() || IsEmpty())
        return {};
    return FieldByName(QStringLiteral("QUERY_NAME"))->AsVariant().toString();
}

} // namespace userreport
