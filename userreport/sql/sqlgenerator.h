#pragma once

// A report definition as one SELECT statement: views and joins make FROM, the
// output fields the select list (GROUP BY when totals are asked for), the two
// filters WHERE and HAVING, the sort keys ORDER BY. Also the test statements
// the wizard checks each step with before any parameter has a value.
//
// Text is written in the old server's form by the original dialect; a dialect
// per engine changes what that engine reads otherwise. A statement that is run
// carries parameter values only as bound values (ReportStatement).

#include "platform/db/database.h"
#include "userreport/definitions/repquery.h"
#include "userreport/sql/exprtranslator.h"

#include <QString>

namespace platform {
class DataSet;
}

namespace userreport {

class ColumnCatalogue;
class ReportDialect;
class TranslationMessages;

struct ReportStatement
{
    QString sql;
    platform::BoundValues params;
};

class SqlGenerator
{
public:
    SqlGenerator(ColumnCatalogue &catalogue, TranslationMessages &messages, const ReportDialect &dialect);

    const ReportDialect &dialect() const { return m_translator.dialect(); }
    ExpressionTranslator &translator() { return m_translator; }

    static void AssignSqlAliases(TRepQuery *query);
    // Raises "数据视图的联接关系存在冲突,请检查!" or "存在未联接的数据视图,请检查!".
    QString BuildFromClause(TRepQuery *query, bool UseValues);
    QString BuildSelectList(TRepQuery *query, QString &GroupByList, bool UseValues);
    QString BuildOrderBy(TRepQuery *query);
    QString WhereToSQL(TRepQuery *query, bool UseValues);
    QString FilterToSQL(TRepQuery *query, bool UseValues);

    // The statement with parameter values as literals: for showing only.
    QString BuildQueryText(TRepQuery *query);
    // The statement to run: parameter references are markers, their values
    // checked and bound. Raises a clear message for a value not of its type.
    ReportStatement BuildQuerySQL(TRepQuery *query);

    // The three test statements (parameters as test literals).
    QString JoinTestSQL(TRepQuery *query);
    QString WhereTestSQL(TRepQuery *query);
    QString HavingTestSQL(TRepQuery *query);

    static bool HasAggregate(const TRepQuery *query);
    // The name the statement gives output field `n` ("Field0", "Field1", ...).
    static QString ResultColumnName(int n);
    // One row per parameter, fields "Name" and "InputValue", in any order.
    static void ApplyParameterInputs(TRepQuery *query, platform::DataSet *inputs);

    // Aliases of views are compared the same way everywhere the generator
    // matches them: as the definition's own lists look them up.
    static bool sameAlias(const QString &a, const QString &b);

private:
    QString buildStatement(TRepQuery *query);

    ExpressionTranslator m_translator;
};

// Blanks and control characters at both ends do not count.
bool isBlankText(const QString &text);

} // namespace userreport
