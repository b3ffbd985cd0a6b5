// Ledger money: digit texts, the cells they fill, and the digit-by-digit editor buffer.
#include "components/widgets/grid/moneydigits.h"
#include "components/widgets/grid/moneytext.h"
#include "platform/exception.h"
#include "platform/text/drawingfonts.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

using namespace widgets;
using corelink::Currency;

namespace {

Currency money(const char *text)
{
    return parseMoney(QString::fromLatin1(text)).value();
}

} // namespace

TEST(MoneyText, DigitTextOfAnAmount)
{
    const struct
    {
        const char *amount;
        const char *digits;
    } cases[] = { { "1234.56", "123456" }, { "-5.2", "-520" }, { "0", "0" }, { "0.004", "0" },
        // Ties go away from zero, both ways.
        { "0.005", "1" }, { "-0.005", "-1" }, { "2.345", "235" }, { "-2.345", "-235" },
        { "999999999999.99", "99999999999999" } };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToMoneyText(money(c.amount)), QString::fromLatin1(c.digits)) << c.amount;
    EXPECT_EQ(FloatToMoneyText(1234.56), QStringLiteral("123456"));
    EXPECT_EQ(FloatToMoneyText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("0"));
    EXPECT_EQ(FloatToMoneyText(std::numeric_limits<double>::infinity()), QStringLiteral("0"));
    EXPECT_EQ(FloatToMoneyText(1e30), QStringLiteral("0"));
}

TEST(MoneyText, CellsOfADigitText)
{
    const struct
    {
        const char *text;
        int cols;
        const char *cells; // nullptr: overflow
    } cases[] = { { "0", 5, "     " }, { "", 5, "     " }, { "00", 5, "  000" }, { "123456", 8, "  123456" },
        { "-520", 5, "  520" }, { "123456", 5, nullptr }, { "12345", 5, "12345" } };
    for (const auto &c : cases) {
        const std::optional<QString> cells = moneyCellText(QString::fromLatin1(c.text), c.cols);
        if (!c.cells)
            EXPECT_FALSE(cells.has_value()) << c.text;
        else
            EXPECT_EQ(cells.value_or(QStringLiteral("?")), QString::fromLatin1(c.cells)) << c.text;
    }
    EXPECT_EQ(moneyLineColor(0), 0xC0C0C0);
    EXPECT_EQ(moneyLineColor(5), 0x808080);
    EXPECT_EQ(moneyLineColor(3), 0xBFE0DF);
}

