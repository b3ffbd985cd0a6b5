#pragma once

// Reads a report expression into the tokens PostgreSQL reads (quoted texts and
// names in every form, dollar quotes, nested comments, casts) plus the report
// language's own: bracket references, the Chinese keywords and 参数(...). Each
// token knows the text it was read from and its value as the engine decodes it,
// so a rule asks the token, never the text again. A form the engines read apart
// (a statement separator, a $1 marker, an unclosed comment) is refused by name.

#include <QString>
#include <vector>

namespace userreport {

enum class TokenKind {
    Name, // a word, possibly qualified: abc, dbo.UserCompareNumber, pg_catalog."C"
    QuotedName, // "x", U&"x" (alone, not qualified)
    String, // '...', E'...', U&'...', N'...', $tag$...$tag$
    Number, // 12, 1.5, .5, 1e300
    Reference, // [view.column]
    Parameter, // 参数("name")
    Keyword, // 并且, 或者, 非, 类似, 是空值, 非空值
    Operator, // + - * / % ^ = < > <= >= <> != || :: . and the rest
    Open,
    Close,
    Comma,
    End,
};

struct Token
{
    TokenKind kind = TokenKind::End;
    qsizetype triviaStart = 0; // blanks and comments before the token
    qsizetype start = 0;
    qsizetype end = 0;
    // Names: the name as the engine reads it (quotes removed, escapes decoded,
    // parts joined by "."). Strings: the text's value. References: the text
    // between the brackets. Keywords: the SQL they stand for. Others: as written.
    QString value;
    bool plainString = false; // a '...' literal, written as the engines read it
    bool closedAtEnd = false; // an unterminated quote, closed at the end of the text
};

// The word before a parameter's bracketed name: 参数("name").
inline const QString ParameterWord = QStringLiteral("参数");

class SqlLexer
{
public:
    // Raises a clear message for a form the engines would read apart.
    static std::vector<Token> read(const QString &text);
    // The blanks before a token as they go into the SQL: a comment is a blank
    // (SQLite ends comments where PostgreSQL does not), and a full-width blank
    // is a blank.
    static QString trivia(const QString &text, const Token &token);
};

// Refuses an expression with a clear message, naming what is refused.
[[noreturn]] void refuseExpression(const QString &message);

// A text as a standard '...' literal, quotes doubled.
QString sqlTextLiteral(const QString &value);
// Whether `word` is a name, letter case ignored.
bool sameWord(const QString &word, const char *name);

} // namespace userreport
