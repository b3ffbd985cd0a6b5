/*
 * Checks the names in a parsed expression against the report before any SQL is written, and throws
 * at the first one it cannot place. checkNames walks the tree with a NameCheck, starting from a
 * Scope that holds the report's views; each query inside opens a Scope of its own, linked outward
 * to the one around it. A name is looked up from the innermost Scope outward, and one that reads a
 * view's column is recorded by its token index in the NameResolution handed back. castTypeOf can
 * also be used alone, to read the type out of a cast node.
 */
#include "userreport/sql/exprnames.h"

#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/sqlfunctioncatalogue.h"

namespace userreport {

void refuseReference(const QString &reference)
{
    refuseExpression(QStringLiteral("表达式中的“[%1]”不是报表数据视图的列、输出字段或参数").arg(reference));
}

void refuseFunction(const QString &name)
{
    refuseExpression(QStringLiteral("表达式中的“%1”不是可用的函数,请从函数列表中选用").arg(name));
}

void refuseRelation(const QString &name)
{
    refuseExpression(QStringLiteral("表达式中的“%1”不是报表的数据视图,子查询只能读报表的数据视图").arg(name));
}

void refuseColumn(const QString &name)
{
    refuseExpression(QStringLiteral("表达式中的“%1”不是报表数据视图的列").arg(name));
}

bool isPlainName(const QString &name)
{
    // Letters and digits are Unicode ones, so a Chinese name passes, while "a.b" fails on its dot.
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

CastType castTypeOf(const ExprTree &tree, const Node &cast)
{
    const bool call = !cast.parts[0].node; // CAST ( x AS type ) rather than x :: type
    // The parts of CAST ( x AS type ) put the type at index 4 and end with the closing bracket,
    // which typeEnd leaves out; in x :: type it starts at index 2 and runs to the end.
    const size_t typeAt = call ? 4 : 2;
    const size_t typeEnd = call ? cast.parts.size() - 1 : cast.parts.size();
    QStringList words;
    QStringList numbers;
    QString typeText;
    bool inParentheses = false;
    // For decimal(12,2) this collects the word "decimal" and the numbers "12" and "2". typeText
    // keeps the type as the user wrote it, for the refusal only.
    for (size_t k = typeAt; k < typeEnd; ++k) {
        const Token &t = tree.token(cast.parts[k].token);
        typeText += (k == typeAt ? QString() : SqlLexer::trivia(tree.text(), t)) + tree.text().mid(t.start, t.end - t.start);
        if (t.kind == TokenKind::Open)
            inParentheses = true;
        else if (inParentheses && t.kind != TokenKind::Comma && t.kind != TokenKind::Close)
            numbers << t.value;
        else if (!inParentheses && t.kind != TokenKind::Close)
            words << t.value;
    }
    const std::optional<CastType> type = castType(words, numbers);
    if (!type)
        refuseExpression(QStringLiteral("表达式中的“%1”不是可用的类型").arg(typeText.trimmed()));
    return *type;
}

namespace {

[[noreturn]] void refuseAmbiguous(const QString &name)
{
    refuseExpression(QStringLiteral("表达式中的“%1”是多个数据视图的列,请在前面写明视图或别名").arg(name));
}

bool isDatePartCall(const QString &name)
{
    return sameWord(name, "DATEADD") || sameWord(name, "DATEPART");
}

// What a query reads FROM: one of the report's views, or a subquery with the
// names of its select list.
struct Source
{
    // An empty viewId is what marks a subquery: holds and column then go by the columns list and
    // never ask the catalogue.
    QString alias; // the name it is qualified by: its alias, or the view's name
    QString viewId; // empty for a subquery
    QStringList columns; // a subquery's
};

struct Scope
{
    // Points at a Scope on the caller's stack, so a Scope must not be kept after the call that was
    // given it.
    const Scope *outer = nullptr;
    std::vector<Source> sources;
    QStringList itemAliases; // a select list's own names (ORDER BY reads them)
};

// Carries no state of its own between nodes: the Scope travels as an argument, and findings go
// straight into the caller's NameResolution.
class NameCheck
{
public:
    NameCheck(const ExprTree &tree, const TRepQuery *query, ColumnCatalogue &catalogue, NameResolution &resolved)
        : m_tree(tree)
        , m_query(query)
        , m_catalogue(catalogue)
        , m_resolved(resolved)
    {
    }

    // The report's statement reads each view under its alias.
    Scope reportScope(const TRepView *only) const
    {
        // Reads m_query without a null test, so the query must be there; a null `only` takes in
        // all of its views.
        Scope s;
        for (int i = 0; i < m_query->Views.count(); ++i) {
            const TRepView *v = m_query->Views[i];
            if (!only || v == only)
                s.sources.push_back(Source { v->SqlAlias, v->View_Id, {} });
        }
        return s;
    }

    // Kinds that return have dealt with their own children; those that break fall through to the
    // loop at the end, which visits each child node in the same scope.
    void node(const Node &n, const Scope &scope)
    {
        switch (n.kind) {
        case NodeKind::Leaf:
            leaf(n.parts.front().token, scope);
            return;
        case NodeKind::Call: {
            // The name the engine would call: quoted, it keeps its letter case
            // and is no function of the report language.
            const Token &name = m_tree.token(n.parts[0].token);
            if (name.kind == TokenKind::QuotedName || !SqlFunctionCatalogue::offers(name.value))
                refuseFunction(name.value);
            // Arguments start at part 2, after the name and the opening bracket; separators hold
            // no node and are passed over.
            for (size_t k = 2; k < n.parts.size(); ++k) {
                const Part &p = n.parts[k];
                if (!p.node)
                    continue;
                // DATEADD(day, ...): the first argument is a date part's word.
                if (k == 2 && isDatePartCall(name.value) && p.node->parts.size() == 1 && p.node->child(0)
                    && p.node->child(0)->kind == NodeKind::Leaf
                    && m_tree.token(p.node->child(0)->parts[0].token).kind == TokenKind::Name) {
                    // In DATEADD(day, 1, x) the word "day" would be refused as an unknown column
                    // if it went on to leaf. Only a single unquoted name is treated so; any other
                    // first argument is checked as an ordinary expression.
                    const QString &word = m_tree.token(p.node->child(0)->parts[0].token).value;
                    if (!isDatePartName(word))
                        refuseExpression(QStringLiteral("表达式中的“%1”不是日期部分,请写作 year、month、day 等").arg(word));
                    continue;
                }
                node(*p.node, scope);
            }
            return;
        }
        case NodeKind::Cast:
            // Called for its refusal, the type itself being dropped; the operand is then visited
            // by the loop below.
            castTypeOf(m_tree, n);
            break;
        case NodeKind::Collate: {
            const QString name = m_tree.token(n.parts[2].token).value;
            // A qualified collation is judged by its last section, so pg_catalog.C counts as C.
            const QString last = name.section(QLatin1Char('.'), -1);
            // Code-point order is what every engine compares texts by here; no other.
            if (!sameWord(last, "C") && !sameWord(last, "POSIX"))
                refuseExpression(QStringLiteral("表达式中的排序规则“%1”不可用").arg(name));
            node(*n.child(0), scope);
            return;
        }
        case NodeKind::Query:
            query(n, scope);
            return;
        case NodeKind::Item:
            node(*n.child(0), scope);
            return;
        case NodeKind::AllColumns:
            // Three parts are alias, dot and star, and the alias must be declared; a bare star
            // names nothing to check.
            if (n.parts.size() == 3)
                qualifier(m_tree.token(n.parts[0].token).value, scope);
            return;
        case NodeKind::Relation:
        case NodeKind::Join: {
            // The statement's own FROM list: the report's views, their conditions.
            Scope declared;
            // Run for its checks: each relation must be a view of the report. What it declares is
            // dropped, since the conditions are read in the report's own scope, under the views'
            // SqlAlias.
            relations(n, scope, declared);
            conditions(n, scope);
            return;
        }
        default:
            break;
        }
        for (const Part &p : n.parts)
            if (p.node)
                node(*p.node, scope);
    }

private:
    // A name where a value stands: TRUE, FALSE, NULL, or a column of what
    // the query (or one around it) reads.
    void leaf(int k, const Scope &scope)
    {
        const Token &t = m_tree.token(k);
        // Only the unquoted words are constants; a quoted "NULL" goes on to be looked up as a
        // column.
        if (t.kind == TokenKind::Name && (sameWord(t.value, "NULL") || sameWord(t.value, "TRUE") || sameWord(t.value, "FALSE")))
            return;
        if (t.kind != TokenKind::Name && t.kind != TokenKind::QuotedName)
            return;
        const QString written = m_tree.text().mid(t.start, t.end - t.start);
        // An unquoted name is split at its dots, while a quoted one stays whole, whatever it
        // contains. Three or more sections are refused, so a column can be qualified by one name
        // only.
        QStringList sections = t.kind == TokenKind::Name ? t.value.split(QLatin1Char('.')) : QStringList { t.value };
        if (sections.size() > 2)
            refuseColumn(written);
        if (sections.size() == 2) {
            const Source &s = qualifier(sections[0], scope, written);
            column(k, s, sections[1], written);
            return;
        }
        const QString &name = sections[0];
        // The nearest scope that has the name wins, so a subquery's column hides one of the same
        // name outside. Two sources of the same scope holding it are refused as ambiguous rather
        // than settled by order.
        for (const Scope *s = &scope; s; s = s->outer) {
            const Source *found = nullptr;
            for (const Source &source : s->sources) {
                if (!holds(source, name))
                    continue;
                if (found)
                    refuseAmbiguous(written);
                found = &source;
            }
            if (found) {
                column(k, *found, name, written);
                return;
            }
            // Tried after the scope's own sources, so a real column comes before a select alias of
            // the same name. An alias is accepted without an entry in m_resolved, as it is no
            // column of a view.
            if (s->itemAliases.contains(name, Qt::CaseInsensitive))
                return;
        }
        refuseColumn(written);
    }

    bool holds(const Source &source, const QString &column) const
    {
        if (source.viewId.isEmpty())
            return source.columns.contains(column, Qt::CaseInsensitive);
        return m_catalogue.hasColumn(source.viewId, column);
    }

    void column(int k, const Source &source, const QString &name, const QString &written)
    {
        // A bare name has passed this test in leaf already; it matters for a qualified one, whose
        // alias is known but whose column is not.
        if (!holds(source, name))
            refuseColumn(written);
        // Keyed by the token's index. A subquery's column gets no entry, having no view to belong
        // to.
        if (!source.viewId.isEmpty())
            m_resolved.insert(k, ResolvedColumn { source.viewId, name });
    }

    // What `alias` qualifies in the query or one around it.
    const Source &qualifier(const QString &alias, const Scope &scope, const QString &written = QString())
    {
        // Inner scopes come first, so an alias reused in a subquery means the inner source there.
        // The reference returned points into that scope's sources and holds only while they are
        // unchanged.
        for (const Scope *s = &scope; s; s = s->outer)
            for (const Source &source : s->sources)
                if (source.alias.compare(alias, Qt::CaseInsensitive) == 0)
                    return source;
        refuseColumn(written.isEmpty() ? alias + QStringLiteral(".*") : written);
    }

    // Names a subquery reads FROM are the report's own views: a catalogue, the
    // server's settings or another table of the book are not for reports.
    const TRepView *view(const QString &name) const
    {
        // Matched by View_Id and not by SqlAlias: a subquery writes the view's own name and may
        // give it an alias of its own.
        for (int i = 0; i < m_query->Views.count(); ++i)
            if (m_query->Views[i]->View_Id.compare(name, Qt::CaseInsensitive) == 0)
                return m_query->Views[i];
        refuseRelation(name);
    }

    // The names a subquery's select list gives its columns.
    QStringList selectedNames(const Node &q) const
    {
        // A compound takes its column names from its first select, so this goes down the first
        // branch, stepping inside brackets, until it reaches a plain query.
        const Node *first = &q;
        while (first->kind == NodeKind::Compound || first->kind == NodeKind::Group)
            first = first->child(first->kind == NodeKind::Group ? 1 : 0);
        QStringList names;
        for (const Part &p : first->parts) {
            if (!p.node)
                continue;
            if (p.node->kind == NodeKind::Item) {
                // An item's last token is its alias.
                names << m_tree.token(p.node->parts.back().token).value;
            } else if (p.node->kind == NodeKind::Leaf) {
                // A plain column lends its own name: v.Amount is known outside as Amount. Any
                // other expression without an alias adds no name, so nothing outside can refer to
                // it.
                const Token &t = m_tree.token(p.node->parts[0].token);
                if (t.kind == TokenKind::Name || t.kind == TokenKind::QuotedName)
                    names << t.value.section(QLatin1Char('.'), -1);
            }
        }
        return names;
    }

    // The relations a FROM item declares, into `declared`; a subquery in
    // FROM reads only what is around the query.
    void relations(const Node &n, const Scope &around, Scope &declared)
    {
        if (n.kind == NodeKind::Join) {
            for (const Part &p : n.parts)
                if (p.node && p.node->kind == NodeKind::Relation)
                    relations(*p.node, around, declared);
            return;
        }
        if (n.kind != NodeKind::Relation)
            return;
        Source source;
        // [ONLY] name [[AS] alias], or ( ... ) [[AS] alias].
        const size_t k = !n.parts[0].node && sameWord(m_tree.token(n.parts[0].token).value, "ONLY") ? 1 : 0;
        const Part &what = n.parts[k];
        if (what.node) {
            // Brackets hold either a subquery or a joined FROM item. The latter adds its relations
            // directly to `declared`, so they keep their own names outside the brackets.
            const Node &inner = *what.node->child(1);
            if (!isSubquery(m_tree, inner)) {
                relations(*inner.child(0), around, declared);
                return;
            }
            // Checked with `around`, not `declared`, so the subquery cannot see its neighbours in
            // the same FROM.
            node(inner, around);
            source.columns = selectedNames(inner);
        } else {
            const QString &name = m_tree.token(what.token).value;
            source.viewId = view(name)->View_Id;
            source.alias = name;
        }
        // Anything after the relation ends in its alias, which replaces the view's name: in "Sales
        // AS s" only s qualifies from then on. A subquery without an alias can be read by bare
        // column names alone.
        if (n.parts.size() > k + 1)
            source.alias = m_tree.token(n.parts.back().token).value;
        declared.sources.push_back(source);
    }

    // ON and USING of a FROM item's joins, over what the FROM declares.
    void conditions(const Node &n, const Scope &scope)
    {
        if (n.kind == NodeKind::Relation) {
            // Goes into bracketed joins but not into subqueries, whose conditions were checked
            // when relations visited them.
            for (const Part &p : n.parts)
                if (p.node && !isSubquery(m_tree, *p.node->child(1)))
                    conditions(*p.node->child(1)->child(0), scope);
            return;
        }
        if (n.kind != NodeKind::Join)
            return;
        // Tells a USING list from an ON condition by the token just before the node. It is cleared
        // after each node, so one USING does not carry over to the next join.
        bool usingNext = false;
        for (const Part &p : n.parts) {
            if (!p.node) {
                usingNext = sameWord(m_tree.token(p.token).value, "USING");
                continue;
            }
            if (p.node->kind == NodeKind::Relation || p.node->kind == NodeKind::Join) {
                conditions(*p.node, scope);
            } else if (usingNext) {
                // Each name a column of a relation the join reads.
                for (const Part &u : p.node->child(1)->parts) {
                    if (!u.node)
                        continue;
                    const QString &name = m_tree.token(u.node->parts[0].token).value;
                    bool found = false;
                    // One source holding the name is enough, and several are no ambiguity here,
                    // since USING names a column the joined relations share.
                    for (const Source &s : scope.sources)
                        found = found || holds(s, name);
                    if (!found)
                        refuseColumn(name);
                }
            } else {
                node(*p.node, scope);
            }
            usingNext = false;
        }
    }

    void query(const Node &q, const Scope &around)
    {
        // Works in passes because the select list stands before FROM in the text yet reads what
        // FROM declares. Sources and item aliases are gathered first, then the join conditions are
        // checked, and last the select list and the other clauses, with the scope complete.
        Scope scope;
        scope.outer = &around;
        std::vector<const Node *> from;
        for (const Part &p : q.parts) {
            if (!p.node)
                continue;
            if (p.node->kind == NodeKind::Relation || p.node->kind == NodeKind::Join) {
                // Subqueries in FROM get the outer scope, while their names are added to the new
                // one.
                relations(*p.node, around, scope);
                from.push_back(p.node.get());
            } else if (p.node->kind == NodeKind::Item) {
                scope.itemAliases << m_tree.token(p.node->parts.back().token).value;
            }
        }
        for (const Node *f : from)
            conditions(*f, scope);
        for (const Part &p : q.parts)
            if (p.node && p.node->kind != NodeKind::Relation && p.node->kind != NodeKind::Join)
                node(*p.node, scope);
    }

    const ExprTree &m_tree;
    const TRepQuery *m_query;
    ColumnCatalogue &m_catalogue;
    NameResolution &m_resolved;
};

} // namespace

NameResolution checkNames(const ExprTree &tree, const TRepQuery *query, ColumnCatalogue &catalogue, const TRepView *fieldView)
{
    NameResolution resolved;
    NameCheck check(tree, query, catalogue, resolved);
    const Node &root = tree.root();
    // A view's output field names one column of its view as the database names it.
    if (fieldView && root.parts.size() == 1 && root.child(0) && root.child(0)->kind == NodeKind::Leaf) {
        // Such a name is accepted without asking the catalogue, and the result comes back empty,
        // so a caller finds no entry for it. A quoted or dotted name does not qualify and goes
        // through the full check below.
        const Token &t = tree.token(root.child(0)->parts[0].token);
        if (t.kind == TokenKind::Name && isPlainName(t.value))
            return resolved;
    }
    // The report's scope is a temporary that lives until this call returns, long enough for the
    // inner scopes that point to it.
    check.node(root, check.reportScope(nullptr));
    return resolved;
}

} // namespace userreport
