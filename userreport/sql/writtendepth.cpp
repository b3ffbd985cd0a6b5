/*
 * Measures how deeply a piece of written SQL nests and refuses it when it goes beyond the limit.
 * Scanner cuts the string into pieces with one piece of look-ahead, and DepthCounter reads them by
 * recursive descent, building no tree and passing back only the number of levels. Parentheses,
 * calls, CASE, prefix operators and binary operators each add one level to their deepest part.
 * Going over the limit throws TooDeep, which writtenDepth turns into a number one above the limit.
 * The scanner moves only forward, so a counter serves for one count.
 */
#include "userreport/sql/writtendepth.h"

#include "userreport/sql/sqllexer.h"

#include <algorithm>

namespace userreport {

// Named apart: the files of the library are compiled together.
namespace writtendepth {

// Thrown by checked and Nest to leave the whole recursion at once; caught in writtenDepth.
struct TooDeep
{
};

// Operand covers quoted texts, quoted names and parameter markers. Word covers bare names,
// keywords and numbers alike, and Comma also stands for ";".
enum class Kind { Operand, Word, Operator, Open, Close, Comma, End };

struct Piece
{
    Kind kind = Kind::End;
    QString text; // words in capitals, operators as written
};

bool isNameCharacter(QChar c)
{
    // The point is included so that dbo.f and 1.5 are one piece each; surrogates keep characters
    // outside the basic plane within their word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'@' || c == u'#' || c == u'.' || c.isMark()
        || c.isSurrogate();
}

// The written SQL piece by piece: what the translator writes has its texts in
// '...', its quoted names in "...", and no comments.
class Scanner
{
public:
    explicit Scanner(const QString &sql)
        : m_sql(sql)
    {
        advance();
    }
    const Piece &peek() const { return m_piece; }
    // The place just after the piece at hand, not its start. A look-ahead leaves it unchanged.
    qsizetype at() const { return m_at; }
    const Piece &lookAhead()
    {
        // Reads one piece further, then puts the current piece and place back, so peek and at
        // answer as before. Asking twice reads only once.
        if (!m_hasNext) {
            const qsizetype at = m_at;
            const Piece piece = m_piece;
            advance();
            m_next = m_piece;
            m_nextAt = m_at;
            m_at = at;
            m_piece = piece;
            m_hasNext = true;
        }
        return m_next;
    }
    void take()
    {
        if (m_hasNext) {
            m_piece = m_next;
            m_at = m_nextAt;
            m_hasNext = false;
            return;
        }
        advance();
    }

private:
    void quoted(QChar quote)
    {
        ++m_at;
        while (m_at < m_sql.size()) {
            if (m_sql[m_at] == quote) {
                // A doubled quote is part of the text: 'it''s' is one piece. A quote that is never
                // closed runs to the end of the SQL.
                if (m_at + 1 < m_sql.size() && m_sql[m_at + 1] == quote) {
                    m_at += 2;
                    continue;
                }
                ++m_at;
                return;
            }
            ++m_at;
        }
    }
    void advance()
    {
        while (m_at < m_sql.size() && m_sql[m_at].isSpace())
            ++m_at;
        // The default piece is End, so reading past the end gives End again and again.
        m_piece = {};
        if (m_at >= m_sql.size())
            return;
        const QChar c = m_sql[m_at];
        if (c == u'\'' || c == u'"') {
            quoted(c);
            m_piece.kind = Kind::Operand;
            return;
        }
        if (c == u'(' || c == u')' || c == u',' || c == u';') {
            ++m_at;
            m_piece.kind = c == u'(' ? Kind::Open : c == u')' ? Kind::Close : Kind::Comma;
            // The character after ":" is tested so that the cast "::" is left for the operators
            // below.
            return;
        }
        // A parameter marker, ":name" or "?".
        if ((c == u':' && m_at + 1 < m_sql.size() && isNameCharacter(m_sql[m_at + 1]) && m_sql[m_at + 1] != u'.')
            || c == u'?') {
            ++m_at;
            while (m_at < m_sql.size() && isNameCharacter(m_sql[m_at]))
                ++m_at;
            m_piece.kind = Kind::Operand;
            return;
        }
        if (isNameCharacter(c)) {
            const qsizetype start = m_at;
            while (m_at < m_sql.size() && isNameCharacter(m_sql[m_at]))
                ++m_at;
            m_piece.kind = Kind::Word;
            // Capitals let keywords match in any letter case. A quoted "end" became an Operand
            // above and so cannot be mistaken for CASE's END.
            m_piece.text = m_sql.mid(start, m_at - start).toUpper();
            return;
        }
        static const char *const twoCharacters[] = { "||", "<=", ">=", "<>", "!=", "==", "::", "<<", ">>" };
        m_piece.kind = Kind::Operator;
        // Pairs are tried before single characters, or "<=" would be read as two operators and
        // count an extra level.
        for (const char *op : twoCharacters) {
            if (QStringView(m_sql).mid(m_at, 2) == QLatin1String(op)) {
                m_piece.text = QLatin1String(op);
                m_at += 2;
                return;
            }
        }
        m_piece.text = QString(c);
        ++m_at;
    }

