#pragma once

// Capitals and small letters as Unicode's simple case mapping has them: one
// character for one, whatever the locale of the machine or the database
// cluster ("Ä" and "ä", "Σ" and "σ" wherever it stands, "Ǆ" "ǅ" "ǆ", "Ａ" and
// "ａ"; "ß" and "🍎" stay). LOWER and UPPER give this on both engines, and
// the report language's LOWERCASE.

#include <QString>

namespace platform {

QString simpleUpper(const QString &text);
QString simpleLower(const QString &text);

// Every character beyond ASCII that the mapping changes, and what it becomes,
// in the same order: for engines that can only translate one list to another.
struct CaseTable
{
    QString from;
    QString to;
};
const CaseTable &nonAsciiCaseTable(bool upper);

} // namespace platform
