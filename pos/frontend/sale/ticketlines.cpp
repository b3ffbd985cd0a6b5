/*
 * Builds the text of each part of a ticket as lists of lines, without printing anything.
 * Quantities and prices go through fourDecimals, which formats from the scaled integer in
 * Currency, while footer totals use a plain two-decimal format. Widths of names are measured in
 * GBK bytes, since a Chinese character takes two printed columns but only one QChar.
 */
#include "pos/frontend/sale/ticketlines.h"

#include "pos/frontend/sale/openbill.h"

#include "platform/text/gbk.h"

namespace posfront {

namespace {

const QString kRule = QStringLiteral("---------------------------");
constexpr int NameBytes = 10;

} // namespace

QString TicketNumber(double value)
{
    return QString::asprintf("%8.2f", value);
}

namespace {

// Four decimals, as the bill's columns keep them; the last two only where they count.
QString fourDecimals(double value)
{
    // The raw value counts ten-thousandths: 1.005 becomes 10050, which splits into 1 and "0050",
    // loses one zero and gives "1.005". For 3 the fraction "0000" stops at "00".
    const qint64 raw = corelink::Currency::fromDouble(value).raw;
    const qint64 magnitude = raw < 0 ? -raw : raw;
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.size() > 2 && fraction.endsWith(u'0'))
        fraction.chop(1);
    // The sign is written separately because the whole part of -0.5 is 0 and would lose it.
    const QString text = (raw < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 10000) + u'.' + fraction;
    return text.rightJustified(8, QLatin1Char(' '));
}

} // namespace

QString TicketQuantity(double qty)
{
    return fourDecimals(qty);
}

QString TicketPrice(double price)
{
    return fourDecimals(price);
}

QStringList TicketHeaderLines(const TicketHeaderData &d)
{
    return { d.title, QStringLiteral("时间:") + d.billTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        QStringLiteral("收款员:") + d.operatorCode + QStringLiteral(" 机号:") + d.machineCode + QStringLiteral(" 单号:")
            + d.billCode.mid(16, 4),
        kRule, QStringLiteral("品名    规格   产地       "), QStringLiteral("批号    数量   单价   合计") };
}

QStringList TicketItemLines(
    const QString &description, const QString &batch, double qty, double price, corelink::Currency amount)
{
    // A figure wider than its column pushes the next one along: at least one blank between
    // columns, so 11.80 and 17700.00 never read as one number.
    QString line = batch + QLatin1Char(' ') + TicketQuantity(qty);
    // A price of 17700.00 fills all eight places and has no leading blank, so one is added; 11.80
    // brings its own.
    for (const QString &column : { TicketPrice(price), FormatMoney(amount, 8) })
        line += column.startsWith(QLatin1Char(' ')) ? column : QLatin1Char(' ') + column;
    return { description, line };
}

QStringList TicketFooterLines(const TicketFooterData &d)
{
    QStringList lines { kRule, QStringLiteral("总数量:") + TicketQuantity(d.totalQty),
        QStringLiteral("应收款:") + TicketNumber(d.amountDue) + QStringLiteral(" 实收:") + TicketNumber(d.paid) };
    // The tolerance keeps a rounding residue of the double subtraction from printing as change of
    // 0.00.
    if (d.change > 0.0001 || d.change < -0.0001)
        lines << QStringLiteral("  找赎:") + TicketNumber(d.change);
    // A rate of 100 means full price and prints nothing; 85 prints as 85.00%.
    if (d.discountRate < 100)
        lines << QStringLiteral("折扣率: ") + TicketNumber(d.discountRate) + QLatin1Char('%');
    if (!d.savedCode.isEmpty())
        lines << QStringLiteral("本单单号:") + d.savedCode;
    lines << d.welcome;
    for (int i = 0; i < 5; ++i)
        lines << QString(18, QLatin1Char(' '));
    return lines;
}

QStringList DiscountItemLines(const QString &name, double qty, double price, const QString &label, corelink::Currency amount)
{
    // The new amount in the amount column of the item lines, on a line of its own: the
    // discount line has no room left for it.
    return { name, QStringLiteral("数量") + TicketQuantity(qty) + QLatin1Char(' ') + label + TicketPrice(price),
        QString(17, QLatin1Char(' ')) + FormatMoney(amount, 8) };
}

QString FitGbkWidth(const QString &text, int width)
{
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so the conversion never sees half of it.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        const int n = int(platform::toGbk(ch).size());
        // With nine bytes used of ten, a two-byte character stops the loop and the padding fills
        // the last byte with a blank.
        if (bytes + n > width)
            break;
        out += ch;
        bytes += n;
        i += len;
    }
    return out + QString(width - bytes, QLatin1Char(' '));
}

QString TicketDescription(const QString &name, const QString &spec, const QString &factory)
{
    // Also true for a name of exactly ten bytes, which gets no padding. The extra blank then
    // leaves two before the spec, as a nine-byte name has.
    const bool cut = platform::toGbk(name).size() >= NameBytes;
    QString d = FitGbkWidth(name, NameBytes);
    if (cut)
        d += QLatin1Char(' ');
    return d + QLatin1Char(' ') + spec + QLatin1Char(' ') + factory;
}

} // namespace posfront
