/*
 * Turns text into strings of '1' (bar) and '0' (space) modules, paints them as columns, and reads
 * Code 39 back from an image. For EAN-13, buildEan adds the check digit and joins the codes from
 * the tables; for Code 39, code39Modules does the lookup. Both painters hand their string to
 * drawModules. Reading runs the other way: scanLine turns a pixel row into dark and light marks,
 * ScanImgBr39 picks a row that two scans agree on, and decodeLine measures its runs into modules
 * and looks up the characters. The constant tables are the only shared data.
 */
#include "components/report/barcode.h"

#include "components/report/textmetrics.h"
#include "platform/exception.h"

#include <QPainter>
#include <cmath>

namespace report {

namespace {

// Sets C (right), A (left odd), B (left even), digits 0-9 each.
const char *const EanCodes[30] = {
    "1110010", "1100110", "1101100", "1000010", "1011100", "1001110", "1010000", "1000100", "1001000", "1110100",
    "0001101", "0011001", "0010011", "0111101", "0100011", "0110001", "0101111", "0111011", "0110111", "0001011",
    "0100111", "0110011", "0011011", "0100001", "0011101", "0111001", "0000101", "0010001", "0001001", "0010111",
};

// The row is chosen by the first digit, and character k of it names the set for digit k + 2: 1 is
// set A, 2 is set B, 0 is set C. The right half uses set C throughout, hence the six zeros.
const char *const EanParity[10] = {
    "111111000000", "112122000000", "112212000000", "112221000000", "121122000000",
    "122112000000", "122211000000", "121212000000", "121221000000", "122121000000",
};

// The order matches Code39Codes entry by entry, so an index into one serves the other. '*' is the
// last entry, at index 42.
const char Code39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-.$/+%*";
const char *const Code39Codes[43] = {
    "101001101101", "110100101011", "101100101011", "110110010101", "101001101011", "110100110101",
    "101100110101", "101001011011", "110100101101", "101100101101", "110101001011", "101101001011",
    "110110100101", "101011001011", "110101100101", "101101100101", "101010011011", "110101001101",
    "101101001101", "101011001101", "110101010011", "101101010011", "110110101001", "101011010011",
    "110101101001", "101101101001", "101010110011", "110101011001", "101101011001", "101011011001",
    "110010101011", "100110101011", "110011010101", "100101101011", "110010110101", "100110110101",
    "100101011011", "110010101101", "100100100101", "100100101001", "100101001001", "101001001001",
    "100101101101",
};

// The range is tested by hand because digitValue also accepts digits of other scripts, which have
// no place in the code tables.
int digitOf(QChar c, const QString &text)
{
    if (c < u'0' || c > u'9')
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(c));
    Q_UNUSED(text);
    return c.digitValue();
}

// Zero and negative widths become 1, so the painters' arithmetic works with at least one pixel per
// module.
int clampModule(int m)
{
    return qBound(1, m, MaxModuleWidth);
}

struct EanSymbol
{
    QString digits; // thirteen
    QString modules;
    QString trace;
};

EanSymbol buildEan(const QString &input)
{
    if (input.size() != 12 && input.size() != 13)
        throw platform::EConvertError(QStringLiteral("EAN-13 条码须为12或13位数字: %1").arg(input));
    EanSymbol s;
    s.digits = GetEanVerify(input.left(12));
    // The first digit gets no bars of its own; it is carried by the choice of sets for the six
    // digits after it.
    const char *parity = EanParity[digitOf(s.digits.at(0), input)];
    for (int i = 1; i <= s.digits.size(); ++i) {
        QString code;
        if (i == 1) {
            code = QStringLiteral("101");
        } else {
            const int d = digitOf(s.digits.at(i - 1), input);
            const char set = parity[i - 2];
            // Picks the part of EanCodes. For 123456789012 the row is 112122000000: the second
            // digit, 2, uses set A and entry 12, 0010011, while the fourth, 4, uses set B and
            // entry 24, 0011101.
            const int offset = set == '1' ? 10 : set == '2' ? 20 : 0;
            code = QString::fromLatin1(EanCodes[offset + d]);
            // The centre guard follows the seventh digit and the end guard the last. Together that
            // makes 3 + 42 + 5 + 42 + 3 = 95 modules, and drawModules relies on these positions.
            if (i == 7)
                code += QStringLiteral("01010");
            else if (i == 13)
                code += QStringLiteral("101");
        }
        s.modules += code;
        s.trace += QString::number(i) + u':' + code + u'>';
    }
    return s;
}

void drawModules(QPainter &painter, const QString &modules, int x0, int m, int top, int bottomData, int bottomGuard,
    const QColor &bar, const QColor &back, bool eanGuards)
{
    for (int j = 1; j <= modules.size(); ++j) {
        // Counted from 1, the guards are modules 1-3, 46-50 and 93-95; with eanGuards they run
        // down to bottomGuard.
        const bool guard = eanGuards && (j <= 3 || (j >= 46 && j <= 50) || j >= 93);
        const int bottom = guard ? bottomGuard : bottomData;
        const QColor &color = modules.at(j - 1) == u'1' ? bar : back;
        painter.fillRect(QRectF(x0 + (j - 1) * m, top, m, bottom - top), color);
    }
}

int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

// Gives the row from its first dark pixel to its last, '1' for dark. The part outside the image is
// cut off, and a row outside it or of one even shade gives an empty string.
QString scanLine(const QImage &image, const QRect &rect, int y)
{
    if (y < 0 || y >= image.height())
        return QString();
    const int left = qMax(0, rect.left());
    const int right = qMin(image.width() - 1, rect.right());
    QList<int> grey;
    for (int x = left; x <= right; ++x) {
        const QRgb p = image.pixel(x, y);
        grey.append(roundHalfEven(0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p)));
    }
    if (grey.isEmpty())
        return QString();
    const int lo = *std::min_element(grey.begin(), grey.end());
    const int hi = *std::max_element(grey.begin(), grey.end());
    // The limit lies 60% of the way from darkest to lightest: 0 and 255 give 153. It reaches 255
    // only if the row holds nothing but 254 and 255; 200 then keeps the 254s from counting as
    // bars.
    int threshold = roundHalfEven(0.6 * (hi - lo) + lo);
    if (threshold >= 255)
        threshold = 200;
    QString line;
    bool started = false;
    for (int g : std::as_const(grey)) {
        const bool dark = g < threshold;
        started = started || dark;
        if (started)
            line += dark ? u'1' : u'0';
    }
    while (line.endsWith(u'0'))
        line.chop(1);
    return line;
}