TEST(MoneyText, ExactSumsAndValueText)
{
    // A tenth added ten times is exactly one: no binary floating point on the way.
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum = currencyAdd(sum, money("0.1"));
    EXPECT_EQ(sum, money("1"));
    EXPECT_EQ(moneyValueText(money("-12.3")), QStringLiteral("-12.30"));
    EXPECT_EQ(moneyValueText(money("0.125")), QStringLiteral("0.13"));
    EXPECT_EQ(currencyDiv(money("10"), 3), money("3.3333"));
    EXPECT_THROW(currencyAdd(Currency::fromRaw(std::numeric_limits<qint64>::max()), money("1")), platform::Exception);
    EXPECT_FALSE(currencyFromDouble(std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_FALSE(parseMoney(QStringLiteral("12x")).has_value());
    EXPECT_EQ(parseMoney(QStringLiteral("1.23456")), money("1.2346"));
}

// The painted cells: a digit per cell, the red line between yuan and jiao, "#" on overflow.
TEST(MoneyText, PaintedCells)
{
    // The face the system draws in (its own copy of the shipped sans face), not whatever
    // font the machine happens to pick for a name: another font's digits fill other pixels.
    QFont font(platform::drawingFamily(QStringLiteral("Arial"), false));
    font.setPointSize(9);
    const int w = moneyDigitWidth(font);
    ASSERT_EQ(w, 9);
    auto paint = [&](const QString &text, int cols, bool positive) {
        QImage image(w * cols, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        PaintMoneyText(p, text, image.rect(), positive, 0xFFFFFF, cols, false, 0, 0, 0);
        return image;
    };
    auto inked = [&](const QImage &image, int cell, QRgb colour) {
        // Any pixel of that digit cell (lines excluded) close to the colour.
        const int right = image.width() - w * cell - 2;
        for (int x = right - w + 3; x < right; ++x)
            for (int y = 2; y < image.height() - 2; ++y) {
                const QRgb p = image.pixel(x, y);
                if (std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60
                    && std::abs(qBlue(p) - qBlue(colour)) < 60)
                    return true;
            }
        return false;
    };
    const QImage positive = paint(QStringLiteral("123"), 5, true);
    EXPECT_TRUE(inked(positive, 0, qRgb(0, 0, 0)));
    EXPECT_TRUE(inked(positive, 2, qRgb(0, 0, 0)));
    EXPECT_FALSE(inked(positive, 3, qRgb(0, 0, 0)));
    // The yuan/jiao line is red.
    EXPECT_EQ(QColor(positive.pixel(positive.width() - 2 * w - 1, 10)), QColor(Qt::red));
    const QImage negative = paint(QStringLiteral("-520"), 5, false);
    EXPECT_TRUE(inked(negative, 2, qRgb(255, 0, 0)));
    EXPECT_FALSE(inked(negative, 3, qRgb(255, 0, 0))); // no minus sign in a cell
    // Too long: every cell shows the overflow mark, never a part of the amount.
    const QImage overflow = paint(QStringLiteral("123456"), 5, true);
    for (int cell = 0; cell < 5; ++cell)
        EXPECT_TRUE(inked(overflow, cell, qRgb(0, 0, 0))) << cell;
}

TEST(MoneyDigits, TypingAsOnACalculator)
{
    MoneyDigits d;
    d.setMoneyColCount(9);
    d.SetControlText(QString());
    EXPECT_EQ(d.Value(), Currency {});
    for (int digit : { 1, 2, 3 })
        d.typeDigit(digit);
    EXPECT_EQ(d.GetValueText(), QStringLiteral("123.00"));
    d.typePoint();
    d.typeDigit(4);
    d.typeDigit(5);
    EXPECT_EQ(d.GetValueText(), QStringLiteral("123.45"));
    EXPECT_EQ(d.CurPos(), 0);
    d.negate();
    EXPECT_EQ(d.GetValueText(), QStringLiteral("-123.45"));
    d.typeDigit(9); // the sign survives a digit
    EXPECT_EQ(d.GetValueText(), QStringLiteral("-123.49"));
    d.makePositive();
    EXPECT_EQ(d.GetValueText(), QStringLiteral("123.49"));
}

TEST(MoneyDigits, SignCaretAndLimits)
{
    MoneyDigits d;
    d.setMoneyColCount(5);
    d.SetControlText(QStringLiteral("0"));
    d.negate();
    EXPECT_GE(d.Value().raw, 0); // minus on zero stays non-negative
    d.SetControlText(QStringLiteral("12.30"));
    EXPECT_EQ(d.DigitText(), QStringLiteral(" 1230"));
    d.negate();
    EXPECT_EQ(d.GetValueText(), QStringLiteral("-12.30"));
    d.SetControlText(QStringLiteral("123.45"));
    // A full buffer refuses every digit, even over the fen.
    d.setCurPos(0);
    EXPECT_EQ(d.typeDigit(7), MoneyDigits::KeyResult::Refused);
    EXPECT_EQ(d.GetValueText(), QStringLiteral("123.45"));
    // Left from the top wraps to the fen; Right from the fen to the units of yuan.
    d.setCurPos(4);
    d.left();
    EXPECT_EQ(d.CurPos(), 0);
    d.right();
    EXPECT_EQ(d.CurPos(), 2);
    // Backspace at the leftmost position changes nothing; Delete removes under the caret.
    d.setCurPos(4);
    d.backspace();
    EXPECT_EQ(d.GetValueText(), QStringLiteral("123.45"));
    d.setCurPos(2);
    d.deleteAtCaret();
    EXPECT_EQ(d.GetValueText(), QStringLiteral("12.45"));
    // A text that is no number keeps the value.
    d.SetControlText(QStringLiteral("abc"));
    EXPECT_EQ(d.GetValueText(), QStringLiteral("12.45"));
    EXPECT_EQ(d.GetControlText(), QStringLiteral(" 1245"));
}
