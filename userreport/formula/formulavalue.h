#pragma once

// The value of a report formula: empty, null, boolean, integer, floating
// point, date-time (days since 1899-12-30, fraction = time of day) or text,
// with the old variant rules: texts holding numbers take part in arithmetic,
// two texts added are joined, null spreads through arithmetic. Number texts
// always use "." as decimal point, whatever the machine's locale says.

#include <QDateTime>
#include <QString>

#include "platform/text/figuretext.h"

namespace userreport {

class FormulaValue
{
public:
    enum class Kind { Empty, Null, Boolean, Integer, Float, Date, Text };

    FormulaValue() = default;
    static FormulaValue null();
    FormulaValue(bool value);
    FormulaValue(int value);
    FormulaValue(qint64 value);
    FormulaValue(double value);
    FormulaValue(const QString &value);
    FormulaValue(const char *) = delete;
    static FormulaValue date(double days);
    static FormulaValue date(const QDateTime &value);
    static FormulaValue text(const QString &value) { return FormulaValue(value); }
    // A text holding a number a format wrote (FORMATFLOAT's, FORMATDATETIME's) at `figure`:
    // wherever it is drawn it is drawn as a figure, the words joined to it with it.
    static FormulaValue text(const QString &value, platform::FigureSpan figure);
    static FormulaValue figureText(const QString &value) { return text(value, platform::FigureSpan::whole(value)); }

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isNumeric() const;

    // Conversions; a value that does not convert raises platform::EConvertError.
    QString toText() const;  // null gives an empty text
    // Where a text holds a formatted number; empty for any other value.
    platform::FigureSpan figure() const { return m_figure; }
    double toDouble() const; // empty gives 0; null does not convert
    qint64 toInteger() const; // numbers rounded half to even, as the old runtime did
    bool toBoolean() const;
    double toDate() const; // days since 1899-12-30
    QDateTime toDateTime() const; // the wall-clock reading (platform/text/wallclock.h)

    // Exact equality of kind and content (tests, caches).
    bool sameAs(const FormulaValue &other) const;

private:
    Kind m_kind = Kind::Empty;
    bool m_bool = false;
    qint64 m_int = 0;
    double m_float = 0;
    QString m_text;
    platform::FigureSpan m_figure;
};

// Variant arithmetic and comparison.
FormulaValue variantAdd(const FormulaValue &a, const FormulaValue &b);
FormulaValue variantSubtract(const FormulaValue &a, const FormulaValue &b);
FormulaValue variantMultiply(const FormulaValue &a, const FormulaValue &b);
FormulaValue variantNegate(const FormulaValue &a);

// -1, 0, 1. Two texts compare as texts (case matters), anything else as
// numbers; null equals null and is less than every other value.
int variantCompare(const FormulaValue &a, const FormulaValue &b);
bool variantEquals(const FormulaValue &a, const FormulaValue &b);

// A database or parameter value: null stays null, dates become days.
FormulaValue formulaValueFromVariant(const QVariant &value);

// Text to number by the rule the report's statements read texts by
// (numberTextWithPoint: "1,5" is 1.5, "1,234" no number); raises EConvertError.
double formulaTextToDouble(const QString &text);

} // namespace userreport
