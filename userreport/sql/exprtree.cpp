#include "userreport/sql/exprtree.h"

#include "platform/exception.h"
#include "userreport/sql/sqlfunctioncatalogue.h"

namespace userreport {

namespace {

const char *const ClauseWords[] = { "SELECT", "FROM", "WHERE", "GROUP", "BY", "ORDER", "HAVING", "LIMIT", "OFFSET",
    "AS", "ON", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL", "UNION", "EXCEPT", "INTERSECT",
    "DISTINCT", "WHEN", "THEN", "ELSE", "END", "ESCAPE", "AND", "OR", "ASC", "DESC", "USING", "WITH", "VALUES", "INTO",
    "IS", "IN", "LIKE", "ILIKE", "BETWEEN", "NOT", "SYMMETRIC", "COLLATE", "OVER", "PARTITION",
    "ALL", "ANY", "SOME", "FETCH", "ONLY", "LATERAL", "TABLE", "WINDOW", "NULLS", "EXISTS" };

// Words a cast's type name goes on with: double precision, character varying,
// timestamp with(out) time zone.
const char *const TypeWords[] = { "PRECISION", "VARYING", "WITH", "WITHOUT", "TIME", "ZONE" };

class Parser
{
public:
    Parser(const std::vector<Token> &tokens, ExprDepth &depth)
        : m_tokens(tokens)
        , m_depth(depth)
    {
    }

    std::unique_ptr<Node> run()
    {
        auto root = sequence(false);
        if (kind() != TokenKind::End)
            refuseExpression(QStringLiteral("表达式中的括号不成对: 多了“)”"));
        return root;
    }

private:
    const Token &tok(size_t ahead = 0) const
    {
        const size_t k = std::min(m_at + ahead, m_tokens.size() - 1);
        return m_tokens[k];
    }
    TokenKind kind(size_t ahead = 0) const { return tok(ahead).kind; }
    bool isWord(const char *word, size_t ahead = 0) const
    {
        return kind(ahead) == TokenKind::Name && sameWord(tok(ahead).value, word);
    }
    bool isOperator(const char *op, size_t ahead = 0) const
    {
        return kind(ahead) == TokenKind::Operator && tok(ahead).value == QLatin1String(op);
    }
    bool isKeyword(const char *sql) const
    {
        return kind() == TokenKind::Keyword && tok().value == QLatin1String(sql);
    }

    static std::unique_ptr<Node> make(NodeKind kind)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        return n;
    }
    void take(Node &n) { n.parts.push_back(Part { int(m_at++), nullptr }); }
    static void add(Node &n, std::unique_ptr<Node> child) { n.parts.push_back(Part { -1, std::move(child) }); }
    std::unique_ptr<Node> leaf()
    {
        auto n = make(NodeKind::Leaf);
        take(*n);
        return n;
    }

    bool startsExpression() const
    {
        switch (kind()) {
        case TokenKind::QuotedName:
        case TokenKind::String:
        case TokenKind::Number:
        case TokenKind::Reference:
        case TokenKind::Parameter:
        case TokenKind::Open:
            return true;
        case TokenKind::Keyword:
            return isKeyword(" not ");
        case TokenKind::Operator:
            return isOperator("-") || isOperator("+") || isOperator("~");
        case TokenKind::Name:
            if (isWord("NOT") || isWord("CASE") || isWord("EXISTS"))
                return true;
            if (isCall() || (kind(1) == TokenKind::Open && (isWord("ANY") || isWord("ALL") || isWord("SOME"))))
                return true;
            return !isClauseWord(tok().value);
        default:
            return false;
        }
    }

    // Expressions and words up to ")" or the end (or a "," with `toComma`).
    std::unique_ptr<Node> sequence(bool toComma)
    {
        auto n = make(NodeKind::Sequence);
        for (;;) {
            const TokenKind k = kind();
            if (k == TokenKind::End || k == TokenKind::Close || (toComma && k == TokenKind::Comma))
                return n;
            if (startsExpression())
                add(*n, expression());
            else
                take(*n);
        }
    }

    std::unique_ptr<Node> expression()
    {
        ExprDepth::Step deeper(m_depth);
        return orChain();
    }

    template<typename Next, typename IsOp>
    std::unique_ptr<Node> chain(Next next, IsOp isOp)
    {
        auto first = (this->*next)();
        if (!isOp())
            return first;
        auto n = make(NodeKind::Chain);
        add(*n, std::move(first));
        while (isOp()) {
            take(*n);
            add(*n, (this->*next)());
        }
        return n;
    }

    std::unique_ptr<Node> orChain()
    {
        return chain(&Parser::andChain, [this] { return isWord("OR") || isKeyword(" or "); });
    }
    std::unique_ptr<Node> andChain()
    {
        return chain(&Parser::negation, [this] { return isWord("AND") || isKeyword(" and "); });
    }
    std::unique_ptr<Node> negation()
    {
        if (!isWord("NOT") && !isKeyword(" not "))
            return comparison();
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Prefix);
        take(*n);
        add(*n, negation());
        return n;
    }

