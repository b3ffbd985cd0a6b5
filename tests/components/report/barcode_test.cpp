/*
 * Checks EAN-13 and Code 39 output at three levels: the check digit, the string of modules in
 * which 1 is dark and 0 is light, and the pixels painted into a QImage. The module strings are
 * compared with fixed patterns, and the painters are then tested for position, clipping and
 * extreme module widths. Code 39 symbols are also scanned back from the image. Where pixels are
 * read, the QPainter is ended first.
 */
#include "components/report/barcode.h"
#include "platform/exception.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace report;

namespace {

TEST(BarcodeTest, CheckDigits)
{
    EXPECT_EQ(GetEanVerify(QStringLiteral("400638133393")), QStringLiteral("4006381333931"));
    EXPECT_EQ(GetEanVerify(QStringLiteral("123456789012")), QStringLiteral("1234567890128"));
    EXPECT_EQ(GetEanVerify(QStringLiteral("000000000000")), QStringLiteral("0000000000000"));
    // The weights alternate 1 and 3 from the left: 6 + 9 * 3 + 1 * 3 = 36, and 4 brings it to 40.
    // In the line above the sum is already a multiple of ten, which gives 0 and not 10.
    EXPECT_EQ(GetEanVerify(QStringLiteral("690000000001")), QStringLiteral("6900000000014"));
    EXPECT_THROW(GetEanVerify(QStringLiteral("12a")), platform::EConvertError);
}

TEST(BarcodeTest, SymbolsStayInsideTheirRectangle)
{
    // Red is neither the bar colour nor the background, so even a white pixel painted outside the
    // rectangle is counted.
    const QRgb outside = qRgb(255, 0, 0);
    for (const int m : { 1, 2, 3 }) {
        for (const bool ean : { true, false }) {
            QImage image(400, 140, QImage::Format_RGB32);
            image.fill(outside);
            const IntRect rect { 10, 10, 170, 110 }; // 160 pixels: too narrow from two pixels a module
            {
                // The inner block destroys the painter, and so finishes the drawing, before the
                // pixels are examined.
                QPainter painter(&image);
                if (ean)
                    PutImgBrEan(QStringLiteral("690123456789"), painter, rect, m);
                else
                    PutImgBr39(QStringLiteral("*TAVOR-2026*"), painter, rect, m);
            }
            int spilled = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom)
                        spilled += image.pixel(x, y) != outside;
            EXPECT_EQ(spilled, 0) << (ean ? "EAN-13" : "Code 39") << ", module " << m;
        }
    }
    // The 95 modules of the symbol plus 17 light ones at its sides.
    EXPECT_EQ(eanSymbolWidth(1), 112);
    EXPECT_EQ(eanSymbolWidth(2), 224);
    EXPECT_EQ(eanSymbolWidth(0), 112) << "the painter draws at least one pixel a module";
}

TEST(BarcodeTest, Ean13ModuleStringIsFixed)
{
    // 6901234567892: leading 6 puts digits 2-7 in sets A, B, B, B, A, A.
    const QString modules = eanModules(QStringLiteral("690123456789"));
    // The layout is start guard 3, six digits of 7, centre guard 5, six digits of 7 and end guard
    // 3, together 95. The leading 6 has no group of its own and shows only in the choice of sets.
    // The last digit group is the computed check digit 2.
    EXPECT_EQ(modules,
        QStringLiteral("101"
                       "0001011"
                       "0100111"
                       "0110011"
                       "0011011"
                       "0111101"
                       "0100011"
                       "01010"
                       "1001110"
                       "1010000"
                       "1000100"
                       "1001000"
                       "1110100"
                       "1101100"
                       "101"));
    EXPECT_EQ(modules.size(), 95);
}

