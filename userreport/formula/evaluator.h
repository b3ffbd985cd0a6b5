#pragma once

// Evaluates postfix formula text on a stack of eight operands. Names and every
// call the evaluator does not handle itself (COPY, IF, STRTODATE, STRTOTIME)
// go to the caller's handlers; nothing is kept between calls.

#include "userreport/formula/formulavalue.h"
#include "userreport/formula/scanner.h"

#include <array>
#include <exception>
#include <functional>
#include <memory>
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

class CompiledFormula;

// The argument texts of a call, read into programs with the call (an argument not
// given is the empty formula).
using FormulaPrograms = std::array<std::shared_ptr<const CompiledFormula>, std::tuple_size_v<FormulaArgs>>;

// A name resolved once for a report run: it reads the value the handlers would give.
class BoundName
{
public:
    virtual ~BoundName() = default;
    virtual void read(FormulaValue &value) const = 0;
};

// A call resolved once for a report run: it does what the handlers would do with
// the call, given its argument texts and their programs.
class BoundCall
{
public:
    virtual ~BoundCall() = default;
    virtual void run(const FormulaArgs &args, const FormulaPrograms &programs, FormulaValue &result) const = 0;
};

// Resolves a formula's names and calls when it is bound. Null leaves that name or
// call to the handlers at every evaluation.
class FormulaBinder
{
public:
    virtual ~FormulaBinder() = default;
    virtual std::shared_ptr<const BoundName> bindName(const QString &name) = 0;
    virtual std::shared_ptr<const BoundCall> bindCall(const QString &upperName, const FormulaPrograms &programs) = 0;
};

// A postfix text read once into steps and evaluated as often as needed, with
// whatever handlers are given each time: it keeps no value between evaluations.
// A call's arguments are read with it. A text that cannot be read fails where the
// reading failed, after the steps before it have run, as if it were read afresh.
//
// Bound (bind), the names and calls the binder resolved are read and run without
// the handlers: a report binds its cells once, so a row costs its arithmetic. What
// the binder returned must outlive the bound formula's evaluations.
class CompiledFormula
{
public:
    CompiledFormula() = default; // the empty formula: the integer 0
    explicit CompiledFormula(const QString &postfix);
    // Formula text (not yet postfix); a text ToPostfix refuses fails when evaluated.
    static CompiledFormula fromFormula(const QString &formula);

    // Raises EFormulaError for a formula it cannot read, platform::EConvertError
    // for values that do not convert.
    FormulaValue evaluate(const TKvEvalHandlers &handlers) const;

    void bind(FormulaBinder &binder);
    // The value of a formula that is one constant, else null.
    const FormulaValue *constant() const;

private:
    struct Step
    {
        enum class Kind : quint8 { Binary, Prefix, Variable, Constant, Index, Call, Fail };
        Kind kind = Kind::Constant;
        char16_t code = 0; // the operator; for a call, which of the evaluator's own functions
        QString text; // variable name, upper-cased function name or the GETARRAY formula
        FormulaValue value;
        FormulaArgs args;
        FormulaPrograms programs;
        std::shared_ptr<const BoundName> boundName;
        std::shared_ptr<const BoundCall> boundCall;
        std::exception_ptr failure;
    };
    void readVariable(const Step &step, const TKvEvalHandlers &handlers, FormulaValue &slot) const;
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
