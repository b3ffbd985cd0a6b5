#pragma once

// Writes a report expression's tree (exprtree.h) as one engine's SQL, through
// the translator's dialect. Each rule works on its node: a "+" or "||" beside a
// text joins texts (a number read through TextOf), LIKE gets its escape after
// the whole pattern and a date before it is matched in
// its stored text, a divisor goes through the dialect, a date column compared
// with a text compares as dates, and every call is checked by the name the
// engine would read, subqueries included. Nothing is read from the text again.

#include "userreport/definitions/repquery.h"
#include "userreport/sql/exprtree.h"

#include <QString>

namespace userreport {

class ExpressionTranslator;

// What a written node gives, as far as the rules need to know.
enum class ValueKind { Unknown, Number, Text, Date, DateTime };

struct Written
{
    QString lead; // the blanks before it
    QString sql;
    ValueKind kind = ValueKind::Unknown;
    bool oneCall = false;
    bool numberLiteral = false;
    bool textLiteral = false; // a plain '...' text: `text` holds its value
    QString text;
    // A view column (or an output field of one) whose kind is asked of the
    // catalogue only when a rule needs it.
    bool column = false;
    QString viewId;
    QString columnName;

    QString whole() const { return lead + sql; }
};

class ExprWriter
{
public:
    ExprWriter(ExpressionTranslator &translator, const ExprTree &tree, const TRepQuery *query, bool useValues);

    // One level deeper for each node; refused past the depth and length bounds.
    Written write(const Node &node);

private:
    Written writeNode(const Node &node);
    Written token(int k);
    Written sequence(const Node &node);
    Written call(const Node &node);
    Written chain(const Node &node);
    Written like(const Node &node);
    Written compared(const Node &node);
    Written caseExpression(const Node &node);
    Written cast(const Node &node);
    Written collate(const Node &node);
    Written asWritten(const Node &node);

    ValueKind kindOf(Written &w);
    // A text literal beside a date column, read as a date (refused when it is none).
    void dateOperand(Written &column, Written &literal);
    void checkRelation(const Written &relation);
    // Whether a sequence is a query: SELECT, WITH, VALUES or TABLE first.
    bool isSubquery(const Node &sequence) const;

    ExpressionTranslator &m_translator;
    const ExprTree &m_tree;
    const TRepQuery *m_query;
    bool m_useValues;
};

} // namespace userreport
