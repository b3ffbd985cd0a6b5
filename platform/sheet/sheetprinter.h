#pragma once

#include <QRectF>
#include <QString>
#include <QVector>

#include "platform/sheet/cellpainter.h"

class QPagedPaintDevice;
class QPainter;

// Prints one sheet as its print settings ask: print areas (or the used range), repeated title
// rows and columns, margins, header and footer texts with page codes, row and column
// headings, grid lines, centring, page order, row page breaks, a fixed scale or a fit to pages.

namespace platform {

class SheetPrinter
{
public:
    SheetPrinter(const Workbook &book, int sheetIndex, const QString &documentName = QString());
    // Keeps a reference to the book: never a temporary one.
    SheetPrinter(Workbook &&, int, const QString & = QString()) = delete;

    int pageCount(QPagedPaintDevice &printer);
    void print(QPagedPaintDevice &printer);

    // Page text with its codes filled in: &L &C &R start sections, &P page, &N pages, &D date,
    // &T time, &A sheet name, &F document name, && an ampersand; font codes are dropped.
    struct HeaderParts
    {
        QString left, center, right;
    };
    static HeaderParts expandHeader(const QString &text, int page, int pages, const QString &sheetName,
                                    const QString &documentName);

private:
    struct Page
    {
        QVector<int> rows; // body rows, top to bottom
        QVector<int> cols;
    };
    void layout(QPagedPaintDevice &printer);
    void paintPage(QPainter &painter, const Page &page, int number, int total);

    const Workbook &m_book;
    const Sheet &m_sheet;
    QString m_documentName;
    QVector<Page> m_pages;
    QVector<int> m_titleRows;
    QVector<int> m_titleCols;
    double m_scale = 1;  // device units per twip, with the print scale
    double m_dpiScale = 1; // device units per twip at 100 %
    QRectF m_body;       // page area inside the margins, device units
    double m_headingW = 0, m_headingH = 0; // twips
};

} // namespace platform
