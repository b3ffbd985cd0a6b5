/*
 * Parses the tokens of a report expression, or of a FROM list, into a tree by recursive descent.
 * Each level of the grammar is a method that calls the next tighter one, from expression through
 * the chains, comparison and unary down to primary; brackets, calls, CASE and subqueries lead back
 * up to expression. A node's parts keep its tokens and children in text order, so the text can be
 * written again from the tree. The grammar decides shape only: whether a name, function or type
 * may be used is left to the name checks. What does not fit is refused at the first token that
 * cannot follow.
 */
#include "userreport/sql/exprtree.h"

#include "platform/exception.h"
#include "userreport/sql/sqlkeywords.h"

namespace userreport {

// Declared ahead because Parser::list needs it before its definition, which stands outside the
// unnamed namespace.
bool isSubquery(const Node &node);

namespace {

// Words a cast's type name goes on with: double precision, character varying,
// timestamp with(out) time zone.
const char *const TypeWords[] = { "PRECISION", "VARYING", "WITH", "WITHOUT", "TIME", "ZONE" };

[[noreturn]] void refuseAlias(const QString &alias)
{
    refuseExpression(QStringLiteral("表达式中的别名“%1”不可用,别名须是字母、数字和“_”组成的名称,且不是 SQL 的关键字").arg(alias));
}

// Reads once from left to right without backing up: whatever must be known before a choice is
// looked up with an `ahead` count, and a token is taken into a node only when its place is
// certain. The text and tokens are held by reference and must outlive the parser; the nodes store
// token indexes, not text.
class Parser
{
public:
    Parser(const QString &text, const std::vector<Token> &tokens, ExprDepth &depth)
        : m_text(text)
        , m_tokens(tokens)
        , m_depth(depth)
    {
    }

    std::unique_ptr<Node> run(ExprTree::Reading reading)
    {
        auto root = make(NodeKind::Sequence);
        if (reading == ExprTree::Reading::Relations) {
            // An empty FROM list is refused in relationName, while an empty expression simply
            // leaves the root without parts.
            fromList(*root);
        } else if (kind() != TokenKind::End) {
            add(*root, expression());
        }
        if (kind() == TokenKind::Close)
            refuseExpression(QStringLiteral("表达式中的括号不成对: 多了“)”"));
        // The grammar stopped before the end: in "a b" it reads a and finds b where an operator
        // was due.
        if (kind() != TokenKind::End)
            refuseOperatorMissing();
        return root;
    }

private:
    const Token &tok(size_t ahead = 0) const
    {
        // Looking past the end gives the last token again, so callers may look ahead without
        // checking bounds. There must be at least one token, or size() - 1 would wrap around.
        const size_t k = std::min(m_at + ahead, m_tokens.size() - 1);
        return m_tokens[k];
    }
    TokenKind kind(size_t ahead = 0) const { return tok(ahead).kind; }
    bool isWord(const char *word, size_t ahead = 0) const
    {
        // Only an unquoted Name can be a word of the grammar, so a quoted "select" stays a name.
        return kind(ahead) == TokenKind::Name && sameWord(tok(ahead).value, word);
    }
    bool isOperator(const char *op, size_t ahead = 0) const
    {
        return kind(ahead) == TokenKind::Operator && tok(ahead).value == QLatin1String(op);
    }
    bool isKeyword(const char *sql) const
    {
        // Compared exactly, blanks included: " is null" has none at its end, " is not null " has
        // one on both sides.
        return kind() == TokenKind::Keyword && tok().value == QLatin1String(sql);
    }
    QString written(size_t ahead = 0) const
    {
        const Token &t = tok(ahead);
        return m_text.mid(t.start, t.end - t.start);
    }

    static std::unique_ptr<Node> make(NodeKind kind)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        return n;
    }
    // A part is one of two things: a token, with its index and no node, or a child, with index -1
    // and its node. Code walking the tree tells them apart by this.
    void take(Node &n) { n.parts.push_back(Part { int(m_at++), nullptr }); }
    static void add(Node &n, std::unique_ptr<Node> child) { n.parts.push_back(Part { -1, std::move(child) }); }
    std::unique_ptr<Node> leaf()
    {
        auto n = make(NodeKind::Leaf);
        take(*n);
        return n;
    }
    // Takes `word`, refusing the text when it is not there.
    void expectWord(Node &n, const char *word, const char *after)
    {
        if (!isWord(word))
            refuseExpression(QStringLiteral("表达式中的 %1 缺少 %2").arg(QLatin1String(after), QLatin1String(word)));
        take(n);
    }

