#include "userreport/wizard/resultrows.h"

#include "platform/db/field.h"

#include <QVector>
#include <optional>

namespace userreport {

namespace {

bool isText(platform::TFieldType type)
{
    return type == platform::ftString || type == platform::ftMemo;
}

bool isDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

std::optional<QDateTime> storedDateTime(const QString &text)
{
    const qsizetype n = text.size();
    if (n != 10 && n != 19 && n != 23)
        return std::nullopt;
    const QStringView t(text);
    if (t[4] != u'-' || t[7] != u'-' || !isDigits(t.mid(0, 4)) || !isDigits(t.mid(5, 2)) || !isDigits(t.mid(8, 2)))
        return std::nullopt;
    const QDate day(t.mid(0, 4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
    if (!day.isValid())
        return std::nullopt;
    if (n == 10)
        return QDateTime(day, QTime(0, 0));
    if (t[10] != u' ' || t[13] != u':' || t[16] != u':' || !isDigits(t.mid(11, 2)) || !isDigits(t.mid(14, 2))
        || !isDigits(t.mid(17, 2)))
        return std::nullopt;
    int ms = 0;
    if (n == 23) {
        if (t[19] != u'.' || !isDigits(t.mid(20, 3)))
            return std::nullopt;
        ms = t.mid(20, 3).toInt();
    }
    const QTime time(t.mid(11, 2).toInt(), t.mid(14, 2).toInt(), t.mid(17, 2).toInt(), ms);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(day, time);
}

namespace {

// At least one value, and every value a date in the stored form.
bool holdsStoredDates(const platform::DataSet &source, int column, int count)
{
    bool any = false;
    for (int r = 0; r < count; ++r) {
        const QVariant &v = source.rowValues(r).value(column);
        if (v.isNull())
            continue;
        if (!storedDateTime(v.toString()))
            return false;
        any = true;
    }
    return any;
}

} // namespace

ResultRows::ResultRows()
{
    setReadOnly(true);
}

void ResultRows::load(const platform::DataSet &source, bool storedDates)
{
    Close();
    setSort(QString());
    m_source = &source;
    m_storedDates = storedDates;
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
    const int count = m_source->viewRowCount();
    QVector<int> columns; // source index of each field defined here, in order
    QVector<bool> dates;  // text columns held as dates
    for (const platform::Field *f : m_source->fieldList())
        if (f->FieldKind() == platform::fkData) {
            const bool date = m_storedDates && isText(f->DataType()) && holdsStoredDates(*m_source, f->Index(), count);
            defineField(f->FieldName(), date ? platform::ftDateTime : f->DataType(), date ? 0 : f->Size());
            columns << f->Index();
            dates << date;
        }
    // The source's values are already of the fields' types: no conversion but the dates.
    for (int r = 0; r < count; ++r) {
        const QVector<QVariant> &src = m_source->rowValues(r);
        QVector<QVariant> values;
        values.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant &v = src.value(columns[i]);
            values << (dates[i] && !v.isNull() ? QVariant(*storedDateTime(v.toString())) : v);
        }
        appendRowValues(std::move(values));
    }
}

} // namespace userreport
