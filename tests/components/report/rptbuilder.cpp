/*
 * Assembles complete binary reports in memory, field by field, for the report tests. The Bytes
 * methods append to one buffer and return the same object, so the order of a call chain is the
 * order of the bytes. Both report builders write page settings first, then the line count and cell
 * count of each line, then the lines with their cells, and finally two counted lists. Cells go
 * through writeCell, which uses the version number to decide which optional fields exist. Since
 * fields carry no tags, one extra or omitted field shifts everything after it.
 */
#include "rptbuilder.h"

#include "platform/text/gbk.h"

#include <QtEndian>

namespace reporttest {

Bytes &Bytes::u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    // The explicit length matters because the buffer may contain zero bytes, which would end a
    // C-string append early.
    data.append(b, 2);
    return *this;
}

Bytes &Bytes::i32(qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    data.append(b, 4);
    return *this;
}

Bytes &Bytes::byte(quint8 v)
{
    data.append(char(v));
    return *this;
}

Bytes &Bytes::text(const QString &value)
{
    const QByteArray gbk = platform::toGbk(value);
    // The prefix counts encoded bytes, not characters: "商品清单" is 4 characters but gets a count of
    // 8. No terminator follows.
    i32(qint32(gbk.size()));
    data.append(gbk);
    return *this;
}

Bytes &Bytes::rect(qint32 l, qint32 t, qint32 r, qint32 b)
{
    return i32(l).i32(t).i32(r).i32(b);
}

// Unlike text(), adds no length prefix, so a reader must know the size from the content itself.
Bytes &Bytes::raw(const QByteArray &bytes)
{
    data.append(bytes);
    return *this;
}

Bytes &Bytes::logFont(qint32 height, const QString &face)
{
    i32(height).i32(0).i32(0).i32(0).i32(400);
    byte(0).byte(0).byte(0).byte(134).byte(0).byte(0).byte(0).byte(0);
    QByteArray name = platform::toGbk(face);
    // Pads the name to a fixed 32 bytes: "宋体" encodes to 4, so 28 zeros follow. With the 20 + 8
    // bytes above, the record is 60 bytes, provided the encoded face fits in 32.
    name.append(QByteArray(32 - name.size(), '\0'));
    return raw(name);
}

QByteArray tinyBmp()
{
    Bytes b;
    // File header, info header, then two rows of two BGR pixels padded to 4 bytes.
    b.byte('B').byte('M').i32(14 + 40 + 16).i32(0).i32(14 + 40);
    b.i32(40).i32(2).i32(2).u16(1).u16(24).i32(0).i32(16).i32(3780).i32(3780).i32(0).i32(0);
    // Each row is 2 * 3 pixel bytes plus 2 of padding, so two rows give the 16 bytes counted in
    // the headers.
    b.raw(QByteArray::fromHex("0000ffffffff0000ffffffff00000000").left(16));
    return b.data;
}

namespace {

struct CellValues
{
    qint32 left, width;
    QString format;
    char kind;
    bool valueOrText, upperMoney;
    QString source, text;
    // Selects the payload after the type byte: 0 is followed by a bitmap, 2 by barModule, other
    // values by nothing.
    quint8 type;
    qint32 barModule;
    qint32 ownerLine, ownerCell;
    // Line and cell index pairs, the reverse direction of ownerLine and ownerCell.
    QList<QPair<qint32, qint32>> owned;
};

void writeCell(Bytes &b, quint16 version, qint32 index, const CellValues &c, qint32 top, qint32 height)
{
    b.i32(1).i32(index).i32(c.left).i32(c.width);
    b.rect(c.left, top, c.left + c.width, top + height).rect(c.left + 2, top + 2, c.left + c.width - 2, top + 19);
    b.i32(0).i32(21).i32(0);
    b.byte(1).i32(1).byte(1).i32(2).byte(0).i32(1).byte(1).i32(1);
    b.i32(0x101).i32(0x0000FF).i32(0xFFFFFF).i32(1).i32(1);
    b.text(c.format);
    b.byte(quint8(c.kind));
    if (version >= 0xAA58)
        b.byte(c.valueOrText ? 1 : 0);
    if (version >= 0xAA5A)
        b.byte(c.upperMoney ? 1 : 0);
    b.text(c.source);
    b.text(c.text);
    b.logFont(-16, QStringLiteral("宋体"));
    // Older versions get neither the type byte nor a payload, so the owner fields directly follow
    // the font.
    if (version >= 0xAA5C) {
        b.byte(c.type);
        if (c.type == 0)
            b.raw(tinyBmp());
        else if (c.type == 2)
            b.i32(c.barModule);
    }
    b.i32(c.ownerLine).i32(c.ownerCell);
    b.i32(qint32(c.owned.size()));
    for (const auto &o : c.owned)
        b.i32(o.first).i32(o.second);
}

} // namespace

