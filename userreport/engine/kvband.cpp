#include "userreport/engine/kvband.h"

#include "corelink/exactsum.h"
#include "platform/exception.h"
#include "platform/sheet/cellentry.h"
#include "platform/sheet/f1book.h"
#include "platform/text/strutils.h"
#include "platform/text/wallclock.h"
#include "userreport/designer/datetimeroom.h"
#include "userreport/formula/builtinfunctions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReportEngine, "tavor.userreport.engine")

namespace userreport {

namespace {

// The format a date takes in a cell without one: the sheet's for the typed date, but a time
// keeps its seconds; a date-time is never shown short of them.
QString impliedDateFormat(const FormulaValue &v)
{
    QString format = platform::parseEntry(v.toText(), false).impliedFormat;
    if (format.endsWith(QLatin1String("h:mm")) && platform::daysToWallClock(v.toDate()).time().second() != 0)
        format += QStringLiteral(":ss");
    return format;
}

// A number added to an exact sum by its kind; a text by the number it holds
// (EConvertError when it holds none).
void addTo(corelink::ExactSum &sum, const FormulaValue &v)
{
    const FormulaValue n = v.kind() == FormulaValue::Kind::Integer || v.kind() == FormulaValue::Kind::Float
        ? v
        : variantAdd(FormulaValue(0), v);
    if (n.kind() == FormulaValue::Kind::Integer)
        sum.add(n.toInteger());
    else
        sum.add(n.toDouble());
}

FormulaValue totalOf(const corelink::ExactSum &sum)
{
    const QVariant t = sum.total();
    if (t.typeId() == QMetaType::LongLong)
        return FormulaValue(qint64(t.toLongLong()));
    return FormulaValue(t.toDouble());
}

bool isNothing(const FormulaValue &v)
{
    return v.isEmpty() || v.isNull() || (v.isText() && v.toText().trimmed().isEmpty());
}

} // namespace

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
            FormulaValue value = cell.Program.evaluate(handlers);
            // A text equal to the cell's last one keeps the last one's characters: rows
            // repeat texts, and the filled sheet then holds one copy of them.
            if (value.isText() && cell.Value.isText() && value.toText() == cell.Value.toText()
                && value.figure() == cell.Value.figure())
                continue;
            cell.Value = std::move(value);
        } catch (const std::exception &e) {
            cell.Value = FormulaValue(CellErrorText);
            if (!cell.FailureLogged) {
                cell.FailureLogged = true;
                qCWarning(lcReportEngine).noquote()
                    << QStringLiteral("%1 R%2C%3 {%4}: %5")
                           .arg(Name)
                           .arg(cell.Row)
                           .arg(cell.Col)
                           .arg(cell.Formula, QString::fromUtf8(e.what()));
            }
        }
    }
}

void TKvBand::Output(platform::TF1Book &book, int &row) const
{
    book.SetSheet(1);
    if (!Printable)
        return;
    // A value goes in by its kind, never re-read as typed: a bill code stays its
    // digits, and the template cell keeps its own format for every row.
    std::vector<std::pair<const TExcelCell *, QString>> datesToFormat;
    for (const TExcelCell &cell : Cells) {
        const FormulaValue &v = cell.Value;
        switch (v.kind()) {
        case FormulaValue::Kind::Text:
            // A formatted number in the text (FORMATFLOAT) goes with it, so the sheet draws
            // it as a figure; a text field's digits stay a text.
            book.SetTextRC(cell.Row, cell.Col, v.toText(), v.figure());
            break;
        case FormulaValue::Kind::Integer:
        case FormulaValue::Kind::Float:
            book.SetNumberRC(cell.Row, cell.Col, v.toDouble());
            break;
        case FormulaValue::Kind::Date:
            try {
                // A date in a cell without a format of its own shows as a date on
                // its copy only.
                if (book.styleAt(cell.Row, cell.Col).numberFormat == QLatin1String("General"))
                    datesToFormat.emplace_back(&cell, impliedDateFormat(v));
                book.SetNumberRC(cell.Row, cell.Col, v.toDate());
            } catch (const platform::EConvertError &) {
                book.SetTextRC(cell.Row, cell.Col, CellErrorText);
            }
            break;
        default:
            book.SetEntrySRC(1, cell.Row, cell.Col, v.toText());
            break;
        }
    }
    const int height = outputRows() - 1;
    book.CopyRangeEx(2, row, -1, row + height, -1, book.SS(), 1, FirstRow, -1, FirstRow + height, -1);
    if (!datesToFormat.empty()) {
        book.SetSheet(2);
        for (const auto &[cell, format] : datesToFormat) {
            if (format.isEmpty())
                continue;
            const int target = row + cell->Row - FirstRow;
            book.SetSelection(target, cell->Col, target, cell->Col);
            book.SetNumberFormat(format);
            // A date-time is a figure: its column gets the room its format needs, as the
            // designer gives a column it formats, or the page shows "###" in its place.
            const int needed = widestDateTimeTwips(book.styleAt(target, cell->Col));
            if (book.ColWidth(cell->Col) < needed)
                book.SetColWidth(cell->Col, needed);
        }
        book.SetSheet(1);
    }
    row += height + 1;
    if (PageBreak) {
        book.SetSheet(2);
        book.AddRowPageBreak(row);
        book.SetSheet(1);
    }
}

