#include "userreport/formula/builtinfunctions.h"

#include "platform/exception.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/floatformat.h"
#include "platform/text/gbk.h"
#include "platform/text/simplecase.h"
#include "platform/text/strutils.h"
#include "platform/text/wallclock.h"
#include "userreport/formula/evaluator.h"
#include "userreport/formula/reportscope.h"

#include <QMutex>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace userreport {

namespace {

constexpr QChar KeySeparator(1);
// SPACE builds at most this many blanks; more is a formula fault, not a report.
constexpr double MaxSpaces = 1 << 20;

// A NULL argument where a number or a date is needed: the function's value is NULL.
struct NullArgument
{
};

// A call's arguments, evaluated from their programs when the call was read with them.
class Args
{
public:
    Args(const FormulaArgs &raw, const FormulaPrograms *programs, ReportScope &scope)
        : m_raw(raw)
        , m_programs(programs)
        , m_scope(scope)
    {
    }
    Args(FormulaArgs &&, const FormulaPrograms *, ReportScope &) = delete;
    FormulaValue value(int k) const
    {
        if (m_programs)
            return (*m_programs)[size_t(k)]->evaluate(m_scope.handlers());
        return Calc(m_scope.handlers(), m_raw[size_t(k)]);
    }
    QString text(int k) const { return value(k).toText(); }
    double number(int k) const { return notNull(value(k)).toDouble(); }
    qint64 integer(int k) const { return notNull(value(k)).toInteger(); }
    QDateTime date(int k) const { return notNull(value(k)).toDateTime(); }

private:
    static const FormulaValue &notNull(const FormulaValue &v)
    {
        if (v.isNull())
            throw NullArgument();
        return v;
    }

    const FormulaArgs &m_raw;
    const FormulaPrograms *m_programs;
    ReportScope &m_scope;
};

// One generator for the process, seeded once: reseeding per call gave every
// call within a second the same number.
qint64 randomBelow(qint64 n)
{
    static QMutex mutex;
    static std::mt19937 generator{ std::random_device{}() };
    QMutexLocker lock(&mutex);
    const qint64 r = qint64(generator() & 0x7FFFFFFF);
    return r % n;
}

// The code point at `i` (one or two UTF-16 units) and its length in GBK bytes.
struct GbkChar
{
    qsizetype units;
    qsizetype bytes;
};

GbkChar gbkCharAt(const QString &s, qsizetype i)
{
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return { 2, 1 }; // one "?"
    return { 1, platform::gbkCharSize(c.unicode()) };
}

// Byte positions, as stored reports count them, but only at a character's
// start: a match never begins or ends inside a double-byte character.
int gbkPos(const QString &needle, const QString &haystack)
{
    if (needle.isEmpty())
        return 0;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < haystack.size();) {
        if (QStringView(haystack).mid(i).startsWith(needle))
            return int(bytes) + 1;
        const GbkChar c = gbkCharAt(haystack, i);
        i += c.units;
        bytes += c.bytes;
    }
    return 0;
}


void aggregate(int id, const FormulaArgs &args, ReportScope &scope, FormulaValue &result)
{
    if (scope.registeringAggregates()) {
        const int kind = scope.bandKind();
        if (args[1].isEmpty() && (kind == bkGroupFooter || kind == bkSummary))
            scope.addAggregate(aggregateKey(scope.bandName(), id, args[0], args[2]), aggregateInitialValue(id));
        return;
    }
    if (scope.bandHasMaster())
        result = scope.getAggregate(aggregateKey(scope.bandName(), id, args[0], args[2]));
}

bool isMaskInput(QChar c)
{
    return QStringView(u"LlAaCc09#").contains(c);
}

} // namespace

QString aggregateKey(const QString &bandName, int id, const QString &expression, const QString &flag)
{
    return bandName + KeySeparator + QChar(id) + KeySeparator + expression + KeySeparator + flag + KeySeparator;
}

QString aggregateKeyPart(const QString &key, int k)
{
    // Read per footer and per reset: found in place, no list of parts built.
    if (k < 1)
        return {};
    qsizetype start = 0;
    for (int i = 1; i < k; ++i) {
        start = key.indexOf(KeySeparator, start);
        if (start < 0)
            return {};
        ++start;
    }
    // The text after the last separator is no field.
    const qsizetype end = key.indexOf(KeySeparator, start);
    if (end < 0)
        return {};
    return key.mid(start, end - start);
}

FormulaValue aggregateInitialValue(int id)
{
    return id == agMax || id == agMin ? FormulaValue() : FormulaValue(0);
}

