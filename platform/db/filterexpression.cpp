/*
 * Turns filter text into a tree of nodes and tests rows against that tree.
 * FilterExpression::compile hands the text to a Parser, which cuts it into tokens and then
 * descends through or, and, not and comparisons, looking up fields and converting literals as it
 * goes. The finished tree holds field pointers and ready-made values, so matches only walks it
 * with evaluate, reading each value from the row at the field's Index(). Errors in the text
 * therefore surface while compiling, and a tree is usable only as long as the fields it points to.
 */
#include "platform/db/filterexpression.h"

#include <QRegularExpression>

namespace platform {

// One node of the compiled tree; kind decides which other members count. Or and And use left and
// right, Not uses left alone, and the other kinds are leaves.
struct FilterExpression::Node
{
    enum Kind { Or, And, Not, Compare, IsNull, In, Like, Const };
    enum Op { Eq, Ne, Lt, Le, Gt, Ge };
    Kind kind = Const;
    Op op = Eq;
    // Holds the not of `is not null`, `not in` and `not like`, and is also set for `<> null`; a
    // leading `not` gets a Not node instead.
    bool negate = false;
    bool constValue = false;
    std::unique_ptr<Node> left, right;
    // Comparisons: a field on the left, a field or a literal on the right.
    const Field *field = nullptr;
    const Field *otherField = nullptr;
    QVariant literal;
    QVector<QVariant> list;
    bool prefix = false;
    bool caseInsensitive = false;
    QRegularExpression pattern;
};

namespace {

struct Token
{
    enum Type { End, Name, Text, Number, Op, LParen, RParen, Comma };
    Type type = End;
    QString text;
    int pos = 0;
};

// Recursive-descent parser for one filter text. or binds loosest, then and, then not, so `A = 1 or
// B = 2 and C = 3` groups as `A = 1 or (B = 2 and C = 3)`. m_pos only moves forward, so an object
// serves one parse() call.
class Parser
{
public:
    Parser(const QString &text, const DataSet &ds, TFilterOptions options)
        : m_text(text)
        , m_ds(ds)
        , m_options(options)
    {
        tokenize();
    }
    // Refuses a temporary dataset, because m_ds is a reference and would be left dangling.
    Parser(const QString &, DataSet &&, TFilterOptions) = delete;

    std::unique_ptr<FilterExpression::Node> parse()
    {
        auto node = parseOr();
        // parseOr stops at the first token it cannot use; without this check `Qty = 1 )` would
        // pass as `Qty = 1`.
        if (peek().type != Token::End)
            fail(QStringLiteral("unexpected '%1'").arg(peek().text));
        return node;
    }

private:
    using Node = FilterExpression::Node;

    [[noreturn]] void fail(const QString &what) const
    {
        throw EDatabaseError(
            QStringLiteral("Filter expression incorrectly formatted: %1 in \"%2\"").arg(what, m_text));
    }

    void tokenize()
    {
        int i = 0;
        const int n = m_text.size();
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == QLatin1Char('\'')) {
                QString s;
                ++i;
                for (;;) {
                    if (i >= n)
                        fail(QStringLiteral("unterminated text"));
                    if (m_text.at(i) == QLatin1Char('\'')) {
                        // Looks one character ahead to tell a doubled quote from the closing one:
                        // in 'it''s' the pair adds one quote and skips two characters, and the
                        // last quote ends the text.
                        if (i + 1 < n && m_text.at(i + 1) == QLatin1Char('\'')) {
                            s += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    s += m_text.at(i++);
                }
                t.type = Token::Text;
                t.text = s;
            } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
                const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
                const int end = m_text.indexOf(close, i + 1);
                if (end < 0)
                    fail(QStringLiteral("unterminated name"));
                t.type = Token::Name;
                t.text = m_text.mid(i + 1, end - i - 1);
                i = end + 1;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && m_text.at(i + 1).isDigit())
                || (c == QLatin1Char('-') && i + 1 < n && m_text.at(i + 1).isDigit() && lastIsOperator())) {
                int j = i + 1;
                // Takes any run of digits and dots, so 1.2.3 becomes one token that parseOperand
                // later refuses as a bad number.
                while (j < n && (m_text.at(j).isDigit() || m_text.at(j) == QLatin1Char('.')))
                    ++j;
                t.type = Token::Number;
                t.text = m_text.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                int j = i + 1;
                while (j < n && (m_text.at(j).isLetterOrNumber() || m_text.at(j) == QLatin1Char('_')))
                    ++j;
                t.type = Token::Name;
                t.text = m_text.mid(i, j - i);
                i = j;
            } else if (c == QLatin1Char('(')) {
                t.type = Token::LParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char(')')) {
                t.type = Token::RParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char(',')) {
                t.type = Token::Comma;
                t.text = c;
                ++i;
            } else {
                // Two-character operators come first; with `<` ahead of `<=`, the text `<=` would
                // split into `<` and `=`.
                static const char *const ops[] = { "<>", "<=", ">=", "!=", "=", "<", ">" };
                bool found = false;
                for (const char *op : ops) {
                    const QLatin1String o(op);
                    if (m_text.mid(i, o.size()) == o) {
                        t.type = Token::Op;
                        t.text = o;
                        i += o.size();
                        found = true;
                        break;
                    }
                }
                if (!found)
                    fail(QStringLiteral("unexpected '%1'").arg(c));
            }
            m_tokens.push_back(t);
        }
        // Gives peek() a token to find at the end of the text. Where take() can consume End, the
        // caller fails at once, so m_pos is never read past the list.
        m_tokens.push_back(Token { Token::End, QStringLiteral("end"), n });
    }

