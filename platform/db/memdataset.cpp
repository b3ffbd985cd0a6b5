/*
 * Fills, copies and clears the rows of an in-memory dataset. EmptyDataSet and CopyRowsFrom both
 * need an active dataset, cancel an edit or insert in progress, replace the rows and finish with
 * rowsLoaded. changeReadOnlyRows lifts the read-only flag around a caller's function that changes
 * rows.
 */
#include "platform/db/memdataset.h"

#include "platform/db/controlsdisabled.h"
#include "platform/db/field.h"

namespace platform {

void MemDataSet::EmptyDataSet()
{
    checkActive();
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    clearRows();
    rowsLoaded();
}

void MemDataSet::changeReadOnlyRows(const std::function<void()> &change)
{
    // Declared first, so it is destroyed last, after setReadOnly has put the flag back, on the
    // normal path and on a throw.
    const platform::ControlsDisabled quiet(this);
    setReadOnly(false);
    try {
        change();
    } catch (...) {
        setReadOnly(true);
        throw;
    }
    setReadOnly(true);
}

void MemDataSet::CopyRowsFrom(const DataSet &source)
{
    checkActive();
    if (!source.Active())
        throw EDatabaseError(QStringLiteral("Cannot copy rows from a closed dataset"));
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    // Source field index for each of our data fields, in our order.
    QVector<int> map;
    for (Field *f : fieldList())
        if (f->FieldKind() == fkData) {
            Field *sf = source.FindField(f->FieldName());
            map << (sf ? sf->Index() : -1);
        }
    // Convert every row first so a bad value leaves the rows as they were.
    QVector<QVector<QVariant>> rows;
    const int count = source.viewRowCount();
    rows.reserve(count);
    int mi = 0;
    for (int r = 0; r < count; ++r) {
        const QVector<QVariant> &src = source.rowValues(r);
        QVector<QVariant> values(fieldList().size());
        mi = 0;
        for (Field *f : fieldList()) {
            if (f->FieldKind() != fkData)
                continue;
            // mi counts data fields only, in step with map. With data fields Code and Qty and a
            // source holding just Qty at index 3, map is {-1, 3} and Code stays null.
            const int si = map[mi++];
            if (si >= 0)
                values[f->Index()] = f->convert(src.value(si));
        }
        rows << values;
    }
    clearRows();
    for (QVector<QVariant> &values : rows)
        appendRowValues(std::move(values));
    rowsLoaded();
}

} // namespace platform
