#pragma once

// Evaluates postfix formula text on a stack of eight operands. Names and every
// call the evaluator does not handle itself (COPY, IF, STRTODATE, STRTOTIME)
// go to the caller's handlers; nothing is kept between calls.

#include "userreport/formula/formulavalue.h"
#include "userreport/formula/scanner.h"

#include <functional>

namespace userreport {

struct TKvEvalHandlers
{
    // A bracket reference (as written inside the brackets) or a bare name (upper-cased).
    std::function<void(const QString &name, FormulaValue &value)> OnGetVariable;
    // Any other call: the upper-cased name and the raw argument texts. The
    // value is the evaluator's stack slot, not cleared before the call.
    std::function<void(const QString &name, const FormulaArgs &args, FormulaValue &value)> OnGetFunction;
};

// Operands that can wait for their operator at one time.
constexpr int FormulaStackDepth = 8;

// Raises EFormulaError for a formula it cannot read, platform::EConvertError
// for values that do not convert.
FormulaValue EvalPostfix(const TKvEvalHandlers &handlers, const QString &postfix);
FormulaValue Calc(const TKvEvalHandlers &handlers, const QString &formula);

// Rounds half away from zero to `digits` decimals; the number is first taken
// to 15 significant digits, so 1.005 rounds to 1.01 as it reads.
double RoundTo(double x, int digits);

} // namespace userreport