TEST(BarcodeTest, LeadingDigitSelectsTheParity)
{
    // Leading 0: all six left digits in set A (odd parity, the 0 code 0001101).
    const QString modules = eanModules(QStringLiteral("000000000000"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(modules.mid(3 + 7 * i, 7), QStringLiteral("0001101")) << i;
    // The right half starts at 3 + 42 + 5 = 50. Its codes are the complement of set A, so 0001101
    // becomes 1110010. The check digit of twelve zeros is 0 as well, which lets one pattern serve
    // all six.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(modules.mid(50 + 7 * i, 7), QStringLiteral("1110010")) << i;
}

TEST(BarcodeTest, ThirteenDigitsRecomputeTheCheckDigit)
{
    // The thirteenth digit passed in is 0, but the symbol carries the computed 2.
    EXPECT_EQ(eanModules(QStringLiteral("6901234567890")), eanModules(QStringLiteral("690123456789")));
}

TEST(BarcodeTest, Ean13RefusesWrongLengthsAndLetters)
{
    // Twelve or thirteen digits are accepted. The last text has the right length and fails only
    // because of its letter.
    for (const char *text : { "", "12345", "12345678901234", "69012345678X" })
        EXPECT_THROW(eanModules(QString::fromLatin1(text)), platform::EConvertError) << text;
}

TEST(BarcodeTest, PainterTraceAndGeometry)
{
    QImage image(260, 120, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    const QString trace = PutImgBrEan(QStringLiteral("690123456789"), painter, { 0, 0, 250, 100 }, 2);
    painter.end();
    EXPECT_TRUE(trace.startsWith(QStringLiteral("1:101>2:0001011>"))) << qPrintable(trace);
    // The last group joins the check digit 2, 1101100, with the end guard 101.
    EXPECT_TRUE(trace.endsWith(QStringLiteral("13:1101100101>"))) << qPrintable(trace);
    // Quiet zone of ten modules, then the start guard: dark at x 20, 21, light at 22, 23.
    const int y = 50;
    EXPECT_EQ(image.pixelColor(19, y), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, y), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(21, y), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(22, y), QColor(Qt::white));
    // Guard bars reach 8 pixels (four modules) below the data bars.
    const int h = 101;
    // This is row 101 - 10 - 1 = 90, still inside the guard bar. The two checks after it fix its
    // top: row 10 is dark and row 9 is light.
    EXPECT_EQ(image.pixelColor(20, 0 + h - 5 * 2 - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 9), QColor(Qt::white));
}

TEST(BarcodeTest, ModuleWidthIsClamped)
{
    QImage image(400, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_NO_THROW(PutImgBrEan(QStringLiteral("690123456789"), painter, { 0, 0, 400, 80 }, 0));
    // Unclamped, this width would make the symbol 112 * 60000 = 6,720,000 pixels wide. The test
    // asks only that neither extreme throws.
    EXPECT_NO_THROW(PutImgBrEan(QStringLiteral("690123456789"), painter, { 0, 0, 400, 80 }, 60000));
}

TEST(BarcodeTest, Code39ModulesAndGap)
{
    const QString modules = code39Modules(QStringLiteral("*a*"));
    // Each character takes 12 modules plus one light module as a gap, so three characters give 39.
    // The gap follows the last character too, hence the closing 0.
    EXPECT_EQ(modules.size(), 39);
    // The lower-case a is encoded with the pattern of A.
    EXPECT_EQ(modules.mid(13, 13), QStringLiteral("1101010010110"));
    EXPECT_TRUE(modules.endsWith(u'0'));
    // A character outside the Code 39 set adds no pattern and leaves a single light module.
    EXPECT_EQ(code39Modules(QStringLiteral("é")), QStringLiteral("0"));
}

TEST(BarcodeTest, Code39ReadsBackWhatItDraws)
{
    for (int m : { 1, 2, 3 }) {
        const QString text = QStringLiteral("*TAVOR-39.5$*");
        // Ten light pixels remain on each side of the bars, matching the rectangle passed to the
        // painter.
        const int width = int(code39Modules(text).size()) * m + 20;
        QImage image(width, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PutImgBr39(text, painter, { 10, 5, width - 10, 55 }, m);
        painter.end();
        // Mode 2 returns the decoded text with its asterisks. Mode 1 returns the modules, and they
        // begin with the same asterisk pattern at one, two or three pixels a module.
        EXPECT_EQ(ScanImgBr39(image, QRect(0, 5, width, 50), 2), text) << m;
        EXPECT_TRUE(ScanImgBr39(image, QRect(0, 5, width, 50), 1).startsWith(QStringLiteral("100101101101")));
    }
}

TEST(BarcodeTest, Code39ScanOfBlankArea)
{
    QImage image(100, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    // On a blank area mode 0 still returns its step labels, with nothing between them. Modes 2 and
    // 7 return an empty string.
    EXPECT_EQ(ScanImgBr39(image, QRect(0, 0, 100, 30), 0), QStringLiteral("1:  2:  3:  END"));
    EXPECT_EQ(ScanImgBr39(image, QRect(0, 0, 100, 30), 2), QString());
    EXPECT_EQ(ScanImgBr39(image, QRect(0, 0, 100, 30), 7), QString());
}

} // namespace
