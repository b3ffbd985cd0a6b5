#include "platform/exception.h"
#include "userreport/formula/bandformat.h"

#include <gtest/gtest.h>

using namespace userreport;

namespace {

const QChar S(1);

TEST(BandFormat, WritesTheOldLine)
{
    TKvBandFormat title;
    title.FirstRow = 1;
    title.LastRow = 2;
    title.Printable = true;
    EXPECT_EQ(TKvBandFormat::WriteLine(title), QStringLiteral("1") + S + "2" + S + "0" + S + "1" + S);
    EXPECT_EQ(TKvBandFormat::WriteLine(TKvBandFormat()), QStringLiteral("0") + S + "0" + S + "0" + S + "0" + S);
}

TEST(BandFormat, ConditionRoundTripsWithItsLineBreaksAndSeparators)
{
    TKvBandFormat header;
    header.FirstRow = 4;
    header.LastRow = 4;
    header.PageBreak = true;
    header.Printable = true;
    header.GroupCondition = QStringLiteral("IF([门店] = '一店',\r\n 1, 2)") + S + QStringLiteral("x");
    const QString line = TKvBandFormat::WriteLine(header);
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    EXPECT_TRUE(line.contains(QChar(2)));
    TKvBandFormat back;
    TKvBandFormat::ReadLine(back, line);
    EXPECT_EQ(back.FirstRow, 4);
    EXPECT_EQ(back.LastRow, 4);
    EXPECT_TRUE(back.PageBreak);
    EXPECT_TRUE(back.Printable);
    EXPECT_EQ(back.GroupCondition, header.GroupCondition);
}

TEST(BandFormat, FlagsOtherThanOneReadFalse)
{
    TKvBandFormat b;
    TKvBandFormat::ReadLine(b, QStringLiteral("3") + S + "5" + S + "true" + S + " " + S);
    EXPECT_FALSE(b.PageBreak);
    EXPECT_FALSE(b.Printable);
    EXPECT_EQ(b.FirstRow, 3);
}

TEST(BandFormat, BadRowsRaiseAndKeepWhatWasRead)
{
    TKvBandFormat b;
    EXPECT_THROW(TKvBandFormat::ReadLine(b, QStringLiteral("7") + S + "x" + S + "1" + S + "1" + S), platform::EConvertError);
    EXPECT_EQ(b.FirstRow, 7);
    EXPECT_THROW(TKvBandFormat::ReadLine(b, QString()), platform::EConvertError);
    EXPECT_THROW(TKvBandFormat::ReadLine(b, QStringLiteral("1")), platform::EConvertError);
}

TEST(BandFormat, TrailingLineBreakAddsNoBand)
{
    const QString a = QStringLiteral("1") + S + "1" + S + "0" + S + "1" + S;
    EXPECT_EQ(splitBandLines(a + "\r\n" + a + "\r\n" + a + "\r\n").size(), 3);
    EXPECT_EQ(splitBandLines(a + "\r\n" + a + "\r\n" + a).size(), 3);
    EXPECT_EQ(joinBandLines(splitBandLines(a + "\r\n" + a)), a + "\r\n" + a);
}

} // namespace