    // Decides whether a minus begins a number. At the start or after an operator, '(' or ',' it
    // does, as in `Qty > -5`; in `Qty -5` it does not, and tokenize refuses the minus as
    // unexpected.
    bool lastIsOperator() const
    {
        return m_tokens.isEmpty() || m_tokens.last().type == Token::Op
            || m_tokens.last().type == Token::LParen || m_tokens.last().type == Token::Comma;
    }

    const Token &peek() const { return m_tokens.at(m_pos); }
    Token take() { return m_tokens.at(m_pos++); }
    bool isWord(const Token &t, const char *word) const
    {
        return t.type == Token::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool acceptWord(const char *word)
    {
        if (isWord(peek(), word)) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto node = parseAnd();
        while (acceptWord("or"))
            node = binary(Node::Or, std::move(node), parseAnd());
        return node;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto node = parseNot();
        while (acceptWord("and"))
            node = binary(Node::And, std::move(node), parseNot());
        return node;
    }

    // Calls itself for the operand, so `not not A = 1` parses, and stops short of and: `not A = 1
    // and B = 2` means `(not A = 1) and B = 2`.
    std::unique_ptr<Node> parseNot()
    {
        if (acceptWord("not")) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            n->left = parseNot();
            return n;
        }
        // Parentheses group whole conditions, not operands: `(Qty) = 2` fails, since a comparison
        // is expected inside them.
        if (peek().type == Token::LParen) {
            take();
            auto n = parseOr();
            if (take().type != Token::RParen)
                fail(QStringLiteral("')' expected"));
            return n;
        }
        return parseComparison();
    }

    // An operand: a field or a literal.
    struct Operand
    {
        const Field *field = nullptr;
        QVariant literal;
        bool isNull = false;
        bool isText = false;
    };

