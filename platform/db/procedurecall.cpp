/*
 * Recognises a statement that is nothing but a procedure call, and strips the old owner prefix
 * from any statement. ProcedureCall::parse drives a StatementScanner over the text: first the
 * leading keyword, then the name, then the argument texts, which argument() sorts into markers,
 * literals and other expressions. The scanner only moves forward, apart from keyword() giving back
 * a word, so the order of its calls is the grammar. Both parse and dropOwnerPrefix leave it to
 * sqlscan to find literals and comments for the given engine.
 */
#include "platform/db/procedurecall.h"

#include "platform/db/sqlscan.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace platform {

using sqlscan::isIdentChar;
using sqlscan::isIdentStart;
using Engine = EDBEngineError::Engine;

namespace {

const QLatin1String kOwner("dbo.");

// Reads statement text token by token; blanks and comments between tokens are skipped.
class StatementScanner
{
public:
    StatementScanner(const QString &s, Engine engine)
        : m_s(s)
        , m_engine(engine)
    {
    }
    // The scanner keeps only a reference to the text. A temporary string would be gone after the
    // constructor, so it is refused at compile time.
    StatementScanner(QString &&, Engine) = delete;

    void skipBlanks()
    {
        while (m_i < m_s.size()) {
            if (m_s.at(m_i).isSpace()) {
                ++m_i;
                continue;
            }
            const QChar c = m_s.at(m_i);
            if (c != QLatin1Char('-') && c != QLatin1Char('/'))
                return;
            // An unchanged index means that the '-' or '/' opens no comment; it is code, and the
            // blanks end before it.
            const int j = sqlscan::skipNonCode(m_s, m_i, m_engine);
            if (j == m_i)
                return;
            m_i = j;
        }
    }

    QString word()
    {
        // Returns an empty string when no identifier starts here; the blanks before that point
        // stay skipped all the same.
        skipBlanks();
        if (m_i >= m_s.size() || !isIdentStart(m_s.at(m_i)))
            return {};
        const int start = m_i;
        while (m_i < m_s.size() && isIdentChar(m_s.at(m_i)))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    bool keyword(QLatin1String expected)
    {
        // A word other than the expected one is given back, so the next reader still finds it.
        const int save = m_i;
        if (word().compare(expected, Qt::CaseInsensitive) == 0)
            return true;
        m_i = save;
        return false;
    }

    bool symbol(QChar c)
    {
        skipBlanks();
        if (m_i < m_s.size() && m_s.at(m_i) == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    // A name with an optional owner ("dbo.Name"); empty when there is none.
    QString qualifiedName()
    {
        QString name = word();
        // The dot must follow the name directly, while blanks after it are skipped by word(). A
        // name that ends in a dot counts as none.
        while (!name.isEmpty() && m_i < m_s.size() && m_s.at(m_i) == QLatin1Char('.')) {
            ++m_i;
            const QString part = word();
            if (part.isEmpty())
                return {};
            name += QLatin1Char('.') + part;
        }
        return name;
    }

    // The text up to the closing parenthesis at this level (`inParens`) or to the end,
    // split at the commas of this level. Null when the text is unbalanced.
    std::optional<QStringList> argumentTexts(bool inParens)
    {
        // For `1, f(2, 3), 'a,b')` in parentheses the parts are `1`, ` f(2, 3)` and ` 'a,b'`: the
        // comma inside f is at depth 1, and the literal is skipped whole. Parts keep their blanks,
        // and empty text gives one empty part, which parse has to tell from a real argument.
        QStringList parts;
        int depth = 0;
        int start = m_i;
        while (m_i < m_s.size()) {
            const int j = sqlscan::skipNonCode(m_s, m_i, m_engine);
            if (j != m_i) {
                m_i = j;
                continue;
            }
            const QChar c = m_s.at(m_i);
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                if (depth == 0) {
                    if (!inParens)
                        return std::nullopt;
                    parts << m_s.mid(start, m_i - start);
                    ++m_i;
                    return parts;
                }
                --depth;
            } else if (c == QLatin1Char(',') && depth == 0) {
                parts << m_s.mid(start, m_i - start);
                start = m_i + 1;
            } else if (c == QLatin1Char(';') && depth == 0 && !inParens) {
                // The semicolon stays unread for atEnd, which takes one and then accepts only
                // blanks and comments.
                break;
            }
            ++m_i;
        }
        if (inParens || depth != 0)
            return std::nullopt;
        parts << m_s.mid(start, m_i - start);
        return parts;
    }

    // Only blanks, comments and one ";" may follow.
    bool atEnd()
    {
        symbol(QLatin1Char(';'));
        skipBlanks();
        return m_i >= m_s.size();
    }

private:
    const QString &m_s;
    const Engine m_engine;
    int m_i = 0;
};

// Tries marker, NULL, number and quoted text in turn. Anything else, such as `price * 2`, keeps
// only its text, with isLiteral false and no marker.
ProcedureCall::Argument argument(const QString &written, Engine engine)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    static const QRegularExpression marker(QStringLiteral(R"(^:([A-Za-z_][A-Za-z0-9_]*)$)"));
    ProcedureCall::Argument a;
    a.text = written.trimmed();
    const QString &t = a.text;
    if (const auto m = marker.match(t); m.hasMatch()) {
        a.marker = m.captured(1);
        return a;
    }
    if (t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        // `value` stays an invalid variant, which stands for NULL; isLiteral tells it from an
        // expression without a value.
        a.isLiteral = true;
        return a;
    }
    if (number.match(t).hasMatch()) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        // 5 becomes an int and 3000000000 a qlonglong; 2.50, or a whole number beyond 64 bits,
        // becomes a double.
        a.value = ok ? (n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n)) : QVariant(t.toDouble());
        a.isLiteral = true;
        return a;
    }
    // 'text' or N'text', quotes doubled inside.
    const int q = t.startsWith(QLatin1String("N'"), Qt::CaseInsensitive) ? 1 : 0;
    // The literal must reach to the very end: `'a' || 'b'` also starts and ends with a quote, but
    // its first literal stops after three characters, so it stays an expression.
    if (t.size() >= q + 2 && t.at(q) == QLatin1Char('\'') && t.endsWith(QLatin1Char('\''))
        && sqlscan::skipNonCode(t, q, engine) == t.size()) {
        a.value = t.mid(q + 1, t.size() - q - 2).replace(QLatin1String("''"), QLatin1String("'"));
        a.isLiteral = true;
    }
    return a;
}

