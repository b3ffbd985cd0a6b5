#include "userreport/sql/reportrules.h"

#include "platform/db/database.h"
#include "userreport/sql/argumenttext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace userreport {

namespace {

using platform::Database;

bool anyNull(const QVariantList &args)
{
    for (const QVariant &a : args)
        if (a.isNull())
            return true;
    return false;
}

// The double a number argument stands for: its exact decimal, as PostgreSQL
// reads it (the cast to its exact type and back).
double numberOf(const QVariant &v)
{
    if (isWholeNumber(v))
        return v.toDouble();
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", v.toDouble());
    return std::strtod(text, nullptr);
}

// e raised to more than this is beyond a double; to less, below its least.
constexpr double kMostExponent = 709.78;
constexpr double kLeastExponent = -745;

QVariant power(const QVariantList &a)
{
    if (anyNull(a))
        return {};
    const double x = numberOf(a[0]);
    const double y = numberOf(a[1]);
    if ((x < 0 && y != std::floor(y)) || (x == 0 && y < 0))
        return {};
    if (x == 0)
        return std::pow(x, y);
    const double magnitude = y * std::log(std::fabs(x));
    if (magnitude > kMostExponent)
        return {};
    if (magnitude < kLeastExponent)
        return 0.0;
    return std::pow(x, y);
}

// Characters are code points, as SQLite's SUBSTR and PostgreSQL count them.
QList<uint> codePoints(const QVariant &text)
{
    return text.toString().toUcs4();
}

QString fromCodePoints(const QList<uint> &codes, qint64 from, qint64 count)
{
    from = qBound<qint64>(0, from, codes.size());
    count = qBound<qint64>(0, count, codes.size() - from);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData() + from), count);
}

} // namespace

Decimal decimalOf(const QVariant &number)
{
    Decimal d;
    if (isWholeNumber(number)) {
        QString text = number.toString();
        d.negative = text.startsWith(u'-');
        if (d.negative)
            text.remove(0, 1);
        d.digits = text;
        d.point = text.size();
        return d;
    }
    const double x = number.toDouble();
    d.negative = x < 0;
    // "d.dddddddddddddde+XX": 15 significant digits, rounded once, as
    // PostgreSQL's cast to its exact type prints them.
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(x));
    const QString e = QString::fromLatin1(text);
    const qsizetype mark = e.indexOf(u'e');
    d.digits = e.left(mark).remove(u'.');
    d.point = e.mid(mark + 1).toLongLong() + 1;
    return d;
}

double roundedDecimal(const QVariant &number, qint64 places)
{
    Decimal d = decimalOf(number);
    // A leading 0 takes the carry of 9.99 to 10.
    d.digits.prepend(u'0');
    d.point += 1;
    const qint64 kept = d.point + places;
    if (kept < 1)
        return 0.0;
    if (kept < d.digits.size()) {
        const bool up = d.digits.at(kept) >= u'5';
        d.digits.truncate(kept);
        for (qsizetype i = d.digits.size() - 1; up && i >= 0; --i) {
            if (d.digits[i] == u'9') {
                d.digits[i] = u'0';
                continue;
            }
            d.digits[i] = QChar(d.digits[i].unicode() + 1);
            break;
        }
    }
    const double magnitude = (QStringLiteral("0.") + d.digits + QLatin1Char('e') + QString::number(d.point)).toDouble();
    return magnitude == 0 ? 0.0 : (d.negative ? -magnitude : magnitude);
}

void registerReportRules()
{
    // DATEADD's count where it spans the years of dates (`most` steps), NULL
    // beyond: the count is written once however deep DATEADD nests.
    Database::registerFunction(QStringLiteral("StepsWithin"), 2, [](const QVariantList &a) -> QVariant {
        if (anyNull(a))
            return {};
        return std::fabs(a[0].toDouble()) <= a[1].toDouble() ? a[0] : QVariant();
    });
    Database::registerFunction(QStringLiteral("ReportPower"), 2, power);
    Database::registerFunction(QStringLiteral("ReportExp"), 1, [](const QVariantList &a) -> QVariant {
        if (anyNull(a))
            return {};
        const double x = numberOf(a[0]);
        if (x > kMostExponent)
            return {};
        return x < kLeastExponent ? 0.0 : std::exp(x);
    });
    Database::registerFunction(QStringLiteral("ReportDegrees"), 1, [](const QVariantList &a) -> QVariant {
        if (anyNull(a))
            return {};
        const double x = numberOf(a[0]);
        return std::fabs(x) <= 3e306 ? QVariant(x * 180.0 / std::numbers::pi) : QVariant();
    });
    // Below 1e-307 the cotangent lies beyond a double; COT(0) has none.
    Database::registerFunction(QStringLiteral("ReportCot"), 1, [](const QVariantList &a) -> QVariant {
        if (anyNull(a))
            return {};
        const double x = numberOf(a[0]);
        return std::fabs(x) >= 1e-307 ? QVariant(1.0 / std::tan(x)) : QVariant();
    });
    Database::registerFunction(QStringLiteral("ReportRound"), 2, [](const QVariantList &a) -> QVariant {
        if (anyNull(a))
            return {};
        return roundedDecimal(a[0], a[1].toLongLong());
    });
    // No text for a negative count, a fraction dropped; none beyond 8,000 characters.
    Database::registerFunction(QStringLiteral("ReportSpace"), 1, [](const QVariantList &a) -> QVariant {
        if (anyNull(a))
            return {};
        const double n = a[0].toDouble();
        if (n < 0 || n >= 8001)
            return {};
        return QString(qsizetype(n), u' ');
    });
    // NULL for a start outside the text or a negative length.
    Database::registerFunction(QStringLiteral("ReportStuff"), 4, [](const QVariantList &a) -> QVariant {
        if (anyNull(a))
            return {};
        const QList<uint> text = codePoints(a[0]);
        const qint64 start = a[1].toLongLong();
        const qint64 length = a[2].toLongLong();
        if (start < 1 || start > text.size() || length < 0)
            return {};
        return fromCodePoints(text, 0, start - 1) + a[3].toString()
            + fromCodePoints(text, start - 1 + length, text.size());
    });
    // The characters from `start` on, those before the first counting; none
    // for a negative length.
    Database::registerFunction(QStringLiteral("ReportSubstring"), 3, [](const QVariantList &a) -> QVariant {
        if (anyNull(a))
            return {};
        const qint64 start = a[1].toLongLong();
        const qint64 from = std::max<qint64>(start, 1);
        const qint64 count = std::max<qint64>(start + std::max<qint64>(a[2].toLongLong(), 0) - from, 0);
        return fromCodePoints(codePoints(a[0]), from - 1, count);
    });
}

} // namespace userreport
