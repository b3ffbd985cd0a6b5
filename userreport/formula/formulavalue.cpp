/*
 * Builds the tagged values that formulas compute with, converts them between kinds, and adds,
 * subtracts, multiplies, negates and compares them. The kind decides which stored member counts,
 * so every conversion switches on it first. Arithmetic deals with null, joined texts and dates by
 * themselves, then hands the rest to one shared routine that works in long double and picks the
 * result's kind from the kinds of both operands. Values from a database enter through the variant
 * conversion at the end, and number texts are read by a single parser there. A value that cannot
 * convert throws platform::EConvertError.
 */
#include "userreport/formula/formulavalue.h"

#include "platform/exception.h"
#include "platform/text/conversion.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/floatformat.h"
#include "platform/text/wallclock.h"
#include "userreport/sql/argumenttext.h"

#include <QVariant>
#include <cmath>
#include <limits>

namespace userreport {

namespace {

// Null is spelled out because toText() gives an empty text for it, which would leave the message
// without a value. Being noreturn, it also lets the switch cases that call it end without a
// return.
[[noreturn]] void cannotConvert(const FormulaValue &value, const char *target)
{
    const QString from = value.isNull() ? QStringLiteral("Null") : QStringLiteral("'%1'").arg(value.toText());
    throw platform::EConvertError(QStringLiteral("Could not convert variant %1 into type %2").arg(from, QLatin1String(target)));
}

// The limit lies just under 2^53 (about 9.007e15), up to which a double holds each integer
// exactly. Infinity and NaN are not whole.
bool isWhole(double d)
{
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
}

// Integer results stay integers while they fit; otherwise they become doubles.
FormulaValue intOrFloat(long double v)
{
    if (v >= static_cast<long double>(std::numeric_limits<qint64>::min())
        && v <= static_cast<long double>(std::numeric_limits<qint64>::max()))
        return FormulaValue(static_cast<qint64>(v));
    return FormulaValue(static_cast<double>(v));
}

// The kinds that matter for the result of arithmetic; every FormulaValue kind is mapped to one of
// them.
enum class NumKind { Int, Float, Date };

NumKind numKind(const FormulaValue &v)
{
    switch (v.kind()) {
    case FormulaValue::Kind::Empty:
    case FormulaValue::Kind::Boolean:
    case FormulaValue::Kind::Integer:
        return NumKind::Int;
    case FormulaValue::Kind::Date:
        return NumKind::Date;
    case FormulaValue::Kind::Text: {
        const double d = v.toDouble();
        return isWhole(d) && !v.toText().contains(QLatin1Char('.')) && !v.toText().contains(QLatin1Char(','))
            ? NumKind::Int
            : NumKind::Float;
    }
    default:
        return NumKind::Float;
    }
}

using Op = long double (*)(long double, long double);

// Two Int operands give an integer where it fits, a Date on either side gives a Date, and anything
// else a Float. So "3" times 4 is the integer 12, while "3.0" times 4 is the float 12.
FormulaValue arith(const FormulaValue &a, const FormulaValue &b, Op op)
{
    if (a.isNull() || b.isNull())
        return FormulaValue::null();
    const NumKind ka = numKind(a);
    const NumKind kb = numKind(b);
    const long double r = op(a.toDouble(), b.toDouble());
    if (ka == NumKind::Int && kb == NumKind::Int)
        return intOrFloat(r);
    if (ka == NumKind::Date || kb == NumKind::Date)
        return FormulaValue::date(double(r));
    return FormulaValue(double(r));
}

} // namespace

// A default-constructed value is Empty, which counts as 0 in arithmetic; Null has to be asked for,
// because it turns the whole result null.
FormulaValue FormulaValue::null()
{
    FormulaValue v;
    v.m_kind = Kind::Null;
    return v;
}

FormulaValue::FormulaValue(bool value)
    : m_kind(Kind::Boolean)
    , m_bool(value)
{
}

FormulaValue::FormulaValue(int value)
    : m_kind(Kind::Integer)
    , m_int(value)
{
}

FormulaValue::FormulaValue(qint64 value)
    : m_kind(Kind::Integer)
    , m_int(value)
{
}

FormulaValue::FormulaValue(double value)
    : m_kind(Kind::Float)
    , m_float(value)
{
}

FormulaValue::FormulaValue(const QString &value)
    : m_kind(Kind::Text)
    , m_text(value)
{
}

// A span that is empty or reaches outside the text is dropped and the value stays a plain text, so
// a stored figure always lies within m_text.
FormulaValue FormulaValue::text(const QString &value, platform::FigureSpan figure)
{
    FormulaValue v(value);
    if (!figure.isEmpty() && figure.start >= 0 && figure.end() <= value.size())
        v.m_figure = figure;
    return v;
}

// Dates share m_float with Float values; only the kind tells them apart.
FormulaValue FormulaValue::date(double days)
{
    FormulaValue v;
    v.m_kind = Kind::Date;
    v.m_float = days;
    return v;
}

FormulaValue FormulaValue::date(const QDateTime &value)
{
    return date(platform::wallClockToDays(value));
}

// Goes by kind alone: a text holding "12" is not numeric here, although arithmetic accepts it, and
// neither is Empty.
bool FormulaValue::isNumeric() const
{
    return m_kind == Kind::Integer || m_kind == Kind::Float || m_kind == Kind::Date || m_kind == Kind::Boolean;
}

QString FormulaValue::toText() const
{
    switch (m_kind) {
    case Kind::Empty:
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return m_bool ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer:
        return QString::number(m_int);
    case Kind::Float:
        return platform::FloatToStr(m_float);
    case Kind::Date:
        return platform::DateTimeToStr(platform::daysToWallClock(m_float));
    case Kind::Text:
        return m_text;
    }
    return {};
}

// True counts as -1, not 1, so True plus 1 is 0. Code that only needs yes or no should compare
// with 0, as toBoolean() does.
double FormulaValue::toDouble() const
{
    switch (m_kind) {
    case Kind::Empty:
        return 0;
    case Kind::Null:
        cannotConvert(*this, "Double");
    case Kind::Boolean:
        return m_bool ? -1 : 0;
    case Kind::Integer:
        return double(m_int);
    case Kind::Float:
    case Kind::Date:
        return m_float;
    case Kind::Text:
        return formulaTextToDouble(m_text);
    }
    return 0;
}

qint64 FormulaValue::toInteger() const
{
    // Returned without passing through double, which would lose digits beyond 2^53.
    if (m_kind == Kind::Integer)
        return m_int;
    if (m_kind == Kind::Null)
        cannotConvert(*this, "Integer");
    // Whole-number texts are read as integers first, for the same reason. Other texts, such as
    // "2.5", fall through to the double path and are rounded there: "2.5" gives 2 and "3.5" gives
    // 4.
    if (m_kind == Kind::Text) {
        qint64 i = 0;
        if (platform::TryStrToInt64(m_text, i))
            return i;
    }
    const double d = toDouble();
    // 9.2e18 is a little below 2^63 (about 9.223e18), so the cast below stays within qint64.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        cannotConvert(*this, "Integer");
    return qint64(std::nearbyint(d)); // the default rounding mode is half to even
}

bool FormulaValue::toBoolean() const
{
    switch (m_kind) {
    case Kind::Boolean:
        return m_bool;
    case Kind::Text:
        if (m_text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (m_text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return toDouble() != 0;
    default:
        return toDouble() != 0;
    }
}

// A text is read only as a date-time and never falls back to a number. Other kinds are taken as
// days: 1.5 is noon on 1899-12-31.
double FormulaValue::toDate() const
{
    if (m_kind == Kind::Text) {
        QDateTime dt;
        if (platform::TryStrToDateTime(m_text, dt, platform::formatSettings()))
            return platform::wallClockToDays(dt);
        cannotConvert(*this, "Date");
    }
    return toDouble();
}

QDateTime FormulaValue::toDateTime() const
{
    return platform::daysToWallClock(toDate());
}

// Stricter than variantEquals: the integer 1 and the float 1.0 differ here but compare equal
// there. Two NaNs count as the same, which plain == would deny. The figure span is not compared.
bool FormulaValue::sameAs(const FormulaValue &o) const
{
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Empty:
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return m_bool == o.m_bool;
    case Kind::Integer:
        return m_int == o.m_int;
    case Kind::Float:
    case Kind::Date:
        return m_float == o.m_float || (std::isnan(m_float) && std::isnan(o.m_float));
    case Kind::Text:
        return m_text == o.m_text;
    }
    return false;
}

// The operand kinds choose between joining and adding: "1" and "2" give "12", but "1" and the
// integer 2 give 3. Two Empty values are not joined; they go to arith and give the integer 0.
FormulaValue variantAdd(const FormulaValue &a, const FormulaValue &b)
{
    if (a.isNull() || b.isNull())
        return FormulaValue::null();
    // Two texts, or a text and nothing, are joined.
    if ((a.isText() || a.isEmpty()) && (b.isText() || b.isEmpty()) && (a.isText() || b.isText())) {
        // The length of the first text is passed along because b's figure is counted from the
        // start of b, which now begins that far into the joined text.
        const QString first = a.toText();
        return FormulaValue::text(first + b.toText(), platform::joinedFigure(a.figure(), first.size(), b.figure()));
    }
    return arith(a, b, [](long double x, long double y) { return x + y; });
}

// The distance between two dates is a plain number of days, whereas arith would label it a Date. A
// date less a number stays a Date.
FormulaValue variantSubtract(const FormulaValue &a, const FormulaValue &b)
{
    if (a.kind() == FormulaValue::Kind::Date && b.kind() == FormulaValue::Kind::Date)
        return FormulaValue(a.toDouble() - b.toDouble());
    return arith(a, b, [](long double x, long double y) { return x - y; });
}

// arith marks the product as a Date when either operand is one; a multiplied day count is no
// longer a date, so it is turned back into a Float.
FormulaValue variantMultiply(const FormulaValue &a, const FormulaValue &b)
{
    const FormulaValue r = arith(a, b, [](long double x, long double y) { return x * y; });
    if (r.kind() == FormulaValue::Kind::Date)
        return FormulaValue(r.toDouble());
    return r;
}

// Kinds without a case of their own are subtracted from the integer 0, so arith's rules apply: the
// text "1.5" becomes the float -1.5, True becomes 1 and Empty becomes 0.
FormulaValue variantNegate(const FormulaValue &a)
{
    switch (a.kind()) {
    case FormulaValue::Kind::Null:
        return a;
    case FormulaValue::Kind::Date:
        return FormulaValue::date(-a.toDouble());
    case FormulaValue::Kind::Float:
        return FormulaValue(-a.toDouble());
    default:
        return arith(FormulaValue(0), a, [](long double x, long double y) { return x - y; });
    }
}

int variantCompare(const FormulaValue &a, const FormulaValue &b)
{
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull())
            return 0;
        return a.isNull() ? -1 : 1;
    }
    // Empty sides with text, so Empty equals "". Against a number it takes the numeric path as 0.
    // The same digits can therefore order differently: "10" is less than "9", but greater than the
    // integer 9.
    const bool aText = a.isText() || a.isEmpty();
    const bool bText = b.isText() || b.isEmpty();
    if (aText && bText) {
        const int c = a.toText().compare(b.toText(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // A text that is no number throws here when it is compared with a number, a date or a boolean.
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool variantEquals(const FormulaValue &a, const FormulaValue &b)
{
    return variantCompare(a, b) == 0;
}

// The null test comes first because a null variant can still carry a type, and would otherwise
// turn into 0 or an empty text.
FormulaValue formulaValueFromVariant(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return FormulaValue::null();
    switch (v.typeId()) {
    case QMetaType::QString:
        return FormulaValue(v.toString());
    case QMetaType::Bool:
        return FormulaValue(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FormulaValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return FormulaValue(v.toDouble());
    case QMetaType::QDate:
        return FormulaValue::date(platform::wallClockToDays(v.toDate()));
    case QMetaType::QDateTime:
        return FormulaValue::date(v.toDateTime());
    case QMetaType::QTime:
        // Milliseconds of the day over 86400000 give the day fraction: 18:00 is 64800000 /
        // 86400000 = 0.75.
        return FormulaValue::date(double(v.toTime().msecsSinceStartOfDay()) / 86400000.0);
    default:
        return FormulaValue(v.toString());
    }
}

double formulaTextToDouble(const QString &text)
{
    const QString number = numberTextWithPoint(text);
    bool ok = false;
    const double d = number.toDouble(&ok);
    // The message quotes the text as given, not the form rewritten for parsing.
    if (!ok)
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return d;
}

} // namespace userreport
