#pragma once

#include "corelink/corelink_export.h"
#include "corelink/currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// Small text, number and date helpers shared by every module.

namespace corelink {

// The source with the first occurrence of find replaced; unchanged when find
// or the source is empty or find does not occur.
CORELINK_EXPORT QString SubstString(const QString &source, const QString &find, const QString &replacement);

// The value in decimal, zero-padded to at least width characters; the sign
// stays in front of the zeros (-5 with width 3 gives "-05").
CORELINK_EXPORT QString IntToStr(qint64 value, int width);

// Year followed by the month in two digits: 2004, 5 gives "200405".
CORELINK_EXPORT QString ConvYearMon(int year, int month);

// Clears a 13-character money-digit buffer to "000" in places 9 to 11 and NUL
// elsewhere; returns 11, the place of the last digit.
CORELINK_EXPORT int SetSumToZero(char *buffer);

// Rounds to two decimals, deciding on the value's 15-digit decimal text, so
// 2.675 gives 2.68 although its nearest binary value lies below.
CORELINK_EXPORT double TruncateFloat(double value);

// Rounds to two decimals: the fourth decimal is dropped, then the third
// rounds half away from zero. 64-bit throughout.
CORELINK_EXPORT Currency TruncateCurrency(Currency value);
// The same on a floating value (taken to four decimals first); a value money
// cannot hold raises platform::EConvertError (Currency::fromDouble).
CORELINK_EXPORT double TruncateCurrencyValue(double value);

// Last day of the month; a month outside 1-12 or a year outside 1-9999 raises
// platform::EConvertError.
CORELINK_EXPORT QDate GetLastDate(quint16 year, quint16 month);
CORELINK_EXPORT quint16 GetLastDay(quint16 year, quint16 month);

// 0 for the current period of AccountBooksData, 1 for a later one, -1 for an earlier one.
CORELINK_EXPORT int YearMonState(int year, int month);
CORELINK_EXPORT void GetYearMonth(const QDate &date, int &year, int &month);

// A year-first date text ("2004-05-06", "2004/5/6") becomes month-day-year
// ("05-06-2004"), the order the database engine reads; any other text is
// returned unchanged.
CORELINK_EXPORT QString ConvertDateString(const QString &text);

// Names of the commodity kinds 1 to 7; kind 3 depends on AccountBooksData.BookKind.
CORELINK_EXPORT QString GetCommodityKindName(int kind);

// Upper-case pinyin initials of the GB2312 characters in GBK text (up to the
// first NUL); other bytes add nothing.
CORELINK_EXPORT QString GetPYIndexChar(const QByteArray &gbkText);
CORELINK_EXPORT QString GetPYIndexChar(const QString &text);

// The pinyin initial of one GBK character: an upper-case letter, '[' for a second-level
// character without a reading, 0 for a symbol or a character outside GB2312.
CORELINK_EXPORT char PYIndexCharOf(quint8 lead, quint8 trail);
// The initials of the first 2 x count bytes of GBK text: a character gives its initial (the
// character 0 when it has none), any other byte stays as it is; a lead byte whose second
// byte lies beyond the cut ends the result.
CORELINK_EXPORT QString GetPYIndexChars(const QByteArray &gbkText, int count);

// True when any character of letters occurs in text; empty letters give false.
CORELINK_EXPORT bool ContainInvalidLetter(const QString &text, const QString &letters);

} // namespace corelink
