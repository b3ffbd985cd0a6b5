// The faces pages are drawn in: text drawn with them reads back from a PDF as it was drawn,
// and the copy they are made from keeps one ordinary character per glyph.

#include "platform/text/drawingfonts.h"
#include "platform/text/fontcopy.h"
#include "support/pdftext.h"

#include <QDataStream>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Font tables are big-endian, as a QDataStream writes.

// A "cmap" table with one format 12 subtable of single-code-point groups.
QByteArray format12(const std::map<char32_t, quint32> &map)
{
    QByteArray t;
    QDataStream out(&t, QIODevice::WriteOnly);
    out << quint16(0) << quint16(1) << quint16(3) << quint16(10) << quint32(12); // one Windows full-range entry
    out << quint16(12) << quint16(0) << quint32(16 + 12 * map.size()) << quint32(0) << quint32(map.size());
    for (const auto &[c, g] : map)
        out << quint32(c) << quint32(c) << g;
    return t;
}

// A "cmap" table with one format 4 subtable: 'A'..'C' by delta, 0x4E00..0x4E01 by glyph array.
QByteArray format4()
{
    QByteArray t;
    QDataStream out(&t, QIODevice::WriteOnly);
    out << quint16(0) << quint16(1) << quint16(3) << quint16(1) << quint32(12); // one Windows BMP entry
    out << quint16(4) << quint16(0) << quint16(0) << quint16(3 * 2) << quint16(0) << quint16(0) << quint16(0);
    out << quint16(0x43) << quint16(0x4E01) << quint16(0xFFFF) << quint16(0); // ends, pad
    out << quint16(0x41) << quint16(0x4E00) << quint16(0xFFFF);                // starts
    out << quint16(10 - 0x41) << quint16(0) << quint16(1);                     // deltas
    // Offsets: from the second segment's own entry to the glyph array just after them.
    out << quint16(0) << quint16(4) << quint16(0);
    out << quint16(20) << quint16(21);
    return t;
}

TEST(FontCopy, EachGlyphKeepsAnOrdinaryCharacterAndLosesItsLookAlikes)
{
    const std::map<char32_t, quint32> map {
        { 0x09, 3 }, { 0x20, 3 },       // tab and space share the blank
        { 0x2FA6, 7 }, { 0x91D1, 7 },   // the radical ⾦ and 金
        { 0x2EDA, 8 }, { 0x9875, 8 },   // ⻚ and 页
        { 0x2F00, 9 },                  // a radical with a glyph of its own stays
        { 0x41, 4 }, { 0x1F600, 12 },
    };
    const auto read = readCharacterMap(format12(map));
    EXPECT_EQ(read, map);
    const std::map<char32_t, quint32> expected { { 0x20, 3 }, { 0x91D1, 7 }, { 0x9875, 8 }, { 0x2F00, 9 }, { 0x41, 4 },
        { 0x1F600, 12 } };
    EXPECT_EQ(withoutLookAlikes(read), expected);

    const std::map<char32_t, quint32> bmp { { 0x41, 10 }, { 0x42, 11 }, { 0x43, 12 }, { 0x4E00, 20 }, { 0x4E01, 21 } };
    EXPECT_EQ(readCharacterMap(format4()), bmp);
}

TEST(FontCopy, DamagedCharacterMapsReadAsNothing)
{
    const QByteArray good = format12({ { 0x41, 4 }, { 0x42, 5 } });
    QByteArray tooMany = good;
    tooMany[12 + 15] = char(0x7F); // group count far past the table
    QByteArray backwards = format12({ { 0x42, 5 } });
    qToBigEndian(quint32(0x41), backwards.data() + 12 + 20); // last before first
    QByteArray beyondUnicode = format12({ { 0x110000, 5 } });
    for (const QByteArray &cmap : { QByteArray(), good.left(good.size() - 3), tooMany, backwards, beyondUnicode,
             format4().left(20) }) {
        SCOPED_TRACE(cmap.toHex().toStdString());
        EXPECT_TRUE(readCharacterMap(cmap).empty());
        EXPECT_TRUE(searchableFontCopy({ { "cmap", cmap } }, QStringLiteral("X"), false).isEmpty());
    }
}

TEST(DrawingFonts, SongAndKaiFacesAreSerifTheOthersSans)
{
    for (const char *face : { "宋体", "新宋体", "仿宋_GB2312", "楷体_GB2312", "SimSun", "NSimSun", "FangSong", "KaiTi", "Noto Serif CJK SC", "DejaVu Serif" })
        EXPECT_TRUE(isSerifFace(QString::fromUtf8(face))) << face;
    for (const char *face : { "黑体", "Arial", "Courier New", "OCR-B 10 BT", "" })
        EXPECT_FALSE(isSerifFace(QString::fromUtf8(face))) << face;
}

// Digits after letters and ideographs that share a glyph with a radical are what a search
// looks for on a receipt: the bill number, the amounts, "金额", "第1页".
TEST(DrawingFonts, TextDrawnInThemReadsBackFromAPdfAsDrawn)
{
    const QString line = QStringLiteral("B0001 item1 金额 页 角 12.34 合计:99");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("faces.pdf"));
    QStringList drawn;
    {
        QPdfWriter pdf(path);
        QPainter painter(&pdf);
        int y = 300;
        for (const bool bold : { false, true }) {
            for (const QString &face : { QStringLiteral("宋体"), QStringLiteral("黑体") }) {
                const QString family = drawingFamily(face, bold);
                EXPECT_TRUE(family.startsWith(QStringLiteral("Tavor "))) << qPrintable(family);
                QFont font(family);
                font.setBold(bold);
                font.setPixelSize(100);
                EXPECT_EQ(QRawFont::fromFont(font).familyName(), family);
                painter.setFont(font);
                painter.drawText(100, y, face + u' ' + line);
                drawn << face + u' ' + line;
                y += 200;
            }
        }
    }
    const QStringList read = testsupport::pdfText(path).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(read.mid(0, drawn.size()), drawn);
}

} // namespace
