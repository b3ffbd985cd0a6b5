#include "userreport/engine/kvband.h"

#include "corelink/currency.h"
#include "platform/sheet/f1book.h"
#include "platform/text/strutils.h"
#include "userreport/formula/builtinfunctions.h"

#include <cmath>
#include <optional>

namespace userreport {

namespace {

// The value as ten-thousandths when it has no more than four decimals.
std::optional<corelink::Currency> exactMoney(const FormulaValue &v)
{
    if (v.kind() == FormulaValue::Kind::Integer)
        return corelink::Currency::tryFromDouble(double(v.toInteger()));
    if (v.kind() != FormulaValue::Kind::Float)
        return std::nullopt;
    const double d = v.toDouble();
    const double scaled = d * corelink::Currency::Scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e15)
        return std::nullopt;
    if (std::fabs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, std::fabs(scaled)))
        return std::nullopt;
    return corelink::Currency::tryFromDouble(d);
}

} // namespace

FormulaValue addAggregateValue(const FormulaValue &sum, const FormulaValue &value)
{
    if (sum.kind() == FormulaValue::Kind::Integer && value.kind() == FormulaValue::Kind::Integer)
        return variantAdd(sum, value);
    const std::optional<corelink::Currency> a = exactMoney(sum);
    const std::optional<corelink::Currency> b = exactMoney(value);
    if (a && b)
        return FormulaValue((*a + *b).toDouble());
    return variantAdd(sum, value);
}

TKvBand::TKvBand(int kind, const QString &name)
    : Kind(kind)
    , Name(name)
{
    Printable = true;
}

TKvVariables &TKvBand::store()
{
    return MasterBand ? MasterBand->Aggregates : Aggregates;
}

const TKvVariables &TKvBand::store() const
{
    return MasterBand ? MasterBand->Aggregates : Aggregates;
}

void TKvBand::Evaluate(const TKvEvalHandlers &handlers)
{
    for (TExcelCell &cell : Cells) {
        try {
            cell.Value = cell.Program.evaluate(handlers);
        } catch (const std::exception &) {
            cell.Value = FormulaValue(CellErrorText);
        }
    }
}

void TKvBand::Output(platform::TF1Book &book, int &row) const
{
    book.SetSheet(1);
    if (!Printable)
        return;
    for (const TExcelCell &cell : Cells)
        book.SetEntrySRC(1, cell.Row, cell.Col, cell.Value.toText());
    const int height = LastRow - FirstRow;
    book.CopyRangeEx(2, row, -1, row + height, -1, book.SS(), 1, FirstRow, -1, LastRow, -1);
    row += height + 1;
    if (PageBreak) {
        book.SetSheet(2);
        book.AddRowPageBreak(row);
        book.SetSheet(1);
    }
}

void TKvBand::AddAggregate(const QString &key, const FormulaValue &initial)
{
    store().SetVariable(key, initial);
}

FormulaValue TKvBand::GetAggregate(const QString &key) const
{
    const FormulaValue v = store().GetVariable(key);
    if (aggregateKeyPart(key, 2) == QString(QChar(agAvg))) {
        if (v.isNull())
            return v;
        // Over no rows the average is 0, not a division by zero.
        if (RecordCount == 0)
            return FormulaValue(0);
        return FormulaValue(v.toDouble() / RecordCount);
    }
    return v;
}

const TKvBand::AggregateEntry &TKvBand::entryAt(const TKvVariables &list, int index)
{
    if (size_t(index) >= m_entries.size())
        m_entries.resize(size_t(index) + 1);
    AggregateEntry &e = m_entries[size_t(index)];
    const QString &key = list.NameAt(index);
    if (e.key.isNull() || e.key != key) {
        const QString id = aggregateKeyPart(key, 2);
        e.key = key;
        e.function = id.isEmpty() ? 0 : id[0].unicode();
        e.argument = aggregateKeyPart(key, 3);
        e.foldedAlways = platform::Trim(aggregateKeyPart(key, 4)) == QLatin1String("1");
    }
    return e;
}

void TKvBand::AccumulateAggregates(const TKvEvalHandlers &handlers)
{
    TKvVariables &list = store();
    QString lastText;
    FormulaValue lastValue(0);
    for (int i = 0; i < list.Count(); ++i) {
        const AggregateEntry &entry = entryAt(list, i);
        const int f = entry.function;
        const QString &a = entry.argument;
        FormulaValue v;
        if (f != agCount) {
            // Entries over the same expression evaluate it once per row.
            if (a != lastText) {
                lastValue = Calc(handlers, a);
                lastText = a;
            }
            v = lastValue;
        }
        if (!Printable && !entry.foldedAlways)
            continue;
        FormulaValue &acc = list.ValueAt(i);
        switch (f) {
        case agAvg:
        case agSum: {
            const FormulaValue x = v.isEmpty() ? FormulaValue(0) : v;
            acc = acc.isEmpty() ? x : addAggregateValue(acc, x);
            break;
        }
        case agCount:
            acc = variantAdd(acc, FormulaValue(1));
            break;
        case agMax:
            if (!v.isEmpty() && (acc.isEmpty() || variantCompare(v, acc) > 0))
                acc = v;
            break;
        case agMin:
            if (!v.isEmpty() && (acc.isEmpty() || variantCompare(v, acc) < 0))
                acc = v;
            break;
        default:
            break;
        }
    }
}

void TKvBand::ResetAggregates()
{
    TKvVariables &list = store();
    for (int i = 0; i < list.Count(); ++i) {
        const QString key = list.GetName(i);
        if (aggregateKeyPart(key, 1) != Name)
            continue;
        const QString id = aggregateKeyPart(key, 2);
        list.SetValue(i, aggregateInitialValue(id.isEmpty() ? 0 : id[0].unicode()));
    }
    RecordCount = 0;
}

} // namespace userreport
