#include "platform/text/figuretext.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>

namespace platform {

bool isFigure(const QString &text)
{
    // Signs and currency before, digits with their separators, a percent or a short unit after.
    static const QRegularExpression figure(
        QStringLiteral("^[-+\\x{2212}(]?[\\x{00A5}\\x{FFE5}$\\x{20AC}\\x{00A3}]?[-+]?\\d[\\d.,:/-]*[%\\x{2030})]?[A-Za-z]{0,3}$"));
    return figure.match(text).hasMatch();
}

bool readsAsFigure(const QString &text)
{
    const QString t = text.trimmed();
    if (isFigure(t))
        return true;
    qsizetype firstDigit = 0;
    while (firstDigit < t.size() && !t.at(firstDigit).isDigit())
        ++firstDigit;
    // The figure starts at most at its first digit; what comes before it is the word.
    for (qsizetype at = 1; at <= firstDigit && at < t.size(); ++at) {
        // A blank or a mark between them: a name that runs into digits ("矿泉水550ml") is none.
        const QChar before = t.at(at - 1);
        if (before.isLetterOrNumber())
            continue;
        const QString figure = t.mid(at).trimmed();
        if (isFigure(figure) && !figure.back().isLetter())
            return true;
    }
    return false;
}

FigureSpan joinedFigure(FigureSpan a, qsizetype aLength, FigureSpan b)
{
    if (b.isEmpty())
        return a;
    const FigureSpan moved { b.start + aLength, b.length };
    if (a.isEmpty())
        return moved;
    return { a.start, moved.end() - a.start };
}

FigureSpan keptFigure(FigureSpan span, qsizetype cut, qsizetype size)
{
    if (span.isEmpty())
        return span;
    const qsizetype start = std::max<qsizetype>(span.start - cut, 0);
    const qsizetype end = std::min<qsizetype>(span.end() - cut, size);
    return end > start ? FigureSpan { start, end - start } : FigureSpan {};
}

double figureShrink(double need, double room)
{
    if (need <= room)
        return 1.0;
    const double f = room / need;
    return f >= MinFigureShrink ? f : 0.0;
}

QString figureMark(const QFontMetricsF &metrics, double room)
{
    const double w = std::max(1.0, metrics.horizontalAdvance(u'#'));
    return QString(std::max(1, int(room / w)), u'#');
}

} // namespace platform

namespace platform {

TextFit fitText(TextKind kind, const QFontMetricsF &metrics, const QString &text, double room)
{
    double need = 0;
    for (const QString &line : text.split(u'\n'))
        need = std::max(need, metrics.horizontalAdvance(line));
    if (const double f = figureShrink(need, room); f > 0)
        return { text, f, false };
    if (kind == TextKind::Figure)
        return { figureMark(metrics, room), 1.0, false };
    return { text, 1.0, true };
}

QString cutMark(bool atRight)
{
    // Solid triangles pointing where the text goes on: three dots of an ellipsis are read
    // as nothing, or as the decimal point of what is left.
    return atRight ? QStringLiteral("\u25B6") : QStringLiteral("\u25C0");
}

double cutMarkWidth(const QFontMetricsF &metrics)
{
    return metrics.horizontalAdvance(cutMark(true)) + metrics.horizontalAdvance(u' ') / 2;
}

Stretch wholeCharacters(const QFontMetricsF &metrics, const QString &line, double lo, double hi)
{
    Stretch s { -1, -1 };
    for (qsizetype at = 0;; ++at) {
        if (at > 0 && at < line.size() && line.at(at).isLowSurrogate())
            continue;
        const double x = metrics.horizontalAdvance(line.left(at));
        if (x > hi + 0.01)
            break;
        if (x >= lo - 0.01) {
            if (s.from < 0)
                s.from = x;
            s.to = x;
        }
        if (at >= line.size())
            break;
    }
    if (s.from < 0)
        return { lo, lo };
    return s;
}

} // namespace platform