QString FormatMaskText(const QString &mask, const QString &text)
{
    QString out;
    int next = 0;
    int caseMode = 0; // 1 upper, -1 lower
    for (int i = 0; i < mask.size(); ++i) {
        const QChar m = mask[i];
        if (m == QLatin1Char('\\') && i + 1 < mask.size()) {
            out += mask[++i];
        } else if (m == QLatin1Char('>')) {
            caseMode = (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('<')) ? (++i, 0) : 1;
        } else if (m == QLatin1Char('<')) {
            caseMode = -1;
        } else if (m == QLatin1Char('!')) {
            continue;
        } else if (isMaskInput(m)) {
            QChar c = next < text.size() ? text[next++] : QLatin1Char(' ');
            if (caseMode > 0)
                c = c.toUpper();
            else if (caseMode < 0)
                c = c.toLower();
            out += c;
        } else if (m == QLatin1Char('/')) {
            out += platform::formatSettings().DateSeparator;
        } else if (m == QLatin1Char(':')) {
            out += platform::formatSettings().TimeSeparator;
        } else if (m == QLatin1Char('_')) {
            out += QLatin1Char(' ');
        } else {
            out += m;
        }
    }
    return out;
}

namespace {

// A formatted number keeps its place in the trimmed text: TRIM(FORMATFLOAT(...)) is a figure.
FormulaValue trimmedKeepingFigure(const FormulaValue &value, QString (*trim)(const QString &))
{
    const QString text = value.toText();
    const QString kept = trim(text);
    const qsizetype cut = kept.isEmpty() || text.startsWith(kept) ? 0 : text.size() - platform::TrimLeft(text).size();
    return FormulaValue::text(kept, platform::keptFigure(value.figure(), cut, kept.size()));
}

// `picture`: FORMATFLOAT's first argument, read before.
void callWithArguments(
    int id, const Args &a, const FormulaArgs &raw, ReportScope &scope, FormulaValue &result, const platform::FloatPicture *picture)
{
    switch (id) {
    case agAvg:
    case agCount:
    case agSum:
    case agMax:
    case agMin:
        aggregate(id, raw, scope, result);
        return;
    case 20: {
        const QString format = a.text(0);
        const FormulaValue d = a.value(1);
        // A date text (SQLite's stored form among them) is read as YEAROF reads it.
        const bool zero = !d.isText() && variantEquals(d, FormulaValue(0));
        result = d.isNull() || zero ? FormulaValue(QString())
                                    : FormulaValue::figureText(platform::FormatDateTime(format, d.toDateTime()));
        return;
    }
    case 21: {
        std::optional<platform::FloatPicture> own;
        if (!picture)
            picture = &own.emplace(a.text(0));
        const FormulaValue n = a.value(1);
        result = n.isNull() ? FormulaValue(QString()) : FormulaValue::figureText(picture->format(n.toDouble()));
        return;
    }
    case 22: {
        const QString mask = a.text(0);
        const FormulaValue text = a.value(1);
        result = FormulaValue(text.isNull() ? QString() : FormatMaskText(mask, text.toText()));
        return;
    }
    case 23:
        result = FormulaValue(qint64(platform::gbkSize(a.text(0))));
        return;
    case 24:
        // One small letter for each capital, as the old code page's lowering did
        // ("İ" is "i", not "i" and a combining dot).
        result = FormulaValue(platform::simpleLower(a.text(0)));
        return;
    case 25:
        result = trimmedKeepingFigure(a.value(0), platform::Trim);
        return;
    case 26:
        result = FormulaValue(platform::UpperCase(a.text(0)));
        return;
    case 27: {
        // The first argument is looked for inside the second, as stored reports expect.
        const QString needle = a.text(0);
        result = FormulaValue(gbkPos(needle, a.text(1)));
        return;
    }
    case 28: {
        const QString s = a.text(0);
        const qint64 start = a.integer(1);
        const qint64 count = a.integer(2);
        result = FormulaValue(gbkSubstring(s, start, count));
        return;
    }
    case 29:
        result = trimmedKeepingFigure(a.value(0), platform::TrimLeft);
        return;
    case 30:
        result = trimmedKeepingFigure(a.value(0), platform::TrimRight);
        return;
    case 31: {
        // One blank for every i from 0 while i <= N: SPACE(N) is N + 1 blanks.
        const double n = a.number(0);
        if (n >= MaxSpaces)
            throw platform::EConvertError(QStringLiteral("SPACE(%1): too many blanks").arg(n));
        result = FormulaValue(n < 0 ? QString() : QString(int(std::floor(n)) + 1, QLatin1Char(' ')));
        return;
    }
    case 40:
        result = FormulaValue(a.date(0).date().day());
        return;
    case 41:
        result = FormulaValue(a.date(0).date().month());
        return;
    case 43:
        result = FormulaValue::date(platform::wallClockToDays(platform::StrToDate(a.text(0))));
        return;
    case 44:
        result = FormulaValue::date(double(platform::StrToTime(a.text(0)).msecsSinceStartOfDay()) / 86400000.0);
        return;
    case 45:
        result = FormulaValue(a.date(0).date().year());
        return;
    case 60:
        result = FormulaValue(std::fabs(a.number(0)));
        return;
    case 61:
        result = FormulaValue(std::acos(a.number(0)));
        return;
    case 62:
        result = FormulaValue(std::asin(a.number(0)));
        return;
    case 63:
        result = FormulaValue(std::atan(a.number(0)));
        return;
    case 64: {
        const double y = a.number(0);
        result = FormulaValue(std::atan2(y, a.number(1)));
        return;
    }
    case 65:
        result = FormulaValue(std::ceil(a.number(0)));
        return;
    case 66:
        result = FormulaValue(std::cos(a.number(0)));
        return;
    case 67:
        result = FormulaValue(1.0 / std::tan(a.number(0)));
        return;
    case 68:
        result = FormulaValue(a.number(0) * 360 * 0.15915494309189535);
        return;
    case 69:
        result = FormulaValue(std::exp(a.number(0)));
        return;
    case 70:
        result = FormulaValue(std::floor(a.number(0)));
        return;
    case 71:
        result = FormulaValue(std::log(a.number(0)));
        return;
    case 72:
        result = FormulaValue(std::log10(a.number(0)));
        return;
    case 73:
        result = FormulaValue(3.141592653589793);
        return;
    case 74: {
        const double x = a.number(0);
        result = FormulaValue(std::pow(x, a.number(1)));
        return;
    }
    case 75:
        // Degrees to radians (it used to answer a random number).
        result = FormulaValue(a.number(0) * 3.141592653589793 / 180.0);
        return;
    case 76: {
        const qint64 n = a.integer(0);
        result = FormulaValue(n == 0 ? qint64(0) : randomBelow(n < 0 ? -n : n));
        return;
    }
    case 77: {
        const double x = a.number(0);
        result = FormulaValue(RoundTo(x, int(a.integer(1))));
        return;
    }
    case 78:
        result = FormulaValue(std::sin(a.number(0)));
        return;
    case 79: {
        const double x = a.number(0);
        result = FormulaValue(x * x);
        return;
    }
    case 80:
        result = FormulaValue(std::sqrt(a.number(0)));
        return;
    case 81:
        result = FormulaValue(std::tan(a.number(0)));
        return;
    case 85:
    case 86: {
        const FormulaValue x = a.value(0);
        const FormulaValue y = a.value(1);
        const int c = variantCompare(x, y);
        result = (id == 85 ? c > 0 : c < 0) ? x : y;
        return;
    }
    case 100:
        result = FormulaValue(scope.reportName());
        return;
    case 101:
        result = scope.parameterValue(a.text(0));
        return;
    case 102:
        result = FormulaValue(scope.reportOwner());
        return;
    case 103:
        result = FormulaValue::date(scope.reportDate());
        return;
    default:
        return;
    }
}

} // namespace