    // Where an operator, a "," or the end was due.
    [[noreturn]] void refuseOperatorMissing() const
    {
        refuseExpression(QStringLiteral("表达式中的“%1”前缺少运算符").arg(written()));
    }
    // Where a value was due.
    [[noreturn]] void refuseValueMissing() const
    {
        if (kind() == TokenKind::End)
            refuseExpression(QStringLiteral("表达式的结尾缺少值"));
        refuseExpression(QStringLiteral("表达式中的“%1”前缺少值").arg(written()));
    }

    bool startsQuery(size_t ahead = 0) const
    {
        if (isWord("SELECT", ahead) || isWord("TABLE", ahead))
            return true;
        // ((SELECT ...) UNION ...): a bracket holding a query starts one too.
        size_t k = ahead;
        // Stops at the latest at the end, since the End token is not an opening bracket.
        while (kind(k) == TokenKind::Open)
            ++k;
        return k > ahead && (isWord("SELECT", k) || isWord("TABLE", k));
    }

    std::unique_ptr<Node> expression()
    {
        // Counted for as long as this call lasts, so nesting adds up while expressions side by
        // side do not.
        ExprDepth::Step deeper(m_depth);
        return orChain();
    }

    template<typename Next, typename IsOp>
    std::unique_ptr<Node> chain(Next next, IsOp isOp)
    {
        // A single operand is returned as it is, so a Chain has at least one operator. Operators
        // of one level share a flat node: a + b - c becomes five parts, a, +, b, - and c. Being a
        // loop, a long chain adds no recursion, and whoever reads the node has to apply the
        // operators from left to right.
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
        // The SQL word and the report language's own keyword, a token of another kind, both count;
        // the levels below do the same for AND and NOT.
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
        // Calls itself, so NOT NOT a gives two Prefix nodes. NOT stands above comparison, so NOT a
        // = b denies the whole of a = b.
        add(*n, negation());
        return n;
    }

    // A name before "(" is a call (the names check which function).
    bool isCall() const
    {
        return (kind() == TokenKind::Name || kind() == TokenKind::QuotedName) && kind(1) == TokenKind::Open;
    }

    bool isLike(size_t ahead = 0) const
    {
        return isWord("LIKE", ahead) || isWord("ILIKE", ahead)
            || (kind(ahead) == TokenKind::Keyword && tok(ahead).value == QLatin1String(" like "));
    }