int TKvBand::outputRows() const
{
    if (!Printable)
        return 0;
    return (OutputLastRow > 0 ? OutputLastRow : LastRow) - FirstRow + 1;
}

TKvBand &TKvBand::owner()
{
    return MasterBand ? *MasterBand : *this;
}

const TKvBand &TKvBand::owner() const
{
    return MasterBand ? *MasterBand : *this;
}

void TKvBand::AddAggregate(const QString &key, const FormulaValue &initial)
{
    store().SetVariable(key, initial);
    owner().m_failed.remove(key);
    owner().m_sums.remove(key);
}

FormulaValue TKvBand::GetAggregate(const QString &key) const
{
    const auto failed = owner().m_failed.constFind(key);
    if (failed != owner().m_failed.constEnd())
        throw platform::EConvertError(failed.value());
    const FormulaValue v = store().GetVariable(key);
    const QString function = aggregateKeyPart(key, 2);
    const auto sum = owner().m_sums.constFind(key);
    const bool summed = sum != owner().m_sums.constEnd() && !sum->isEmpty();
    if (function == QString(QChar(agAvg))) {
        if (!summed && v.isNull())
            return v;
        // Over no rows the average is 0, not a division by zero.
        if (RecordCount == 0)
            return FormulaValue(0);
        // The double nearest the exact quotient: 1,001 times 0.7 averages 0.7.
        if (summed)
            return FormulaValue(sum->quotient(RecordCount).toDouble());
        return FormulaValue(v.toDouble() / RecordCount);
    }
    // A total is read from its exact sum when asked for, not made on every row.
    if (function == QString(QChar(agSum)) && summed)
        return totalOf(*sum);
    return v;
}

void TKvBand::ClearAggregates()
{
    Aggregates.Clear();
    m_entries.clear();
    m_sums.clear();
}

const TKvBand::AggregateEntry &TKvBand::entryAt(const TKvVariables &list, int index, FormulaBinder *binder)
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
        e.program = CompiledFormula::fromFormula(e.argument);
        if (binder)
            e.program.bind(*binder);
        e.foldedAlways = platform::Trim(aggregateKeyPart(key, 4)) == QLatin1String("1");
    }
    return e;
}

void TKvBand::AccumulateAggregates(const TKvEvalHandlers &handlers, FormulaBinder *binder)
{
    TKvVariables &list = store();
    QString lastText;
    FormulaValue lastValue(0);
    QString lastFailure; // why the last text did not evaluate
    for (int i = 0; i < list.Count(); ++i) {
        const AggregateEntry &entry = entryAt(list, i, binder);
        const int f = entry.function;
        const QString &a = entry.argument;
        FormulaValue v;
        if (f != agCount) {
            // Entries over the same expression evaluate it once per row.
            if (a != lastText) {
                lastText = a;
                lastFailure.clear();
                try {
                    lastValue = entry.program.evaluate(handlers);
                } catch (const std::exception &e) {
                    lastValue = FormulaValue();
                    lastFailure = QString::fromUtf8(e.what());
                }
            }
            v = lastValue;
        }
        if (!Printable && !entry.foldedAlways)
            continue;
        if (owner().m_failed.contains(entry.key))
            continue;
        if (f != agCount && !lastFailure.isEmpty()) {
            owner().m_failed.insert(entry.key, lastFailure);
            continue;
        }
        try {
            fold(f, v, list.ValueAt(i), owner().m_sums[entry.key]);
        } catch (const platform::EConvertError &) {
            // The cells that read this total fail; the report goes on.
            owner().m_failed.insert(entry.key, corelink::notANumberText(a, v.toText()));
        }
    }
}

void TKvBand::fold(int function, const FormulaValue &v, FormulaValue &acc, corelink::ExactSum &sum)
{
    switch (function) {
    case agAvg:
    case agSum: {
        // Nothing (empty, NULL, a blank text) adds nothing; AVG still counts the row.
        // One exact sum per total, as SQL's ExactSum adds: nothing is rounded first.
        // The accumulator keeps its initial value; GetAggregate reads the sum.
        if (sum.isEmpty() && !acc.isEmpty() && !isNothing(acc))
            addTo(sum, acc);
        addTo(sum, isNothing(v) ? FormulaValue(0) : v);
        break;
    }
    case agCount:
        acc = variantAdd(acc, FormulaValue(1));
        break;
    case agMax:
    case agMin: {
        // NULL (and a blank text) is skipped, as SQL skips NULL; only NULLs give NULL.
        if (v.isEmpty())
            break;
        if (isNothing(v)) {
            if (acc.isEmpty())
                acc = FormulaValue::null();
            break;
        }
        const int wanted = function == agMax ? 1 : -1;
        if (acc.isEmpty() || acc.isNull() || variantCompare(v, acc) == wanted)
            acc = v;
        break;
    }
    default:
        break;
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
        owner().m_failed.remove(key);
        owner().m_sums.remove(key);
    }
    RecordCount = 0;
}

} // namespace userreport
