#pragma once

// A report expression read once into a tree. Every node keeps its tokens and
// children in the order written (`parts`), so a node no rule changes is written
// back as the user wrote it; the rules (a text join, LIKE's escape, a divisor,
// the function check) each sit on the node they concern. Text that is no
// expression (a FROM text, a subquery's clauses, a list) is kept as a sequence
// of expressions and words side by side.

#include "userreport/sql/exprbounds.h"
#include "userreport/sql/sqllexer.h"

#include <memory>
#include <vector>

namespace userreport {

enum class NodeKind {
    Leaf, // one token
    Sequence, // expressions and words side by side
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
    // Raises a clear message for unbalanced parentheses, a CASE without END
    // and work deeper than MostExpressionDepth, counted on from `depth`.
    ExprTree(const QString &text, ExprDepth &depth);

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

// Words that end an expression: clauses of a statement, joins and the parts
// of CASE; never a name or a function.
bool isClauseWord(const QString &word);

// Whether a sequence is a query: SELECT, WITH, VALUES or TABLE first.
bool isSubquery(const ExprTree &tree, const Node &sequence);

} // namespace userreport
