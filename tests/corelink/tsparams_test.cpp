/*
 * Exercises TSParams, a bag of named values that can be read by name or by position. Names are
 * stored with their ASCII letters upper-cased, and that stored form decides which names are equal
 * and, by its GBK bytes, which position each entry has. Values cover numbers, text, lists and
 * object addresses, and copies must stay independent of their source.
 */
#include "corelink/tsparams.h"
#include "raisedmessage.h"

#include <QStringList>
#include <gtest/gtest.h>

using corelink::TSParams;
using corelinktest::messageOf;

TEST(TSParams, NamesDifferingOnlyInLetterCaseAreOneEntry)
{
    TSParams bag;
    bag.AddValue(QStringLiteral("Operator"), 1);
    bag.AddValue(QStringLiteral("OPERATOR"), 2);
    EXPECT_EQ(bag.Count(), 1);
    // Adding a name that is already there keeps the first value, 1; changing it takes
    // ReplaceValue.
    EXPECT_EQ(bag.GetValue(QStringLiteral("operator")).toInt(), 1);

    bag.ReplaceValue(QStringLiteral("oPeRaToR"), 3);
    EXPECT_EQ(bag.GetValue(QStringLiteral("Operator")).toInt(), 3);
}

TEST(TSParams, OnlyAsciiLettersAreUpperCased)
{
    // "é" and Chinese stay as they are: "é" and "É" are two entries.
    TSParams bag;
    bag.AddValue(QStringLiteral("caf\u00e9"), 1);
    bag.AddValue(QStringLiteral("CAF\u00c9"), 2);
    EXPECT_EQ(bag.Count(), 2);
    // The first entry is stored as "CAFé", which is what this looks for.
    EXPECT_TRUE(bag.FindValue(QStringLiteral("CAF\u00e9")));
}

TEST(TSParams, ReplaceOfAnAbsentNameAddsNothing)
{
    TSParams bag;
    bag.ReplaceValue(QStringLiteral("result"), 5);
    EXPECT_EQ(bag.Count(), 0);
    EXPECT_FALSE(bag.FindValue(QStringLiteral("RESULT")));
}

// The stored name is "RESULT". Unlike GetValue, FindValue does not upper-case its argument, so
// callers have to pass the upper-cased form.
TEST(TSParams, FindValueComparesTheNameAsPassed)
{
    TSParams bag(QStringLiteral("result"), 1);
    EXPECT_FALSE(bag.FindValue(QStringLiteral("result")));
    EXPECT_TRUE(bag.FindValue(QStringLiteral("RESULT")));
}

TEST(TSParams, BadReadsRaiseTheirTextsAndLeaveTheBag)
{
    TSParams bag;
    bag.AddValue(QStringLiteral("a"), 1);
    bag.AddValue(QStringLiteral("b"), 2);
    bag.AddValue(QStringLiteral("c"), 3);

    // The message repeats the name as the caller spelled it, not in its upper-cased form.
    EXPECT_EQ(messageOf([&] { bag.GetValue(QStringLiteral("abc")); }), QStringLiteral("无效的参数:abc"));
    EXPECT_EQ(messageOf([&] { bag.GetValue(QStringLiteral("Abc")); }), QStringLiteral("无效的参数:Abc"));
    // Positions run from 0 to Count() - 1, so with three entries 3 is the first one out of range.
    EXPECT_EQ(messageOf([&] { bag.GetValue(3); }), QStringLiteral("无效的参数序号:3"));
    EXPECT_EQ(messageOf([&] { bag.GetValue(-1); }), QStringLiteral("无效的参数序号:-1"));
    EXPECT_EQ(bag.Count(), 3);
}

// Entries are numbered in the GBK byte order of their upper-cased names.
TEST(TSParams, IndexFollowsGbkByteOrderOfUpperCasedNames)
{
    struct Case
    {
        QStringList inserted;
        QStringList expectedOrder;
    };
    const Case cases[] = {
        { { "B", "A1" }, { "A1", "B" } },
        { { "ABC", "AB" }, { "AB", "ABC" } },
        { { "中", "Z" }, { "Z", "中" } },
        // Upper-cased before ordering: "z" is stored as "Z" (0x5A), before "_" (0x5F).
        { { "_x", "z" }, { "z", "_x" } },
        // GBK order, not Unicode order: 一 is U+4E00 but D2BB, 啊 is U+554A but B0A1.
        { { "一", "啊", "中" }, { "啊", "一", "中" } },
    };
    for (const Case &c : cases) {
        TSParams bag;
        // Each value is its own name as inserted, so reading by position shows the order with the
        // original spelling: "z" comes back in lower case though it is sorted as "Z".
        for (int i = 0; i < c.inserted.size(); ++i)
            bag.AddValue(c.inserted.at(i), c.inserted.at(i));
        QStringList order;
        for (int i = 0; i < bag.Count(); ++i)
            order << bag.GetValue(i).toString();
        EXPECT_EQ(order, c.expectedOrder) << c.inserted.join(QLatin1Char(',')).toStdString();
    }
}

TEST(TSParams, CopiesShareNothing)
{
    TSParams bag;
    bag.AddValue(QStringLiteral("list"), QVariantList { 1, QStringLiteral("two") });
    bag.AddValue(QStringLiteral("text"), QStringLiteral("x"));

    TSParams copy(bag);
    bag.Clear();
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetValue(QStringLiteral("list")).toList().size(), 2);

    // Assignment replaces the contents instead of merging: the "old" entry has to be gone.
    TSParams assigned(QStringLiteral("old"), 1);
    assigned = copy;
    EXPECT_EQ(assigned.Count(), 2);
    EXPECT_FALSE(assigned.FindValue(QStringLiteral("OLD")));
    copy.ReplaceValue(QStringLiteral("text"), QStringLiteral("y"));
    EXPECT_EQ(assigned.GetValue(QStringLiteral("text")).toString(), QStringLiteral("x"));

    TSParams &self = assigned;
    // An assignment that cleared its target before copying would lose both entries here.
    assigned = self;
    EXPECT_EQ(assigned.Count(), 2);
}

TEST(TSParams, ObjectsCrossAsTheirFullAddress)
{
    struct Form
    {
        int tag = 0;
    };
    Form form;
    // An address above 4 GiB must survive: 32-bit values would cut it.
    Form *high = reinterpret_cast<Form *>(quintptr(0x7ffd12345678ULL));

    // An object is stored as an unsigned 64-bit number holding its address. The high address is
    // only compared and never dereferenced, as no Form lives there.
    TSParams bag(QStringLiteral("form"), &form);
    bag.AddValue(QStringLiteral("high"), high);
    EXPECT_EQ(bag.GetValue(QStringLiteral("FORM")).toULongLong(), reinterpret_cast<quintptr>(&form));
    EXPECT_EQ(corelink::variantToObject<Form>(bag.GetValue(QStringLiteral("high"))), high);

    Form other;
    bag.ReplaceValue(QStringLiteral("form"), &other);
    EXPECT_EQ(corelink::variantToObject<Form>(bag.GetValue(QStringLiteral("form"))), &other);
}

// A literal also converts to a pointer; if it were stored like an object, toString would give
// digits instead of the caption.
TEST(TSParams, TextLiteralIsStoredAsTextNotAsAnAddress)
{
    TSParams bag;
    bag.AddValue(QStringLiteral("caption"), "收银");
    EXPECT_EQ(bag.GetValue(QStringLiteral("caption")).toString(), QStringLiteral("收银"));
}
