#pragma once

// What the report functions read from the report being generated: the
// evaluation handlers for their arguments, the band whose cells are being
// prepared or evaluated with its aggregates, and the report's own facts.

#include "userreport/formula/evaluator.h"
#include "userreport/formula/figurememo.h"
#include "userreport/formula/formulavalue.h"

namespace userreport {

// Band kinds.
enum TKvBandKind : int { bkTitle = 1, bkSummary = 2, bkMasterData = 6, bkGroupHeader = 11, bkGroupFooter = 12 };

class ReportScope
{
public:
    virtual ~ReportScope() = default;

    virtual const TKvEvalHandlers &handlers() const = 0;
    // True while a summary or footer cell is evaluated once to register its aggregates.
    virtual bool registeringAggregates() const = 0;

    virtual int bandKind() const = 0;
    virtual QString bandName() const = 0;
    virtual bool bandHasMaster() const = 0;
    virtual void addAggregate(const QString &key, const FormulaValue &initial) = 0;
    virtual FormulaValue getAggregate(const QString &key) const = 0;

    virtual QString reportName() const = 0;
    virtual QString reportOwner() const = 0;
    virtual double reportDate() const = 0;
    // "参数未找到" when the report has no parameter of that name.
    virtual FormulaValue parameterValue(const QString &name) const = 0;

    // The figures this print has computed; null outside a print (nothing is kept).
    virtual FigureMemo *figureMemo() { return nullptr; }
};

} // namespace userreport