    std::unique_ptr<Node> comparison()
    {
        // Each pass of the loop makes what has been read so far the first child of a new node: a =
        // b IS NULL becomes an Is node around the Compare node.
        auto left = operand();
        // Each link written holds the ones before it: a level each.
        ExprDepth::Step links(m_depth, 0);
        for (;;) {
            // NOT is only looked at here, not taken, because it belongs to this level only before
            // LIKE, BETWEEN or IN. `at` is where that word would stand.
            const bool negated = isWord("NOT") || isKeyword(" not ");
            const size_t at = negated ? 1 : 0;
            std::unique_ptr<Node> n;
            if (isLike(at)) {
                n = make(NodeKind::Like);
                add(*n, std::move(left));
                if (negated)
                    take(*n);
                // like, quantifier, pattern and escape are indexes into the node's parts, and they
                // move with the optional NOT. In a NOT LIKE b ESCAPE c they are 2 for LIKE, 3 for
                // b and 5 for c; without NOT each is one less.
                n->like = int(n->parts.size());
                take(*n);
                if ((isWord("ANY") || isWord("ALL") || isWord("SOME")) && kind(1) == TokenKind::Open) {
                    n->quantifier = int(n->parts.size());
                    take(*n);
                    n->pattern = int(n->parts.size());
                    add(*n, group());
                } else {
                    n->pattern = int(n->parts.size());
                    add(*n, operand());
                }
                if (isWord("ESCAPE")) {
                    take(*n);
                    n->escape = int(n->parts.size());
                    add(*n, operand());
                }
            } else if (isWord("BETWEEN", at)) {
                n = make(NodeKind::Between);
                add(*n, std::move(left));
                if (negated)
                    take(*n);
                take(*n);
                if (isWord("SYMMETRIC"))
                    take(*n);
                // The bounds are read as operands, below the level of AND, so the AND between them
                // is left for the test that follows. Read as full expressions, the first bound
                // would swallow it.
                add(*n, operand());
                if (!isWord("AND") && !isKeyword(" and "))
                    refuseExpression(QStringLiteral("表达式中的 BETWEEN 缺少 AND"));
                take(*n);
                add(*n, operand());
            } else if (isWord("IN", at) && kind(at + 1) != TokenKind::Open) {
                refuseExpression(QStringLiteral("表达式中的“IN %1”不可用,IN 后面须是括号中的列表或子查询").arg(written(at + 1)));
            } else if (isWord("IN", at)) {
                n = make(NodeKind::In);
                add(*n, std::move(left));
                if (negated)
                    take(*n);
                take(*n);
                add(*n, group());
            } else if (negated) {
                // The NOT has not been taken, so the caller finds it where an operator was due.
                return left;
            } else if (isWord("IS")) {
                n = make(NodeKind::Is);
                add(*n, std::move(left));
                take(*n);
                // The NOT of IS NOT stays a token of the node. `negated` tells only of a NOT
                // before the operator and stays false here.
                if (isWord("NOT"))
                    take(*n);
                if (isWord("DISTINCT")) {
                    take(*n);
                    if (isWord("FROM"))
                        take(*n);
                    add(*n, operand());
                } else if (isWord("NULL") || isWord("TRUE") || isWord("FALSE") || isWord("UNKNOWN")) {
                    take(*n);
                } else {
                    refuseExpression(QStringLiteral("表达式中的 IS 缺少 NULL"));
                }
            } else if (isKeyword(" is null") || isKeyword(" is not null ")
                || ((isWord("ISNULL") || isWord("NOTNULL")) && kind(1) != TokenKind::Open)) {
                // The whole test is a single token, with no operand after it. ISNULL before a
                // bracket is kept out of this case, as there it is written like a function call.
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
                // Read directly rather than through operand, so that no arithmetic can join on
                // after the bracket: in a = ANY (...) + 1 the + is left over and refused.
                if ((isWord("ANY") || isWord("ALL") || isWord("SOME")) && kind(1) == TokenKind::Open)
                    add(*n, quantified());
                else
                    add(*n, operand());
            } else {
                return left;
            }
            n->negated = negated;
            left = std::move(n);
            links.more();
        }
    }

    // Bitwise operators bind below + and - and above comparisons, on both engines.
    std::unique_ptr<Node> operand()
    {
        // So a & b + 1 is read as a & (b + 1), and a & b = c as (a & b) = c.
        return chain(&Parser::additive, [this] { return isOperator("&") || isOperator("|"); });
    }
    std::unique_ptr<Node> additive()
    {
        return chain(&Parser::multiplicative,
            [this] { return isOperator("+") || isOperator("-") || isOperator("||"); });
    }
    std::unique_ptr<Node> multiplicative()
    {
        // ^ shares this level with the others: a * b ^ c is one flat chain that gives neither
        // operator precedence.
        return chain(&Parser::unary,
            [this] { return isOperator("*") || isOperator("/") || isOperator("%") || isOperator("^"); });
    }
    std::unique_ptr<Node> unary()
    {
        if (!isOperator("-") && !isOperator("+") && !isOperator("~"))
            return postfix();
        // Each sign recurses, so each is counted. Casts are read below this level: -x::int is the
        // sign applied to (x::int).
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Prefix);
        take(*n);
        add(*n, unary());
        return n;
    }

