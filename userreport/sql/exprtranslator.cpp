/*
 * Turns a report's expression text into SQL: the text is parsed into a tree, its names are
 * resolved, and an ExprWriter writes the result. An output field named in the text is expanded by
 * sending its own text through TranslateExpression again, so translation re-enters itself, one
 * level per field. Each call returns only the SQL; its kind, depth and openness are left in the
 * m_last members, which the next translation overwrites, so callers copy them at once. Fields
 * already translated are kept until the statement ends and are then written from that store.
 */
#include "userreport/sql/exprtranslator.h"

#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/exprnames.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportparameters.h"
#include "userreport/sql/exprtree.h"
#include "userreport/sql/exprwriter.h"

#include <utility>

namespace userreport {

namespace {

// A reference qualified with this word is looked up among the output fields, just like one with no
// qualifier, and is not tried as a view's alias.
const QString ResultAlias = QStringLiteral("查询结果");

} // namespace

QString parameterName(const QString &token)
{
    const qsizetype open = token.indexOf(u'"');
    if (open < 0)
        return token;
    // For 参数("ab") the quotes are at 3 and 6, so the name is the 2 characters from 4. With no
    // second quote everything after the first one is the name.
    const qsizetype close = token.indexOf(u'"', open + 1);
    return close < 0 ? token.mid(open + 1) : token.mid(open + 1, close - open - 1);
}

bool isTextDataType(const QString &dataType)
{
    return declaredValueKind(dataType) == ValueKind::Text;
}

TRepField *FindOutputField(const TRepQuery *query, const QString &outputName)
{
    for (int i = 0; i < query->Fields.count(); ++i)
        if (query->Fields[i]->OutputName == outputName)
            return query->Fields[i];
    return nullptr;
}

CallArgument AggregateWrap::argument(const CallArgument &e) const
{
    // The call closes it: a field's text in it joins nothing around it.
    CallArgument read = total ? total->totalArgument(e) : e;
    // The aggregate's own parentheses are one more level: an argument of depth 2 counts as 3.
    ++read.depth;
    read.open = false;
    return read;
}

// Only a total or an average carries the dialect pointer, so only their arguments go through
// totalArgument. The pointer is not owned: the dialect has to outlive the wrap.
AggregateWrap aggregateWrap(const QString &aggeRate, const ReportDialect &dialect)
{
    if (aggeRate == QStringLiteral("合计") || aggeRate == QStringLiteral("平均")) {
        const QString name = dialect.functionName(aggeRate == QStringLiteral("合计") ? QStringLiteral("Sum") : QStringLiteral("AVG"));
        return { QLatin1Char(' ') + name + QLatin1Char('('), QStringLiteral(") "), &dialect };
    }
    if (aggeRate == QStringLiteral("计数"))
        return { QStringLiteral(" Count("), QStringLiteral(")") };
    if (aggeRate == QStringLiteral("最大"))
        return { QStringLiteral(" Max("), QStringLiteral(")") };
    if (aggeRate == QStringLiteral("最小"))
        return { QStringLiteral(" Min("), QStringLiteral(")") };
    // An empty or unknown word gives an empty `before`, which expandField takes to mean that there
    // is no aggregate.
    return {};
}

ExpressionTranslator::ExpressionTranslator(
    ColumnCatalogue &catalogue, TranslationMessages &messages, const ReportDialect &dialect)
    : m_catalogue(catalogue)
    , m_messages(messages)
    , m_dialect(dialect)
{
}

ExpressionTranslator::Statement::Statement(ExpressionTranslator &translator)
    : m_translator(translator)
{
    // Drops whatever was remembered before, so the statement starts with an empty store and a
    // count of 0.
    m_translator.forgetStatement();
    m_translator.m_inStatement = true;
}

ExpressionTranslator::Statement::~Statement()
{
    // The flag is set to false, not back to an earlier value, so Statements must follow one
    // another and not nest.
    m_translator.m_inStatement = false;
    m_translator.forgetStatement();
}

void ExpressionTranslator::forgetStatement()
{
    // The store is keyed by field address, so it has to be emptied before the query's fields go
    // away.
    m_translated.clear();
    m_read = 0;
}

QString ExpressionTranslator::TranslateExpression(const TRepQuery *query, const QString &text, bool UseValues)
{
    // Outside a statement each outermost expression is one of its own.
    const bool own = !m_inStatement && m_expanding.isEmpty();
    // Done in a destructor so that a text refused halfway through leaves no fields or character
    // count behind for the next one.
    struct Forget
    {
        ExpressionTranslator &t;
        bool own;
        ~Forget()
        {
            if (own)
                t.forgetStatement();
        }
    } forget { *this, own };
    // Texts of expanded fields add to the same count: 300 characters naming a field of 200 make
    // 500. A field taken from the store is not read again and adds nothing.
    m_read += text.size();
    checkReadLength(m_read);
    const ExprTree tree(text, m_depth,
        std::exchange(m_readsRelations, false) ? ExprTree::Reading::Relations : ExprTree::Reading::Expression);
    // Both one-shot settings, m_readsRelations and m_fieldView, are cleared as they are read.
    // Fields expanded during the writing below would otherwise be parsed as a FROM list or checked
    // as a column of the wrong view.
    const NameResolution resolved = checkNames(tree, query, m_catalogue, std::exchange(m_fieldView, nullptr));
    ExprWriter writer(*this, tree, query, UseValues, resolved);
    // The blanks after the last token stay too.
    Written written = writer.write(tree.root());
    // Set only after the writing, because fields expanded during it pass through here too and
    // leave their own values in these members.
    m_lastExpressionKind = writer.kindOf(written);
    // Every node was measured as it was written (ExprWriter::write), fields
    // named inside at the depth where they are named.
    m_lastExpressionDepth = written.depth;
    m_lastExpressionOpen = written.open || operatorAtTop(tree.root());
    const StatementText sql
        = StatementText::joined({ written.lead, written.sql.text(), SqlLexer::trivia(text, tree.tokens().back()) });
    return sql;
}

QString ExpressionTranslator::TranslateFromClause(const TRepQuery *query, const QString &text, bool UseValues)
{
    m_readsRelations = true;
    return TranslateExpression(query, text, UseValues);
}

QString ExpressionTranslator::TranslateFieldRef(
    const TRepQuery *query, const QString &reference, bool UseValues)
{
    m_lastReference = {};
    // Only the first point parts the two: a.b.c is the name b.c in view a. A leading point leaves
    // the alias empty, and the rest is looked up as an output field.
    const qsizetype point = reference.indexOf(u'.');
    const QString alias = point < 0 ? QString() : reference.left(point);
    const QString name = point < 0 ? reference : reference.mid(point + 1);

    if (!alias.isEmpty() && alias != ResultAlias) {
        const int v = query->Views.indexOf(alias);
        if (v < 0) {
            // Reported first, since refuseReference does not return.
            m_messages.unknownReference(reference);
            refuseReference(reference);
        }
        const TRepView *view = query->Views[v];
        const std::optional<QString> column = m_catalogue.columnName(view->View_Id, name);
        // A view's column may be named by its database name too, as long as it is one.
        m_lastReferenceDepth = 1;
        m_lastReferenceOpen = false;
        // This name goes into the SQL exactly as the user wrote it, so it must be a plain name as
        // well as a column the catalogue knows.
        if (!column && isPlainName(name) && m_catalogue.hasColumn(view->View_Id, name)) {
            m_lastReference = { LastReference::Ask, view->View_Id, name };
            return view->SqlAlias + QLatin1Char('.') + name;
        }
        if (!column)
            refuseReference(reference);
        const CallArgument sql = viewColumn(view, *column, false);
        m_lastReference = { LastReference::Ask, view->View_Id, *column };
        m_lastReferenceDepth = sql.depth;
        return sql.sql;
    }

    const TRepField *field = FindOutputField(query, name);
    if (!field)
        refuseReference(reference);
    // A field whose expression refers to itself, directly or around a circle,
    // would expand without end.
    if (m_expanding.contains(field))
        refuseExpression(QStringLiteral("输出字段“%1”引用了它自己").arg(name));
    // The key is the field alone, without UseValues, so one statement has to keep to one setting
    // of it.
    const auto known = m_translated.constFind(field);
    if (known == m_translated.constEnd())
        return expandField(query, field, UseValues);
    // Named again: as deep as where it was first written.
    m_depth.reach(known->depth);
    m_lastReference = known->last;
    m_lastReferenceDepth = known->written;
    m_lastReferenceOpen = known->open;
    return known->sql;
}

QString ExpressionTranslator::expandField(const TRepQuery *query, const TRepField *field, bool UseValues)
{
    // With a view found, EName is a column of that view; with -1 it is an expression in its own
    // right. The two cases part again below.
    const int v = query->Views.indexOf(field->View_Alias);
    const int depthHere = m_depth.current();
    struct Expanding
    {
        ExpressionTranslator &t;
        const TRepField *field;
        int reachBefore;
        // Runs on refusal too, so that a failed field is not taken for one still being expanded
        // when the translator is used again.
        ~Expanding()
        {
            t.m_expanding.remove(field);
            t.m_depth.endReach(reachBefore);
        }
    };
    TranslatedField translated;
    {
        Expanding expanding { *this, field, m_depth.startReach() };
        m_expanding.insert(field);
        m_fieldView = v >= 0 ? query->Views[v] : nullptr;
        // The results are copied out of the m_last members here, before anything else can
        // translate and replace them.
        CallArgument inner;
        inner.sql = TranslateExpression(query, field->EName, UseValues);
        inner.depth = m_lastExpressionDepth;
        inner.open = m_lastExpressionOpen;
        const ValueKind innerKind = m_lastExpressionKind;
        // Kept relative to where the field is named, so it also holds elsewhere: named at level 3
        // and reaching 7, it stores 4.
        translated.depth = m_depth.deepest() - depthHere;
        const AggregateWrap wrap = aggregateWrap(field->AggeRate, m_dialect);
        if (v >= 0) {
            // viewColumn receives the text without its depth, so the greater of the two depths is
            // kept.
            const int depth = inner.depth;
            inner = viewColumn(query->Views[v], inner.sql, isTextDataType(field->DataType));
            inner.depth = std::max(inner.depth, depth);
        }
        // A total or a count is a number, a greatest or least value of the kind
        // it reads; an output field otherwise holds what it is declared, a user
        // field without a declared kind what its expression gives.
        const bool ranked = field->AggeRate == QStringLiteral("最大") || field->AggeRate == QStringLiteral("最小");
        // Set after the inner translation, whose own references have overwritten it by now.
        if (!wrap.before.isEmpty() && !ranked)
            m_lastReference = { LastReference::Known, {}, {}, ValueKind::Number };
        else if (wrap.before.isEmpty() && isTextDataType(field->DataType))
            m_lastReference = { LastReference::Known, {}, {}, ValueKind::Text };
        else if (v >= 0)
            m_lastReference = { LastReference::Ask, query->Views[v]->View_Id, field->EName };
        else
            m_lastReference = { LastReference::Known, {}, {},
                innerKind != ValueKind::Unknown ? innerKind : declaredValueKind(field->DataType) };
        const CallArgument argument = wrap.before.isEmpty() ? inner : wrap.argument(inner);
        translated.sql = StatementText::joined({ wrap.before, argument.sql.text(), wrap.after }).text();
        translated.written = argument.depth;
        translated.open = argument.open;
        checkWrittenDepth(translated.written);
        translated.last = m_lastReference;
    }
    // Stored only once complete. Until then a reference back to the field is caught by
    // m_expanding.
    m_translated.insert(field, translated);
    m_lastReferenceDepth = translated.written;
    m_lastReferenceOpen = translated.open;
    return translated.sql;
}

CallArgument ExpressionTranslator::viewColumn(const TRepView *view, const QString &column, bool declaredText)
{
    const CallArgument sql = nested(1, { view->SqlAlias, u".", column });
    // An engine that does not need column kinds returns here, without a question to the catalogue.
    if (!m_dialect.needsColumnKinds())
        return sql;
    const ColumnKind kind = declaredText ? ColumnKind::Text : m_catalogue.columnKind(view->View_Id, column);
    return kind == ColumnKind::Text ? m_dialect.textColumn(sql) : sql;
}

QString ExpressionTranslator::TranslateParameterRef(
    const TRepQuery *query, const QString &token, bool UseValues)
{
    const int p = query->Parameters.indexOf(parameterName(token));
    if (p < 0)
        return QStringLiteral("Error");
    const TRepParameter *parameter = query->Parameters[p];
    // Tested before the binding, so a translation without values adds nothing to it even when one
    // is set.
    if (!UseValues)
        return ParameterTestLiteral(parameter, m_dialect);
    if (m_binding)
        return m_binding->add(parameter);
    return ParameterSqlLiteral(parameter);
}

} // namespace userreport
