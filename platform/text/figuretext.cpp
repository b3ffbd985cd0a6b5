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
