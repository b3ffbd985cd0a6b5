#pragma once

// The report functions with ids below 150: band aggregates, text and date
// functions, mathematics and the report's own facts. Arguments arrive as raw
// texts and each function evaluates only those it uses.

#include "platform/text/floatformat.h"
#include "userreport/formula/evaluator.h"
#include "userreport/formula/formulavalue.h"
#include "userreport/formula/scanner.h"

#include <optional>

namespace userreport {

class ReportScope;

// Aggregate ids.
enum TKvAggregateId : int { agAvg = 3, agCount = 4, agSum = 5, agMax = 6, agMin = 7 };

// The accumulator key of an aggregate call on a band: band name, the id as
// one character, the raw first and third arguments, each closed by byte 1.
QString aggregateKey(const QString &bandName, int id, const QString &expression, const QString &flag);
// Field k (1-based) of a key; empty when the key has fewer fields.
QString aggregateKeyPart(const QString &key, int k);
// 0 for AVG, COUNT and SUM; empty for MAX and MIN.
FormulaValue aggregateInitialValue(int id);

// Bytes start to start + count - 1 of the text's GBK form (from 1), whole
// characters only: one cut at either end is left out; a character outside
// GBK stays whole and counts as LENGTH counts it. Empty when start < 1 or count < 0.
QString gbkSubstring(const QString &s, qint64 start, qint64 count);

// Leaves `result` (preset to the text "0") alone for ids without a case.
void callBuiltInFunction(int id, const FormulaArgs &args, ReportScope &scope, FormulaValue &result);

// A built-in call read once, with what of its arguments needs no row (FORMATFLOAT's
// picture when it is a constant); it evaluates the call's argument programs.
class BuiltInCall
{
public:
    BuiltInCall(int id, const FormulaPrograms &programs);
    // As callBuiltInFunction.
    void call(const FormulaArgs &args, const FormulaPrograms &programs, ReportScope &scope, FormulaValue &result) const;

private:
    int m_id;
    std::optional<platform::FloatPicture> m_picture;
};

// The old edit-mask formatting: input positions of the mask take the text's
// characters in turn, literals are inserted, missing characters show as blanks.
QString FormatMaskText(const QString &mask, const QString &text);

} // namespace userreport
