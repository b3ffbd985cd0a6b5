#pragma once

// A report expression read once into a tree by the report language's grammar:
// expressions over the report's views, parameters and functions, and the
// subqueries authors write (a select list, FROM views with aliases and joins,
// WHERE, GROUP BY, HAVING, ORDER BY, UNION, EXISTS, IN, a scalar subquery).
// Every token has its place in a node of the grammar; a word the grammar has
// no place for is refused where it is read. Every node keeps its tokens and
// children in the order written (`parts`); the rules (a text join, LIKE's
// escape, a divisor) each sit on the node they concern.

#include "userreport/sql/exprbounds.h"
#include "userreport/sql/sqllexer.h"

#include <memory>
#include <vector>

namespace userreport {

enum class NodeKind {
    Leaf, // one token
    Sequence, // a list: expressions parted by commas (DISTINCT before a total's argument)
    Group, // ( sequence )
    Call, // name ( argument , argument ... )
    Chain, // operands joined by operators of one level: + - ||, * / %, AND, OR
    Prefix, // - x, NOT x, 非 x
    Compare, // x = y, x < y, ...
    Quantified, // ANY ( ... ), ALL ( ... ), SOME ( ... ), EXISTS ( ... )
    Like, // x [NOT] LIKE|ILIKE [ANY|ALL] pattern [ESCAPE e]
    Between, // x [NOT] BETWEEN [SYMMETRIC] a AND b
    In, // x [NOT] IN ( ... )
    Is, // x IS [NOT] NULL|TRUE|FALSE|UNKNOWN, x 是空值, x 非空值
    Case, // CASE [x] WHEN ... THEN ... [ELSE ...] END
    Cast, // CAST ( x AS type ), x :: type
    Collate, // x COLLATE name
    Query, // SELECT [DISTINCT] items [FROM ...] [WHERE x] [GROUP BY ...] [HAVING x] [ORDER BY ...], TABLE view
    Compound, // query UNION [ALL] query ...
    Item, // a select item with its alias: x [AS] alias
    AllColumns, // * or alias.* in a select list
    Relation, // [ONLY] view [[AS] alias], ( query ) [AS] alias, ( joined relations )
    Join, // relation [INNER|LEFT|RIGHT|FULL [OUTER]|CROSS] JOIN relation [ON x | USING ( names )] ...
};

struct Node;

struct Part
{
    int token = -1; // when no node
    std::unique_ptr<Node> node;
};

struct Node
{
    NodeKind kind = NodeKind::Leaf;
    std::vector<Part> parts;
    // Like: the parts' places of LIKE's own word, its pattern and ESCAPE (-1: none).
    int like = -1;
    int pattern = -1;
    int escape = -1;
    int quantifier = -1;
    bool negated = false;

    Node *child(size_t k) const { return parts[k].node.get(); }
};

class ExprTree
{
public:
    // What the text is: one expression, or a FROM list of the report's views
    // (the statement's own, with the join conditions the report gives).
    enum class Reading { Expression, Relations };

    // Raises a clear message for unbalanced parentheses, a CASE without END,
    // a word the grammar has no place for and work deeper than
    // MostExpressionDepth, counted on from `depth`.
    ExprTree(const QString &text, ExprDepth &depth, Reading reading = Reading::Expression);

    const QString &text() const { return m_text; }
    const std::vector<Token> &tokens() const { return m_tokens; }
    const Token &token(int k) const { return m_tokens[size_t(k)]; }
    const Node &root() const { return *m_root; }

    // The first token of a node, whose blanks come before it.
    int firstToken(const Node &node) const;
    // The last token of a node, whose text ends it.
    int lastToken(const Node &node) const;

private:
    QString m_text;
    std::vector<Token> m_tokens;
    std::unique_ptr<Node> m_root;
};

// Whether a node (what a bracket holds) is a query.
bool isSubquery(const ExprTree &tree, const Node &node);

} // namespace userreport