    Operand parseOperand()
    {
        Token t = take();
        Operand o;
        switch (t.type) {
        case Token::Text:
            o.literal = t.text;
            o.isText = true;
            return o;
        case Token::Number: {
            bool ok = false;
            const double d = t.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(t.text));
            o.literal = t.text.contains(QLatin1Char('.')) ? QVariant(d) : QVariant(t.text.toLongLong());
            return o;
        }
        case Token::Name:
            if (isWord(t, "null")) {
                o.isNull = true;
                return o;
            }
            if (isWord(t, "true") || isWord(t, "false")) {
                // A field that happens to be named true or false wins over the constant.
                if (!m_ds.FindField(t.text)) {
                    o.literal = isWord(t, "true");
                    return o;
                }
            }
            o.field = m_ds.FindField(t.text);
            if (!o.field)
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(t.text));
            return o;
        default:
            fail(QStringLiteral("unexpected '%1'").arg(t.text));
        }
    }

    // Mirrors an operator for swapped sides, so `5 < Qty` becomes `Qty > 5`. Eq and Ne read the
    // same both ways and come back unchanged.
    static Node::Op reverse(Node::Op op)
    {
        switch (op) {
        case Node::Lt:
            return Node::Gt;
        case Node::Le:
            return Node::Ge;
        case Node::Gt:
            return Node::Lt;
        case Node::Ge:
            return Node::Le;
        default:
            return op;
        }
    }

    // Fits a literal to the field it is compared with. String and memo fields take its text, so
    // `Code = 12` looks for "12"; other types go through convert here, once, so that evaluate need
    // not do it for each row.
    QVariant bindLiteral(const Field *field, const QVariant &literal)
    {
        if (field->DataType() == ftString || field->DataType() == ftMemo)
            return literal.toString();
        return field->convert(literal);
    }

    std::unique_ptr<Node> parseComparison()
    {
        Operand lhs = parseOperand();
        auto n = std::make_unique<Node>();
        n->caseInsensitive = m_options.testFlag(foCaseInsensitive);

        if (acceptWord("is")) {
            n->kind = Node::IsNull;
            n->negate = acceptWord("not");
            if (!acceptWord("null"))
                fail(QStringLiteral("'null' expected"));
            if (!lhs.field)
                fail(QStringLiteral("field expected before 'is'"));
            n->field = lhs.field;
            return n;
        }
        // Taken before it is known what follows; only in and like accept it, and the check after
        // them rejects `Qty not = 1`.
        const bool negated = acceptWord("not");
        if (acceptWord("in")) {
            if (!lhs.field)
                fail(QStringLiteral("field expected before 'in'"));
            n->kind = Node::In;
            n->negate = negated;
            n->field = lhs.field;
            if (take().type != Token::LParen)
                fail(QStringLiteral("'(' expected"));
            // Reads an item, then a separator, so at least one item is needed: `in ()` fails
            // because ')' is no operand.
            for (;;) {
                Operand item = parseOperand();
                if (item.field)
                    fail(QStringLiteral("value expected in list"));
                n->list << (item.isNull ? QVariant() : bindLiteral(lhs.field, item.literal));
                const Token sep = take();
                if (sep.type == Token::RParen)
                    break;
                if (sep.type != Token::Comma)
                    fail(QStringLiteral("',' or ')' expected"));
            }
            return n;
        }
        if (acceptWord("like")) {
            Operand rhs = parseOperand();
            if (!lhs.field || !rhs.isText)
                fail(QStringLiteral("like needs a field and a text"));
            n->kind = Node::Like;
            n->negate = negated;
            n->field = lhs.field;
            QString rx;
            // Builds a regular expression one character at a time: '%tea_' gives `.*tea.`, and
            // other characters are escaped so that a '.' or '(' in the text matches only itself.
            for (QChar c : rhs.literal.toString()) {
                if (c == QLatin1Char('%'))
                    rx += QLatin1String(".*");
                else if (c == QLatin1Char('_'))
                    rx += QLatin1Char('.');
                else
                    rx += QRegularExpression::escape(QString(c));
            }
            // Anchoring makes the pattern cover the whole value, and the dot option lets % and _
            // match line breaks too.
            n->pattern = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                (n->caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                    : QRegularExpression::NoPatternOption)
                    | QRegularExpression::DotMatchesEverythingOption);
            return n;
        }
        if (negated)
            fail(QStringLiteral("'in' or 'like' expected after 'not'"));

        const Token opTok = take();
        if (opTok.type != Token::Op)
            fail(QStringLiteral("comparison expected, found '%1'").arg(opTok.text));
        // The closing else takes `>=` as the one operator left; a new entry in tokenize's ops
        // needs its own branch here, or it would act as Ge.
        Node::Op op = Node::Eq;
        if (opTok.text == QLatin1String("="))
            op = Node::Eq;
        else if (opTok.text == QLatin1String("<>") || opTok.text == QLatin1String("!="))
            op = Node::Ne;
        else if (opTok.text == QLatin1String("<"))
            op = Node::Lt;
        else if (opTok.text == QLatin1String("<="))
            op = Node::Le;
        else if (opTok.text == QLatin1String(">"))
            op = Node::Gt;
        else
            op = Node::Ge;
        Operand rhs = parseOperand();

        // Puts the field on the left, where evaluate expects it; `null = Qty` works too, as the
        // null moves to the right. With no field on either side, as in `1 = 1`, the next check
        // fails.
        if (!lhs.field) {
            std::swap(lhs, rhs);
            op = reverse(op);
        }
        if (!lhs.field)
            fail(QStringLiteral("a comparison needs a field"));
        n->field = lhs.field;
        // Becomes an IsNull node, because a Compare node is false for a null field and could never
        // find one.
        if (rhs.isNull) {
            if (op != Node::Eq && op != Node::Ne)
                fail(QStringLiteral("null can only be compared with = or <>"));
            n->kind = Node::IsNull;
            n->negate = op == Node::Ne;
            return n;
        }
        n->kind = Node::Compare;
        n->op = op;
        if (rhs.field) {
            n->otherField = rhs.field;
            return n;
        }
        QVariant lit = bindLiteral(lhs.field, rhs.literal);
        // Only a quoted text on a string or memo field can carry the prefix mark: `Code = 'A*'`
        // stores "A" with prefix set, while `Code < 'A*'` keeps the star as an ordinary character.
        if (rhs.isText && (op == Node::Eq || op == Node::Ne) && !m_options.testFlag(foNoPartialCompare)
            && (lhs.field->DataType() == ftString || lhs.field->DataType() == ftMemo)) {
            QString s = lit.toString();
            if (s.endsWith(QLatin1Char('*'))) {
                s.chop(1);
                n->prefix = true;
                lit = s;
            }
        }
        n->literal = lit;
        return n;
    }

    QString m_text;
    const DataSet &m_ds;
    TFilterOptions m_options;
    QVector<Token> m_tokens;
    int m_pos = 0;
};

