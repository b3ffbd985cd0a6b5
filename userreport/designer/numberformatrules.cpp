/*
 * Computes new format codes from old ones by plain text edits and supplies the code tables for the
 * popups and the dialog. The edits look at commas, the first "." and "%" without parsing sections
 * or quoted text, so their effect on a code with several sections depends on where the first "."
 * stands. The sample rows and the categories are matched by index elsewhere, which makes their
 * order and number part of the contract.
 */
#include "userreport/designer/numberformatrules.h"

#include "platform/text/formatsettings.h"

namespace userreport {

namespace {

// The integer part for a newly grouped code. It has no "0", so it does not force a digit to
// appear.
const QString Grouped = QStringLiteral("##,###,###,###");

// The accounting codes keep the yuan sign whatever the regional symbol.
const QString Accounting0 = QStringLiteral("￥* _-#,##0;￥* -#,##0;￥* _-\"-\";@");
const QString Accounting2 = QStringLiteral("￥* _-#,##0.00;￥* -#,##0.00;￥* _-\"-\"??;@");
// The four sections are for positive numbers, negative numbers, zero and text. An asterisk
// followed by a blank fills the column with blanks, which pushes the number to the right edge.
const QString Plain0 = QStringLiteral("* #,##0;* -#,##0;* \"-\";@");
const QString Plain2 = QStringLiteral("* #,##0.00;* -#,##0.00;* \"-\"??;@");

// A symbol such as "kr" or "CHF" would be read as date or exponent letters.
QString codeSymbol(const QString &symbol)
{
    // Characters with a meaning of their own in a format code. Together with the letter and digit
    // test they decide on quoting: "$" passes bare, while "kr" comes back in double quotes. An
    // empty symbol stays empty.
    static const QString special = QStringLiteral("0#?.,%\"*_@;[]/\\ +-()Ee:");
    bool plain = true;
    for (QChar c : symbol) {
        if (c.isLetterOrNumber() || special.contains(c))
            plain = false;
    }
    if (plain)
        return symbol;
    QString quoted = symbol;
    // A quote mark inside the symbol would end the quoted text early, so it is dropped.
    quoted.remove(QLatin1Char('"'));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString thousandsToggled(const QString &format)
{
    // Commas are removed from the whole code, later sections included: "#,##0;-#,##0" becomes
    // "###0;-###0".
    if (format.contains(QLatin1Char(','))) {
        QString result = format;
        result.remove(QLatin1Char(','));
        return result;
    }
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    // Everything from the first "." on is kept, so "0.00%" becomes "##,###,###,###.00%" and
    // "0.00;-0.00" becomes "##,###,###,###.00;-0.00".
    if (point >= 0)
        return Grouped + format.mid(point);
    if (format.contains(QLatin1Char('%')))
        return Grouped + QLatin1Char('%');
    // With neither "." nor "%" the old code is replaced completely. Toggling again does not
    // restore it: "0" becomes the grouped code and then eleven "#".
    return Grouped;
}

QString oneDecimalMore(const QString &format)
{
    if (format.isEmpty())
        return QStringLiteral("########.0");
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        QString result = format;
        // The zero goes directly behind the point, ahead of existing placeholders: "0.##" becomes
        // "0.0##" and "0." becomes "0.0". In a code with several sections only the first point
        // gets one.
        result.insert(point + 1, QLatin1Char('0'));
        return result;
    }
    const bool grouped = format.contains(QLatin1Char(','));
    // Without a point the code is rebuilt, and only the grouping and the percent sign carry over.
    // "#,##0" becomes "##,###,###.0" and "0%" becomes "########.0%".
    QString result = grouped ? QStringLiteral("##,###,###.0") : QStringLiteral("########.0");
    if (format.contains(QLatin1Char('%')))
        result += QLatin1Char('%');
    return result;
}

std::optional<QString> oneDecimalLess(const QString &format)
{
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return std::nullopt;
    QString result = format;
    // The point is the last character, so it goes too: "0." becomes "0".
    if (point == format.size() - 1) {
        result.remove(point, 1);
        return result;
    }
    const QChar next = format.at(point + 1);
    // Only a digit placeholder may be taken away. In "0.%" the character after the point is "%",
    // so the caller gets nothing and leaves the code alone.
    if (next != QLatin1Char('0') && next != QLatin1Char('#'))
        return std::nullopt;
    result.remove(point + 1, 1);
    return result;
}

// The samples are fixed texts, not results of applying the code. The popup sends back only a row
// number, which chooseSample uses as an index here, so reordering rows changes what a menu item
// sets.
QList<NumberFormatSample> numberFormatSamples(SamplePopup popup, const QString &currency)
{
    switch (popup) {
    case SamplePopup::Number:
        return {
            { QStringLiteral("#0.0000"), QStringLiteral("1234.5678"), QStringLiteral("-1234.5678") },
            { QStringLiteral("######0"), QStringLiteral("1235"), QStringLiteral("-1235") },
            { QStringLiteral("######0.00"), QStringLiteral("1234.57"), QStringLiteral("-1234.57") },
            { QStringLiteral("##,###,###,##0"), QStringLiteral("1,235"), QStringLiteral("-1,235") },
            { QStringLiteral("##,###,###,##0.00"), QStringLiteral("1234.57"), QStringLiteral("-1234.57") },
        };
    case SamplePopup::Currency: {
        // Codes use c and samples use s. With "kr" the code starts with the quoted symbol, while
        // the sample simply reads "kr1235".
        const QString c = codeSymbol(currency);
        const QString &s = currency;
        // Stands in for the fill between symbol and number that the accounting codes produce in a
        // cell.
        const QString blanks(6, QLatin1Char(' '));
        return {
            { c + "#,##0;" + c + "-#,##0", s + "1235", s + "-1235" },
            { c + "#,##0;[Red]" + c + "-#,##0", s + "1235", s + "-1235", true },
            { c + "#,##0.00;" + c + "-#,##0.00", s + "1234.57", s + "-1234.57" },
            { c + "#,##0.00;[Red]" + c + "-#,##0.00", s + "1234.57", s + "-1234.57", true },
            { QStringLiteral("#,##0;-#,##0"), QStringLiteral("1235"), QStringLiteral("-1235") },
            { QStringLiteral("#,##0;[Red]-#,##0"), QStringLiteral("1235"), QStringLiteral("-1235"), true },
            { QStringLiteral("#,##0.00;-#,##0.00"), QStringLiteral("1234.57"), QStringLiteral("-1234.57") },
            { QStringLiteral("#,##0.00;[Red]-#,##0.00"), QStringLiteral("1234.57"), QStringLiteral("-1234.57"), true },
            { Accounting0, s + blanks + "1235", s + blanks + "-1235" },
            { Accounting2, s + blanks + "1235", s + blanks + "-1235" },
        };
    }
    case SamplePopup::Percent:
        return {
            { QStringLiteral("#######%"), QStringLiteral("123%"), QStringLiteral("-123%") },
            { QStringLiteral("#######.00%"), QStringLiteral("123.40%"), QStringLiteral("-123.40%") },
        };
    case SamplePopup::Fraction:
        return {
            { QStringLiteral("# ?/?"), QStringLiteral("1234  1/5"), QStringLiteral("-1234  1/5") },
            { QStringLiteral("# ?\?/??"), QStringLiteral("1234  1/16"), QStringLiteral("-1234  1/16") },
        };
    }
    return {};
}

// Nothing is cached, and the default argument is evaluated on each call, so a changed default
// locale takes effect the next time.
QString currencySymbol(const QLocale &locale)
{
    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    return symbol.isEmpty() ? platform::formatSettings().CurrencyString : symbol;
}

const QList<NumberFormatCategory> &numberFormatCategories()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<NumberFormatCategory> categories = [] {
        const QStringList currency = { QStringLiteral("￥#,##0;￥-#,##0"), QStringLiteral("￥#,##0;[Red]￥-#,##0"),
            QStringLiteral("￥#,##0.00;￥-#,##0.00"), QStringLiteral("￥#,##0.00;[Red]￥-#,##0.00") };
        const QStringList dollar = { QStringLiteral("$#,##0_);($#,##0)"), QStringLiteral("$#,##0_);[Red]($#,##0)"),
            QStringLiteral("$#,##0.00_);($#,##0.00)"), QStringLiteral("$#,##0.00_);[Red]($#,##0.00)") };
        const QStringList signedCodes = { QStringLiteral("#,##0;-#,##0"), QStringLiteral("#,##0;[Red]-#,##0"),
            QStringLiteral("#,##0.00;-#,##0.00"), QStringLiteral("#,##0.00;[Red]-#,##0.00") };
        const QStringList percent = { QStringLiteral("0%"), QStringLiteral("0.00%") };
        const QStringList fraction = { QStringLiteral("# ?/?"), QStringLiteral("# ?\?/??") };
        const QStringList dates = { QStringLiteral("yyyy-m-d"), QStringLiteral("d-mmm-yy"), QStringLiteral("d-mmm"),
            QStringLiteral("mmm-yy") };
        const QStringList clock = { QStringLiteral("h:mm 上午/下午"), QStringLiteral("h:mm:ss 上午/下午"),
            QStringLiteral("h:mm"), QStringLiteral("h:mm:ss"), QStringLiteral("yyyy-m-d h:mm") };
        const QStringList elapsed = { QStringLiteral("mm:ss"), QStringLiteral("[h]:mm:ss"), QStringLiteral("mm:ss.0") };
        const QStringList fixed = { QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("#,##0"),
            QStringLiteral("#,##0.00") };

        // "General" has to stay first, because the dialog takes the first row of this list as its
        // starting code.
        QStringList all = QStringList { QStringLiteral("General") } + fixed + currency + percent
            + QStringList { QStringLiteral("0.00E+00") } + fraction + dates + clock + dollar
            + QStringList { QStringLiteral("m/d/yy") } + signedCodes
            + QStringList { Plain0, Accounting0, Plain2, Accounting2 } + elapsed
            + QStringList { QStringLiteral("##0.0E+0"), QStringLiteral("@") };
        // Every code in the later categories also occurs in the full list. A code picked in any of
        // them is therefore found and selected again when the user switches to the first category.
        return QList<NumberFormatCategory> {
            { QStringLiteral("全部"), all },
            { QStringLiteral("金额型"), currency + QStringList { Accounting0, Accounting2 } },
            { QStringLiteral("固定型"), fixed + dollar + signedCodes + QStringList { Plain0, Plain2 } },
            { QStringLiteral("百分比"), percent },
            { QStringLiteral("分数"), fraction },
            { QStringLiteral("科学记数型"), { QStringLiteral("0.00E+00"), QStringLiteral("##0.0E+0") } },
            { QStringLiteral("日期类型"), dates + QStringList { QStringLiteral("yyyy-m-d h:mm"), QStringLiteral("m/d/yy") } },
            { QStringLiteral("时间类型"), clock + elapsed },
        };
    }();
    return categories;
}

} // namespace userreport