QString withoutOwner(const QString &name)
{
    return name.startsWith(kOwner, Qt::CaseInsensitive) ? name.mid(kOwner.size()) : name;
}

} // namespace

std::optional<ProcedureCall> ProcedureCall::parse(const QString &sql, Engine engine)
{
    StatementScanner s(sql, engine);
    ProcedureCall call;
    std::optional<QStringList> texts;
    const QString first = s.word();
    if (first.compare(QLatin1String("exec"), Qt::CaseInsensitive) == 0
        || first.compare(QLatin1String("execute"), Qt::CaseInsensitive) == 0) {
        call.exec = true;
        call.qualified = s.qualifiedName();
        if (call.qualified.isEmpty())
            return std::nullopt;
        texts = s.argumentTexts(false);
        // "EXEC Name" alone has no arguments.
        if (texts && texts->size() == 1 && texts->first().trimmed().isEmpty())
            texts->clear();
    } else if (first.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0) {
        if (!s.symbol(QLatin1Char('*')) || !s.keyword(QLatin1String("from")))
            return std::nullopt;
        call.qualified = s.qualifiedName();
        if (call.qualified.isEmpty() || !s.symbol(QLatin1Char('(')))
            return std::nullopt;
        texts = s.argumentTexts(true);
        if (texts && texts->size() == 1 && texts->first().trimmed().isEmpty())
            texts->clear();
    } else {
        return std::nullopt;
    }
    if (!texts || !s.atEnd())
        return std::nullopt;
    // Only one owner, the old "dbo"; anything else ("pg_catalog.x") is not ours.
    call.name = withoutOwner(call.qualified);
    if (call.name.contains(QLatin1Char('.')))
        return std::nullopt;
    for (const QString &t : std::as_const(*texts)) {
        // An empty part among others, as in `f(1,,2)`, makes the statement no call; the single
        // empty part of `f()` was cleared above.
        if (t.trimmed().isEmpty())
            return std::nullopt;
        call.arguments << argument(t, engine);
    }
    return call;
}

QString ProcedureCall::selectStatement() const
{
    // Arguments go in as written, so `EXEC dbo.F 1, :a` becomes `select * from dbo.F(1, :a)` and
    // its marker can still be bound.
    QStringList texts;
    for (const Argument &a : arguments)
        texts << a.text;
    return QStringLiteral("select * from %1(%2)").arg(qualified, texts.join(QLatin1String(", ")));
}

QString dropOwnerPrefix(EDBEngineError::Engine engine, const QString &sql)
{
    if (!sql.contains(kOwner, Qt::CaseInsensitive))
        return sql;
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const int skipped = sqlscan::skipNonCode(sql, i, engine);
        if (skipped != i) {
            // Literals and comments are copied untouched, so a 'dbo.x' inside a string survives.
            out += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        // In `mydbo.x`, `a.dbo.x` and `:dbo.x` these letters do not begin a name, so they stay.
        const bool startsName = i == 0 || (!isIdentChar(sql.at(i - 1)) && sql.at(i - 1) != QLatin1Char('.')
                                           && sql.at(i - 1) != QLatin1Char(':'));
        if (startsName && QStringView(sql).mid(i, kOwner.size()).compare(kOwner, Qt::CaseInsensitive) == 0
            && i + kOwner.size() < n && isIdentStart(sql.at(i + kOwner.size()))) {
            int j = i + kOwner.size();
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            int k = j;
            while (k < n && sql.at(k).isSpace())
                ++k;
            // A name followed by '(', with or without blanks between, counts as a function call
            // and keeps its prefix except on SQLite.
            const bool functionCall = k < n && sql.at(k) == QLatin1Char('(');
            if (engine == EDBEngineError::Engine::SQLite || !functionCall) {
                // Only the prefix is passed over. The next round then sees a dot before the name
                // and takes it for no new start, so `dbo.dbo.x` loses just its first prefix.
                i += kOwner.size();
                continue;
            }
        }
        // A whole name at once: a '$' inside one opens no dollar quote.
        const int next = std::max(i + 1, sqlscan::wordEnd(sql, i, engine));
        // `next` is at least i + 1, so the loop advances even at a character that belongs to no
        // word.
        out += QStringView(sql).mid(i, next - i);
        i = next;
    }
    return out;
}

} // namespace platform
