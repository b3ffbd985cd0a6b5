/*
 * Pins down string helpers that work on plain character codes instead of Unicode classes: trimming
 * and case changes leave text outside ASCII as it is.
 */
#include "platform/text/strutils.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(StrUtils, TrimsDropCodesUpToBlank)
{
    struct Case
    {
        QString text;
        const char *left;
        const char *right;
        const char *both;
    };
    // The trailing U+0001 goes although it is no white space, since its code lies below the
    // blank's 0x20; U+3000 lies above it.
    const Case cases[] = {
        {QStringLiteral(" \t\r\n ab c \x01"), "ab c \x01", " \t\r\n ab c", "ab c"},
        {QStringLiteral("\u3000中\u3000"), "\u3000中\u3000", "\u3000中\u3000", "\u3000中\u3000"}, // ideographic space stays
        {QStringLiteral("   "), "", "", ""},
        {QString(), "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TrimLeft(c.text), QString::fromUtf8(c.left));
        EXPECT_EQ(TrimRight(c.text), QString::fromUtf8(c.right));
        EXPECT_EQ(Trim(c.text), QString::fromUtf8(c.both));
    }
}

TEST(StrUtils, CaseChangesOnlyAsciiLetters)
{
    // Ä, ä and ǆ have case partners in Unicode, so a locale-aware conversion would change them and
    // fail here.
    const QString mixed = QString::fromUtf8("result Ä ä ǆ 中文 Zz");
    EXPECT_EQ(UpperCase(mixed), QString::fromUtf8("RESULT Ä ä ǆ 中文 ZZ"));
    EXPECT_EQ(LowerCase(mixed), QString::fromUtf8("result Ä ä ǆ 中文 zz"));
}
