#include "userreport/wizard/resultrows.h"

#include "platform/db/field.h"
#include "userreport/definitions/repquery.h"

#include <QVector>

namespace userreport {

namespace {

bool isText(platform::TFieldType type)
{
    return type == platform::ftString || type == platform::ftMemo;
}

// The kind output field `index` is declared, where the engine handed back text
// (SQLite names a computed column's type after its first value, so a first NULL
// made a whole column of whole numbers text): a date, a whole or a real number.
// A count is a whole number whatever it counts. ftString when the text stays.
platform::TFieldType declaredKind(const TRepQuery *declared, int index)
{
    if (!declared || index >= declared->Fields.count())
        return platform::ftString;
    const TRepField &f = *declared->Fields[index];
    if (f.AggeRate == QStringLiteral("计数"))
        return platform::ftLargeint;
    if (f.DataType == QStringLiteral("日期"))
        return platform::ftDateTime;
    if (f.DataType == QStringLiteral("整数"))
        return platform::ftLargeint;
    if (f.DataType == QStringLiteral("实数"))
        return platform::ftFloat;
    return platform::ftString;
}

// A value that does not read as its kind stays its text: only the cells that read it fail.
QVariant asKind(platform::TFieldType kind, const QVariant &v, const QString &fieldName)
{
    if (v.isNull())
        return v;
    try {
        return platform::Field::convertValue(kind, v, fieldName);
    } catch (const platform::EConvertError &) {
        return v;
    }
}

} // namespace

ResultRows::ResultRows()
{
    setReadOnly(true);
}

void ResultRows::load(const platform::DataSet &source, const TRepQuery *declared)
{
    Close();
    setSort(QString());
    m_source = &source;
    m_declared = declared;
    try {
        Open();
    } catch (...) {
        m_source = nullptr;
        m_declared = nullptr;
        throw;
    }
    m_source = nullptr;
    m_declared = nullptr;
}

void ResultRows::doOpen()
{
    if (!m_source)
        return;
    if (!m_source->Active())
        throw platform::EDatabaseError(QStringLiteral("Cannot copy rows from a closed dataset"));
    const int count = m_source->viewRowCount();
    QVector<int> columns; // source index of each field defined here, in order
    QVector<platform::TFieldType> kinds; // text columns read as their declared kind, else ftString
    QStringList names;
    for (const platform::Field *f : m_source->fieldList())
        if (f->FieldKind() == platform::fkData) {
            const platform::TFieldType kind
                = isText(f->DataType()) ? declaredKind(m_declared, int(columns.size())) : platform::ftString;
            const bool converted = kind != platform::ftString;
            defineField(f->FieldName(), converted ? kind : f->DataType(), converted ? 0 : f->Size());
            columns << f->Index();
            kinds << kind;
            names << f->FieldName();
        }
    // The source's values are already of the fields' types: no conversion but the text columns above.
    for (int r = 0; r < count; ++r) {
        const QVector<QVariant> &src = m_source->rowValues(r);
        QVector<QVariant> values;
        values.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant &v = src.value(columns[i]);
            values << (kinds[i] != platform::ftString ? asKind(kinds[i], v, names[i]) : v);
        }
        appendRowValues(std::move(values));
    }
}

} // namespace userreport
