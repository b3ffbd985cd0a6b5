/*
 * Turns a spreadsheet format code and a value into display text, with an optional colour and a
 * spot where a fill character may stretch. A code is split at its semicolons, each section becomes
 * a token list, and the parsed result is kept in a cache guarded by a mutex. The formatting entry
 * points pick one section by sign or by text, then render it as a number, a date or plain text.
 * Number rendering works in two passes: it first builds the text of each placeholder group, then
 * walks the tokens to place them. Separate helpers convert between dates and day serials.
 */
#include "platform/sheet/numberformat.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QVector>
#include <cmath>

#include "platform/text/floatformat.h"
#include "platform/text/wallclock.h"

namespace platform {

namespace {

// Several kinds depend on context. A run of "m" starts as Month and may become Minute once the
// whole section is known, and "/" is a Slash only next to digit placeholders, otherwise a Literal.
enum class Tok {
    Literal,     // text shown as it stands
    Fill,        // "*x"
    Digit,       // 0 # ?
    Point,       // .
    Comma,       // ,
    Percent,     // %
    Exponent,    // E+ E- (text holds "+" or "-")
    Slash,       // / between fraction parts
    FixedDenom,  // digits after "/" (text holds them)
    TextAt,      // @
    General,
    Year, Month, Minute, Day, Hour, Second, SubSecond, AmPm,
    ElapsedHour, ElapsedMinute, ElapsedSecond,
};

// For date codes the text is the lower-cased run of letters, and the renderer reads its length as
// the width: "d" gives 5, "dd" gives 05, "ddd" a short day name.
struct Token
{
    Tok kind;
    QString text; // literal text, placeholder char, or the code letters
};

struct Section
{
    QVector<Token> tokens;
    std::optional<uint32_t> color;
    // Set by a date or time letter or by an elapsed bracket such as "[h]". It sends the whole
    // section to the date renderer, where digit placeholders no longer format the value.
    bool isDate = false;
    // Set by "@". Such a section is left out when a number picks its section, unless it is the
    // first one.
    bool hasText = false;
};

// Holds at least one section, because the splitter adds its last piece even when that is empty.
// Callers rely on this when they take the front section.
struct Parsed
{
    QVector<Section> sections;
};

// The values hold red in the low byte and blue in the high one, so red is 0x0000FF. An unknown
// name gives nullopt, which lets the caller try the other meanings of a bracket.
std::optional<uint32_t> colorByName(const QString &name)
{
    static const QHash<QString, uint32_t> colours = {
        {QStringLiteral("black"), 0x000000}, {QStringLiteral("white"), 0xFFFFFF},
        {QStringLiteral("red"), 0x0000FF},   {QStringLiteral("green"), 0x00FF00},
        {QStringLiteral("blue"), 0xFF0000},  {QStringLiteral("yellow"), 0x00FFFF},
        {QStringLiteral("magenta"), 0xFF00FF}, {QStringLiteral("cyan"), 0xFFFF00},
    };
    const auto it = colours.constFind(name.toLower());
    if (it == colours.constEnd())
        return std::nullopt;
    return it.value();
}

bool isDateLetter(QChar c)
{
    const QChar l = c.toLower();
    return l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's';
}

// Cuts only at semicolons outside quotes, brackets and escapes, so 0;"a;b" gives two sections and
// not three. Quotes, brackets and escape signs stay in the pieces because the section parser reads
// them again.
QStringList splitSections(const QString &code)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            cur += c;
            if (c == u'"')
                quoted = false;
            continue;
        }
        if (bracket) {
            cur += c;
            if (c == u']')
                bracket = false;
            continue;
        }
        // The sign and the character after it are copied as a pair, so an escaped semicolon or
        // quote neither ends the section nor opens a quoted run.
        if ((c == u'\\' || c == u'_' || c == u'*') && i + 1 < code.size()) {
            cur += c;
            cur += code[++i];
            continue;
        }
        if (c == u'"')
            quoted = true;
        else if (c == u'[')
            bracket = true;
        if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Added without a test for emptiness: an empty code gives one empty section, and "0;" gives
    // two.
    out << cur;
    return out;
}

