// The basket of an unattended sale as the command line gives it.
#include "pos/frontend/app/baskettext.h"

#include <gtest/gtest.h>

namespace {

using posfront::basketFault;
using posfront::readBasket;

// Each item's code and quantity as the sale keys them, blanks around them dropped.
TEST(BasketText, EachItemGivesItsCodeAndQuantity)
{
    QString fault;
    const auto basket = readBasket(QStringLiteral(" 6973112000104 * 2.5 ,6973112000302, 2810001000005*0.0005 ; 50.5 "), &fault);
    ASSERT_TRUE(basket) << qPrintable(fault);
    ASSERT_EQ(basket->items.size(), 3);
    EXPECT_EQ(basket->items[0].code, QStringLiteral("6973112000104"));
    EXPECT_EQ(basket->items[0].quantity, QStringLiteral("2.5"));
    EXPECT_EQ(basket->items[0].text, QStringLiteral("6973112000104 * 2.5"));
    EXPECT_EQ(basket->items[1].code, QStringLiteral("6973112000302"));
    EXPECT_TRUE(basket->items[1].quantity.isEmpty());
    EXPECT_EQ(basket->items[2].quantity, QStringLiteral("0.0005"));
    EXPECT_EQ(basket->cash, QStringLiteral("50.5"));
}

// What only the register can judge goes on to it: its own words refuse it there.
TEST(BasketText, WhatTheRegisterJudgesIsLeftToIt)
{
    // A code, a quantity too small for the goods' price, no cash: only the book and the sale know.
    for (const char *given : { "0000000000000;50", "6973112000104*0.001;50", "6973112000104*10000;50", "6973112000302;0",
             "6973112000302;0.00", "6973112000302;12.50" }) {
        SCOPED_TRACE(given);
        EXPECT_EQ(basketFault(QString::fromLatin1(given)), QString());
    }
    // The sale keys the cash as given: the register's words refuse it.
    QString fault;
    const auto basket = readBasket(QStringLiteral("20002;1e-3"), &fault);
    ASSERT_TRUE(basket) << qPrintable(fault);
    EXPECT_EQ(basket->cash, QStringLiteral("1e-3"));
}

TEST(BasketText, AMalformedBasketIsRefusedWithWhatIsWrong)
{
    const struct
    {
        const char *given;
        const char *fault;
    } cases[] = {
        { "6973112000104*2*3;20", "'6973112000104*2*3' in 6973112000104*2*3;20 is not CODE[*QTY]" },
        { "6973112000104**5;20", "'6973112000104**5' in" },
        { "6973112000104*;20", "'6973112000104*' in" },
        { "6973112000302,;20", "'' in" },
        { " *3;20", "'*3' in" },
        { "6973112000104*1.00001;20", "the quantity of 6973112000104*1.00001 has more than four decimals" },
        // The quantity key's bounds: before, left to the sale after the home was made.
        { "6973112000104*-3;50", "the quantity of 6973112000104*-3 is no quantity the register sells" },
        { "6973112000104*0;50", "the quantity of 6973112000104*0 is no quantity" },
        { "6973112000104*0.00004;50", "the quantity of 6973112000104*0.00004 is no quantity" },
        { "6973112000104*abc;50", "the quantity of 6973112000104*abc is no quantity" },
        { "6973112000104*1e2;50", "the quantity of 6973112000104*1e2 is no quantity" },
        { "6973112000104*10000.0001;50", "the quantity of 6973112000104*10000.0001 is no quantity" },
        { "6973112000302;5.999", "the cash paid, 5.999, has more than two decimals" },
        { "6973112000302;5.", nullptr },
        { "6973112000302;-1", "the cash paid, -1, is no amount" },
        { "6973112000302;1e3", "the cash paid, 1e3, is no amount" },
        { "6973112000302", "6973112000302 is not CODE[*QTY],...;CASH" },
        { "6973112000302;5;5", "6973112000302;5;5 is not CODE[*QTY],...;CASH" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        const QString fault = basketFault(QString::fromLatin1(c.given));
        if (!c.fault) {
            EXPECT_EQ(fault, QString());
        } else {
            EXPECT_TRUE(fault.startsWith(QString::fromLatin1(c.fault))) << qPrintable(fault);
        }
    }
}

} // namespace
