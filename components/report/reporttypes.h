#pragma once

// Plain values the layout files carry as they stand: rectangles as four
// integers, Windows colour values and the 60-byte font record.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QtGlobal>

namespace report {

// Left, top, right, bottom as stored; right and bottom are exclusive edges.
struct IntRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const IntRect &, const IntRect &) = default;
};

// Where a cell's text came from, which decides how it is drawn when it does not fit: a
// number a field, a sum or a format gave is a figure (whole, smaller, or the "#" mark); a text
// field's value is a text (whole, smaller, or cut with a mark), all digits or not. Only a
// typed text, whose origin says nothing, is judged by how it reads.
enum class CellTextKind : quint8 { Typed = 0, Text = 1, Figure = 2 };

// A Windows colour value: red in the low byte, then green, then blue.
using ColorRef = quint32;
constexpr ColorRef Rgb(int r, int g, int b) { return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16); }
constexpr ColorRef White = 0xFFFFFF;
inline QColor toQColor(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The font record of a cell, kept byte for byte so a layout file saves back
// exactly as it was read (the face name is 32 raw GBK bytes).
struct LogFont
{
    static constexpr int Size = 60;

    qint32 height = -16;
    qint32 width = 0;
    qint32 escapement = 0;
    qint32 orientation = 0;
    qint32 weight = 0;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 1;
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 0;
    QByteArray faceName; // always 32 bytes

    LogFont();
    static LogFont fromBytes(const QByteArray &bytes); // exactly Size bytes
    QByteArray toBytes() const;
    QString face() const;
    // Throws platform::Exception naming a character GBK cannot hold.
    void setFace(const QString &face);
    friend bool operator==(const LogFont &, const LogFont &) = default;
};

} // namespace report