// Scans left to right, and the first test that matches takes the characters. The order matters:
// quotes and escapes come before any code letter, and the AM/PM forms before the date letters, or
// their "M" would be read as a month.
Section parseSection(const QString &s)
{
    Section sec;
    // Joins neighbouring literals into one token, so plain text typed character by character does
    // not become a long token list.
    auto literal = [&](const QString &t) {
        if (!sec.tokens.isEmpty() && sec.tokens.back().kind == Tok::Literal)
            sec.tokens.back().text += t;
        else
            sec.tokens.append({Tok::Literal, t});
    };
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            // Without a closing quote the literal runs to the end of the section. Setting i to the
            // closing quote is enough, as the loop's own step moves past it.
            const qsizetype stop = end < 0 ? n : end;
            literal(s.mid(i + 1, stop - i - 1));
            i = stop;
            continue;
        }
        if (c == u'\\' && i + 1 < n) {
            literal(QString(s[++i]));
            continue;
        }
        // The character after "_" only names a width to leave free; here that becomes one space,
        // whatever the character is.
        if (c == u'_' && i + 1 < n) {
            ++i;
            literal(QStringLiteral(" "));
            continue;
        }
        if (c == u'*' && i + 1 < n) {
            sec.tokens.append({Tok::Fill, QString(s[++i])});
            continue;
        }
        if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            const QString inner = s.mid(i + 1, stop - i - 1);
            i = stop;
            const QString lower = inner.toLower();
            // Colour names are tried first, then brackets made only of h, m or s, which count
            // elapsed time. The run length is kept as the minimum number of digits, so "[hh]"
            // shows at least two.
            if (auto col = colorByName(inner)) {
                sec.color = col;
            } else if (!lower.isEmpty() && lower.count(u'h') == lower.size()) {
                sec.tokens.append({Tok::ElapsedHour, lower});
                sec.isDate = true;
            } else if (!lower.isEmpty() && lower.count(u'm') == lower.size()) {
                sec.tokens.append({Tok::ElapsedMinute, lower});
                sec.isDate = true;
            } else if (!lower.isEmpty() && lower.count(u's') == lower.size()) {
                sec.tokens.append({Tok::ElapsedSecond, lower});
                sec.isDate = true;
            } else if (inner.startsWith(u'$')) {
                // Keeps what stands between "$" and the first "-", so "[$EUR-407]" shows "EUR" and
                // the part after the dash is dropped.
                literal(inner.mid(1).section(u'-', 0, 0));
            }
            // Conditions ("[>100]") are not kept: sections apply by sign only.
            continue;
        }
        if (s.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            sec.tokens.append({Tok::General, {}});
            i += 6;
            continue;
        }
        if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            sec.tokens.append({Tok::AmPm, s.mid(i, 5)});
            i += 4;
            continue;
        }
        if (s.mid(i, 5) == QStringLiteral("上午/下午")) {
            sec.tokens.append({Tok::AmPm, s.mid(i, 5)});
            i += 4;
            continue;
        }
        if (s.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            sec.tokens.append({Tok::AmPm, s.mid(i, 3)});
            i += 2;
            continue;
        }
        if (c == u'0' || c == u'#' || c == u'?') {
            sec.tokens.append({Tok::Digit, QString(c)});
            continue;
        }
        if (c == u'.') {
            // ".0" after seconds is a fraction of a second.
            bool afterSecond = false;
            // Looks back past literals to the nearest real token, so text between the seconds and
            // the point does not break the link.
            for (auto it = sec.tokens.crbegin(); it != sec.tokens.crend(); ++it) {
                if (it->kind == Tok::Literal)
                    continue;
                afterSecond = it->kind == Tok::Second || it->kind == Tok::ElapsedSecond;
                break;
            }
            // In "ss.00" the zeros become one SubSecond token with text "00", and the renderer
            // writes the point itself. Without a zero after it the point stays an ordinary Point.
            if (afterSecond && i + 1 < n && s[i + 1] == u'0') {
                qsizetype j = i + 1;
                while (j < n && s[j] == u'0')
                    ++j;
                sec.tokens.append({Tok::SubSecond, s.mid(i + 1, j - i - 1)});
                i = j - 1;
                continue;
            }
            sec.tokens.append({Tok::Point, {}});
            continue;
        }
        if (c == u',') {
            sec.tokens.append({Tok::Comma, {}});
            continue;
        }
        if (c == u'%') {
            sec.tokens.append({Tok::Percent, {}});
            continue;
        }
        // An "E" counts as an exponent only with a sign right behind it; any other "E" falls
        // through and is shown as a literal.
        if ((c == u'E' || c == u'e') && i + 1 < n && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            sec.tokens.append({Tok::Exponent, QString(s[i + 1])});
            ++i;
            continue;
        }
        if (c == u'@') {
            sec.tokens.append({Tok::TextAt, {}});
            sec.hasText = true;
            continue;
        }
        if (c == u'/') {
            qsizetype j = i + 1;
            while (j < n && s[j].isDigit() && s[j] != u'0')
                ++j;
            // Only the token directly before the slash counts. In "# ?/8" that is a placeholder,
            // so the slash makes a fraction with the fixed denominator 8; in "d/m" it is a Day, so
            // the slash is shown as text.
            bool prevDigit = false;
            for (auto it = sec.tokens.crbegin(); it != sec.tokens.crend(); ++it) {
                prevDigit = it->kind == Tok::Digit;
                break;
            }
            if (prevDigit && j > i + 1) {
                sec.tokens.append({Tok::Slash, {}});
                sec.tokens.append({Tok::FixedDenom, s.mid(i + 1, j - i - 1)});
                i = j - 1;
                continue;
            }
            if (prevDigit && i + 1 < n && (s[i + 1] == u'0' || s[i + 1] == u'#' || s[i + 1] == u'?')) {
                sec.tokens.append({Tok::Slash, {}});
                continue;
            }
            literal(QStringLiteral("/"));
            continue;
        }
        // Takes the whole run of one letter, ignoring case, as a single token. "yyyy" is one Year
        // token of length 4, not four of length 1.
        if (isDateLetter(c)) {
            qsizetype j = i;
            while (j < n && s[j].toLower() == c.toLower())
                ++j;
            const QString run = s.mid(i, j - i).toLower();
            i = j - 1;
            sec.isDate = true;
            switch (c.toLower().unicode()) {
            case u'y': sec.tokens.append({Tok::Year, run}); break;
            case u'd': sec.tokens.append({Tok::Day, run}); break;
            case u'h': sec.tokens.append({Tok::Hour, run}); break;
            case u's': sec.tokens.append({Tok::Second, run}); break;
            default: sec.tokens.append({Tok::Month, run}); break;
            }
            continue;
        }
        literal(QString(c));
    }
    if (sec.isDate) {
        // "m" right after hours or right before seconds means minutes.
        for (int k = 0; k < sec.tokens.size(); ++k) {
            // Runs of three or more letters are month names and stay as they are. This pass needs
            // the finished token list, since the seconds that decide the matter may come later:
            // "mm:ss" gives minutes, "h:mm" too, while "yyyy-mm-dd" keeps its month.
            if (sec.tokens[k].kind != Tok::Month || sec.tokens[k].text.size() > 2)
                continue;
            Tok prev = Tok::Literal, next = Tok::Literal;
            for (int p = k - 1; p >= 0; --p)
                if (sec.tokens[p].kind != Tok::Literal) { prev = sec.tokens[p].kind; break; }
            for (int p = k + 1; p < sec.tokens.size(); ++p)
                if (sec.tokens[p].kind != Tok::Literal) { next = sec.tokens[p].kind; break; }
            if (prev == Tok::Hour || prev == Tok::ElapsedHour || next == Tok::Second || next == Tok::ElapsedSecond)
                sec.tokens[k].kind = Tok::Minute;
        }
    }
    return sec;
}