QString decodeLine(QString line, quint8 mode)
{
    if (line.size() < 5)
        return QString();
    // The narrowest dark run bounded by light pixels is one module.
    const int estimate = int(line.size());
    int w = 0;
    // Widths are tried downwards and a later hit replaces an earlier one, so w ends as the
    // narrowest. The outer bars of a trimmed line have no light pixel beyond them and do not
    // match.
    for (int k = roundHalfEven(estimate / 5.0); k >= 1; --k) {
        const QString probe = u'0' + QString(k, u'1') + u'0';
        if (line.contains(probe))
            w = k;
    }
    if (w == 0)
        return QString();
    // One pixel of the opposite shade closes the last run, which the loop would otherwise leave
    // uncounted.
    line += line.endsWith(u'1') ? u'0' : u'1';
    QString modules;
    int run = 1;
    for (int i = 1; i < line.size(); ++i) {
        if (line.at(i) == line.at(i - 1)) {
            ++run;
            continue;
        }
        // The run length in tenths of a module. With w = 4, a run of 7 gives 17: one module if
        // dark, but two if light, since the limit is 20 for bars and 15 for spaces.
        const int r = (10 * run) / w;
        if (line.at(i - 1) == u'1') {
            if (r >= 5 && r < 20)
                modules += u'1';
            else if (r >= 20 && r < 36)
                modules += QStringLiteral("11");
        } else {
            if (r >= 5 && r < 15)
                modules += u'0';
            else if (r >= 15 && r < 36)
                modules += QStringLiteral("00");
        }
        run = 1;
    }
    // A group is looked up once a further '1' is found behind it, so this extra one lets the last
    // character be decoded.
    modules += u'1';
    if (mode == 1)
        return modules;
    QString result;
    QString group;
    int i = 0;
    while (i < modules.size()) {
        if (group.size() < 12) {
            group += modules.at(i++);
            continue;
        }
        // Skips the light gap; the codes in the table start with a bar, so the next '1' opens the
        // next character.
        while (i < modules.size() && modules.at(i) != u'1')
            ++i;
        if (i >= modules.size())
            break;
        for (int c = 0; c < 43; ++c)
            if (group == QLatin1String(Code39Codes[c]))
                result += QLatin1Char(Code39Chars[c]);
        group.clear();
    }
    return result;
}

} // namespace

// Weights run 1, 3, 1, 3 from the left. 123456789012 sums to 26 + 3 * 22 = 92, which gives check
// digit 8; the outer % 10 turns a 10 into 0. The length is not checked here.
QString GetEanVerify(const QString &text)
{
    int sum = 0;
    for (int i = 0; i < text.size(); ++i)
        sum += digitOf(text.at(i), text) * ((i + 1) % 2 == 1 ? 1 : 3);
    return text + QString::number((10 - sum % 10) % 10);
}

QString eanModules(const QString &text)
{
    return buildEan(text).modules;
}

