/*
 * Works out the kind of a value from column kinds, declared types, literals and function names,
 * without running any SQL. The single ordering in kindRank decides where kinds meet; branchesKind
 * applies it over several branches and then checks that each literal converts to the outcome,
 * through textAsNumber and textAsDate. callKind asks the function catalogue first and falls back
 * to branchesKind for functions that pass their arguments through. Unknown is the answer wherever
 * nothing can be told.
 */
#include "userreport/sql/valuekind.h"

#include "userreport/sql/argumenttext.h"
#include "userreport/sql/reportdate.h"
#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/sql/sqllexer.h"

namespace userreport {

ValueKind columnValueKind(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return ValueKind::Text;
    case ColumnKind::Date:
        return ValueKind::Date;
    case ColumnKind::DateTime:
        return ValueKind::DateTime;
    case ColumnKind::Number:
        return ValueKind::Number;
    default:
        return ValueKind::Unknown;
    }
}

ValueKind declaredValueKind(const QString &dataType)
{
    if (dataType == QStringLiteral("字符") || dataType == QStringLiteral("备注"))
        return ValueKind::Text;
    if (dataType == QStringLiteral("日期"))
        return ValueKind::Date;
    if (dataType == QStringLiteral("整数") || dataType == QStringLiteral("实数"))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

// The ranks are spelled out because the enum's own order differs: it lists Number before Text.
// Unknown gets -1, below Text, so it gives way to any known kind.
int kindRank(ValueKind k)
{
    switch (k) {
    case ValueKind::Text:
        return 0;
    case ValueKind::Number:
        return 1;
    case ValueKind::Date:
        return 2;
    case ValueKind::DateTime:
        return 3;
    case ValueKind::Unknown:
        break;
    }
    return -1;
}

ValueKind meetingKind(ValueKind a, ValueKind b)
{
    return kindRank(b) > kindRank(a) ? b : a;
}

// An empty result means the text is no number; textConverts relies on that.
QString textAsNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("0");
    return numberTextWithPoint(text);
}

std::optional<QDateTime> textAsDate(const QString &text, bool *hasTime)
{
    if (!text.trimmed().isEmpty())
        return readReportDate(text, hasTime);
    // Set here because the date reader, which otherwise fills it, is not called for a blank text.
    if (hasTime)
        *hasTime = false;
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

bool textConverts(const QString &text, ValueKind kind)
{
    if (kind == ValueKind::Number)
        return !textAsNumber(text).isEmpty();
    if (isDateKind(kind))
        return textAsDate(text).has_value();
    // Text and Unknown ask for no conversion, so any literal fits them.
    return true;
}

ValueKind branchesKind(const QList<Branch> &branches, bool firstDecides)
{
    ValueKind kind = ValueKind::Unknown;
    if (firstDecides && !branches.isEmpty())
        kind = branches.front().kind;
    // Also reached by ISNULL when its first argument is unknown, as in ISNULL(NULL, 5), which
    // gives Number.
    if (kind == ValueKind::Unknown) {
        for (const Branch &b : branches) {
            // A text that is no literal cannot be known to convert.
            if (b.kind == ValueKind::Text && !b.literal)
                return ValueKind::Text;
            kind = meetingKind(kind, b.kind);
        }
    }
    // A date beside a date-time is a date-time.
    if (kind == ValueKind::Date)
        for (const Branch &b : branches)
            if (b.kind == ValueKind::DateTime)
                kind = ValueKind::DateTime;
    // Runs last, against the final kind: beside a number the literal '' reads as 0 and the whole
    // stays a Number.
    for (const Branch &b : branches)
        if (b.literal && !textConverts(*b.literal, kind))
            return ValueKind::Text;
    return kind;
}

ValueKind callKind(const QString &name, const QList<ValueKind> &arguments)
{
    if (const SqlFunctionEntry *entry = SqlFunctionCatalogue::findCalled(name)) {
        switch (entry->Gives) {
        case ArgumentKind::Text:
            return ValueKind::Text;
        case ArgumentKind::Number:
        case ArgumentKind::Count:
            return ValueKind::Number;
        case ArgumentKind::Date:
            return ValueKind::DateTime;
        // Leaves only the switch: the result depends on the arguments, so the names below are
        // tried.
        case ArgumentKind::AsIs:
            break;
        }
    }
    if (sameWord(name, "NULLIF"))
        return arguments.isEmpty() ? ValueKind::Unknown : arguments.front();
    if (sameWord(name, "ISNULL") || sameWord(name, "COALESCE") || sameWord(name, "MAX") || sameWord(name, "MIN")) {
        QList<Branch> branches;
        // Only kinds arrive here, so a text argument counts as no literal: COALESCE over Number
        // and Text gives Text, while ISNULL with a Number first stays Number.
        for (ValueKind k : arguments)
            branches << Branch { k, std::nullopt };
        return branchesKind(branches, sameWord(name, "ISNULL"));
    }
    if (sameWord(name, "SUM") || sameWord(name, "AVG") || sameWord(name, "COUNT"))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

} // namespace userreport