const Parsed &parse(const QString &code)
{
    // Formats are few and rendered often: keep each parsed once.
    static QMutex mutex;
    static QHash<QString, Parsed> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(code);
    if (it != cache.end())
        return it.value();
    if (cache.size() > 4096)
        cache.clear();
    Parsed p;
    // A blank code is parsed as General, yet the result is stored under the code as it was passed
    // in, so the next lookup with the same blank string finds it.
    const QString effective = code.trimmed().isEmpty() ? QStringLiteral("General") : code;
    for (const QString &s : splitSections(effective))
        p.sections.append(parseSection(s));
    return cache.insert(code, p).value();
}

// --- numbers -------------------------------------------------------------------------

struct Digits
{
    QString intPart;  // without sign, no leading zeros ("" for zero)
    QString fracPart; // exactly `decimals` digits
};

// Works on the absolute value; the sign is the caller's business. A value that is not finite
// counts as zero. With two decimals 0.5 gives an empty intPart and "50".
Digits splitFixed(double v, int decimals)
{
    // The runtime's rounding: 15 significant digits, then half away from zero, so 2.5 shows
    // as 3 and 1.005 as 1.01.
    static const TFormatSettings plain = [] {
        TFormatSettings fs;
        fs.DecimalSeparator = u'.';
        fs.ThousandSeparator = u',';
        return fs;
    }();
    // A code may hold more placeholders than this limit; the fraction writer then fills the places
    // beyond the returned digits from the placeholders themselves.
    decimals = std::clamp(decimals, 0, 18);
    v = std::isfinite(v) ? std::fabs(v) : 0.0;
    QString t = FloatToStrF(v, ffFixed, 15, decimals, plain);
    if (t.contains(u'E')) // beyond what 15 digits hold: plain digits
        t = QString::number(v, 'f', decimals);
    Digits d;
    const qsizetype dot = t.indexOf(u'.');
    d.intPart = dot < 0 ? t : t.left(dot);
    d.fracPart = dot < 0 ? QString() : t.mid(dot + 1);
    // The leading zero is removed so that the placeholder decides whether it shows: 0.5 is "0.50"
    // under "0.00" but ".50" under "#.00".
    while (d.intPart.startsWith(u'0'))
        d.intPart.remove(0, 1);
    while (d.fracPart.size() < decimals)
        d.fracPart += u'0';
    return d;
}

// Writes integer digits into the placeholders of one run. Placeholders are given left to
// right; extra digits go in front of the first one.
QString fillInteger(const QString &digits, const QVector<QChar> &holders, bool group)
{
    const int p = int(holders.size());
    const int len = int(digits.size());
    QString out;
    bool started = false;
    // pos counts from the right, with the units at 0. A comma follows a digit at 3, 6 and so on,
    // which puts it before each group of three.
    auto emitDigit = [&](int pos, QChar ch) {
        out += ch;
        started = true;
        if (group && pos > 0 && pos % 3 == 0)
            out += u',';
    };
    for (int i = 0; i < p; ++i) {
        const int pos = p - 1 - i;
        if (i == 0) {
            // Digits beyond the placeholders come out before the first one. With 1234567 in
            // "#,##0" there are four placeholders: the loop writes "1,23", then the placeholders
            // take "4,567", giving "1,234,567".
            for (int q = len - 1; q > pos; --q)
                emitDigit(q, digits[len - 1 - q]);
        }
        if (pos < len) {
            emitDigit(pos, digits[len - 1 - pos]);
        } else if (holders[i] == u'0') {
            // A "0" with no digit left still writes a zero, and its comma when grouping: 5 under
            // "0,000" becomes "0,005". A "#" without a digit writes nothing.
            emitDigit(pos, u'0');
        } else if (holders[i] == u'?') {
            out += u' ';
            // The blank stands in for the comma, so padded numbers keep their columns. It is
            // written only once a digit has been put out.
            if (group && started && pos > 0 && pos % 3 == 0)
                out += u' ';
        }
    }
    return out;
}

