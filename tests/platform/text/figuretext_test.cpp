// Which texts are figures a page must show whole, and how each kind of text fits its room.
#include <gtest/gtest.h>

#include "platform/text/figuretext.h"

#include <QFont>
#include <QFontMetricsF>

namespace {

TEST(FigureText, AWordMayNameTheFigure)
{
    const struct
    {
        const char *text;
        bool figure;
    } cases[] = {
        { "9,999,999,999.99", true },
        { "-9,876,543,210.98", true },
        { "(1,234.00)", true },
        { "¥5.40", true },
        { "15%", true },
        { "合计 136,913,579.02", true },
        { "合计: -9,876,543,210.98", true },
        { "合计：¥1,234.50", true },
        { "小计  12.5%", true },
        { "Total -3.50", true },
        { "  合计 1.00  ", true },
        { "单号 2404150010101001", true }, // a bill number is as much cut by a clip as a sum
        { "合计", false },
        { "", false },
        { "SP001", false },
        { "矿泉水550ml", false },
        { "天然矿泉水 550ml", false }, // a unit after the digits makes a name of it, not a sum
        { "合计 12 元 3 角", false },
        { "日期: 2024-04-01 至 2024-04-15", false },
        { "2 件套", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::readsAsFigure(QString::fromUtf8(c.text)), c.figure) << c.text;
}

} // namespace

namespace {

// A formatted number keeps its place when words are joined to it or blanks trimmed off it.
TEST(FigureSpanText, FollowsTheFigureThroughJoinsAndTrims)
{
    using platform::FigureSpan;
    const struct
    {
        FigureSpan a;
        qsizetype aLength;
        FigureSpan b;
        FigureSpan joined;
    } joins[] = { { {}, 3, { 0, 12 }, { 3, 12 } }, // "合计：" + "1,234,567.89"
        { { 0, 12 }, 12, {}, { 0, 12 } },          // "1,234,567.89" + "元"
        { { 3, 12 }, 15, {}, { 3, 12 } },
        { { 2, 1 }, 5, { 0, 5 }, { 2, 8 } },       // two figures: one reaching over both
        { {}, 4, {}, {} } };
    for (const auto &j : joins)
        EXPECT_EQ(platform::joinedFigure(j.a, j.aLength, j.b), j.joined) << j.aLength;
    EXPECT_EQ(platform::keptFigure({ 2, 5 }, 2, 5), (FigureSpan { 0, 5 }));
    EXPECT_EQ(platform::keptFigure({ 2, 5 }, 0, 5), (FigureSpan { 2, 3 }));
    EXPECT_EQ(platform::keptFigure({ 6, 2 }, 0, 5), FigureSpan {});
}

// A figure too wide even two thirds as large takes the mark; a text is cut and keeps its own
// characters, never the mark.
TEST(FigureSpanText, EachKindFitsByItsRule)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    const QFontMetricsF fm(font);
    const QString code = QStringLiteral("26121601001010010001");
    const double need = fm.horizontalAdvance(code);
    for (const auto kind : { platform::TextKind::Figure, platform::TextKind::Text }) {
        const bool figure = kind == platform::TextKind::Figure;
        const platform::TextFit fits = platform::fitText(kind, fm, code, need);
        EXPECT_EQ(fits.text, code);
        EXPECT_EQ(fits.shrink, 1.0);
        const platform::TextFit smaller = platform::fitText(kind, fm, code, need * 0.8);
        EXPECT_EQ(smaller.text, code);
        EXPECT_NEAR(smaller.shrink, 0.8, 1e-9);
        EXPECT_FALSE(smaller.cut);
        const platform::TextFit tooWide = platform::fitText(kind, fm, code, need / 2);
        EXPECT_EQ(tooWide.cut, !figure);
        EXPECT_EQ(tooWide.text, figure ? platform::figureMark(fm, need / 2) : code);
    }
}

// What a cut text shows beside its mark is whole characters only.
TEST(FigureSpanText, ACutShowsWholeCharacters)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    const QFontMetricsF fm(font);
    const QString code = QStringLiteral("2612160100");
    const double digit = fm.horizontalAdvance(QStringLiteral("0"));
    const platform::Stretch s = platform::wholeCharacters(fm, code, digit * 1.5, digit * 5.5);
    EXPECT_NEAR(s.from, digit * 2, 0.5);
    EXPECT_NEAR(s.to, digit * 5, 0.5);
}

} // namespace
