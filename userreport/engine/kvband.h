#pragma once

// The bands of a report: template rows with their formula cells, output once
// (title, summary), per result row (content) or around runs of a group
// (headers, footers). Aggregate accumulators live in the content band,
// whichever band registered them.

#include "corelink/exactsum.h"
#include "userreport/formula/bandformat.h"
#include "userreport/formula/evaluator.h"
#include "userreport/formula/formulavalue.h"
#include "userreport/formula/kvvariables.h"
#include "userreport/formula/reportscope.h"

#include <QHash>

#include <memory>
#include <vector>

class QString;

namespace platform {
class TF1Book;
}

namespace userreport {

// The text a cell shows when its formula fails.
inline const QString CellErrorText = QStringLiteral("发生错误");

struct TExcelCell
{
    int Row = 0;
    int Col = 0;
    QString Formula;
    QString Postfix;
    CompiledFormula Program; // Postfix, read once when the band is prepared
    FormulaValue Value;
    bool FailureLogged = false; // the print's log names a failing cell once, not once a row
};

class TKvBand : public TKvBandFormat
{
public:
    TKvBand(int kind, const QString &name);

    int Kind;
    QString Name;
    TKvVariables Aggregates;
    int RecordCount = 0;
    std::vector<TExcelCell> Cells;
    TKvBand *MasterBand = nullptr;
    // The last template row Output copies: LastRow, or above it when the rows
    // below hold nothing (0 = LastRow).
    int OutputLastRow = 0;
    // Sheet rows one output of the band takes (none when it does not print).
    int outputRows() const;

    // Each cell's value; a cell whose formula fails shows "发生错误" and the others go on.
    // Its first failure goes to the log (tavor.userreport.engine) with the reason.
    void Evaluate(const TKvEvalHandlers &handlers);
    // Enters the values into the template rows and copies them to sheet 2 at `row`.
    void Output(platform::TF1Book &book, int &row) const;

    // Accumulators are kept in the master band's list (this band's own when it has none).
    void AddAggregate(const QString &key, const FormulaValue &initial);
    // AVG is divided by this band's own row count; over no rows it is 0. Null for an unknown key.
    FormulaValue GetAggregate(const QString &key) const;
    // Folds the current row into every accumulator of this band's list; the arguments
    // are read once and bound with `binder` when one is given.
    void AccumulateAggregates(const TKvEvalHandlers &handlers, FormulaBinder *binder = nullptr);
    // Forgets the accumulators and what was read of their keys (a new generation).
    void ClearAggregates();
    // Back to the initial values for this footer's accumulators; the row count to 0.
    void ResetAggregates();

private:
    // An accumulator's key read into its parts; kept per list position and
    // read again whenever the key at that position is another one.
    struct AggregateEntry
    {
        QString key;
        int function = 0;
        QString argument;
        CompiledFormula program; // the argument's
        bool foldedAlways = false; // third argument "1": folded even when the content is not printable
    };
    const AggregateEntry &entryAt(const TKvVariables &list, int index, FormulaBinder *binder);
    static void fold(int function, const FormulaValue &value, FormulaValue &accumulator, corelink::ExactSum &sum);

    TKvVariables &store();
    const TKvVariables &store() const;
    // The band that keeps the accumulators.
    TKvBand &owner();
    const TKvBand &owner() const;

    std::vector<AggregateEntry> m_entries;
    // Totals that met a value that is no number, by key, with the reason;
    // reading one fails the cell (kept by the band that keeps the accumulators).
    QHash<QString, QString> m_failed;
    // The exact sum behind each SUM and AVG, by key (kept like m_failed).
    QHash<QString, corelink::ExactSum> m_sums;
};

struct TKvGroup
{
    QString Condition;
    CompiledFormula ConditionProgram; // Condition, read and bound once
    std::unique_ptr<TKvBand> Header;
    std::unique_ptr<TKvBand> Footer;
    FormulaValue CurrentValue;
    FormulaValue PreviousValue;
};

} // namespace userreport
