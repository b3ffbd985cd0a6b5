#include "userreport/sql/exprnames.h"

#include "userreport/sql/columncatalogue.h"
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
    const size_t typeAt = call ? 4 : 2;
    const size_t typeEnd = call ? cast.parts.size() - 1 : cast.parts.size();
    QStringList words;
    QStringList numbers;
    QString typeText;
    bool inParentheses = false;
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

// Two expressions side by side in a sequence: a "(" or a text right after one
// would make the engine read them as a call ("[x](1)") or as a typed literal
// ("regclass 'x'"), both of a name no rule has checked. Checks the one form
// `starts` (Open or String).
void checkSideBySide(const ExprTree &tree, const Node &before, const Node &after, TokenKind starts)
{
    const int first = tree.firstToken(after);
    const int last = tree.lastToken(before);
    if (first < 0 || last < 0 || tree.token(first).kind != starts)
        return;
    const Token &t = tree.token(last);
    const QString written = tree.text().mid(t.start, t.end - t.start);
    if (starts == TokenKind::Open)
        refuseFunction(written);
    refuseExpression(QStringLiteral("表达式中的“%1 '…'”不可用,类型转换请写作 CAST(… AS 类型)").arg(written));
}

// Words after which a comma no longer parts the relations of a FROM list.
const char *const FromListEnds[] = { "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "OFFSET", "FETCH", "WINDOW",
    "UNION", "EXCEPT", "INTERSECT", "SELECT", "VALUES", "RETURNING", "FOR" };

bool endsFromList(const QString &word)
{
    for (const char *w : FromListEnds)
        if (sameWord(word, w))
            return true;
    return false;
}

bool isWordIn(const Token &t)
{
    return t.kind == TokenKind::Name && sameWord(t.value, "IN");
}

class NameCheck
{
public:
    NameCheck(const ExprTree &tree, const TRepQuery *query, ColumnCatalogue &catalogue)
        : m_tree(tree)
        , m_query(query)
        , m_catalogue(catalogue)
    {
    }

    void node(const Node &n)
    {
        switch (n.kind) {
        case NodeKind::Leaf:
            qualified(m_tree.token(n.parts.front().token));
            return;
        case NodeKind::Sequence:
            sequence(n, false);
            return;
        case NodeKind::Call: {
            // The name the engine would call: quoted, it keeps its letter case
            // and is no function of the report language.
            const Token &name = m_tree.token(n.parts[0].token);
            if (name.kind == TokenKind::QuotedName || !SqlFunctionCatalogue::offers(name.value))
                refuseFunction(name.value);
            break;
        }
        case NodeKind::Cast:
            castTypeOf(m_tree, n);
            break;
        case NodeKind::Collate: {
            const QString name = m_tree.token(n.parts[2].token).value;
            const QString last = name.section(QLatin1Char('.'), -1);
            // Code-point order is what every engine compares texts by here; no other.
            if (!sameWord(last, "C") && !sameWord(last, "POSIX"))
                refuseExpression(QStringLiteral("表达式中的排序规则“%1”不可用").arg(name));
            break;
        }
        default:
            break;
        }
        for (const Part &p : n.parts)
            if (p.node)
                node(*p.node);
    }

private:
    // Names a subquery reads FROM are the report's own views: a catalogue, the
    // server's settings or another table of the book are not for reports.
    void relationName(const QString &name)
    {
        for (int i = 0; i < m_query->Views.count(); ++i)
            if (m_query->Views[i]->View_Id.compare(name, Qt::CaseInsensitive) == 0)
                return;
        refuseRelation(name);
    }

    // "x.f" reads a column f, unless x has none of that name: then PostgreSQL
    // calls a function f with x's row. So f is one of the views' columns.
    void column(const QString &name, const QString &written)
    {
        if (!viewWithColumn(m_query, m_catalogue, name))
            refuseColumn(written);
    }

    void qualified(const Token &t)
    {
        if (t.kind == TokenKind::Name && t.value.contains(u'.'))
            column(t.value.section(QLatin1Char('.'), -1), t.value);
    }