    // A name before "(" is a call, unless it is a word of SQL's own that takes a
    // parenthesis (IN, EXISTS, OVER, ...); LEFT, RIGHT and ASC are both.
    bool isCall() const
    {
        return kind() == TokenKind::Name && kind(1) == TokenKind::Open
            && (!isClauseWord(tok().value) || SqlFunctionCatalogue::offers(tok().value));
    }

    bool isLike(size_t ahead = 0) const
    {
        return isWord("LIKE", ahead) || isWord("ILIKE", ahead)
            || (kind(ahead) == TokenKind::Keyword && tok(ahead).value == QLatin1String(" like "));
    }

    std::unique_ptr<Node> comparison()
    {
        auto left = additive();
        // Each link written holds the ones before it: a level each.
        ExprDepth::Step links(m_depth, 0);
        for (;;) {
            const bool negated = isWord("NOT") || isKeyword(" not ");
            const size_t at = negated ? 1 : 0;
            std::unique_ptr<Node> n;
            if (isLike(at)) {
                n = make(NodeKind::Like);
                add(*n, std::move(left));
                if (negated)
                    take(*n);
                n->like = int(n->parts.size());
                take(*n);
                if ((isWord("ANY") || isWord("ALL") || isWord("SOME")) && kind(1) == TokenKind::Open) {
                    n->quantifier = int(n->parts.size());
                    take(*n);
                    n->pattern = int(n->parts.size());
                    add(*n, group());
                } else {
                    n->pattern = int(n->parts.size());
                    add(*n, additive());
                }
                if (isWord("ESCAPE")) {
                    take(*n);
                    n->escape = int(n->parts.size());
                    add(*n, additive());
                }
            } else if (isWord("BETWEEN", at)) {
                n = make(NodeKind::Between);
                add(*n, std::move(left));
                if (negated)
                    take(*n);
                take(*n);
                if (isWord("SYMMETRIC"))
                    take(*n);
                add(*n, additive());
                if (!isWord("AND") && !isKeyword(" and "))
                    refuseExpression(QStringLiteral("表达式中的 BETWEEN 缺少 AND"));
                take(*n);
                add(*n, additive());
            } else if (isWord("IN", at) && kind(at + 1) == TokenKind::Open) {
                n = make(NodeKind::In);
                add(*n, std::move(left));
                if (negated)
                    take(*n);
                take(*n);
                add(*n, group());
            } else if (negated) {
                return left;
            } else if (isWord("IS")) {
                n = make(NodeKind::Is);
                add(*n, std::move(left));
                take(*n);
                if (isWord("NOT"))
                    take(*n);
                if (isWord("DISTINCT")) {
                    take(*n);
                    if (isWord("FROM"))
                        take(*n);
                    add(*n, additive());
                } else if (kind() == TokenKind::Name) {
                    take(*n);
                }
            } else if (isKeyword(" is null") || isKeyword(" is not null ")
                || ((isWord("ISNULL") || isWord("NOTNULL")) && kind(1) != TokenKind::Open)) {
                n = make(NodeKind::Is);
                add(*n, std::move(left));
                take(*n);
            } else if (kind() == TokenKind::Operator
                && (tok().value == QLatin1String("=") || tok().value == QLatin1String("<>")
                    || tok().value == QLatin1String("!=") || tok().value == QLatin1String("<")
                    || tok().value == QLatin1String(">") || tok().value == QLatin1String("<=")
                    || tok().value == QLatin1String(">=") || tok().value == QLatin1String("=="))) {
                n = make(NodeKind::Compare);
                add(*n, std::move(left));
                take(*n);
                if ((isWord("ANY") || isWord("ALL") || isWord("SOME")) && kind(1) == TokenKind::Open)
                    add(*n, quantified());
                else if (startsExpression())
                    add(*n, additive());
            } else {
                return left;
            }
            n->negated = negated;
            left = std::move(n);
            links.more();
        }
    }