QString fillFraction(const QString &digits, const QVector<QChar> &holders)
{
    // Trailing zeros: "0" keeps, "#" drops, "?" blanks.
    QString out;
    int keep = int(digits.size());
    // Stops at the first digit from the right that is not zero or whose placeholder is "0". For
    // 1.5 the digits "50" under ".0#" keep only "5", and ".0?" gives "5" and a blank. The digits
    // must not outnumber the placeholders.
    while (keep > 0 && digits[keep - 1] == u'0' && holders[keep - 1] != u'0')
        --keep;
    for (int i = 0; i < holders.size(); ++i) {
        if (i < keep)
            out += digits[i];
        else if (holders[i] == u'0')
            out += u'0';
        else if (holders[i] == u'?')
            out += u' ';
    }
    return out;
}

// Tries each denominator from 1 to maxDen with its nearest numerator. It expects frac to be zero
// or more; the starting answer is 0/1, whose error is frac itself.
void bestFraction(double frac, int maxDen, long long &num, long long &den)
{
    num = 0;
    den = 1;
    double bestErr = frac;
    for (int d = 1; d <= maxDen; ++d) {
        const long long nmr = std::llround(frac * d);
        const double err = std::fabs(frac - double(nmr) / d);
        // The small margin keeps rounding noise from replacing an equal fraction, so the smallest
        // denominator wins: 0.5 gives 1/2 and not 2/4 or 4/8.
        if (err < bestErr - 1e-12) {
            bestErr = err;
            num = nmr;
            den = d;
        }
    }
}

QString padHolders(const QString &digits, const QVector<QChar> &holders, bool leftPad)
{
    // Numerator pads on the left, denominator on the right.
    const int missing = int(holders.size()) - int(digits.size());
    if (missing <= 0)
        return digits;
    QString pad;
    for (int i = 0; i < missing; ++i) {
        const QChar h = leftPad ? holders[i] : holders[digits.size() + i];
        if (h == u'0')
            pad += u'0';
        else if (h == u'?')
            pad += u' ';
    }
    return leftPad ? pad + digits : digits + pad;
}

