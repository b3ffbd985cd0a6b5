#pragma once

// A report parameter in its three forms: the SQL literal of its value (only for
// showing a statement), its test literal, and its typed value. A statement that
// runs never carries a value as text: ParameterBinding turns each reference
// into a marker and a checked value.

#include "platform/db/database.h"
#include "userreport/definitions/repquery.h"

#include <QString>
#include <QVariant>

namespace userreport {

class ReportDialect;

// The value as the old server read it, quotes doubled for text.
QString ParameterSqlLiteral(const TRepParameter *p);
// A harmless literal of the parameter's type ("''", "0", the dialect's test date).
QString ParameterTestLiteral(const TRepParameter *p, const ReportDialect &dialect);
// The typed value for the report engine, read as ParameterBindValue reads it:
// text, whole or real number, QDate, bool; an invalid QVariant for an unknown
// type. A value that is not of the parameter's type raises.
QVariant ParameterToVariant(const TRepParameter *p);

// The value a statement binds for the parameter: text without its enclosing
// quotes, a whole or real number, a QDate (a QDateTime when a time was typed;
// every form readReportDate reads), 1 or 0. A value that is not of the
// parameter's type raises with a message naming the parameter. Unknown types
// give an invalid QVariant (the old text was empty).
QVariant ParameterBindValue(const TRepParameter *p);

// A range given the wrong way round, which no row can fall in: a start date parameter
// ("开始日期", "起始日期") whose value lies after its end's ("结束日期", "截止日期": the same name
// after the other word), named with both values; empty when none is.
QString ReversedDateRange(const TRepQuery &query);

// The value read as a date by the one date reader, as a 日期 parameter's is
// whatever the parameter's type: a QDate, or a QDateTime when a time was
// typed. A value that reads as none raises with a message naming the parameter.
QVariant ParameterDateValue(const TRepParameter *p);

// A 字符 parameter's value where it meets a date or a number (valuekind.h):
// the date's stored text ('yyyy-MM-dd', with the time of day when one was
// typed; 1900-01-01 when blank) or the number's text ("0" when blank). A
// value that reads as none raises with a message naming the parameter.
QString ParameterTextAsDate(const TRepParameter *p);
QString ParameterTextAsNumber(const TRepParameter *p);

// The markers and values of one statement, in the order the references occur.
class ParameterBinding
{
public:
    // The marker to write for the parameter; its value is checked and kept.
    QString add(const TRepParameter *p);
    const platform::BoundValues &values() const { return m_values; }
    // The value of a marker `add` gave, read another way where it is used.
    void rebind(const QString &marker, const QVariant &value);

private:
    platform::BoundValues m_values;
};

} // namespace userreport
