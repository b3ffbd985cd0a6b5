#pragma once

// Layout files written byte by byte from the format table, independent of the
// engine's writer, so a round trip checks the reader and the writer.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace reporttest {

class Bytes
{
public:
    Bytes &u16(quint16 v);
    Bytes &i32(qint32 v);
    Bytes &byte(quint8 v);
    Bytes &text(const QString &value); // GBK with its byte count
    Bytes &rect(qint32 l, qint32 t, qint32 r, qint32 b);
    Bytes &raw(const QByteArray &bytes);
    Bytes &logFont(qint32 height, const QString &face);
    QByteArray data;
};

// A two-line layout of the given version: a title line of two cells whose
// first cell covers the first cell of the second line (a data line with a
// field, a sum, and by version a bar code and a picture), then the entry lists.
QByteArray handBuiltRpt(quint16 version);

// A version 0xAA5D file of one-cell-wide lines whose merge links are given
// as they are stored: each cell's owner position and owned positions.
struct CellLinks
{
    qint32 ownerLine = -1;
    qint32 ownerCell = -1;
    QList<QPair<qint32, qint32>> owned;
};
QByteArray rptWithLinks(const QList<QList<CellLinks>> &lines);

// A small BMP file (2 x 2 pixels, 24 bits).
QByteArray tinyBmp();

} // namespace reporttest
