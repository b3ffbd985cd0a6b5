#pragma once

#include <QImage>
#include <QList>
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

// A run of pixel rows of a picture that hold ink.
struct Band
{
    int top = 0;
    int bottom = 0; // exclusive
};
// The runs of pixel rows that hold ink between x0 and x1, from row fromY to toY (exclusive; -1:
// the picture's end): one run per line of text drawn there.
QList<Band> inkBands(const QImage &page, int x0, int x1, int fromY = 0, int toY = -1);

} // namespace testsupport
