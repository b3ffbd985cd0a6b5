#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

namespace testsupport {

// A page of a PDF as pdftoppm (poppler-utils) draws it: what a person sees. Null, with the
// calling test failed, when the tool is missing or fails.
QImage pdfPagePicture(const QString &pdfPath, int page, int dpi);

// A word of a PDF's text layer and where it sits, in points from the page's top left.
// Only to find a place on the page's picture: what is read there comes from the picture.
struct PdfWord
{
    int page = 0; // from 1
    QString text;
    QRectF box;
};
QVector<PdfWord> pdfWords(const QString &pdfPath);

} // namespace testsupport