    std::unique_ptr<Node> postfix()
    {
        // Casts and collations wrap what stands before them, so x::a::b is a cast of a cast. The
        // Step starts at 0 and grows by one with each link, because the loop deepens the tree
        // without recursing.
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
                // Any name is taken here; which collations are allowed is not settled by the
                // grammar.
                take(*n);
                x = std::move(n);
            } else {
                // The one way out of the loop, so every value is checked for what follows it,
                // whichever rule read it.
                afterValue(*x);
                return x;
            }
        }
    }

    // What may not follow a value: "." selects a field (PostgreSQL calls a
    // function of that name with the value), "(" calls the value, a text makes
    // a typed literal ("regclass 'x'") of the name before it.
    void afterValue(const Node &x) const
    {
        if (isOperator(".")) {
            const QString field = kind(1) == TokenKind::Name || kind(1) == TokenKind::QuotedName ? tok(1).value : written(1);
            refuseExpression(QStringLiteral("表达式中的“.%1”不是报表数据视图的列").arg(field));
        }
        if (kind() != TokenKind::Open && kind() != TokenKind::String)
            return;
        // Goes down the last children to the token the value ends with, for the message: a plain
        // name gives itself, a call its closing bracket. It relies on values having at least one
        // part.
        const Node *last = &x;
        while (!last->parts.empty() && last->parts.back().node)
            last = last->parts.back().node.get();
        const Token &t = m_tokens[size_t(last->parts.back().token)];
        const QString before = m_text.mid(t.start, t.end - t.start);
        if (kind() == TokenKind::Open)
            refuseExpression(QStringLiteral("表达式中的“%1”不是可用的函数,请从函数列表中选用").arg(before));
        refuseExpression(QStringLiteral("表达式中的“%1 '…'”不可用,类型转换请写作 CAST(… AS 类型)").arg(before));
    }

    // A type name's tokens: a name, the words it goes on with, a size in parentheses.
    void typeName(Node &n)
    {
        if (kind() != TokenKind::Name && kind() != TokenKind::QuotedName)
            refuseExpression(QStringLiteral("表达式中的类型转换缺少类型名"));
        // Only gathers the tokens; castTypeOf decides whether the type may be named.
        take(n);
        for (;;) {
            bool more = false;
            // Goes on as long as one of the words follows, in whatever order: timestamp with time
            // zone is four tokens, one name and three words.
            for (const char *w : TypeWords)
                more = more || isWord(w);
            if (!more)
                break;
            take(n);
        }
        if (kind() == TokenKind::Open) {
            take(n);
            while (kind() != TokenKind::Close) {
                // The End token is refused here too, so an unclosed size cannot keep the loop
                // running. A Name is let through for sizes such as varchar(max).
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
        // A Group has exactly three parts: the opening bracket, one child and the closing bracket.
        // Code that looks inside takes child(1) and depends on this shape, also where an empty or
        // single-item list would seem to need less.
        take(*n);
        if (isWord("SELECT") || isWord("TABLE"))
            add(*n, queryExpression());
        else
            add(*n, list());
        close(*n);
        return n;
    }

    // Expressions parted by commas, up to ")".
    std::unique_ptr<Node> list()
    {
        auto n = make(NodeKind::Sequence);
        if (kind() == TokenKind::Close)
            refuseValueMissing();
        for (;;) {
            // In ((SELECT ...) UNION ...) the group sees a bracket rather than SELECT and comes
            // here, so the query is first read as an ordinary expression. What is returned is then
            // a Compound instead of a Sequence, and isSubquery recognizes it like any other union.
            auto x = expression();
            // ((SELECT ...) UNION SELECT ...): the bracket was the union's first query.
            if (n->parts.empty() && isWord("UNION") && x->kind == NodeKind::Group && isSubquery(*x->child(1)))
                return unionAfter(std::move(x));
            add(*n, std::move(x));
            if (kind() != TokenKind::Comma)
                return n;
            take(*n);
        }
    }

    void close(Node &n)
    {
        if (kind() == TokenKind::End)
            refuseExpression(QStringLiteral("表达式中的括号不成对: 缺少“)”"));
        if (kind() != TokenKind::Close)
            refuseOperatorMissing();
        take(n);
    }

    std::unique_ptr<Node> quantified()
    {
        // Callers have already seen both the word and the bracket after it, so neither is tested
        // again. EXISTS shares the node kind with ANY, ALL and SOME.
        auto n = make(NodeKind::Quantified);
        take(*n);
        add(*n, group());
        return n;
    }

    std::unique_ptr<Node> primary()
    {
        // The order matters: EXISTS (, CAST ( and CASE ( look just like calls and have to be
        // picked out before isCall. EXISTS, ANY, ALL, SOME and CAST without a bracket fall through
        // and are read as plain names.
        if (kind() == TokenKind::Open)
            return group();
        if (kind() == TokenKind::Name) {
            if (isWord("CASE"))
                return caseExpression();
            if ((isWord("EXISTS") || isWord("ANY") || isWord("ALL") || isWord("SOME")) && kind(1) == TokenKind::Open)
                return quantified();
            if (isWord("CAST") && kind(1) == TokenKind::Open)
                return castCall();
        }
        if (isCall())
            return call();
        switch (kind()) {
        case TokenKind::Name:
        case TokenKind::QuotedName:
        case TokenKind::String:
        case TokenKind::Number:
        case TokenKind::Reference:
        case TokenKind::Parameter:
            return leaf();
        default:
            refuseValueMissing();
        }
    }

    std::unique_ptr<Node> call()
    {
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Call);
        // First the function's name, then its bracket. f(a, b) ends up with six parts, the comma
        // and both brackets among them; f() has three.
        take(*n);
        take(*n);
        if (kind() == TokenKind::Close) {
            take(*n);
            return n;
        }
        for (;;) {
            add(*n, argument());
            if (kind() == TokenKind::Comma) {
                take(*n);
                continue;
            }
            close(*n);
            return n;
        }
    }

    // A call's argument: an expression, "*" (COUNT(*)) or DISTINCT and an
    // expression (a total of distinct values).
    std::unique_ptr<Node> argument()
    {
        // Each argument gets a Sequence of its own, even a lone expression, so DISTINCT has a
        // place beside it. "*" counts only right before the closing bracket; in f(*, a) it is
        // refused as a missing value.
        auto n = make(NodeKind::Sequence);
        if (isOperator("*") && (kind(1) == TokenKind::Close)) {
            add(*n, leaf());
            return n;
        }
        if (isWord("DISTINCT"))
            take(*n);
        add(*n, expression());
        return n;
    }

    std::unique_ptr<Node> castCall()
    {
        ExprDepth::Step deeper(m_depth);
        // Same kind as the :: form but shaped differently: here the first part is the CAST token
        // and the value comes third, there the value comes first.
        auto n = make(NodeKind::Cast);
        take(*n);
        take(*n);
        // AS is no operator at any level, so the expression ends in front of it by itself.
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
        // In CASE x WHEN ... the value compared comes first; in CASE WHEN ... there is none. The
        // second test then makes sure of at least one WHEN before the loop.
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

    // query [UNION [ALL] query ...]; a query in brackets stands for one.
    std::unique_ptr<Node> queryExpression()
    {
        auto first = queryTerm();
        // A lone query is returned unwrapped, so a Compound has at least two.
        if (!isWord("UNION"))
            return first;
        return unionAfter(std::move(first));
    }

    std::unique_ptr<Node> unionAfter(std::unique_ptr<Node> first)
    {
        auto n = make(NodeKind::Compound);
        // All the queries of one union lie side by side in a flat node, with UNION and ALL as
        // tokens between them. An ORDER BY after the last one is read by queryTerm into that
        // query's node, not into the Compound.
        add(*n, std::move(first));
        while (isWord("UNION")) {
            take(*n);
            if (isWord("ALL"))
                take(*n);
            add(*n, queryTerm());
        }
        return n;
    }

    std::unique_ptr<Node> queryTerm()
    {
        if (kind() == TokenKind::Open) {
            ExprDepth::Step deeper(m_depth);
            auto n = make(NodeKind::Group);
            // A bracketed query keeps its brackets as a Group inside the union, which preserves
            // how the user grouped the queries.
            take(*n);
            add(*n, queryExpression());
            close(*n);
            return n;
        }
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Query);
        if (isWord("TABLE")) {
            // TABLE v gives a Query node holding just the word and a Relation, without select
            // items, so code walking Query nodes cannot count on a SELECT.
            take(*n);
            add(*n, relationName());
            return n;
        }
        expectWord(*n, "SELECT", "子查询");
        if (isWord("DISTINCT") || isWord("ALL"))
            take(*n);
        for (;;) {
            add(*n, selectItem());
            if (kind() != TokenKind::Comma)
                break;
            take(*n);
        }
        // The clauses are tried once each, in this order. One out of place, such as GROUP BY after
        // HAVING, is not taken and is refused by whoever closes the bracket.
        if (isWord("FROM")) {
            take(*n);
            fromList(*n);
        }
        if (isWord("WHERE")) {
            take(*n);
            add(*n, expression());
        }
        if (isWord("GROUP")) {
            take(*n);
            expectWord(*n, "BY", "GROUP");
            expressions(*n, false);
        }
        if (isWord("HAVING")) {
            take(*n);
            add(*n, expression());
        }
        if (isWord("ORDER")) {
            take(*n);
            expectWord(*n, "BY", "ORDER");
            expressions(*n, true);
        }
        return n;
    }

    // GROUP BY's and ORDER BY's expressions, ORDER BY's each with ASC or DESC.
    void expressions(Node &n, bool ordered)
    {
        for (;;) {
            add(n, expression());
            if (ordered && (isWord("ASC") || isWord("DESC")))
                take(n);
            if (kind() != TokenKind::Comma)
                return;
            take(n);
        }
    }

    std::unique_ptr<Node> selectItem()
    {
        // Both star forms have to be tested before expression(): there a "*" would be refused as a
        // missing value, and the point in v.* as a selected field.
        if (isOperator("*")) {
            auto n = make(NodeKind::AllColumns);
            take(*n);
            return n;
        }
        if (kind() == TokenKind::Name && isOperator(".", 1) && isOperator("*", 2)) {
            auto n = make(NodeKind::AllColumns);
            take(*n);
            take(*n);
            take(*n);
            return n;
        }
        auto x = expression();
        // Without AS, a following name counts as an alias only if it is no engine keyword; this
        // keeps the FROM after the last item from being taken for one. An item without an alias is
        // returned bare, not as an Item node.
        if (!isWord("AS") && !(kind() == TokenKind::Name && !isEngineKeyword(tok().value)))
            return x;
        auto n = make(NodeKind::Item);
        add(*n, std::move(x));
        alias(*n);
        return n;
    }

    // [AS] alias: a plain name that is no word of either engine.
    void alias(Node &n)
    {
        if (isWord("AS"))
            take(n);
        // A Name token can hold a whole qualified name, so a point in it is refused here.
        if (kind() != TokenKind::Name || tok().value.contains(u'.') || isEngineKeyword(tok().value))
            refuseAlias(kind() == TokenKind::End ? QString() : written());
        take(n);
    }
    bool aliasFollows() const
    {
        // AS alone is enough: alias() then refuses whatever follows it that is not a usable name.
        // Without AS, words such as JOIN and WHERE are left for the clauses they begin.
        return isWord("AS") || (kind() == TokenKind::Name && !isEngineKeyword(tok().value));
    }

    // Relations parted by commas, each with its joins.
    void fromList(Node &n)
    {
        for (;;) {
            add(n, joined());
            if (kind() != TokenKind::Comma)
                return;
            take(n);
        }
    }

    bool joinFollows() const
    {
        // k is how many words stand before JOIN: 0 for JOIN alone, 1 for LEFT JOIN, 2 for LEFT
        // OUTER JOIN. Nothing is taken, so a LEFT with no JOIN after it stays where it is.
        size_t k = 0;
        if (isWord("NATURAL"))
            return true; // refused below
        if (isWord("INNER") || isWord("CROSS")) {
            k = 1;
        } else if (isWord("LEFT") || isWord("RIGHT") || isWord("FULL")) {
            k = isWord("OUTER", 1) ? 2 : 1;
        }
        return isWord("JOIN", k);
    }

    std::unique_ptr<Node> joined() { return joinsAfter(relation()); }

    // The joins after `left`. A join whose relation is joined on before its
    // own ON (a LEFT JOIN b JOIN c ON x ON y) holds that join.
    std::unique_ptr<Node> joinsAfter(std::unique_ptr<Node> left)
    {
        if (!joinFollows())
            return left;
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Join);
        add(*n, std::move(left));
        // Joins that each have their ON in place stay in one node: a JOIN b ON x JOIN c ON y is a,
        // b, x, c and y with their words between them.
        while (joinFollows()) {
            if (isWord("NATURAL"))
                refuseExpression(QStringLiteral("表达式中的 NATURAL JOIN 不可用,请写明联接条件 ON"));
            const bool cross = isWord("CROSS");
            // Takes INNER, LEFT, OUTER and the like. It ends because joinFollows has just found
            // the JOIN at most two words ahead.
            while (!isWord("JOIN"))
                take(*n);
            take(*n);
            auto right = relation();
            // In a LEFT JOIN b JOIN c ON x ON y, b is followed by a join instead of its ON, so b
            // JOIN c ON x is read first as the right side, and ON y is then left for the LEFT
            // JOIN. A CROSS JOIN has no ON to wait for, so a join after it continues the outer
            // chain.
            if (!cross && joinFollows())
                right = joinsAfter(std::move(right));
            add(*n, std::move(right));
            if (cross)
                continue;
            if (isWord("ON")) {
                take(*n);
                add(*n, expression());
            } else if (isWord("USING") && kind(1) == TokenKind::Open) {
                take(*n);
                add(*n, usingList());
            } else {
                refuseExpression(QStringLiteral("表达式中的 JOIN 缺少 ON"));
            }
        }
        return n;
    }

    // USING ( column, ... ): plain names.
    std::unique_ptr<Node> usingList()
    {
        ExprDepth::Step deeper(m_depth);
        auto n = make(NodeKind::Group);
        take(*n);
        // The same shape as group(), a Sequence between brackets, but it holds bare names only. An
        // empty list is refused, since a name is required before the first comma test.
        auto names = make(NodeKind::Sequence);
        for (;;) {
            if (kind() != TokenKind::Name || tok().value.contains(u'.'))
                refuseValueMissing();
            add(*names, leaf());
            if (kind() != TokenKind::Comma)
                break;
            take(*names);
        }
        add(*n, std::move(names));
        close(*n);
        return n;
    }

    // A view by name, [ONLY] name [[AS] alias].
    std::unique_ptr<Node> relationName()
    {
        auto n = make(NodeKind::Relation);
        if (isWord("ONLY"))
            take(*n);
        // Any name passes here, quoted or not; checkNames finds out whether it is one of the
        // report's views.
        if (kind() != TokenKind::Name && kind() != TokenKind::QuotedName)
            refuseExpression(QStringLiteral("表达式中的“%1”不是报表的数据视图,子查询只能读报表的数据视图")
                                 .arg(kind() == TokenKind::End ? QString() : written()));
        take(*n);
        return n;
    }

    std::unique_ptr<Node> relation()
    {
        ExprDepth::Step deeper(m_depth);
        if (kind() != TokenKind::Open) {
            auto n = relationName();
            if (aliasFollows())
                alias(*n);
            return n;
        }
        auto n = make(NodeKind::Relation);
        // startsQuery looks from the token after the bracket. This tells a subquery, which may
        // have an alias, from a bracketed join, as both begin with "(".
        if (startsQuery(1)) {
            add(*n, group());
            if (aliasFollows())
                alias(*n);
            return n;
        }
        // ( relations joined ), as the statement's own FROM nests them.
        auto inner = make(NodeKind::Group);
        take(*inner);
        auto joins = make(NodeKind::Sequence);
        add(*joins, joined());
        add(*inner, std::move(joins));
        close(*inner);
        // No alias is read after a bracketed join, so one written there is left over and refused.
        add(*n, std::move(inner));
        return n;
    }

    const QString &m_text;
    const std::vector<Token> &m_tokens;
    // The next token to read. Only take() moves it, and only forward.
    size_t m_at = 0;
    // Belongs to the caller and goes on counting across texts, so a field's expression starts at
    // the depth where the field is named.
    ExprDepth &m_depth;
};

} // namespace

bool isSubquery(const Node &node)
{
    // A bracketed query is a Group and does not count by itself; callers with a Group ask about
    // its child(1).
    return node.kind == NodeKind::Query || node.kind == NodeKind::Compound;
}

bool isSubquery(const ExprTree &, const Node &node)
{
    return isSubquery(node);
}

ExprTree::ExprTree(const QString &text, ExprDepth &depth, Reading reading)
    : m_text(text)
    , m_tokens(SqlLexer::read(text))
{
    // The parser gets the members, not the constructor's argument, and lives only for this
    // statement. If the text is refused, no tree comes into being.
    m_root = Parser(m_text, m_tokens, depth).run(reading);
}

namespace {

int edgeToken(const Node &node, bool last)
{
    const Node *n = &node;
    // Follows the first or last child down until a token is found: for the chain a + b that is
    // token 0 or token 2. A node without parts, such as the root of an empty expression, gives -1,
    // which callers must not use as an index.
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
