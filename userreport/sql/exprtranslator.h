#pragma once

// Turns the users' expression language (bracket references, Chinese keywords,
// parameter references) into SQL text: the text is read once into a tree by
// the report language's grammar (exprtree.h), its names found in the report's
// views (exprnames.h) and each engine's SQL written from it (exprwriter.h).
// Report statements still only ever run read-only and one at a time
// (reportrunner.h).

#include "userreport/definitions/repquery.h"
#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/exprbounds.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/valuekind.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace userreport {

class ParameterBinding;
class ReportDialect;
class TranslationMessages;

class ExpressionTranslator
{
public:
    ExpressionTranslator(
        ColumnCatalogue &catalogue, TranslationMessages &messages, const ReportDialect &dialect);
    ExpressionTranslator(ColumnCatalogue &, TranslationMessages &, ReportDialect &&) = delete;

    // With a binding, parameter references (UseValues true) become markers and
    // their checked values go into it; without one they become literals, which
    // is only for showing a statement.
    void setBinding(ParameterBinding *binding) { m_binding = binding; }
    const ReportDialect &dialect() const { return m_dialect; }

    // Everything translated while a Statement lives is one statement: each
    // output field is translated once in it, and what it reads is bounded
    // (exprbounds.h). Outside one, each outermost expression is a statement.
    class Statement
    {
    public:
        explicit Statement(ExpressionTranslator &translator);
        ~Statement();
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;

    private:
        ExpressionTranslator &m_translator;
    };

    QString TranslateExpression(const TRepQuery *query, const QString &text, bool UseValues);
    // The statement's FROM list: the report's views by name and alias, joined
    // on the conditions the report gives.
    QString TranslateFromClause(const TRepQuery *query, const QString &text, bool UseValues);
    // `reference` is the text between the brackets.
    QString TranslateFieldRef(const TRepQuery *query, const QString &reference, bool UseValues);
    // `token` runs from 参数 to its closing parenthesis.
    QString TranslateParameterRef(const TRepQuery *query, const QString &token, bool UseValues);
    // `column` of `view` as SQL: a text column (declared so, or so in the
    // database) compared by code point on every engine.
    CallArgument viewColumn(const TRepView *view, const QString &column, bool declaredText);

private:
    friend class ExprWriter;

    ColumnCatalogue &m_catalogue;
    TranslationMessages &m_messages;
    const ReportDialect &m_dialect;
    ParameterBinding *m_binding = nullptr;
    // How deep the reading and writing in progress go, across output fields.
    ExprDepth m_depth;
    // Output fields being expanded, so a field referring to itself is refused.
    QSet<const TRepField *> m_expanding;
    bool m_inStatement = false;
    // The next text read is a FROM list.
    bool m_readsRelations = false;
    // The view whose output field is being expanded (its text one column of it).
    const TRepView *m_fieldView = nullptr;
    // The characters of expression text read in this statement.
    qsizetype m_read = 0;
    // What the reference TranslateFieldRef wrote last gives: known, or a view
    // column to ask the catalogue about when it matters.
    struct LastReference
    {
        enum { Unknown, Known, Ask } state = Unknown;
        QString viewId;
        QString column;
        ValueKind kind = ValueKind::Unknown;
    } m_lastReference;
    // What the expression TranslateExpression wrote last gives.
    ValueKind m_lastExpressionKind = ValueKind::Unknown;
    // The written depths (CallArgument's) of the last reference and the last
    // expression: a field is as deep where it is named as its text is.
    int m_lastReferenceDepth = 1;
    int m_lastExpressionDepth = 1;
    // Whether that text has an operator at its top level (Written's open).
    bool m_lastReferenceOpen = false;
    bool m_lastExpressionOpen = false;

    // Each output field named in one statement, translated once: a field
    // named again is written from here, however often the fields name one
    // another. Its parameter markers name the values bound the first time.
    struct TranslatedField
    {
        QString sql;
        LastReference last;
        int depth = 0; // the levels its work went below where it was named
        int written = 1; // the levels of its SQL to the engines
        bool open = false; // an operator at the top level of its SQL
    };
    QHash<const TRepField *, TranslatedField> m_translated;

    QString expandField(const TRepQuery *query, const TRepField *field, bool UseValues);
    void forgetStatement();
};

// The name a parameter reference (参数 to its ")") names: between its first
// two double quotes, or the whole token without them.
QString parameterName(const QString &token);

// Whether an output field of a view column of this type holds text.
bool isTextDataType(const QString &dataType);

// The first output field whose OutputName equals `outputName` exactly, or null.
TRepField *FindOutputField(const TRepQuery *query, const QString &outputName);

// The select-list wrapping of an aggregate word ("合计" -> " Sum(" and ") "),
// with the function named as the dialect's engine has it.
struct AggregateWrap
{
    QString before;
    QString after;
    // Set for a total, whose argument the dialect reads (totalArgument).
    const ReportDialect *total = nullptr;

    // One level deeper than `e`, and the dialect's reading of a total's.
    CallArgument argument(const CallArgument &e) const;
};
AggregateWrap aggregateWrap(const QString &aggeRate, const ReportDialect &dialect);

} // namespace userreport
