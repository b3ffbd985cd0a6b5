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

// Output field `index` is declared a date; a count of dates is a number.
bool declaredDate(const TRepQuery *declared, int index)
{
    if (!declared || index >= declared->Fields.count())
        return false;
    const TRepField &f = *declared->Fields[index];
    return f.DataType == QStringLiteral("日期") && f.AggeRate != QStringLiteral("计数");
}

QVariant asDate(const QVariant &v, const QString &fieldName)
{
    if (v.isNull())
        return v;
    try {
        return platform::Field::convertValue(platform::ftDateTime, v, fieldName);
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
    QVector<bool> dates;  // text columns declared dates
    QStringList names;
    for (const platform::Field *f : m_source->fieldList())
        if (f->FieldKind() == platform::fkData) {
            const bool date = isText(f->DataType()) && declaredDate(m_declared, int(columns.size()));
            defineField(f->FieldName(), date ? platform::ftDateTime : f->DataType(), date ? 0 : f->Size());
            columns << f->Index();
            dates << date;
            names << f->FieldName();
        }
    // The source's values are already of the fields' types: no conversion but the dates.
    for (int r = 0; r < count; ++r) {
        const QVector<QVariant> &src = m_source->rowValues(r);
        QVector<QVariant> values;
        values.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant &v = src.value(columns[i]);
            values << (dates[i] ? asDate(v, names[i]) : v);
        }
        appendRowValues(std::move(values));
    }
}

} // namespace userreport
