/*
 * Splits the text of a report expression into tokens, turning the Chinese keywords into SQL words
 * and quoted texts into their plain contents. The reader walks the text with a single position:
 * skip blanks and comments, read one token, repeat until an End token closes the list. Each token
 * keeps its offsets, so trivia() can later rebuild the gap before it from the same text.
 * Constructs that cannot be passed on raise an exception through refuseExpression, which ends the
 * whole reading.
 */
#include "userreport/sql/sqllexer.h"

#include "platform/exception.h"
#include "userreport/sql/exprbounds.h"

namespace userreport {

namespace {

QString cutForMessage(const QString &text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

// Characters of a word: a name runs to the first character that cannot be
// part of one (a full-width blank, a quote, an operator).
bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

bool isNameStart(QChar c)
{
    // @ and # may start a name; $ may not, since it opens a quoted text, nor may an ASCII digit,
    // which starts a number.
    return isNameCharacter(c) && c != u'$' && !(c >= u'0' && c <= u'9');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

struct Keyword
{
    const char16_t *word;
    const char *sql;
};
// Compared with a whole word, so 非空值 is found as itself and never as 非 with a rest, whatever the
// order here.
const Keyword Keywords[] = {
    { u"是空值", " is null" },
    { u"非空值", " is not null " },
    { u"并且", " and " },
    { u"或者", " or " },
    { u"非", " not " },
    { u"类似", " like " },
};

class TokenReader
{
public:
    explicit TokenReader(const QString &text)
        : s(text)
        , n(text.size())
    {
    }

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        // The loop ends only because readToken either moves i forward or throws. Blanks and
        // comments at the end of the text belong to the End token.
        for (;;) {
            Token t;
            t.triviaStart = i;
            skipTrivia();
            t.start = i;
            if (i >= n) {
                t.kind = TokenKind::End;
                t.end = n;
                tokens.push_back(t);
                return tokens;
            }
            readToken(t);
            t.end = i;
            tokens.push_back(std::move(t));
        }
    }

private:
    // Past the end this gives a null character, which matches none of the characters looked for,
    // so look-ahead needs no bounds check of its own.
    QChar at(qsizetype k) const { return k < n ? s.at(k) : QChar(); }

    void skipTrivia()
    {
        while (i < n) {
            const QChar c = s.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == u'-' && at(i + 1) == u'-') {
                while (i < n && s.at(i) != u'\n' && s.at(i) != u'\r')
                    ++i;
            } else if (c == u'/' && at(i + 1) == u'*') {
                // Nested, as PostgreSQL reads them.
                const qsizetype open = i;
                int depth = 0;
                while (i < n) {
                    if (s.at(i) == u'/' && at(i + 1) == u'*') {
                        ++depth;
                        i += 2;
                    } else if (s.at(i) == u'*' && at(i + 1) == u'/') {
                        i += 2;
                        if (--depth == 0)
                            break;
                    } else {
                        ++i;
                    }
                }
                if (depth > 0)
                    refuseExpression(QStringLiteral("表达式中的注释“%1”没有结束").arg(cutForMessage(s.mid(open))));
            } else {
                return;
            }
        }
    }

    // A quoted text or name from the quote at i; `doubled` keeps a doubled
    // quote inside. Returns false when the text ends first.
    bool quoted(QChar quote, QString &value, bool backslashes)
    {
        // On success i stands behind the closing quote and value holds the content without its
        // quotes. 'it''s' yields it's, the doubled quote counting as one character of the text.
        ++i;
        while (i < n) {
            const QChar c = s.at(i);
            if (backslashes && c == u'\\') {
                if (i + 1 >= n)
                    return false;
                value += escaped();
                continue;
            }
            if (c == quote) {
                if (at(i + 1) == quote) {
                    value += quote;
                    i += 2;
                    continue;
                }
                ++i;
                return true;
            }
            value += c;
            ++i;
        }
        return false;
    }

    // One backslash escape of an E'...' text at i, as PostgreSQL decodes it.
    QString escaped()
    {
        const QChar c = s.at(i + 1);
        i += 2;
        // Reads up to `most` digits and returns value and count, so the caller can tell a missing
        // number from zero. Anything but a hex digit counts as 99, above every base used. Eight
        // hex digits are the longest case and just fit 32 bits.
        auto digits = [this](int most, int base) {
            uint v = 0;
            int k = 0;
            while (k < most && i < n) {
                const char16_t ch = s.at(i).toLower().unicode();
                const int d = ch >= u'0' && ch <= u'9' ? ch - u'0' : ch >= u'a' && ch <= u'f' ? ch - u'a' + 10 : 99;
                if (d >= base)
                    break;
                v = v * uint(base) + uint(d);
                ++i;
                ++k;
            }
            return std::pair<uint, int>(v, k);
        };
        switch (c.unicode()) {
        case 'b':
            return QStringLiteral("\b");
        case 'f':
            return QStringLiteral("\f");
        case 'n':
            return QStringLiteral("\n");
        case 'r':
            return QStringLiteral("\r");
        case 't':
            return QStringLiteral("\t");
        case 'x': {
            const auto [v, k] = digits(2, 16);
            return k == 0 ? QStringLiteral("x") : codePoint(v);
        }
        case 'u':
        case 'U': {
            const int want = c == u'u' ? 4 : 8;
            const auto [v, k] = digits(want, 16);
            if (k != want)
                refuseExpression(QStringLiteral("表达式中的转义“\\%1”不完整").arg(c));
            return codePoint(v);
        }
        default:
            if (c >= u'0' && c <= u'7') {
                // i is already behind the first octal digit; one step back lets digits read it
                // too. \101 then gives 1*64 + 0*8 + 1 = 65, the letter A.
                --i;
                const auto [v, k] = digits(3, 8);
                Q_UNUSED(k);
                return codePoint(v);
            }
            // Any other character stands for itself, so \' adds a quote and does not end the text.
            return QString(c);
        }
    }

    static QString codePoint(uint v)
    {
        // Zero, surrogate halves and values above the Unicode range are refused, so a character
        // beyond U+FFFF has to come as one code and not as a surrogate pair.
        if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            refuseExpression(QStringLiteral("表达式中的字符编码“%1”不可用").arg(v, 0, 16));
        const char32_t c = char32_t(v);
        return QString::fromUcs4(&c, 1);
    }

    // The escapes of a U&'...' text or U&"..." name, with its UESCAPE character.
    QString unicodeDecoded(const QString &raw, QChar escape)
    {
        QString out;
        for (qsizetype k = 0; k < raw.size(); ++k) {
            if (raw.at(k) != escape) {
                out += raw.at(k);
                continue;
            }
            if (k + 1 < raw.size() && raw.at(k + 1) == escape) {
                out += escape;
                ++k;
                continue;
            }
            // Two forms: the escape with four hex digits, or with + and six. In \0041b the digits
            // stand at 1 to 4 and give A; k then stops on the last digit, because the loop itself
            // moves on to b.
            const bool six = k + 1 < raw.size() && raw.at(k + 1) == u'+';
            const qsizetype from = k + (six ? 2 : 1);
            const qsizetype want = six ? 6 : 4;
            bool ok = from + want <= raw.size();
            const uint v = ok ? raw.mid(from, want).toUInt(&ok, 16) : 0;
            if (!ok)
                refuseExpression(QStringLiteral("表达式中的 Unicode 转义“%1”不完整").arg(cutForMessage(raw.mid(k))));
            out += codePoint(v);
            k = from + want - 1;
        }
        return out;
    }

    // The order of the tests matters: the letters E, N, B, X and U before a quote must be looked
    // at before names, and .5 before the operators, or they would come out as a name or a dot.
    void readToken(Token &t)
    {
        const QChar c = s.at(i);
        const QChar next = at(i + 1);
        if (c == u'[') {
            // The first ] ends the reference, whatever stands between; without one it takes the
            // rest of the text.
            const qsizetype close = s.indexOf(u']', i + 1);
            t.kind = TokenKind::Reference;
            t.value = close < 0 ? s.mid(i + 1) : s.mid(i + 1, close - i - 1);
            i = close < 0 ? n : close + 1;
            return;
        }
        if (c == u'\'') {
            t.kind = TokenKind::String;
            // plainString is set for this form alone, not for the prefixed or dollar-quoted ones.
            // closedAtEnd marks a text that ran out before its closing quote; the token is kept
            // with what was read.
            t.plainString = true;
            t.closedAtEnd = !quoted(c, t.value, false);
            return;
        }
        if (c == u'"') {
            t.kind = TokenKind::QuotedName;
            t.closedAtEnd = !quoted(c, t.value, false);
            return;
        }
        if ((c == u'E' || c == u'e') && next == u'\'') {
            ++i;
            t.kind = TokenKind::String;
            if (!quoted(u'\'', t.value, true))
                refuseExpression(QStringLiteral("表达式中的文字“%1”没有结束").arg(cutForMessage(s.mid(t.start))));
            return;
        }
        if ((c == u'N' || c == u'n') && next == u'\'') {
            ++i;
            t.kind = TokenKind::String;
            t.closedAtEnd = !quoted(u'\'', t.value, false);
            return;
        }
        if ((c == u'B' || c == u'b' || c == u'X' || c == u'x') && next == u'\'')
            refuseExpression(QStringLiteral("表达式中的“%1'…'”不可用").arg(c));
        if ((c == u'U' || c == u'u') && next == u'&' && (at(i + 2) == u'\'' || at(i + 2) == u'"')) {
            i += 2;
            const QChar quote = s.at(i);
            QString raw;
            if (!quoted(quote, raw, false))
                refuseExpression(QStringLiteral("表达式中的“%1”没有结束").arg(cutForMessage(s.mid(t.start))));
            QChar escape = u'\\';
            // Blanks and comments are skipped only to look for UESCAPE. When it does not follow, i
            // goes back, so they stay the trivia of the next token.
            const qsizetype afterQuote = i;
            skipTrivia();
            if (s.mid(i, 7).compare(QLatin1String("UESCAPE"), Qt::CaseInsensitive) == 0
                && !isNameCharacter(at(i + 7))) {
                i += 7;
                skipTrivia();
                QString e;
                // quoted has to run before the tests on e, which it fills. Hex digits and + are
                // ruled out because they are part of the escapes themselves and could not be told
                // from the escape character.
                if (at(i) != u'\'' || !quoted(u'\'', e, false) || e.size() != 1 || e.at(0).isSpace()
                    || e.at(0) == u'+' || e.at(0) == u'\'' || e.at(0) == u'"' || isAsciiDigit(e.at(0))
                    || (e.at(0).toLower() >= u'a' && e.at(0).toLower() <= u'f'))
                    refuseExpression(QStringLiteral("表达式中的 UESCAPE 不可用: %1").arg(cutForMessage(s.mid(t.start))));
                escape = e.at(0);
            } else {
                i = afterQuote;
            }
            t.kind = quote == u'"' ? TokenKind::QuotedName : TokenKind::String;
            t.value = unicodeDecoded(raw, escape);
            return;
        }
        if (c == u'$') {
            if (isAsciiDigit(next))
                refuseExpression(QStringLiteral("表达式中的“%1”不可用").arg(cutForMessage(s.mid(i, 4))));
            // $tag$ ... $tag$
            qsizetype k = i + 1;
            while (k < n && isNameCharacter(s.at(k)) && s.at(k) != u'$')
                ++k;
            if (k < n && s.at(k) == u'$' && (k == i + 1 || !isAsciiDigit(s.at(i + 1)))) {
                // The tag includes both dollar signs, and the content is taken as it stands:
                // $q$it's$q$ gives it's, with no doubling or escapes.
                const QString tag = s.mid(i, k - i + 1);
                const qsizetype close = s.indexOf(tag, k + 1);
                if (close < 0)
                    refuseExpression(QStringLiteral("表达式中的文字“%1”没有结束").arg(cutForMessage(s.mid(i))));
                t.kind = TokenKind::String;
                t.value = s.mid(k + 1, close - k - 1);
                i = close + tag.size();
                return;
            }
            // A "$" alone is no token to PostgreSQL, and glued to what follows it would become one.
            refuseExpression(QStringLiteral("表达式中的“$”不可用"));
        }
        if (isAsciiDigit(c) || (c == u'.' && isAsciiDigit(next))) {
            readNumber(t);
            return;
        }
        if (isNameStart(c)) {
            readName(t);
            return;
        }
        switch (c.unicode()) {
        case '(':
            t.kind = TokenKind::Open;
            ++i;
            t.value = QStringLiteral("(");
            return;
        case ')':
            t.kind = TokenKind::Close;
            ++i;
            t.value = QStringLiteral(")");
            return;
        case ',':
            t.kind = TokenKind::Comma;
            ++i;
            t.value = QStringLiteral(",");
            return;
        case ';':
            // Outside quotes a semicolon would end the statement; inside them it has already been
            // read as part of the text.
            refuseExpression(QStringLiteral("表达式中不能有分号“;”"));
        case '`':
            // SQLite reads `x` as the name x, PostgreSQL as an operator: a name no check would see.
            refuseExpression(QStringLiteral("表达式中的“`”不可用"));
        default:
            break;
        }
        t.kind = TokenKind::Operator;
        // Pairs are tried first so that <= stays one operator. A pair not listed comes out as two
        // tokens.
        static const char *const pairs[] = { "::", "||", "<=", ">=", "<>", "!=", "==" };
        for (const char *p : pairs) {
            if (c == QLatin1Char(p[0]) && next == QLatin1Char(p[1])) {
                t.value = QLatin1String(p);
                i += 2;
                return;
            }
        }
        t.value = c;
        ++i;
    }

    void readNumber(Token &t)
    {
        while (i < n && isAsciiDigit(s.at(i)))
            ++i;
        // A dot followed by another is left alone, so 1..5 gives 1 first. For .5 the loop above
        // reads nothing and the dot is taken here.
        if (at(i) == u'.' && at(i + 1) != u'.') {
            ++i;
            while (i < n && isAsciiDigit(s.at(i)))
                ++i;
        }
        // An exponent needs a digit behind it, with or without a sign: 1.5e-3 is one number, while
        // 2e falls through to the word case below.
        if ((at(i) == u'e' || at(i) == u'E')
            && (isAsciiDigit(at(i + 1)) || ((at(i + 1) == u'+' || at(i + 1) == u'-') && isAsciiDigit(at(i + 2))))) {
            i += 2;
            while (i < n && isAsciiDigit(s.at(i)))
                ++i;
        }
        t.kind = TokenKind::Number;
        // A number glued to a word ("100并且") is one word, passed on as written.
        if (i < n && isNameCharacter(s.at(i))) {
            while (i < n && (isNameCharacter(s.at(i)) || s.at(i) == u'.'))
                ++i;
            t.kind = TokenKind::Name;
        }
        t.value = s.mid(t.start, i - t.start);
    }

    void readName(Token &t)
    {
        while (i < n && isNameCharacter(s.at(i)))
            ++i;
        const QString word = s.mid(t.start, i - t.start);
        for (const Keyword &k : Keywords) {
            if (word == QStringView(k.word)) {
                t.kind = TokenKind::Keyword;
                t.value = QLatin1String(k.sql);
                return;
            }
        }
        if (word == ParameterWord) {
            // 参数 and everything up to its ")", as the old server read a parameter.
            const qsizetype close = s.indexOf(u')', i);
            // The first ) ends the parameter. A missing one is added to value, so value is always
            // closed, while the token's end still marks the real text.
            i = close < 0 ? n : close + 1;
            t.kind = TokenKind::Parameter;
            t.value = s.mid(t.start, i - t.start);
            if (close < 0)
                t.value += QLatin1Char(')');
            return;
        }
        t.kind = TokenKind::Name;
        t.value = word;
        // Qualified: dbo.UserCompareNumber, pg_catalog."C".
        while (at(i) == u'.' && (isNameStart(at(i + 1)) || at(i + 1) == u'"')) {
            ++i;
            t.value += QLatin1Char('.');
            if (s.at(i) == u'"') {
                QString part;
                if (!quoted(u'"', part, false))
                    refuseExpression(QStringLiteral("表达式中的名称“%1”没有结束").arg(cutForMessage(s.mid(t.start))));
                t.value += part;
            } else {
                const qsizetype from = i;
                while (i < n && isNameCharacter(s.at(i)))
                    ++i;
                t.value += s.mid(from, i - from);
            }
        }
    }

    const QString &s;
    const qsizetype n;
    qsizetype i = 0;
};

} // namespace

// Does not return: the code after a call relies on the refused case being ruled out.
void refuseExpression(const QString &message)
{
    throw platform::Exception(message);
}

std::vector<Token> SqlLexer::read(const QString &text)
{
    // Checked before any reading, so an overlong text costs no work.
    if (text.size() > MostExpressionLength)
        refuseExpression(QStringLiteral("表达式太长(%1个字符),最多%2个字符").arg(text.size()).arg(MostExpressionLength));
    return TokenReader(text).run();
}

QString SqlLexer::trivia(const QString &text, const Token &token)
{
    QString out;
    const qsizetype n = token.start;
    for (qsizetype k = token.triviaStart; k < n;) {
        const QChar c = text.at(k);
        const QChar next = k + 1 < n ? text.at(k + 1) : QChar();
        if (c == u'-' && next == u'-') {
            while (k < n && text.at(k) != u'\n' && text.at(k) != u'\r')
                ++k;
            out += QLatin1Char(' ');
        } else if (c == u'/' && next == u'*') {
            // Nested as in skipTrivia, so both agree on where a comment ends.
            int depth = 0;
            while (k < n) {
                if (text.at(k) == u'/' && k + 1 < n && text.at(k + 1) == u'*') {
                    ++depth;
                    k += 2;
                } else if (text.at(k) == u'*' && k + 1 < n && text.at(k + 1) == u'/') {
                    k += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++k;
                }
            }
            out += QLatin1Char(' ');
        } else {
            // A full-width or other non-ASCII blank becomes a plain one; tabs and line ends stay.
            out += c.unicode() > 0x7f ? QChar(u' ') : c;
            ++k;
        }
    }
    return out;
}

// Doubles the quotes inside, the reverse of what the reader does: it's becomes 'it''s'.
// Backslashes are left as they are.
QString sqlTextLiteral(const QString &value)
{
    QString v = value;
    return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

bool sameWord(const QString &word, const char *name)
{
    return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace userreport
