/*
 * Turns the type name and parenthesised arguments of a report's cast into a CastType, or into
 * nothing when the combination is not accepted. castType tries the families of names in turn; a
 * name with words or numbers that do not fit is either refused in its branch or falls through to
 * the refusal at the end. kind then tells what sort of value the cast yields.
 */
#include "userreport/sql/casttype.h"

#include "userreport/sql/sqllexer.h"

namespace userreport {

namespace {

bool oneOf(const QString &word, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (sameWord(word, n))
            return true;
    return false;
}

// A count in the parentheses: digits that an int holds.
std::optional<int> count(const QString &text)
{
    // An empty text, a word such as MAX or a value beyond an int clears ok. Zero passes here,
    // since it is a valid scale; a length of 0 is refused by castType.
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 0 ? std::optional<int>(n) : std::nullopt;
}

} // namespace

ValueKind CastType::kind() const
{
    switch (to) {
    case Text:
        return ValueKind::Text;
    case Date:
        return ValueKind::Date;
    case DateTime:
        return ValueKind::DateTime;
    // Whole, Decimal, Double and Bit share this branch, so a target that is not a number needs its
    // own case.
    default:
        return ValueKind::Number;
    }
}

std::optional<CastType> castType(const QStringList &words, const QStringList &numbers)
{
    if (words.isEmpty())
        return std::nullopt;
    const QString &name = words.front();
    const QStringList rest = words.mid(1);
    // For names that stand alone: INT gives Whole, but INT(4) gives nothing.
    const auto plain = [&](CastType::To to) -> std::optional<CastType> {
        if (!rest.isEmpty() || !numbers.isEmpty())
            return std::nullopt;
        CastType t;
        t.to = to;
        return t;
    };
    if (oneOf(name, { "INT", "INTEGER", "SMALLINT", "BIGINT" }))
        return plain(CastType::Whole);
    if (oneOf(name, { "BIT", "BOOLEAN", "BOOL" }))
        return plain(CastType::Bit);
    if (oneOf(name, { "DATE" }))
        return plain(CastType::Date);
    if (oneOf(name, { "DATETIME", "DATETIME2", "SMALLDATETIME" }))
        return plain(CastType::DateTime);
    if (sameWord(name, "TIMESTAMP")) {
        // Without a zone only: a wall-clock reading, as every date here.
        if (!numbers.isEmpty() || !(rest.isEmpty() || (rest.size() == 3 && sameWord(rest[0], "WITHOUT")
                                                          && sameWord(rest[1], "TIME") && sameWord(rest[2], "ZONE"))))
            return std::nullopt;
        CastType t;
        t.to = CastType::DateTime;
        return t;
    }
    // The number is accepted but not read, so FLOAT(24) and FLOAT(53) both give Double.
    if (oneOf(name, { "REAL", "FLOAT" }) && rest.isEmpty() && numbers.size() <= 1)
        return CastType { CastType::Double };
    if (sameWord(name, "DOUBLE") && numbers.isEmpty()
        && (rest.isEmpty() || (rest.size() == 1 && sameWord(rest[0], "PRECISION"))))
        return CastType { CastType::Double };
    if (sameWord(name, "MONEY") && rest.isEmpty() && numbers.isEmpty())
        return CastType { CastType::Decimal, -1, 4 };
    if (oneOf(name, { "DECIMAL", "NUMERIC", "DEC" }) && rest.isEmpty() && numbers.size() <= 2) {
        CastType t { CastType::Decimal };
        // Only a second number sets the scale: DECIMAL(18,2) keeps 2 places, DECIMAL(18) keeps 0.
        if (numbers.size() == 2) {
            const std::optional<int> scale = count(numbers[1]);
            if (!scale || *scale > 30)
                return std::nullopt;
            t.scale = *scale;
        }
        return t;
    }
    const bool varying = rest.size() == 1 && sameWord(rest[0], "VARYING")
        && oneOf(name, { "CHARACTER", "CHAR", "NCHAR" });
    if (oneOf(name, { "VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "CHARACTER", "TEXT", "NTEXT" })
        && (rest.isEmpty() || varying) && numbers.size() <= 1) {
        // The length starts at -1, so CHAR without a number keeps the whole text, not one
        // character. VARCHAR(20) sets 20; CHAR(MAX) gets past the next test, fails in count and is
        // refused.
        CastType t { CastType::Text };
        // MAX: the old server's unbounded text.
        if (numbers.size() == 1 && sameWord(numbers[0], "MAX") && oneOf(name, { "VARCHAR", "NVARCHAR" }) && rest.isEmpty())
            return t;
        if (numbers.size() == 1) {
            const std::optional<int> length = count(numbers[0]);
            if (!length || *length == 0)
                return std::nullopt;
            t.length = *length;
        }
        return t;
    }
    return std::nullopt;
}

} // namespace userreport