QString PutImgBrEan(const QString &text, QPainter &painter, const IntRect &rect, int moduleWidth, ColorRef barColor,
    ColorRef backColor)
{
    // Built before painter.save(), so bad text raises its exception with the painter untouched.
    const EanSymbol symbol = buildEan(text);
    const int m = clampModule(moduleWidth);
    const int x0 = rect.left;
    const int y0 = rect.top;
    const int h = rect.bottom - rect.top + 1;
    const QColor bar = toQColor(barColor);
    const QColor back = toQColor(backColor);
    painter.save();
    // Nothing of the symbol reaches into the next cell, however narrow this one is.
    painter.setClipRect(QRect(rect.left, rect.top, rect.width(), rect.height()), Qt::IntersectClip);
    painter.fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), back);

    LogFont digitsFont;
    digitsFont.setFace(QStringLiteral("OCR-B 10 BT"));
    digitsFont.height = -(8 * m); // six points per module at 96 dpi
    painter.setFont(fontForLogFont(digitsFont));
    painter.setPen(bar);
    const int textTop = y0 + h - 9 * m;
    for (int i = 1; i <= symbol.digits.size(); ++i) {
        // The first digit stands in the left quiet zone. The others start one module into their
        // bars: digit 2 at 10 + 3 + 1 = 14 modules, digit 8 at 19 + 42 = 61, past the centre
        // guard.
        const int x = i == 1 ? x0 + 3 * m : i <= 7 ? x0 + 14 * m + 7 * m * (i - 2) : x0 + 19 * m + 7 * m * (i - 2);
        painter.drawText(QRect(x, textTop, 7 * m, 9 * m), Qt::AlignLeft | Qt::AlignTop, symbol.digits.at(i - 1));
    }
    // Data bars stop above the 9-module strip of digits, and the guards reach 4 modules further
    // down between them.
    drawModules(painter, symbol.modules, x0 + 10 * m, m, y0 + 5 * m, y0 + h - 9 * m, y0 + h - 5 * m, bar, back, true);
    painter.restore();
    return symbol.trace;
}

int eanSymbolWidth(int moduleWidth)
{
    // The left quiet zone the painter leaves, 95 modules, the standard's right quiet zone.
    return (10 + 95 + 7) * clampModule(moduleWidth);
}

QString code39Modules(const QString &text)
{
    QString modules;
    for (const QChar c : text.toUpper()) {
        // strchr would find the closing zero for a null character and give index 43, past the
        // table. Characters from 128 up are kept out because narrowing could turn them into a
        // table character, as U+0141 into 'A'.
        const char *hit = c.unicode() < 128 && c != u'\0' ? std::strchr(Code39Chars, char(c.unicode())) : nullptr;
        if (hit)
            modules += QLatin1String(Code39Codes[hit - Code39Chars]);
        modules += u'0';
    }
    return modules;
}

// Bars start right at rect.left with no quiet zone, and a character takes 13 modules: "*A*" at
// width 2 needs 78 pixels, and what lies beyond rect is clipped.
void PutImgBr39(const QString &text, QPainter &painter, const IntRect &rect, int moduleWidth, ColorRef barColor,
    ColorRef backColor)
{
    const int m = clampModule(moduleWidth);
    const QColor back = toQColor(backColor);
    painter.save();
    painter.setClipRect(QRect(rect.left, rect.top, rect.width(), rect.height()), Qt::IntersectClip);
    painter.fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), back);
    const int h = rect.bottom - rect.top + 1;
    drawModules(painter, code39Modules(text), rect.left, m, rect.top, rect.top + h, rect.top + h, toQColor(barColor),
        back, false);
    painter.restore();
}

QString ScanImgBr39(const QImage &image, const QRect &rect, quint8 mode)
{
    const int h = rect.height();
    // The rows lie a third of the height apart: for top 0 and height 90 they are 14, 44 and 74.
    const int third = h / 3;
    const int mid = (rect.top() + rect.bottom()) / 2;
    const QString l1 = scanLine(image, rect, mid - third);
    const QString l2 = scanLine(image, rect, mid);
    const QString l3 = scanLine(image, rect, mid + third);
    if (mode == 0)
        return QStringLiteral("1: ") + l1 + QStringLiteral(" 2: ") + l2 + QStringLiteral(" 3: ") + l3
            + QStringLiteral(" END");
    if (mode != 1 && mode != 2)
        return QString();
    // Two equal rows are enough, so a blemish across one of them does no harm; three different
    // rows give an empty result.
    QString line;
    if (l1 == l2)
        line = l1;
    else if (l2 == l3)
        line = l2;
    else if (l3 == l1)
        line = l3;
    else
        return QString();
    return decodeLine(line, mode);
}

} // namespace report