    const QString &m_sql;
    qsizetype m_at = 0;
    Piece m_piece;
    bool m_hasNext = false;
    Piece m_next;
    qsizetype m_nextAt = 0;
};

bool isWord(const Piece &p, const char *word)
{
    return p.kind == Kind::Word && p.text == QLatin1String(word);
}

bool isWordOf(const Piece &p, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(), [&p](const char *w) { return isWord(p, w); });
}

// Precedence climbing, as SQLite nests: each binary operator one level above
// the deeper of its operands, a chain of them one level per link.
class DepthCounter
{
public:
    DepthCounter(const QString &sql, int most)
        : m_scanner(sql)
        , m_most(most)
    {
    }

    int whole()
    {
        return list(Kind::End);
    }

private:
    // Applied wherever a level is added, so a long chain stops as soon as it passes the limit
    // instead of being read to its end.
    int checked(int levels) const
    {
        if (levels > m_most)
            throw TooDeep {};
        return levels;
    }

    // Bounds the recursion on the way down. The levels from checked are known only on the way back
    // up, so thousands of "(" would otherwise use up the stack before anything was compared.
    struct Nest
    {
        explicit Nest(DepthCounter &c)
            : counter(c)
        {
            if (++counter.m_nest > counter.m_most)
                throw TooDeep {};
        }
        ~Nest() { --counter.m_nest; }
        DepthCounter &counter;
    };

    // Items up to the `end` that closes them (a ")", CASE's END or the end of
    // the text), each as deep as the deepest.
    int list(Kind end, bool caseEnd = false)
    {
        int deepest = 0;
        for (;;) {
            const Piece &p = m_scanner.peek();
            if (p.kind == Kind::End)
                return deepest;
            if (p.kind == Kind::Close) {
                if (end == Kind::Close)
                    m_scanner.take();
                // A stray ")" in the whole text ends nothing.
                if (end != Kind::End)
                    return deepest;
                m_scanner.take();
                continue;
            }
            if (caseEnd && isWord(p, "END")) {
                m_scanner.take();
                return deepest;
            }
            if (p.kind == Kind::Comma || isWordOf(p, { "WHEN", "THEN", "ELSE" })) {
                m_scanner.take();
                continue;
            }
            const qsizetype before = m_scanner.at();
            // Items take the maximum, not the sum: in f(a, b+c) they are 1 and 2 deep, so the list
            // gives 2. Operands side by side with no operator between them are read as separate
            // items too.
            deepest = std::max(deepest, expression(0));
            // An expression can take nothing, as at an END outside a CASE; taking a piece here
            // keeps the loop from standing still. The place also stays put after the very last
            // piece, where one more take does no harm.
            if (m_scanner.at() == before)
                m_scanner.take();
        }
    }

    // The precedence of the binary operator at hand, 0 for none; `words` are
    // the pieces it takes (NOT LIKE: two).
    int binary(int &words)
    {
        // The reference stays good across lookAhead, which restores the piece it points to.
        const Piece &p = m_scanner.peek();
        words = 1;
        if (p.kind == Kind::Word) {
            if (isWord(p, "OR"))
                return 1;
            if (isWord(p, "AND"))
                return 2;
            if (isWordOf(p, { "IS", "IN", "LIKE", "ILIKE", "GLOB", "BETWEEN", "ISNULL", "NOTNULL" }))
                return 4;
            // After an operand, NOT is an operator only together with the word that follows it;
            // otherwise it gives 0 and ends the expression.
            if (isWord(p, "NOT") && isWordOf(m_scanner.lookAhead(), { "IN", "LIKE", "ILIKE", "GLOB", "BETWEEN" })) {
                words = 2;
                return 4;
            }
            if (isWord(p, "ESCAPE"))
                return 6;
            if (isWord(p, "COLLATE"))
                return 11;
            return 0;
        }
        if (p.kind != Kind::Operator)
            return 0;
        const QString &o = p.text;
        if (o == QLatin1String("=") || o == QLatin1String("==") || o == QLatin1String("<>") || o == QLatin1String("!=")
            || o == QLatin1String("~"))
            return 4;
        if (o == QLatin1String("<") || o == QLatin1String(">") || o == QLatin1String("<=") || o == QLatin1String(">="))
            return 5;
        if (o == QLatin1String("&") || o == QLatin1String("|") || o == QLatin1String("<<") || o == QLatin1String(">>"))
            return 7;
        if (o == QLatin1String("*") || o == QLatin1String("/") || o == QLatin1String("%") || o == QLatin1String("^"))
            return 9;
        if (o == QLatin1String("||"))
            return 10;
        if (o == QLatin1String("::"))
            return 12;
        // All remaining operators, "+" and "-" among them, bind between the bit operators and "*".
        return 8;
    }

