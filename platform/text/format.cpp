/*
 * Turns a format string and a list of variants into text, in the manner of printf but with checked
 * arguments. One pass copies plain characters and, at each specifier, parses index, width,
 * precision and type, then converts an argument and pads the result. Widths, precisions and values
 * taken from the arguments share one cursor, so their order in the string decides which argument
 * each gets. Arguments are first reduced to a few kinds, and a kind that does not fit the type
 * letter raises EConvertError. Floating-point layouts come from FloatToStrF with the caller's
 * settings.
 */
#include "platform/text/format.h"

#include "platform/exception.h"
#include "platform/text/floatformat.h"
#include "platform/text/gbk.h"

#include <QByteArray>
#include <algorithm>
#include <optional>
#include <utility>

namespace platform {

namespace {

// Widths and precisions beyond this are typing errors, not layouts.
constexpr int kMaxWidth = 1 << 20;

enum class ArgKind { Int32, Int64, UInt64, Float, Text, Other };

// Only the field that belongs to kind is filled, so kind has to be checked before a value is read.
struct Arg
{
    ArgKind kind = ArgKind::Other;
    qint64 integer = 0;
    quint64 unsignedInteger = 0;
    double real = 0;
    QString text;
};

Arg classify(const QVariant &v)
{
    Arg a;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        a.kind = ArgKind::Int32;
        a.integer = v.toInt();
        break;
    // An unsigned int fits in a signed 64-bit value, so it joins this kind without loss.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        a.kind = ArgKind::Int64;
        a.integer = v.toLongLong();
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        a.kind = ArgKind::UInt64;
        a.unsignedInteger = v.toULongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        a.kind = ArgKind::Float;
        a.real = v.toDouble();
        break;
    case QMetaType::QString:
    case QMetaType::QChar:
        a.kind = ArgKind::Text;
        a.text = v.toString();
        break;
    case QMetaType::QByteArray:
        a.kind = ArgKind::Text;
        a.text = fromGbk(v.toByteArray());
        break;
    // Types not listed, such as bool or an empty variant, stay Other, which no type letter
    // accepts.
    default:
        break;
    }
    return a;
}

bool isInteger(const Arg &a)
{
    return a.kind == ArgKind::Int32 || a.kind == ArgKind::Int64 || a.kind == ArgKind::UInt64;
}

class Formatter
{
public:
    // The format and arguments are shared copies (cheap); the settings are kept by reference.
    Formatter(QString format, QVariantList args, const TFormatSettings &fs)
        : m_format(std::move(format)), m_args(std::move(args)), m_fs(fs)
    {
    }
    // A temporary could be gone before run() reads it through m_fs, so passing one does not
    // compile.
    Formatter(QString, QVariantList, TFormatSettings &&) = delete;

