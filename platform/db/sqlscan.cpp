/*
 * Walks SQL text by index and separates code from literals, comments and quoted names by the rules
 * of the given engine. skipNonCode and wordEnd share one convention: they return the index after
 * what starts at i, or i itself when nothing of their kind starts there, and i must lie inside the
 * text. separatorIndex and replaceMarkers use both to step over whole stretches before they look
 * at a single character, so a ';' or ':' inside one is not acted on. Text left unclosed runs to
 * the end of the string. No state is kept between calls.
 */
#include "platform/db/sqlscan.h"

namespace platform::sqlscan {

namespace {

bool isAsciiLetter(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiDigit(char16_t u)
{
    return u >= u'0' && u <= u'9';
}

// PostgreSQL reads every character past ASCII as part of a name.
bool pgIdentStart(QChar c)
{
    // Surrogate halves are above 0x80 too, so characters stored as two code units need no special
    // handling.
    const char16_t u = c.unicode();
    return isAsciiLetter(u) || u == u'_' || u >= 0x80;
}

bool pgIdentChar(QChar c)
{
    // '$' may continue a name but not begin one, so "a$b$c" is a single name and opens no dollar
    // body.
    return pgIdentStart(c) || isAsciiDigit(c.unicode()) || c == u'$';
}

bool isNewline(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// "--" up to (not including) the next CR or LF.
int pgCommentEnd(const QString &s, int i)
{
    const int n = s.size();
    int j = i + 2;
    // Stops on the line break without passing it, because continuingQuote has to see it there.
    while (j < n && !isNewline(s.at(j)))
        ++j;
    return j;
}

// A literal closed at p - 1 goes on when blanks holding a line break (and
// comments) lead to another quote; returns that quote's index, or -1.
int continuingQuote(const QString &s, int p)
{
    const int n = s.size();
    // 'a' and 'b' on separate lines form one literal, while on the same line the second quote is
    // not a continuation and the result is -1.
    bool newline = false;
    int i = p;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u' ' || c == u'\t' || c == u'\f') {
            ++i;
        } else if (isNewline(c)) {
            newline = true;
            ++i;
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            i = pgCommentEnd(s, i);
        } else {
            break;
        }
    }
    return newline && i < n && s.at(i) == u'\'' ? i : -1;
}

// Decides what may hide a quote inside a literal: in Standard a doubled quote, in Backslash also a
// backslash before it, in Bits neither.
enum class Quoting { Standard, Backslash, Bits };

// End of the literal whose opening quote is at `open`.
int pgLiteralEnd(const QString &s, int open, Quoting quoting)
{
    const int n = s.size();
    int j = open + 1;
    for (;;) {
        while (j < n) {
            const QChar c = s.at(j);
            if (quoting == Quoting::Backslash && c == u'\\') {
                // May step one past the end when the text stops at a backslash, which is why the
                // test after the loop is j >= n and the result is n.
                j += 2;
            } else if (c == u'\'') {
                if (quoting != Quoting::Bits && j + 1 < n && s.at(j + 1) == u'\'')
                    j += 2;
                else
                    break;
            } else {
                ++j;
            }
        }
        if (j >= n)
            return n;
        const int next = continuingQuote(s, j + 1);
        // No continuation, so the literal ends just after the quote at j. Otherwise the outer loop
        // goes on with the next piece.
        if (next < 0)
            return j + 1;
        j = next + 1; // in the same quoting as before
    }
}

int pgBlockCommentEnd(const QString &s, int i)
{
    const int n = s.size();
    int depth = 1;
    int j = i + 2;
    while (j < n) {
        if (s.at(j) == u'/' && j + 1 < n && s.at(j + 1) == u'*') {
            ++depth;
            j += 2;
        } else if (s.at(j) == u'*' && j + 1 < n && s.at(j + 1) == u'/') {
            j += 2;
            if (--depth == 0)
                return j;
        } else {
            ++j;
        }
    }
    return n;
}

// A $tag$ body starting at i, or i ($1 is a parameter, code).
int pgDollarBody(const QString &s, int i)
{
    const int n = s.size();
    int j = i + 1;
    if (j < n && pgIdentStart(s.at(j))) {
        // pgIdentChar would not do here, since it accepts '$' and would run over the end of the
        // tag.
        while (j < n && (pgIdentStart(s.at(j)) || isAsciiDigit(s.at(j).unicode())))
            ++j;
    }
    if (j >= n || s.at(j) != u'$')
        return i;
    const QString tag = s.mid(i, j - i + 1);
    // Only the same tag closes the body, so a "$$" inside $fn$ ... $fn$ is part of it.
    const int close = s.indexOf(tag, j + 1);
    return close < 0 ? n : close + tag.size();
}

// The literal a one-letter prefix opens at i (E'', B'', X'', N'', U&'', U&""), or i.
int pgPrefixedLiteral(const QString &s, int i)
{
    // Relies on i being the start of a word. Callers that pass whole names first never stop at the
    // last letter of date'...', which would otherwise be read as an E'' literal.
    const int n = s.size();
    const char16_t c = s.at(i).toLower().unicode();
    const bool quoteNext = i + 1 < n && s.at(i + 1) == u'\'';
    if (quoteNext && c == u'e')
        return pgLiteralEnd(s, i + 1, Quoting::Backslash);
    if (quoteNext && (c == u'b' || c == u'x'))
        return pgLiteralEnd(s, i + 1, Quoting::Bits);
    if (quoteNext && c == u'n')
        return pgLiteralEnd(s, i + 1, Quoting::Standard);
    if (c == u'u' && i + 2 < n && s.at(i + 1) == u'&') {
        if (s.at(i + 2) == u'\'')
            return pgLiteralEnd(s, i + 2, Quoting::Standard);
        if (s.at(i + 2) == u'"')
            return quotedEnd(s, i + 2, u'"');
    }
    return i;
}

int skipPostgres(const QString &s, int i)
{
    const int n = s.size();
    const QChar c = s.at(i);
    if (c == u'\'')
        return pgLiteralEnd(s, i, Quoting::Standard);
    if (c == u'"')
        return quotedEnd(s, i, c);
    if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-')
        return pgCommentEnd(s, i);
    if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*')
        return pgBlockCommentEnd(s, i);
    if (c == u'$')
        return pgDollarBody(s, i);
    return pgPrefixedLiteral(s, i);
}

int skipSQLite(const QString &s, int i)
{
    const int n = s.size();
    const QChar c = s.at(i);
    if (c == u'\'' || c == u'"' || c == u'`')
        return quotedEnd(s, i, c);
    if (c == u'[') {
        // The first ']' closes the name; there is no doubled form as with the quotes above.
        const int close = s.indexOf(u']', i + 1);
        return close < 0 ? n : close + 1;
    }
    if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
        // Only LF ends the comment here, so a lone CR stays inside it.
        const int e = s.indexOf(u'\n', i + 2);
        return e < 0 ? n : e;
    }
    if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
        const int e = s.indexOf(QLatin1String("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    return i;
}

// Past what is no code or a whole name at i, or i: a marker or ';' never
// starts inside either.
int skipNonCodeOrWord(const QString &s, int i, Engine engine)
{
    // Non-code is tried first because E'...' begins with a letter, which wordEnd would take for a
    // name and so leave the quote to be read under the wrong rules.
    const int skipped = skipNonCode(s, i, engine);
    return skipped != i ? skipped : wordEnd(s, i, engine);
}

} // namespace

// Takes letters of any script. It serves SQLite names and also the names of `:name` markers on
// both engines.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

int quotedEnd(const QString &s, int open, QChar quote)
{
    const int n = s.size();
    int j = open + 1;
    while (j < n) {
        if (s.at(j) == quote) {
            // In 'a''b' the pair in the middle is passed over and the result is 6, just after the
            // last quote.
            if (j + 1 < n && s.at(j + 1) == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

int skipNonCode(const QString &s, int i, Engine engine)
{
    return engine == Engine::PostgreSQL ? skipPostgres(s, i) : skipSQLite(s, i);
}

int wordEnd(const QString &s, int i, Engine engine)
{
    const int n = s.size();
    if (engine == Engine::PostgreSQL) {
        if (s.at(i) == u'$') { // $1: a parameter
            int j = i + 1;
            while (j < n && isAsciiDigit(s.at(j).unicode()))
                ++j;
            // A '$' without digits is no parameter, so i is returned and the character is left as
            // code.
            return j > i + 1 ? j : i;
        }
        if (!pgIdentStart(s.at(i)))
            return i;
        int j = i + 1;
        while (j < n && pgIdentChar(s.at(j)))
            ++j;
        return j;
    }
    if (!isIdentStart(s.at(i)))
        return i;
    int j = i + 1;
    while (j < n && isIdentChar(s.at(j)))
        ++j;
    return j;
}

int tokenEnd(const QString &s, int i, Engine engine)
{
    const int skipped = skipNonCode(s, i, engine);
    if (skipped != i)
        return skipped;
    const int n = s.size();
    const auto isWord = [](QChar c) {
        return isIdentChar(c) || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('$');
    };
    const QChar c = s.at(i);
    if (isWord(c) || c.isSpace()) {
        // The first character settles the kind of run, and it lasts while the kind stays the same:
        // "t.id::int" is one token and the blanks after it are another.
        const bool word = isWord(c);
        int j = i + 1;
        while (j < n && (word ? isWord(s.at(j)) : s.at(j).isSpace()))
            ++j;
        return j;
    }
    if (c == QLatin1Char('|') && i + 1 < n && s.at(i + 1) == QLatin1Char('|'))
        return i + 2;
    // At least one character is consumed, so a loop over tokens moves forward even on unknown
    // symbols.
    return i + 1;
}

int separatorIndex(const QString &sql, Engine engine)
{
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const int next = skipNonCodeOrWord(sql, i, engine);
        if (next != i) {
            i = next;
            continue;
        }
        // In "SELECT ';'; x" the quoted one at 8 is skipped with its literal and the result is 10.
        if (sql.at(i) == u';')
            return i;
        ++i;
    }
    return -1;
}

QString replaceMarkers(const QString &sql, Engine engine,
    const std::function<QString(const QString &name)> &marker)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const int skipped = skipNonCodeOrWord(sql, i, engine);
        if (skipped != i) {
            // Literals, comments and names are copied unchanged, so a ":x" inside them remains as
            // written.
            out += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == QLatin1Char(':')) {
            // Both colons are consumed together. Taking one at a time would leave ":int" of
            // "a::int" looking like a marker.
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) { // a cast, not a marker
                out += QLatin1String("::");
                i += 2;
                continue;
            }
            // A colon before anything else, as in the slice "a[1:2]" on PostgreSQL, falls through
            // and is copied as code.
            if (i + 1 < n && isIdentStart(sql.at(i + 1))) {
                int j = i + 1;
                while (j < n && isIdentChar(sql.at(j)))
                    ++j;
                // Called for each occurrence in text order, without the colon: "a = :id OR b =
                // :id" asks for "id" twice.
                out += marker(sql.mid(i + 1, j - i - 1));
                i = j;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace platform::sqlscan