// The digits come from the absolute value; a minus sign appears only when prefixMinus asks for it.
// A section chosen for negative numbers therefore shows just the signs or brackets written in its
// code.
FormattedValue renderNumberSection(const Section &sec, double value, bool prefixMinus, int generalDecimals)
{
    FormattedValue out;
    out.color = sec.color;
    const auto &tk = sec.tokens;

    bool hasDigits = false, hasGeneral = false, hasExp = false, hasSlash = false;
    int percents = 0;
    for (const Token &t : tk) {
        hasDigits |= t.kind == Tok::Digit;
        hasGeneral |= t.kind == Tok::General;
        hasExp |= t.kind == Tok::Exponent;
        hasSlash |= t.kind == Tok::Slash;
        percents += t.kind == Tok::Percent;
    }
    // Scaling happens before any rounding, so 0.125 under "0.0%" becomes 12.5 first and shows as
    // "12.5%". Each further percent sign multiplies by 100 again.
    double v = std::fabs(value);
    for (int i = 0; i < percents; ++i)
        v *= 100.0;
    // A comma right after the last integer placeholder (no digit after it) scales by 1000.
    bool group = false;
    {
        // lastDigit takes in the decimals too, so under "0.0,," both commas lie behind it and
        // 1500000 shows as 1.5. In "#,##0," the inner comma groups and the last one scales:
        // 1234567 becomes "1,235".
        int lastDigit = -1, pointAt = -1;
        for (int i = 0; i < tk.size(); ++i) {
            if (tk[i].kind == Tok::Exponent)
                break;
            if (tk[i].kind == Tok::Digit)
                lastDigit = i;
            if (tk[i].kind == Tok::Point && pointAt < 0)
                pointAt = i;
        }
        for (int i = 0; i < tk.size(); ++i) {
            if (tk[i].kind != Tok::Comma)
                continue;
            if (i > lastDigit) {
                if (lastDigit >= 0 && !hasExp)
                    v /= 1000.0;
            } else if (pointAt < 0 || i < pointAt) {
                group = true;
            }
        }
    }

    QString sign = prefixMinus ? QStringLiteral("-") : QString();

    if (!hasDigits) {
        // Literals only, or General with literals.
        QString body;
        bool signDone = false;
        for (const Token &t : tk) {
            switch (t.kind) {
            case Tok::Literal: body += t.text; break;
            case Tok::Percent: body += u'%'; break;
            case Tok::Fill: out.fillPos = int(body.size()); out.fillChar = t.text.at(0); break;
            case Tok::General:
                body += sign + generalNumberText(v, generalDecimals);
                signDone = true;
                break;
            default: break;
            }
        }
        // A section that leaves no tokens, such as "[Red]" alone, shows the number in its General
        // form and only adds the colour.
        if (!hasGeneral && tk.isEmpty()) {
            body = sign + generalNumberText(v, generalDecimals);
            signDone = true;
        }
        // With no General token to carry it, the sign goes before the whole text. fillPos is an
        // index into that text, so it must move along by one.
        if (!signDone && !sign.isEmpty()) {
            body.prepend(sign);
            if (out.fillPos >= 0)
                ++out.fillPos;
        }
        out.text = body;
        return out;
    }

    // Placeholder groups.
    QVector<QChar> intHolders, fracHolders, expHolders, numHolders, denHolders;
    int fixedDen = 0;
    if (hasSlash) {
        int slash = 0;
        while (tk[slash].kind != Tok::Slash)
            ++slash;
        // The unbroken run of placeholders before the slash is the numerator; placeholders further
        // left belong to the whole part. In "# ?/?" the space separates the two.
        int k = slash - 1;
        while (k >= 0 && tk[k].kind == Tok::Digit)
            --k;
        const int numStart = k + 1;
        for (int i = numStart; i < slash; ++i)
            numHolders.append(tk[i].text[0]);
        for (int i = 0; i < numStart; ++i)
            if (tk[i].kind == Tok::Digit)
                intHolders.append(tk[i].text[0]);
        for (int i = slash + 1; i < tk.size(); ++i) {
            if (tk[i].kind == Tok::Digit)
                denHolders.append(tk[i].text[0]);
            else if (tk[i].kind == Tok::FixedDenom)
                fixedDen = tk[i].text.toInt();
        }
    } else {
        int part = 0; // 0 integer, 1 decimals, 2 exponent
        for (const Token &t : tk) {
            if (t.kind == Tok::Point && part == 0)
                part = 1;
            else if (t.kind == Tok::Exponent)
                part = 2;
            else if (t.kind == Tok::Digit)
                (part == 0 ? intHolders : part == 1 ? fracHolders : expHolders).append(t.text[0]);
        }
    }

    QString intText, fracText, expText, numText, denText;
    if (hasSlash) {
        // Without whole-number placeholders the entire value goes into the fraction, so 1.5 under
        // "?/?" is 3/2, while "# ?/?" gives 1 1/2.
        double whole = intHolders.isEmpty() ? 0.0 : std::floor(v);
        double frac = v - whole;
        long long num = 0, den = 1;
        if (fixedDen > 0) {
            den = fixedDen;
            num = std::llround(frac * den);
        } else {
            // The denominator may have as many digits as there are placeholders: two of them give
            // a limit of 99.
            int maxDen = 1;
            for (int i = 0; i < denHolders.size(); ++i)
                maxDen *= 10;
            bestFraction(frac, std::max(1, maxDen - 1), num, den);
        }
        // The nearest fraction can be a full one. 1.99 under "# ?/?" finds 1/1, which is carried
        // so that the cell shows 2 and not "1 1/1".
        if (num == den && !intHolders.isEmpty()) {
            whole += 1;
            num = 0;
        }
        // A whole part of zero is passed as an empty string, so "#" hides it and "0" shows it.
        const QString wholeDigits = whole >= 1 ? QString::number(whole, 'f', 0) : QString();
        intText = fillInteger(wholeDigits, intHolders, group);
        if (num == 0 && !intHolders.isEmpty()) {
            // No fraction part: blanks where it would stand.
            numText = QString(numHolders.size(), u' ');
            denText = QString(fixedDen > 0 ? QString::number(fixedDen).size() : denHolders.size(), u' ');
        } else {
            numText = padHolders(QString::number(num), numHolders, true);
            denText = fixedDen > 0 ? QString::number(den) : padHolders(QString::number(den), denHolders, false);
        }
        if (intText.trimmed().isEmpty() && num == 0 && wholeDigits.isEmpty() && intHolders.isEmpty())
            numText = padHolders(QStringLiteral("0"), numHolders, true);
    } else if (hasExp) {
        int exponent = 0;
        const int ip = std::max<int>(1, int(intHolders.size()));
        // Zero has no logarithm, so it keeps the exponent 0.
        if (v != 0.0) {
            exponent = int(std::floor(std::log10(v)));
            // Several integer placeholders with a "#" among them tie the exponent to multiples of
            // their count. Under "##0.0E+0" 12345 has exponent 4, lowered to 3, and shows as
            // "12.3E+3". The floor also works below zero: -2 becomes -3.
            const bool engineering = intHolders.size() > 1 && intHolders.contains(u'#');
            if (engineering)
                exponent = int(std::floor(double(exponent) / ip)) * ip;
            else
                exponent -= ip - 1;
        }
        double mant = v / std::pow(10.0, exponent);
        Digits d = splitFixed(mant, int(fracHolders.size()));
        // Rounding can carry into another digit (9.99 -> 10.0).
        if (!intHolders.contains(u'#') && d.intPart.size() > ip) {
            exponent += 1;
            mant = v / std::pow(10.0, exponent);
            d = splitFixed(mant, int(fracHolders.size()));
        }
        intText = fillInteger(d.intPart, intHolders, group);
        fracText = fillFraction(d.fracPart, fracHolders);
        const QString expDigits = QString::number(std::abs(exponent));
        expText = (exponent < 0 ? QStringLiteral("-") : QString()) + fillInteger(expDigits, expHolders, false);
    } else {
        const Digits d = splitFixed(v, int(fracHolders.size()));
        intText = fillInteger(d.intPart, intHolders, group);
        fracText = fillFraction(d.fracPart, fracHolders);
        if (prefixMinus && d.intPart.isEmpty() && d.fracPart.count(u'0') == d.fracPart.size())
            sign.clear(); // rounds to zero: no minus sign
    }

    // Walk the tokens again, placing each group's text where its first placeholder stands.
    QString body;
    // A group's text is complete before this walk, so the flags keep it from being written again
    // at the group's later placeholders.
    bool intDone = false, fracDone = false, expDone = false, numDone = false, denDone = false;
    bool seenPoint = false, seenExp = false, seenSlash = false;
    int slashIndex = -1;
    if (hasSlash)
        for (int i = 0; i < tk.size(); ++i)
            if (tk[i].kind == Tok::Slash) { slashIndex = i; break; }
    int numStartIndex = -1;
    if (hasSlash) {
        int k = slashIndex - 1;
        while (k >= 0 && tk[k].kind == Tok::Digit)
            --k;
        numStartIndex = k + 1;
    }
    bool signPlaced = false;
    for (int i = 0; i < tk.size(); ++i) {
        const Token &t = tk[i];
        switch (t.kind) {
        case Tok::Literal: body += t.text; break;
        case Tok::Fill: out.fillPos = int(body.size()); out.fillChar = t.text.at(0); break;
        case Tok::Percent: body += u'%'; break;
        case Tok::General: body += generalNumberText(v, generalDecimals); break;
        case Tok::Point:
            if (!seenPoint && !seenExp) {
                seenPoint = true;
                body += u'.';
            }
            break;
        case Tok::Exponent:
            seenExp = true;
            body += u'E';
            if (!expDone) {
                // "E+" shows a plus for an exponent of zero or more, while "E-" shows only a
                // minus: 12345 is "1.23E+04" under "0.00E+00" and "1.23E04" under "0.00E-00".
                if (t.text == u'+' && !expText.startsWith(u'-'))
                    body += u'+';
                body += expText;
                expDone = true;
            }
            break;
        case Tok::Slash:
            seenSlash = true;
            // A whole number shows blanks where its fraction would stand, slash included.
            body += numText.trimmed().isEmpty() && !intHolders.isEmpty() ? u' ' : u'/';
            break;
        case Tok::FixedDenom:
            if (!denDone) {
                body += denText;
                denDone = true;
            }
            break;
        case Tok::Digit:
            if (hasSlash) {
                if (i >= numStartIndex && i < slashIndex) {
                    if (!numDone) { body += numText; numDone = true; }
                } else if (seenSlash) {
                    if (!denDone) { body += denText; denDone = true; }
                } else if (!intDone) {
                    if (!signPlaced) { body += sign; signPlaced = true; }
                    body += intText;
                    intDone = true;
                }
            } else if (seenExp) {
                // written with the exponent sign
            } else if (seenPoint) {
                if (!fracDone) { body += fracText; fracDone = true; }
            } else if (!intDone) {
                if (!signPlaced) { body += sign; signPlaced = true; }
                body += intText;
                intDone = true;
            }
            break;
        default: break;
        }
    }
    // A code without an integer placeholder never reached the spot for the sign, so it goes in
    // front: -1.5 under "?/?" is "-3/2". The fill position moves with the text.
    if (!signPlaced && !sign.isEmpty()) {
        body.prepend(sign);
        if (out.fillPos >= 0)
            ++out.fillPos;
    }
    out.text = body;
    return out;
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

FormattedValue renderDateSection(const Section &sec, double serial)
{
    FormattedValue out;
    out.color = sec.color;
    // A serial outside the range this renderer accepts shows as hash signs, still in the section's
    // colour. Negative values land here too, as they arrive with their sign.
    if (serial < 0 || serial > 2958465.99999) {
        out.text = QStringLiteral("########");
        return out;
    }
    static const char *const monthsShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const monthsLong[] = {"January", "February", "March", "April", "May", "June", "July",
                                            "August", "September", "October", "November", "December"};
    static const char *const daysShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *const daysLong[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
    int subDigits = 0;
    bool ampm = false;
    for (const Token &t : sec.tokens) {
        // The finest precision asked for anywhere in the section sets how many digits are worked
        // out; a shorter token later takes the leading ones.
        if (t.kind == Tok::SubSecond)
            subDigits = std::max<int>(subDigits, int(t.text.size()));
        ampm |= t.kind == Tok::AmPm;
    }
    // Times are kept to whole milliseconds: the serial is read to the nearest one,
    // then cut to the shown precision, never rounded up, so 23:59:59.999 stays on
    // its own day (and in its own second).
    const long long totalMs = std::llround(serial * 86400000.0);
    const long long days = totalMs / 86400000;
    const long long msOfDay = totalMs % 86400000;
    const long long secsOfDay = msOfDay / 1000;
    // Brings the milliseconds to subDigits digits: 987 becomes 98 for two digits by cutting, and
    // 98700 for five by multiplying. With no digits asked for, the result is 0.
    const long long sub = subDigits <= 3 ? msOfDay % 1000 / (long long)std::llround(std::pow(10.0, 3 - subDigits))
                                         : msOfDay % 1000 * (long long)std::llround(std::pow(10.0, subDigits - 3));
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const int hour = int(secsOfDay / 3600), minute = int(secsOfDay / 60 % 60), second = int(secsOfDay % 60);
    // Elapsed tokens count from serial 0 and so include whole days: 1.5 under "[h]:mm" is 36:00,
    // where a plain "h" would show 12.
    const double totalSeconds = double(days) * 86400.0 + double(secsOfDay);

    QString s;
    for (const Token &t : sec.tokens) {
        const int len = int(t.text.size());
        switch (t.kind) {
        case Tok::Literal: s += t.text; break;
        case Tok::Fill: out.fillPos = int(s.size()); out.fillChar = t.text.at(0); break;
        case Tok::Year:
            s += len <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
            break;
        case Tok::Month:
            // Five letters give only the first letter of the month; four, or more than five, give
            // the full name.
            if (len == 1) s += QString::number(date.month());
            else if (len == 2) s += twoDigits(date.month());
            else if (len == 3) s += QLatin1String(monthsShort[date.month() - 1]);
            else if (len == 5) s += QLatin1String(monthsShort[date.month() - 1]).left(1);
            else s += QLatin1String(monthsLong[date.month() - 1]);
            break;
        case Tok::Day:
            if (len == 1) s += QString::number(date.day());
            else if (len == 2) s += twoDigits(date.day());
            else if (len == 3) s += QLatin1String(daysShort[date.dayOfWeek() - 1]);
            else s += QLatin1String(daysLong[date.dayOfWeek() - 1]);
            break;
        case Tok::Hour: {
            int h = hour;
            // On the 12-hour clock both midnight and noon show as 12, and 13 shows as 1. A marker
            // anywhere in the section switches this on, even one after the hour.
            if (ampm) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            s += len >= 2 ? twoDigits(h) : QString::number(h);
            break;
        }
        case Tok::Minute: s += len >= 2 ? twoDigits(minute) : QString::number(minute); break;
        case Tok::Second: s += len >= 2 ? twoDigits(second) : QString::number(second); break;
        case Tok::SubSecond: {
            // Padding on the left keeps the place value: 7 ms at three digits is ".007", not ".7".
            const QString digits = QString::number(sub).rightJustified(subDigits, u'0');
            s += u'.' + digits.left(t.text.size());
            break;
        }
        case Tok::ElapsedHour:
            s += QString::number((long long)(totalSeconds / 3600)).rightJustified(len, u'0');
            break;
        case Tok::ElapsedMinute:
            s += QString::number((long long)(totalSeconds / 60)).rightJustified(len, u'0');
            break;
        case Tok::ElapsedSecond:
            s += QString::number((long long)totalSeconds).rightJustified(len, u'0');
            break;
        case Tok::AmPm: {
            const bool pm = hour >= 12;
            // The marker is taken from the code as typed, first half before noon and second half
            // from noon on, so "am/pm" gives lower case and "A/P" a single letter.
            const QStringList parts = t.text.split(u'/');
            s += pm ? parts.value(1) : parts.value(0);
            break;
        }
        case Tok::Digit: s += t.text == u"0" ? QStringLiteral("0") : QString(); break;
        case Tok::Point: s += u'.'; break;
        case Tok::Comma: s += u','; break;
        case Tok::Percent: s += u'%'; break;
        case Tok::General: s += generalNumberText(serial); break;
        default: break;
        }
    }
    out.text = s;
    return out;
}

} // namespace

QString FormattedValue::filled(int width) const
{
    // A negative fillPos means there is nothing to stretch, and text that already reaches the
    // width is returned uncut. Otherwise "$5" with fillPos 1 and a blank as fill becomes "$   5"
    // at width 5.
    if (fillPos < 0 || text.size() >= width)
        return text;
    return text.left(fillPos) + QString(width - text.size(), fillChar) + text.mid(fillPos);
}

// A negative maxDecimals sets no limit. Trailing zeros are dropped in each form, so whole numbers
// show without a point.
QString generalNumberText(double value, int maxDecimals)
{
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("#NUM!");
    if (value == 0.0)
        return QStringLiteral("0");
    const double a = std::fabs(value);
    if (a >= 1e15 || a < 1e-9) {
        QString t = QString::number(value, 'E', 5);
        // 1.23450E+11 -> 1.2345E+11
        const qsizetype e = t.indexOf(u'E');
        QString mant = t.left(e);
        QString exp = t.mid(e + 1);
        while (mant.contains(u'.') && (mant.endsWith(u'0') || mant.endsWith(u'.')))
            mant.chop(1);
        const QChar sign = exp.at(0);
        QString expDigits = exp.mid(1);
        // At least two exponent digits are kept, as in "1E+15" or "1E-10".
        while (expDigits.size() > 2 && expDigits.startsWith(u'0'))
            expDigits.remove(0, 1);
        return mant + u'E' + sign + expDigits;
    }
    // Every digit, to the 15 a double holds: a money column shows the cents of any amount.
    constexpr int digits = 15;
    // The decimals are what remains of the 15 digits after the integer part: 1234.5 leaves 11. For
    // 0.1 + 0.2 that gives 15, enough to round the binary remainder away, so the text is "0.3".
    const int decimals = std::max(0, digits - 1 - int(std::floor(std::log10(a))));
    if (maxDecimals >= 0 && maxDecimals < decimals) {
        const Digits d = splitFixed(value, maxDecimals);
        QString frac = d.fracPart;
        while (frac.endsWith(u'0'))
            frac.chop(1);
        // A value that rounds to nothing loses its minus sign: -0.001 with two decimals is "0",
        // not "-0".
        if (d.intPart.isEmpty() && frac.isEmpty())
            return QStringLiteral("0");
        return (value < 0 ? QStringLiteral("-") : QString()) + (d.intPart.isEmpty() ? QStringLiteral("0") : d.intPart)
            + (frac.isEmpty() ? QString() : u'.' + frac);
    }
    QString t = QString::number(value, 'f', decimals);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

// Day 0 is 30 December 1899, so 1 January 1900 is serial 2. The renderer and the conversion back
// use the same day, and the three must agree.
double dateToSerial(const QDate &value)
{
    return double(QDate(1899, 12, 30).daysTo(value));
}

// The time becomes the fraction of a day, so 18:00 adds 0.75.
double dateTimeToSerial(const QDateTime &value)
{
    const QTime t = value.time();
    return dateToSerial(value.date()) + double(t.msecsSinceStartOfDay()) / 86400000.0;
}

// The sheet counts a serial's time forward from its floor, also below day zero.
QDateTime serialToDateTime(double serial)
{
    const qint64 totalMs = std::llround(serial * 86400000.0);
    // C++ division cuts toward zero, so negative values are rounded down by hand. For -0.25 the
    // day is -1 and 64800000 ms remain, which is 18:00 on 29 December 1899. The remainder thus
    // stays within one day, as the time needs.
    const qint64 days = totalMs >= 0 ? totalMs / 86400000 : -((-totalMs + 86399999) / 86400000);
    return wallClock(QDate(1899, 12, 30).addDays(days), QTime::fromMSecsSinceStartOfDay(int(totalMs - days * 86400000)));
}

// Only the first section decides: "0;yyyy" is not a date format even though negative values would
// use its date section.
bool isDateFormat(const QString &code)
{
    const Parsed &p = parse(code);
    return !p.sections.isEmpty() && p.sections.front().isDate;
}

FormattedValue formatNumber(const QString &code, double value, int generalDecimals)
{
    const Parsed &p = parse(code);
    const auto &secs = p.sections;
    // Number sections: the text section (one with "@") does not count.
    QVector<const Section *> num;
    // The first section is kept even when it holds "@", so the list is not empty and the front()
    // below has something to return.
    for (const Section &s : secs)
        if (!s.hasText || &s == &secs.front())
            num.append(&s);
    const Section *sec = num.front();
    bool prefixMinus = value < 0;
    // A second section takes over the negative values and its code supplies any sign: -5 under
    // "0.00;(0.00)" is "(5.00)". Zero uses the third section if there is one, otherwise the first.
    if (num.size() >= 2 && value < 0) {
        sec = num[1];
        prefixMinus = false;
    } else if (num.size() >= 3 && value == 0) {
        sec = num[2];
    }
    // A number in a section that is only "@" shows in its General form.
    if (sec->hasText && sec->tokens.size() == 1) {
        FormattedValue out;
        out.text = generalNumberText(value, generalDecimals);
        return out;
    }
    if (sec->isDate)
        return renderDateSection(*sec, value);
    return renderNumberSection(*sec, value, prefixMinus, generalDecimals);
}

FormattedValue formatText(const QString &code, const QString &text)
{
    const Parsed &p = parse(code);
    const Section *sec = nullptr;
    // There is no early exit, so with several "@" sections the last one is used. Failing that, a
    // fourth section applies even without "@", and its literals then replace the text.
    for (const Section &s : p.sections)
        if (s.hasText)
            sec = &s;
    if (!sec && p.sections.size() >= 4)
        sec = &p.sections[3];
    FormattedValue out;
    // With no section for text, the string comes back unchanged and without the colour of the
    // number sections.
    if (!sec) {
        out.text = text;
        return out;
    }
    out.color = sec->color;
    // Only literals, the text itself and the fill are used here; placeholders and date codes in
    // the section add nothing.
    for (const Token &t : sec->tokens) {
        if (t.kind == Tok::Literal)
            out.text += t.text;
        else if (t.kind == Tok::TextAt)
            out.text += text;
        else if (t.kind == Tok::Fill) {
            out.fillPos = int(out.text.size());
            out.fillChar = t.text.at(0);
        }
    }
    return out;
}

} // namespace platform
