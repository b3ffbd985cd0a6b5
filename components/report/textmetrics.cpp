#include "components/report/textmetrics.h"

#include "platform/text/drawingfonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QTextLayout>

namespace report {

namespace {

// A device of fixed resolution: the measurements never see the machine's screen.
const QImage &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(ScreenDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

QFont fontForLogFont(const LogFont &logFont)
{
    // A page of a long report asks for the same few fonts thousands of times.
    thread_local QHash<QByteArray, QFont> cache;
    const QByteArray key = logFont.toBytes();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    if (cache.size() > 256)
        cache.clear();
    QFont font(platform::drawingFamily(logFont.face(), logFont.weight >= 600));
    // A negative height is the character height; a positive one the cell height,
    // of which the character takes about four fifths.
    int pixels = logFont.height < 0 ? -logFont.height : (logFont.height * 4 + 2) / 5;
    if (pixels <= 0)
        pixels = 16;
    font.setPixelSize(qBound(1, pixels, 2000));
    if (logFont.weight >= 600)
        font.setBold(true);
    font.setItalic(logFont.italic != 0);
    font.setUnderline(logFont.underline != 0);
    font.setStrikeOut(logFont.strikeOut != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    cache.insert(key, font);
    return font;
}

int textFlags(int horzAlign)
{
    int flags = Qt::TextWordWrap | Qt::AlignTop;
    if (horzAlign == 1)
        flags |= Qt::AlignHCenter;
    else if (horzAlign == 2)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    return flags;
}

namespace {

// Lines of one paragraph with QTextLayout in the given mode; the blanks where a line was
// broken are kept (the caller drops them).
QStringList layoutLines(const QFont &font, int width, const QString &paragraph, QTextOption::WrapMode mode)
{
    QTextOption option;
    option.setWrapMode(mode);
    QTextLayout layout(paragraph, font, const_cast<QImage *>(&measuringDevice()));
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        lines.append(paragraph.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

QString wrapCellText(const QFont &font, int width, const QString &text, CellTextKind kind)
{
    thread_local QHash<QString, QString> cache;
    const QString key = font.key() + u'\x1f' + QString::number(width) + u'\x1f' + QChar(u'0' + int(kind)) + text;
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    if (cache.size() > 20000)
        cache.clear();
    QString paragraphs = text;
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString &paragraph : paragraphs.split(u'\n')) {
        const qsizetype first = lines.size();
        const QString trimmed = paragraph.trimmed();
        const bool figure = kind == CellTextKind::Figure || (kind == CellTextKind::Typed && isFigure(trimmed));
        if (figure) {
            // A number is one line, whatever its width: its padding goes where it does not fit.
            lines.append(measureTextWidth(font, paragraph) <= width ? paragraph : trimmed);
            continue;
        }
        // Between words first; a word alone wider than the line is broken inside, unless it
        // is a number or a text's word the painter can narrow to the cell.
        for (const QString &line : layoutLines(font, width, paragraph, QTextOption::WordWrap)) {
            const QString word = line.trimmed();
            const int need = measureTextWidth(font, word);
            if (need <= width || (kind == CellTextKind::Typed && isFigure(word)))
                lines.append(line);
            else if (kind == CellTextKind::Text && platform::figureShrink(need, width) > 0)
                lines.append(word); // a code a little too wide is narrowed, not broken
            else
                lines.append(layoutLines(font, width, line, QTextOption::WrapAtWordBoundaryOrAnywhere));
        }
        if (lines.size() == first)
            lines.append(QString());
        // The blanks where a line was broken are not drawn.
        for (qsizetype i = first; i + 1 < lines.size(); ++i) {
            while (!lines[i].isEmpty() && lines[i].back().isSpace())
                lines[i].chop(1);
        }
    }
    QString wrapped = lines.join(u'\n');
    cache.insert(key, wrapped);
    return wrapped;
}

int measureTextHeight(const QFont &font, int width, int flags, const QString &text)
{
    // Headers, footers and repeated values measure the same text again and again.
    thread_local QHash<QString, int> cache;
    const QString key = font.key() + u'\x1f' + QString::number(width) + u'\x1f' + QString::number(flags) + u'\x1f' + text;
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    if (cache.size() > 20000)
        cache.clear();
    const QFontMetrics metrics(font, &measuringDevice());
    const int height = metrics.boundingRect(QRect(0, 0, qMax(1, width), 65535), flags, text).height();
    cache.insert(key, height);
    return height;
}

int measureTextWidth(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font, &measuringDevice());
    return metrics.horizontalAdvance(text);
}

} // namespace report