    std::unique_ptr<Node> additive()
    {
        return chain(&Parser::multiplicative,
            [this] { return isOperator("+") || isOperator("-") || isOperator("||"); });
    }
    std::unique_ptr<Node> multiplicative()
    {
        return chain(&Parser::unary,
            [this] { return isOperator("*") || isOperator("/") || isOperator("%") || isOperator("^"); });
    }
    std::unique_ptr<Node> unary()
    {
        if (!isOperator("-") && !isOperator("+") && !isOperator("~"))
            return postfix();
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Prefix);
        take(*n);
        add(*n, unary());
        return n;
    }

    std::unique_ptr<Node> postfix()
    {
        auto x = primary();
        ExprDepth::Step links(m_depth, 0);
        for (;;) {
            if (isOperator("::") || isWord("COLLATE"))
                links.more();
            if (isOperator("::")) {
                auto n = make(NodeKind::Cast);
                add(*n, std::move(x));
                take(*n);
                typeName(*n);
                x = std::move(n);
            } else if (isWord("COLLATE")) {
                auto n = make(NodeKind::Collate);
                add(*n, std::move(x));
                take(*n);
                if (kind() != TokenKind::Name && kind() != TokenKind::QuotedName)
                    refuseExpression(QStringLiteral("表达式中的 COLLATE 缺少排序规则名"));
                take(*n);
                x = std::move(n);
            } else {
                return x;
            }
        }
    }

    // A type name's tokens: a name, the words it goes on with, a size in parentheses.
    void typeName(Node &n)
    {
        if (kind() != TokenKind::Name && kind() != TokenKind::QuotedName)
            refuseExpression(QStringLiteral("表达式中的类型转换缺少类型名"));
        take(n);
        for (;;) {
            bool more = false;
            for (const char *w : TypeWords)
                more = more || isWord(w);
            if (!more)
                break;
            take(n);
        }
        if (kind() == TokenKind::Open) {
            take(n);
            while (kind() != TokenKind::Close) {
                if (kind() != TokenKind::Number && kind() != TokenKind::Comma && kind() != TokenKind::Name)
                    refuseExpression(QStringLiteral("表达式中的类型长度不可用"));
                take(n);
            }
            take(n);
        }
    }

    std::unique_ptr<Node> group()
    {
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Group);
        take(*n);
        add(*n, sequence(false));
        close(*n);
        return n;
    }

    void close(Node &n)
    {
        if (kind() != TokenKind::Close)
            refuseExpression(QStringLiteral("表达式中的括号不成对: 缺少“)”"));
        take(n);
    }

    std::unique_ptr<Node> quantified()
    {
        auto n = make(NodeKind::Quantified);
        take(*n);
        add(*n, group());
        return n;
    }

    std::unique_ptr<Node> primary()
    {
        if (kind() == TokenKind::Open)
            return group();
        if (kind() == TokenKind::Name) {
            if (isWord("CASE"))
                return caseExpression();
            if ((isWord("EXISTS") || isWord("ANY") || isWord("ALL") || isWord("SOME")) && kind(1) == TokenKind::Open)
                return quantified();
            if (isWord("CAST") && kind(1) == TokenKind::Open)
                return castCall();
            if (isCall())
                return call();
        }
        if (kind() == TokenKind::QuotedName && kind(1) == TokenKind::Open)
            return call();
        return leaf();
    }

    std::unique_ptr<Node> call()
    {
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Call);
        take(*n);
        take(*n);
        if (kind() == TokenKind::Close) {
            take(*n);
            return n;
        }
        for (;;) {
            add(*n, sequence(true));
            if (kind() == TokenKind::Comma) {
                take(*n);
                continue;
            }
            close(*n);
            return n;
        }
    }

    std::unique_ptr<Node> castCall()
    {
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Cast);
        take(*n);
        take(*n);
        add(*n, expression());
        if (!isWord("AS"))
            refuseExpression(QStringLiteral("表达式中的 CAST 缺少 AS"));
        take(*n);
        typeName(*n);
        close(*n);
        return n;
    }

    std::unique_ptr<Node> caseExpression()
    {
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Case);
        take(*n);
        if (!isWord("WHEN"))
            add(*n, expression());
        if (!isWord("WHEN"))
            refuseExpression(QStringLiteral("表达式中的 CASE 缺少 WHEN"));
        while (isWord("WHEN")) {
            take(*n);
            add(*n, expression());
            if (!isWord("THEN"))
                refuseExpression(QStringLiteral("表达式中的 CASE 的 WHEN 缺少 THEN"));
            take(*n);
            add(*n, expression());
        }
        if (isWord("ELSE")) {
            take(*n);
            add(*n, expression());
        }
        if (!isWord("END"))
            refuseExpression(QStringLiteral("表达式中的 CASE 缺少 END"));
        take(*n);
        return n;
    }

    const std::vector<Token> &m_tokens;
    size_t m_at = 0;
    ExprDepth &m_depth;
};

} // namespace

bool isClauseWord(const QString &word)
{
    for (const char *w : ClauseWords)
        if (sameWord(word, w))
            return true;
    return false;
}

bool isSubquery(const ExprTree &tree, const Node &sequence)
{
    const int first = tree.firstToken(sequence);
    if (first < 0 || tree.token(first).kind != TokenKind::Name)
        return false;
    const QString &word = tree.token(first).value;
    return sameWord(word, "SELECT") || sameWord(word, "WITH") || sameWord(word, "VALUES") || sameWord(word, "TABLE");
}

ExprTree::ExprTree(const QString &text, ExprDepth &depth)
    : m_text(text)
    , m_tokens(SqlLexer::read(text))
{
    m_root = Parser(m_tokens, depth).run();
}

namespace {

int edgeToken(const Node &node, bool last)
{
    const Node *n = &node;
    while (!n->parts.empty()) {
        const Part &p = last ? n->parts.back() : n->parts.front();
        if (p.token >= 0)
            return p.token;
        n = p.node.get();
    }
    return -1;
}

} // namespace

int ExprTree::firstToken(const Node &node) const
{
    return edgeToken(node, false);
}

int ExprTree::lastToken(const Node &node) const
{
    return edgeToken(node, true);
}

} // namespace userreport