// Links are written exactly as passed, without checking that both directions agree or that indexes
// exist, so callers can build inconsistent ones too. The version is fixed at 0xAA5D, so every
// optional field must be present here.
QByteArray rptWithLinks(const QList<QList<CellLinks>> &lines)
{
    Bytes b;
    b.u16(0xAA5D).i32(100).i32(9).i32(2100).i32(2970).i32(1);
    b.i32(794).i32(1123).i32(20).i32(20).i32(774).i32(1103).i32(5).i32(5).i32(5).i32(5);
    b.byte(0).i32(10).i32(0xFFFFFF).i32(0xFFFFFF).i32(1);
    b.i32(qint32(lines.size()));
    for (const auto &line : lines)
        b.i32(qint32(line.size()));
    for (int l = 0; l < lines.size(); ++l) {
        b.text(QString()).text(QString()).i32(l).byte(0).i32(21).i32(0).i32(20 + 21 * l).rect(0, 0, 0, 0);
        for (int c = 0; c < lines[l].size(); ++c) {
            const CellLinks &links = lines[l][c];
            CellValues v { 20 + 100 * c, 100, QString(), 0, false, false, QString(), QStringLiteral("x"), 1, 0,
                links.ownerLine, links.ownerCell, links.owned };
            writeCell(b, 0xAA5D, c, v, 20 + 21 * l, 21);
        }
    }
    // Both trailing lists are empty, but their counts still have to be written.
    b.i32(0).i32(0);
    return b.data;
}

QByteArray handBuiltRpt(quint16 version)
{
    const bool typed = version >= 0xAA5C;
    Bytes b;
    b.u16(version).i32(150).i32(9).i32(2100).i32(2970);
    if (version >= 0xAA56)
        b.i32(2);
    b.i32(794).i32(1123).i32(20).i32(30).i32(774).i32(1093).i32(5).i32(8).i32(5).i32(8);
    b.byte(1).i32(3);
    if (version >= 0xAA5D)
        b.i32(0xEEEEEE).i32(0xDDFFDD);
    b.i32(2);
    const QList<CellValues> line0 = {
        { 20, 200, QString(), 0, false, false, QString(), QStringLiteral("商品清单"), 1, 0, -1, -1, { { 1, 0 } } },
        { 220, 300, QString(), '`', false, false, QStringLiteral("VarBillNo"), QStringLiteral("[VarBillNo]"),
            quint8(typed ? 2 : 1), 2, -1, -1, {} },
    };
    const QList<CellValues> line1 = {
        { 20, 200, QString(), 0, false, false, QString(), QString(), 1, 0, 0, 0, {} },
        { 220, 150, QStringLiteral("#,##0.00"), '&', true, true, QStringLiteral("求和(D.MoneySum)"),
            QStringLiteral("[求和(D.MoneySum)]"), quint8(typed ? 3 : 1), 0, -1, -1, {} },
        { 370, 150, QString(), 'D', false, false, QStringLiteral("D.NAME"), QStringLiteral("[D.NAME]"),
            quint8(typed ? 0 : 1), 0, -1, -1, {} },
    };
    // All cell counts come before the first line body, here 2, 2, 3.
    b.i32(2).i32(qint32(line0.size())).i32(qint32(line1.size()));
    const QList<QList<CellValues>> lines = { line0, line1 };
    const QStringList bands = { QStringLiteral("标题"), QStringLiteral("内容") };
    for (int l = 0; l < 2; ++l) {
        const qint32 top = 30 + l * 21;
        b.text(bands[l]);
        if (version >= 0xAA57)
            b.text(l == 0 ? QStringLiteral("Var") : QString());
        b.i32(l);
        if (version >= 0xAA5B)
            b.byte(l == 1 ? 1 : 0);
        // The right edge 520 matches the cells of both lines: 220 + 300 and 370 + 150.
        b.i32(21).i32(l == 0 ? 25 : 0).i32(top).rect(20, top, 520, top + 21);
        for (int c = 0; c < lines[l].size(); ++c)
            writeCell(b, version, c, lines[l][c], top, 21);
    }
    b.i32(2);
    b.text(QStringLiteral("品名")).text(QStringLiteral("D.NAME"));
    if (version >= 0xAA59)
        b.byte(1);
    b.text(QStringLiteral("金额")).text(QStringLiteral("D.MoneySum"));
    if (version >= 0xAA59)
        b.byte(0);
    b.i32(1).text(QStringLiteral("单号")).text(QStringLiteral("VarBillNo"));
    return b.data;
}

} // namespace reporttest