    // What stands where a FROM list, a JOIN or TABLE expects a relation: one of
    // the report's views by name, a subquery, or such relations joined in
    // parentheses; anything else ("x *", a call) reads what no check has seen.
    void relation(const Node &n)
    {
        if (n.kind == NodeKind::Leaf) {
            const Token &t = m_tree.token(n.parts[0].token);
            if (t.kind == TokenKind::Name || t.kind == TokenKind::QuotedName) {
                relationName(t.value);
                return;
            }
        } else if (n.kind == NodeKind::Group) {
            if (isSubquery(m_tree, *n.child(1)))
                node(n);
            else
                sequence(*n.child(1), true);
            return;
        }
        const int first = m_tree.firstToken(n);
        refuseRelation(first < 0 ? QString() : m_tree.token(first).value);
    }

    // `relationFirst`: the sequence starts where a relation is expected.
    void sequence(const Node &n, bool relationFirst)
    {
        // Where a relation is expected: 1 after FROM, JOIN, TABLE, a comma of
        // a FROM list or an IN without its "(" (SQLite reads "x IN t" from
        // table t); 2 just after one. A comma parts a FROM list whatever stands
        // before it, a join's condition too.
        int relationAt = relationFirst ? 1 : 0;
        bool fromList = relationFirst;
        const Node *before = nullptr; // the expression just before, with nothing between
        for (size_t k = 0; k < n.parts.size(); ++k) {
            const Part &p = n.parts[k];
            if (p.node) {
                // A typed literal is named as one, before its type name is read as anything else.
                if (k + 1 < n.parts.size() && n.parts[k + 1].node)
                    checkSideBySide(m_tree, *p.node, *n.parts[k + 1].node, TokenKind::String);
                if (before)
                    checkSideBySide(m_tree, *before, *p.node, TokenKind::Open);
                before = p.node.get();
                if (relationAt == 1) {
                    relation(*p.node);
                    relationAt = 2;
                } else {
                    node(*p.node);
                }
                // "NOT IN t" is read as NOT applied to a name IN.
                const int last = m_tree.lastToken(*p.node);
                if (last >= 0 && isWordIn(m_tree.token(last)))
                    relationAt = 1;
                continue;
            }
            before = nullptr;
            const Token &t = m_tree.token(p.token);
            // "(x).f" selects a field, or calls f with x's row.
            if (t.kind == TokenKind::Operator && t.value == QLatin1String(".") && k + 1 < n.parts.size()
                && n.parts[k + 1].node) {
                const Token &field = m_tree.token(m_tree.firstToken(*n.parts[k + 1].node));
                if (field.kind == TokenKind::Name || field.kind == TokenKind::QuotedName)
                    column(field.value.section(QLatin1Char('.'), 0, 0), QLatin1Char('.') + field.value);
            }
            const bool word = t.kind == TokenKind::Name;
            if (word && (sameWord(t.value, "FROM") || sameWord(t.value, "JOIN"))) {
                relationAt = 1;
                fromList = true;
            } else if (word && (sameWord(t.value, "TABLE") || isWordIn(t))) {
                relationAt = 1;
            } else if (t.kind == TokenKind::Comma && fromList) {
                relationAt = 1;
            } else if (word && (sameWord(t.value, "AS") || sameWord(t.value, "ONLY") || sameWord(t.value, "LATERAL"))) {
            } else {
                relationAt = 0;
                if (word && endsFromList(t.value))
                    fromList = false;
            }
        }
    }

    const ExprTree &m_tree;
    const TRepQuery *m_query;
    ColumnCatalogue &m_catalogue;
};

} // namespace

const TRepView *viewWithColumn(const TRepQuery *query, ColumnCatalogue &catalogue, const QString &column)
{
    for (int i = 0; i < query->Views.count(); ++i)
        if (catalogue.hasColumn(query->Views[i]->View_Id, column))
            return query->Views[i];
    return nullptr;
}

void checkNames(const ExprTree &tree, const TRepQuery *query, ColumnCatalogue &catalogue)
{
    NameCheck(tree, query, catalogue).node(tree.root());
}

} // namespace userreport