    // Reads operators that bind at least as tightly as `least` and leaves looser ones to the
    // caller. In 1+2*3 the right side of "+" is read with 9, takes 2*3 as 2 levels, and the whole
    // gives 3.
    int expression(int least)
    {
        int depth = unary();
        for (;;) {
            int words = 1;
            const int precedence = binary(words);
            if (precedence == 0 || precedence < least)
                return depth;
            // Asked before the operator is taken, as peek shows the next piece afterwards.
            const bool postfix = isWordOf(m_scanner.peek(), { "ISNULL", "NOTNULL" });
            for (int k = 0; k < words; ++k)
                m_scanner.take();
            // One above the operator's own precedence, so equal operators group to the left: a-b-c
            // is read as (a-b)-c and grows in this loop, one level per link, without deeper
            // recursion.
            const int right = postfix ? 0 : expression(precedence + 1);
            depth = checked(std::max(depth, right) + 1);
        }
    }

    int unary()
    {
        Nest nest(*this);
        const Piece &p = m_scanner.peek();
        if (p.kind == Kind::Operator
            && (p.text == QLatin1String("-") || p.text == QLatin1String("+") || p.text == QLatin1String("~"))) {
            m_scanner.take();
            return checked(unary() + 1);
        }
        if (isWord(p, "NOT")) {
            m_scanner.take();
            // Reading from 3 takes in comparisons but stops before AND and OR: NOT a = b AND c
            // negates only a = b.
            return checked(expression(3) + 1);
        }
        if (isWord(p, "EXISTS")) {
            m_scanner.take();
            return checked(unary() + 1);
        }
        return primary();
    }

    int primary()
    {
        const Piece p = m_scanner.peek();
        switch (p.kind) {
        case Kind::Open:
            m_scanner.take();
            // Parentheses count as a level of their own: (1) is 2 deep.
            return checked(list(Kind::Close) + 1);
        case Kind::Operand:
        case Kind::Word:
            if (isWord(p, "CASE")) {
                m_scanner.take();
                return checked(list(Kind::Close, true) + 1);
            }
            // The word is left in place for binary to take; the missing operand counts 0.
            if (p.kind == Kind::Word && binaryWord(p))
                return 0;
            m_scanner.take();
            // A name with "(" behind it is a call, one level above its deepest argument; f() gives
            // 1, the same as a plain operand.
            if (m_scanner.peek().kind == Kind::Open) {
                m_scanner.take();
                return checked(list(Kind::Close) + 1);
            }
            return 1;
        default:
            return 0;
        }
    }

    // A word that joins two operands, or ends a CASE item: no operand itself.
    static bool binaryWord(const Piece &p)
    {
        // The CASE words are listed so that an operator lacking its right side does not swallow
        // the THEN or END that list waits for.
        return isWordOf(p, { "OR", "AND", "IS", "IN", "LIKE", "ILIKE", "GLOB", "BETWEEN", "ESCAPE", "COLLATE", "ISNULL",
            "NOTNULL", "WHEN", "THEN", "ELSE", "END" });
    }

    Scanner m_scanner;
    int m_most;
    int m_nest = 0;
};

} // namespace writtendepth

int writtenDepth(const QString &sql, int most)
{
    try {
        return writtendepth::DepthCounter(sql, most).whole();
    } catch (const writtendepth::TooDeep &) {
        // Says only that the limit was passed; the real depth is not known, since counting stopped
        // there.
        return most + 1;
    }
}

void checkWrittenDepth(const QString &sql)
{
    // The count never exceeds its own limit by more than one, so this comparison needs a default
    // limit no lower than MostWrittenDepth.
    if (writtenDepth(sql) > MostWrittenDepth)
        refuseExpression(QStringLiteral("报表语句写出的 SQL 嵌套太深,最多%1层").arg(MostWrittenDepth));
}

} // namespace userreport
