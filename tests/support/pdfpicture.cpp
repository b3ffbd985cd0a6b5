/*
 * Gives tests something to measure in a PDF: Poppler's command line tools draw a page as an image
 * or list the words with their boxes, and inkBands finds the rows of an image that hold dark
 * pixels. Both PDF readers go through runPoppler, which records a test failure and returns empty
 * bytes when a tool is missing or fails. The caller then carries on, so a missing tool ends in a
 * null image or an empty word list.
 */
#include "support/pdfpicture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// The tool's standard output, or an empty text with the test failed.
QByteArray runPoppler(const QString &name, const QStringList &arguments)
{
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty()) {
        ADD_FAILURE() << qPrintable(name) << " is missing: run scripts/install-deps";
        return {};
    }
    QProcess process;
    process.start(tool, arguments);
    // The exit code means something only after a normal exit, so the status is tested first. The
    // wait is limited to two minutes.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(name) << " failed: " << process.readAllStandardError().constData();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

QImage pdfPagePicture(const QString &pdfPath, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    runPoppler(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                               QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                               QString::number(page), QStringLiteral("-singlefile"), pdfPath, prefix });
    // With -singlefile the tool adds no page number to the name. The image is loaded before dir
    // goes away with its files.
    return QImage(prefix + QStringLiteral(".png"));
}

QVector<PdfWord> pdfWords(const QString &pdfPath)
{
    const QString html = QString::fromUtf8(runPoppler(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdfPath, QStringLiteral("-") }));
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page\b|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QVector<PdfWord> words;
    // Each page tag comes before its words and raises this, so pages count from 1.
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // The ampersand comes last: "&amp;lt;" must become "&lt;", not "<".
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({ page, text,
            QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())) });
    }
    return words;
}

// Rows 10 to 12 and 15 with ink give the bands 10 to 13 and 15 to 16, as bottom is exclusive.
// Columns are clamped to the page but rows are not; a negative toY means the page's end.
QList<Band> inkBands(const QImage &page, int x0, int x1, int fromY, int toY)
{
    QList<Band> bands;
    bool inInk = false;
    const int end = toY < 0 ? page.height() : toY;
    for (int y = fromY; y < end; ++y) {
        bool ink = false;
        for (int x = qMax(0, x0); x < qMin(page.width(), x1) && !ink; ++x)
            ink = qGray(page.pixel(x, y)) < 160;
        if (ink && !inInk)
            bands.append({ y, y + 1 });
        if (ink)
            bands.last().bottom = y + 1;
        inInk = ink;
    }
    return bands;
}

} // namespace testsupport