    QString run()
    {
        QString out;
        const qsizetype n = m_format.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = m_format.at(i++);
            if (c != QLatin1Char('%')) {
                out += c;
                continue;
            }
            if (i < n && m_format.at(i) == QLatin1Char('%')) {
                out += c;
                ++i;
                continue;
            }
            out += specifier(i);
        }
        return out;
    }

private:
    [[noreturn]] void invalid() const
    {
        throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(m_format));
    }

    Arg nextArg()
    {
        // An index can set the cursor anywhere, even below zero when it comes from "*", so both
        // ends are tested.
        if (m_next < 0 || m_next >= m_args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(m_format));
        return classify(m_args.at(m_next++));
    }

    // A decimal number or "*" (taken from the arguments); nullopt when absent.
    std::optional<int> number(qsizetype &i)
    {
        const qsizetype n = m_format.size();
        if (i < n && m_format.at(i) == QLatin1Char('*')) {
            ++i;
            const Arg a = nextArg();
            if (!isInteger(a))
                invalid();
            if (a.kind == ArgKind::UInt64)
                return int(std::min<quint64>(a.unsignedInteger, kMaxWidth));
            // The sign is kept because a negative width asks for left alignment.
            return int(std::clamp<qint64>(a.integer, -kMaxWidth, kMaxWidth));
        }
        if (i >= n || !m_format.at(i).isDigit())
            return std::nullopt;
        qint64 v = 0;
        while (i < n && m_format.at(i).isDigit()) {
            // Capped at each digit, so v is at most 2^20 before the next multiplication and a long
            // run of digits cannot overflow.
            v = std::min<qint64>(v * 10 + m_format.at(i).digitValue(), kMaxWidth);
            ++i;
        }
        return int(v);
    }

    QString specifier(qsizetype &i)
    {
        const qsizetype n = m_format.size();
        // A leading number may be an index or a width; only a following ":" tells which. Without
        // one it is used as the width below, and no "-" is looked for after it.
        std::optional<int> first = number(i);
        if (first && i < n && m_format.at(i) == QLatin1Char(':')) {
            // Later specifiers go on from here: "%1:s %s" takes arguments 1 and 2.
            m_next = *first;
            ++i;
            first.reset();
        }
        bool left = false;
        if (!first && i < n && m_format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        // Width, precision and value are read in this order, which matters for "*": "%*.*d" with
        // 6, 3 and 7 gives "007" padded to six characters.
        std::optional<int> width = first ? first : number(i);
        std::optional<int> precision;
        if (i < n && m_format.at(i) == QLatin1Char('.')) {
            ++i;
            precision = number(i);
            if (!precision)
                precision = 0;
        }
        if (i >= n)
            invalid();
        // Upper-case letters work too. A character outside Latin-1 becomes 0 and ends up as an
        // invalid type.
        const QChar type = m_format.at(i++).toLower();
        QString text = convert(type.toLatin1(), precision);
        const int w = width.value_or(0);
        if (w < 0)
            left = true;
        // Padding never shortens: text longer than the width stays whole.
        return left ? text.leftJustified(std::abs(w)) : text.rightJustified(std::abs(w));
    }

    QString convert(char type, std::optional<int> precision)
    {
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            const Arg a = nextArg();
            if (!isInteger(a))
                invalid();
            return integerText(a, type, precision.value_or(0));
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            const Arg a = nextArg();
            if (a.kind != ArgKind::Float)
                invalid();
            // The specifier's precision goes into FloatToStrF's third argument for e and g, but
            // into the fourth for f, n and m, where the third stays at 15.
            switch (type) {
            case 'e':
                return FloatToStrF(a.real, ffExponent, precision.value_or(15), 3, m_fs);
            case 'f':
                return FloatToStrF(a.real, ffFixed, 15, precision.value_or(2), m_fs);
            case 'g':
                return FloatToStrF(a.real, ffGeneral, precision.value_or(15), 0, m_fs);
            case 'n':
                return FloatToStrF(a.real, ffNumber, 15, precision.value_or(2), m_fs);
            default:
                return FloatToStrF(a.real, ffCurrency, 15, precision.value_or(m_fs.CurrencyDecimals), m_fs);
            }
        }
        case 's': {
            const Arg a = nextArg();
            if (a.kind != ArgKind::Text)
                invalid();
            return precision ? a.text.left(std::max(*precision, 0)) : a.text;
        }
        default:
            invalid();
        }
    }

    static QString integerText(const Arg &a, char type, int minDigits)
    {
        bool negative = false;
        QString digits;
        if (type == 'd') {
            if (a.kind == ArgKind::UInt64) {
                digits = QString::number(a.unsignedInteger);
            } else {
                negative = a.integer < 0;
                // The sign is removed from the text, as negating the lowest 64-bit value would
                // overflow.
                digits = QString::number(a.integer).remove(QLatin1Char('-'));
            }
        } else {
            // u and x show the bits as unsigned, in the argument's own width.
            quint64 bits = a.kind == ArgKind::UInt64 ? a.unsignedInteger : quint64(a.integer);
            // Drops the sign extension: -1 as an int shows in x as FFFFFFFF, as a qint64 as
            // sixteen Fs.
            if (a.kind == ArgKind::Int32)
                bits &= 0xFFFFFFFFu;
            digits = type == 'x' ? QString::number(bits, 16).toUpper() : QString::number(bits);
        }
        // Zeros go in before the sign, which does not count as a digit: -5 with "%.3d" gives
        // "-005".
        digits = digits.rightJustified(minDigits, QLatin1Char('0'));
        return negative ? QLatin1Char('-') + digits : digits;
    }

    const QString m_format;
    const QVariantList m_args;
    const TFormatSettings &m_fs;
    qsizetype m_next = 0;
};

} // namespace

QString Format(const QString &format, const QVariantList &args, const TFormatSettings &settings)
{
    return Formatter(format, args, settings).run();
}

QString Format(const QString &format, const QVariantList &args)
{
    // The temporary copy of the settings lives until this statement ends, so it outlasts the
    // Formatter that refers to it.
    return Format(format, args, formatSettings());
}

} // namespace platform