// Tests one row against a node and, by recursion, the nodes below it. values must hold an entry at
// the Index() of each field the tree names.
bool evaluate(const FilterExpression::Node &n, const QVector<QVariant> &values)
{
    using Node = FilterExpression::Node;
    switch (n.kind) {
    case Node::Or:
        return evaluate(*n.left, values) || evaluate(*n.right, values);
    case Node::And:
        return evaluate(*n.left, values) && evaluate(*n.right, values);
    case Node::Not:
        return !evaluate(*n.left, values);
    case Node::Const:
        return n.constValue;
    case Node::IsNull: {
        const QVariant &v = values.at(n.field->Index());
        // `!=` applies negate as an exclusive or: a null value under `is not null` gives true !=
        // true, which is false.
        return (!v.isValid() || v.isNull()) != n.negate;
    }
    case Node::Like: {
        const QVariant &v = values.at(n.field->Index());
        // Returns before negate is applied, so a null value fails both `like` and `not like`; In
        // does the same.
        if (!v.isValid() || v.isNull())
            return false;
        return n.pattern.match(v.toString()).hasMatch() != n.negate;
    }
    case Node::In: {
        const QVariant &v = values.at(n.field->Index());
        if (!v.isValid() || v.isNull())
            return false;
        bool found = false;
        for (const QVariant &item : n.list) {
            // Null items are passed over, so `in ('A', null)` finds just the rows with 'A'.
            if (!item.isNull() && n.field->compareValues(v, item, n.caseInsensitive) == 0) {
                found = true;
                break;
            }
        }
        return found != n.negate;
    }
    case Node::Compare: {
        const QVariant &v = values.at(n.field->Index());
        if (!v.isValid() || v.isNull())
            return false;
        QVariant other = n.otherField ? values.at(n.otherField->Index()) : n.literal;
        if (n.otherField) {
            if (!other.isValid() || other.isNull())
                return false;
            // Brings the right-hand value to the left field's type, since the left field does the
            // comparing.
            other = n.field->convert(other);
        }
        int c;
        if (n.prefix) {
            const bool starts = v.toString().startsWith(
                other.toString(), n.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            // Mimics compareValues, with 0 for a match. The 1 does not mean greater, which is
            // enough because prefix is set only for Eq and Ne.
            c = starts ? 0 : 1;
        } else {
            c = n.field->compareValues(v, other, n.caseInsensitive);
        }
        switch (n.op) {
        case Node::Eq:
            return c == 0;
        case Node::Ne:
            return c != 0;
        case Node::Lt:
            return c < 0;
        case Node::Le:
            return c <= 0;
        case Node::Gt:
            return c > 0;
        case Node::Ge:
            return c >= 0;
        }
    }
    }
    return false;
}

} // namespace

// Both are defined here because destroying a unique_ptr<Node> needs the complete Node, which the
// header only declares.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::compile(
    const QString &text, const DataSet &dataSet, TFilterOptions options)
{
    // make_unique cannot reach the private constructor, hence the plain new.
    std::unique_ptr<FilterExpression> expr(new FilterExpression);
    // A blank filter becomes a Const node that is true, so every row matches and matches() still
    // has a root to evaluate.
    if (text.trimmed().isEmpty()) {
        expr->m_root = std::make_unique<Node>();
        expr->m_root->constValue = true;
        return expr;
    }
    Parser parser(text, dataSet, options);
    expr->m_root = parser.parse();
    return expr;
}

bool FilterExpression::matches(const QVector<QVariant> &values) const
{
    return evaluate(*m_root, values);
}

} // namespace platform
