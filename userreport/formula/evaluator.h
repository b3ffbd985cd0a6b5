#pragma once

// Evaluates postfix formula text on a stack of eight operands. Names and every
// call the evaluator does not handle itself (COPY, IF, STRTODATE, STRTOTIME)
// go to the caller's handlers; nothing is kept between calls.

#include "userreport/formula/formulavalue.h"
#include "userreport/formula/scanner.h"

#include <exception>
#include <functional>
#include <vector>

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

// A postfix text read once into steps and evaluated as often as needed, with
// whatever handlers are given each time: it keeps no value and no binding
// between evaluations. A text that cannot be read fails where the reading
// failed, after the steps before it have run, as if it were read afresh.
class CompiledFormula
{
public:
    CompiledFormula() = default; // the empty formula: the integer 0
    explicit CompiledFormula(const QString &postfix);

    // Raises EFormulaError for a formula it cannot read, platform::EConvertError
    // for values that do not convert.
    FormulaValue evaluate(const TKvEvalHandlers &handlers) const;

private:
    struct Step
    {
        enum class Kind : quint8 { Binary, Prefix, Variable, Constant, Index, Call, Fail };
        Kind kind = Kind::Constant;
        char16_t code = 0; // the operator; for a call, which of the evaluator's own functions
        QString text; // variable name, upper-cased function name or the GETARRAY formula
        FormulaValue value;
        FormulaArgs args;
        std::exception_ptr failure;
    };
    int readWord(int i);
    void call(const Step &step, const TKvEvalHandlers &handlers, FormulaValue &slot) const;

    QString m_postfix;
    std::vector<Step> m_steps;
};

// Raises EFormulaError for a formula it cannot read, platform::EConvertError
// for values that do not convert.
FormulaValue EvalPostfix(const TKvEvalHandlers &handlers, const QString &postfix);
FormulaValue Calc(const TKvEvalHandlers &handlers, const QString &formula);

// Rounds half away from zero to `digits` decimals; the number is first taken
// to 15 significant digits, so 1.005 rounds to 1.01 as it reads.
double RoundTo(double x, int digits);

} // namespace userreport
