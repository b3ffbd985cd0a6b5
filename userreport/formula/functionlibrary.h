#pragma once

// The catalogue of functions a report formula may call by name: the package's
// 47 built-ins, then the rows of MAKEREPORTDEFINDFUNTION in the order the
// database returns them. The id of the first entry with a name (case
// ignored) decides what a call does, so a database row never replaces a
// built-in.

#include "userreport/formula/evaluator.h"
#include "userreport/formula/formulavalue.h"
#include "userreport/formula/scanner.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace userreport {

class ReportScope;
class TdmPrintStyle;

struct TRepFunction
{
    qint32 Function_Id = 0;
    QString Function_Name;
    QString Syntax;
    QString Description;
    QString Class_Name;
};

// Ids the business functions answer (account book, purchase, sales, stock).
constexpr int FirstBusinessFunctionId = 150;
constexpr int LastBusinessFunctionId = 407;

// The binding of a business-function id: the arguments are still raw texts;
// nullopt when the id has no binding (the call then gives the text "0").
using BusinessFunctionBinding
    = std::function<std::optional<FormulaValue>(int id, const FormulaArgs &args, ReportScope &scope)>;

class TKvFunctionLibrary
{
public:
    // The built-ins alone.
    TKvFunctionLibrary();
    // The built-ins and the database's rows; a failing query raises the database's message.
    explicit TKvFunctionLibrary(TdmPrintStyle &dataModule);

    void AddFunction(int id, const QString &name, const QString &className, const QString &syntax,
        const QString &description);

    int Count() const { return int(m_functions.size()); }
    const TRepFunction &Function(int index) const { return *m_functions[size_t(index)]; }
    // First entry of that name, letter case ignored, no trimming; -1 when none.
    int IndexOf(const QString &name) const;

    // Runs a call the evaluator does not handle itself. False (result
    // untouched) when the name is not in the catalogue.
    bool CallFunction(ReportScope &scope, const QString &name, const FormulaArgs &args, FormulaValue &result) const;
    // The call resolved once for a scope: it does what CallFunction does, reading the
    // argument programs it is given. Null when the name is not in the catalogue. The
    // library and the scope must outlive it.
    std::shared_ptr<const BoundCall> BindFunction(
        ReportScope &scope, const QString &name, const FormulaPrograms &programs) const;

    // Hook for the business functions; without one their ids give "0".
    void setBusinessFunctions(BusinessFunctionBinding binding) { m_business = std::move(binding); }

private:
    class Bound;
    void addBuiltIns();
    // The call of the function with that id; false when it is a business function.
    bool callBusiness(int id, const FormulaArgs &args, ReportScope &scope, FormulaValue &result) const;

    std::vector<std::unique_ptr<TRepFunction>> m_functions;
    QHash<QString, int> m_byName; // case-folded name -> first index
    // Names as formulas spell them -> index (or -1): a report calls the same few names row
    // after row, and folding each one's case anew was a copy per call.
    mutable QHash<QString, int> m_bySpelling;
    BusinessFunctionBinding m_business;
};

} // namespace userreport