namespace {

void callGuarded(
    int id, const Args &a, const FormulaArgs &raw, ReportScope &scope, FormulaValue &result, const platform::FloatPicture *picture)
{
    // A field of a row without a match in a left join: the formatting
    // functions give the empty text, the numeric ones NULL, never an error.
    try {
        callWithArguments(id, a, raw, scope, result, picture);
    } catch (const NullArgument &) {
        result = FormulaValue::null();
    }
}

} // namespace

QString gbkSubstring(const QString &s, qint64 start, qint64 count)
{
    if (start < 1 || count < 0)
        return {};
    const qint64 first = start - 1;
    const qint64 end = first + std::min<qint64>(count, std::numeric_limits<qint64>::max() - first);
    // The characters kept are one run: from the first starting at or after `first`
    // to the last ending by `end`.
    qsizetype from = -1;
    qsizetype to = -1;
    qint64 bytes = 0;
    for (qsizetype i = 0; i < s.size() && bytes < end;) {
        const GbkChar c = gbkCharAt(s, i);
        if (bytes >= first && bytes + c.bytes <= end) {
            if (from < 0)
                from = i;
            to = i + c.units;
        }
        i += c.units;
        bytes += c.bytes;
    }
    return from < 0 ? QString() : s.mid(from, to - from);
}

void callBuiltInFunction(int id, const FormulaArgs &raw, ReportScope &scope, FormulaValue &result)
{
    callGuarded(id, Args(raw, nullptr, scope), raw, scope, result, nullptr);
}

BuiltInCall::BuiltInCall(int id, const FormulaPrograms &programs)
    : m_id(id)
{
    if (id == 21) {
        // A constant text only: a number's text could follow the settings of the day.
        if (const FormulaValue *format = programs[0]->constant(); format && format->isText())
            m_picture.emplace(format->toText());
    }
}

void BuiltInCall::call(
    const FormulaArgs &args, const FormulaPrograms &programs, ReportScope &scope, FormulaValue &result) const
{
    callGuarded(m_id, Args(args, &programs, scope), args, scope, result, m_picture ? &*m_picture : nullptr);
}

} // namespace userreport
