#include "userreport/wizard/resultrows.h"

#include "platform/db/field.h"

#include <QVector>

namespace userreport {

ResultRows::ResultRows()
{
    setReadOnly(true);
}

void ResultRows::load(const platform::DataSet &source)
{
    Close();
    setSort(QString());
    m_source = &source;
    try {
        Open();
    } catch (...) {
        m_source = nullptr;
        throw;
    }
    m_source = nullptr;
}

void ResultRows::doOpen()
{
    if (!m_source)
        return;
    if (!m_source->Active())
        throw platform::EDatabaseError(QStringLiteral("Cannot copy rows from a closed dataset"));
    QVector<int> columns; // source index of each field defined here, in order
    for (const platform::Field *f : m_source->fieldList())
        if (f->FieldKind() == platform::fkData) {
            defineField(f->FieldName(), f->DataType(), f->Size());
            columns << f->Index();
        }
    // The source's values are already of the fields' types: no conversion.
    const int count = m_source->viewRowCount();
    for (int r = 0; r < count; ++r) {
        const QVector<QVariant> &src = m_source->rowValues(r);
        QVector<QVariant> values;
        values.reserve(columns.size());
        for (const int c : columns)
            values << src.value(c);
        appendRowValues(std::move(values));
    }
}

} // namespace userreport
