#pragma once

// Writes a report expression's tree (exprtree.h) as one engine's SQL, through
// the translator's dialect. Each rule works on its node: a "+" or "||" beside a
// text joins texts (a number read through TextOf), LIKE gets its escape after
// the whole pattern and a date before it is matched in
// its stored text, a divisor goes through the dialect, a date column compared
// with a text compares as dates. What the tree names is checked before it is
// written (checkNames, exprnames.h). Nothing is read from the text again.

#include "userreport/definitions/repquery.h"
#include "userreport/sql/exprbounds.h"
#include "userreport/sql/exprnames.h"
#include "userreport/sql/exprtree.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/valuekind.h"

#include <QString>

namespace userreport {

class ExpressionTranslator;

struct Written
{
    QString lead; // the blanks before it
    StatementText sql;
    ValueKind kind = ValueKind::Unknown;
    bool numberLiteral = false;
    bool textLiteral = false; // a plain '...' text: `text` holds its value
    bool numberCall = false; // as CallArgument's
    bool textCall = false;
    QString text;
    // A view column (or an output field of one) whose kind is asked of the
    // catalogue only when a rule needs it.
    bool column = false;
    QString viewId;
    QString columnName;
    // A parameter reference: the parameter's place in the report's list, and
    // the marker its value is bound to (empty when none is).
    int parameter = -1;
    // The levels an engine's parser nests it to (CallArgument's depth).
    int depth = 1;
    // Holds at its top level an output field's text written inline (as the
    // old server wrote it), whose operators the engine joins with those
    // around it: its depth then adds to its neighbours', as the engine's
    // nesting of "X op Y" is at most X's and Y's together.
    bool open = false;
    QString marker;

    // `other` written after this, its blanks before it, through the sink.
    void append(const Written &other)
    {
        sql += other.lead;
        sql += other.sql;
    }
    // As an argument of a dialect rule, and back.
    CallArgument argument() const { return { sql, numberLiteral, textLiteral, numberCall, textCall, depth, open }; }
};

// Whether an expression's text has an operator at its top level, which
// joins with the operators around it when the text is written inline.
bool operatorAtTop(const Node &node);

class ExprWriter
{
public:
    // `resolved`: the view each name of a column was found in (checkNames).
    ExprWriter(ExpressionTranslator &translator, const ExprTree &tree, const TRepQuery *query, bool useValues,
        const NameResolution &resolved);
    // Held by reference: the tree and the names must outlive the writer.
    ExprWriter(ExpressionTranslator &, ExprTree &&, const TRepQuery *, bool, const NameResolution &) = delete;
    ExprWriter(ExpressionTranslator &, const ExprTree &, const TRepQuery *, bool, NameResolution &&) = delete;

    // One level deeper for each node; refused past the depth and length bounds,
    // the written depth counted from the node's children as it is written.
    Written write(const Node &node);
    // What a written node gives (valuekind.h); a view column's kind is asked
    // of the catalogue the first time a rule needs it.
    ValueKind kindOf(Written &w);

private:
    Written writeNode(const Node &node);
    Written token(int k);
    Written sequence(const Node &node);
    Written query(const Node &node);
    Written item(const Node &node);
    Written call(const Node &node);
    Written chain(const Node &node);
    Written like(const Node &node);
    Written compared(const Node &node);
    Written caseExpression(const Node &node);
    Written cast(const Node &node);
    Written collate(const Node &node);
    Written asWritten(const Node &node);

    // The table of kinds (valuekind.h) applied where kinds meet.
    // A text beside a date, read as a date: a literal by the report's date
    // reader (refused by name when it is none), a text parameter's value when
    // it is bound, any other text by DateOf.
    void dateOperand(Written &date, Written &other);
    // A text where a number is wanted (an operator, a branch): a literal as its
    // number (refused by name when it is none), any other text by NumberOf.
    void asNumber(Written &w);
    // A side of a comparison of a text with a number, as an exact number.
    void exactNumber(Written &w);
    // A 字符 parameter's value read as `kind` where it meets one: bound so,
    // or refused by name when it reads as none.
    void parameterAs(Written &w, ValueKind kind);
    // Branches (ISNULL's and COALESCE's arguments, CASE's results) as the
    // kind they give together.
    ValueKind branches(QList<Written> &branches, bool firstDecides);
    // x [NOT] IN (list): each item meets the value by the table.
    Written inList(const Node &node);
    // A side of a text join: a number through TextOf, a date in its stored form.
    CallArgument joinedText(Written &side);
    // Branches where one is a text: the others as their text, so no engine
    // has to match the kinds.
    void asTexts(QList<Written> &branches);
    // `date` plus (minus) whole days, the old server's date arithmetic.
    Written daysAdded(Written &date, const QList<DayStep> &days);
    // A name of a column of the report's views (in a subquery over the
    // book's own columns) is of the kind the engine declares for it in the
    // view the name was found in.
    void bookColumn(Written &w, int token);

    ExpressionTranslator &m_translator;
    const ExprTree &m_tree;
    const TRepQuery *m_query;
    bool m_useValues;
    const NameResolution &m_resolved;
};

} // namespace userreport
