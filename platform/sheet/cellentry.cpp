#include "platform/sheet/cellentry.h"

#include <QRegularExpression>

namespace platform {

namespace {

bool parsePlainNumber(QString t, double &out, bool &hadPercent, bool &hadGrouping)
{
    hadPercent = false;
    hadGrouping = false;
    t = t.trimmed();
    if (t.isEmpty())
        return false;
    if (t.endsWith(u'%')) {
        hadPercent = true;
        t.chop(1);
    }
    static const QRegularExpression grouped(QStringLiteral("^[+-]?[0-9]{1,3}(,[0-9]{3})+(\\.[0-9]*)?$"));
    if (grouped.match(t).hasMatch()) {
        hadGrouping = true;
        t.remove(u',');
    }
    static const QRegularExpression plain(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!plain.match(t).hasMatch())
        return false;
    bool ok = false;
    out = t.toDouble(&ok);
    if (!ok)
        return false;
    if (hadPercent)
        out /= 100.0;
    return true;
}

} // namespace

ParsedEntry parseEntry(const QString &text, bool allowFormulas)
{
    ParsedEntry e;
    if (text.isEmpty())
        return e;
    if (text.startsWith(u'\'')) {
        e.cell.kind = CellKind::Text;
        e.cell.text = text.mid(1);
        return e;
    }
    if (allowFormulas && text.size() > 1 && text.startsWith(u'=')) {
        e.cell.kind = CellKind::Formula;
        e.cell.text = text.mid(1);
        return e;
    }
    // Numbers, dates and times start with a digit, a sign or a point; other text skips the
    // patterns (filling a sheet with names stays cheap).
    const QChar first = text.trimmed().isEmpty() ? QChar() : text.trimmed().at(0);
    const bool numeric = first.isDigit() || first == u'-' || first == u'+' || first == u'.';
    double v = 0;
    bool percent = false, grouping = false;
    if (numeric && parsePlainNumber(text, v, percent, grouping)) {
        e.cell.kind = CellKind::Number;
        e.cell.number = v;
        if (percent)
            e.impliedFormat = text.contains(u'.') ? QStringLiteral("0.00%") : QStringLiteral("0%");
        else if (grouping)
            e.impliedFormat = text.contains(u'.') ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
        return e;
    }
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        e.cell.kind = CellKind::Bool;
        e.cell.number = t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        return e;
    }
    static const QRegularExpression date(
        QStringLiteral("^([0-9]{4})[-/]([0-9]{1,2})[-/]([0-9]{1,2})(?:\\s+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?$"));
    if (const auto m = numeric ? date.match(t) : QRegularExpressionMatch(); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const bool hasTime = m.capturedLength(4) > 0;
        const QTime tm = hasTime ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                                 : QTime(0, 0);
        if (d.isValid() && tm.isValid()) {
            e.cell.kind = CellKind::Number;
            e.cell.number = dateTimeToSerial(QDateTime(d, tm));
            e.impliedFormat = hasTime ? QStringLiteral("yyyy-m-d h:mm") : QStringLiteral("yyyy-m-d");
            return e;
        }
    }
    static const QRegularExpression time(QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
    if (const auto m = numeric ? time.match(t) : QRegularExpressionMatch(); m.hasMatch()) {
        const QTime tm(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (tm.isValid()) {
            e.cell.kind = CellKind::Number;
            e.cell.number = tm.msecsSinceStartOfDay() / 86400000.0;
            e.impliedFormat = m.capturedLength(3) ? QStringLiteral("h:mm:ss") : QStringLiteral("h:mm");
            return e;
        }
    }
    e.cell.kind = CellKind::Text;
    e.cell.text = text;
    return e;
}

FormattedValue cellDisplay(const Cell &cell, const CellStyle &style, bool showFormulas, bool showZeroValues)
{
    switch (cell.kind) {
    case CellKind::Number:
        if (!showZeroValues && cell.number == 0.0)
            return {};
        return formatNumber(style.numberFormat, cell.number);
    case CellKind::Text:
        return formatText(style.numberFormat, cell.text);
    case CellKind::Bool: {
        FormattedValue v;
        v.text = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return v;
    }
    case CellKind::Formula: {
        // Formulas are kept, not calculated: the sheet shows them as written.
        FormattedValue v;
        v.text = u'=' + cell.text;
        Q_UNUSED(showFormulas);
        return v;
    }
    case CellKind::Empty: break;
    }
    return {};
}

QString cellEntryText(const Cell &cell, const CellStyle &style)
{
    switch (cell.kind) {
    case CellKind::Number:
        if (isDateFormat(style.numberFormat)) {
            const QDateTime dt = serialToDateTime(cell.number);
            if (cell.number >= 1 && dt.time() == QTime(0, 0))
                return dt.date().toString(QStringLiteral("yyyy-M-d"));
            if (cell.number >= 1)
                return dt.toString(QStringLiteral("yyyy-M-d H:mm:ss"));
            return dt.time().toString(QStringLiteral("H:mm:ss"));
        }
        if (style.numberFormat.contains(u'%') && !style.numberFormat.contains(u'"'))
            return generalNumberText(cell.number * 100) + u'%';
        return generalNumberText(cell.number);
    case CellKind::Text: {
        double v;
        bool p, g;
        if (cell.text.startsWith(u'\'') || cell.text.startsWith(u'=')
            || parseEntry(cell.text, true).cell.kind != CellKind::Text || (parsePlainNumber(cell.text, v, p, g)))
            return u'\'' + cell.text;
        return cell.text;
    }
    case CellKind::Bool: return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::Formula: return u'=' + cell.text;
    case CellKind::Empty: break;
    }
    return {};
}

} // namespace platform
