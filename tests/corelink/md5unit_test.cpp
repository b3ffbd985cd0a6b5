/*
 * Compares string, file and step-by-step MD5 digests with known values. Text is first turned into
 * GBK bytes, so plain ASCII gives the usual digests, Chinese gives those of its GBK form, and text
 * GBK cannot hold raises EDigestError. A file that cannot be read raises the same exception. The
 * step-by-step calls share one context and run in the order init, updates, final.
 */
#include "corelink/md5unit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

using namespace corelink;

TEST(Md5, DigestsOfTheReferenceSuiteInLowerCase)
{
    struct Case
    {
        QString text;
        const char *digest;
    };
    // The 80-digit text is longer than MD5's 64-byte block, so it also covers the carry into a
    // second block; "ABC" beside "abc" shows that case is kept.
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
        { "ABC", "902fbdd2b1df0c4f70b4a5d23525e932" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(RivestStr(c.text), QLatin1String(c.digest)) << c.text.toStdString();
}

TEST(Md5, ChineseIsDigestedInItsGbkBytes)
{
    // Digests the old programs stored for these passwords (GBK), not those of UTF-8.
    EXPECT_EQ(RivestStr(QStringLiteral("中文")), QStringLiteral("bcce109775e8e1972e9f5fcda3e12895"));
    EXPECT_EQ(RivestStr(QStringLiteral("密码123")), QStringLiteral("023b1f07f0a78fc82f15fc1cebe93524"));
}

// A text GBK cannot hold has no GBK bytes: refused by its character, never digested as
// the "?"s that would stand for it (and open what "?" opens).
TEST(Md5, ATextGbkCannotHoldIsRefusedByItsCharacter)
{
    // Question marks typed as such are ordinary GBK text and keep their own digest, so only the
    // characters below are refused.
    EXPECT_EQ(RivestStr(QStringLiteral("??")), QStringLiteral("ea03fcb8c47822bce772cf6c07d0ebbb"));
    for (const auto &[text, named] : { std::pair { QStringLiteral("😀😀"), QStringLiteral("“😀”(U+1F600)") },
             std::pair { QStringLiteral("12®"), QStringLiteral("“®”(U+00AE)") } }) {
        try {
            const QString digest = RivestStr(text);
            ADD_FAILURE() << qPrintable(text) << " digested as " << qPrintable(digest);
        } catch (const EDigestError &e) {
            EXPECT_TRUE(e.message().contains(named)) << qPrintable(e.message());
        }
    }
}

TEST(Md5, FileDigests)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    const QString abc = dir.filePath(QStringLiteral("abc.txt"));
    QFile(empty).open(QIODevice::WriteOnly);
    {
        // The inner scope closes the file, which flushes the buffered "abc" to disk before
        // RivestFile reads it.
        QFile f(abc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    EXPECT_EQ(RivestFile(empty), RivestStr(QString()));
    EXPECT_EQ(RivestFile(abc), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));

    // Unreadable input is reported, never passed off as the digest of nothing.
    for (const QString &bad : { dir.filePath(QStringLiteral("missing.txt")), dir.path() })
        EXPECT_THROW(RivestFile(bad), EDigestError) << bad.toStdString();
}

TEST(Md5, BuildingBlocksAgreeWithTheOneShotDigest)
{
    MD5Context context;
    MD5Init(context);
    // The lengths, 8 and 6, leave out the terminating zero; the 14 bytes must digest as if given
    // in one piece.
    MD5Update(context, "message ", 8);
    MD5Update(context, "digest", 6);
    MD5Digest digest;
    MD5Final(digest, context);
    EXPECT_EQ(MD5Print(digest), QStringLiteral("f96b697d7cb7938d525a2f31aaf161d0"));
    EXPECT_TRUE(MD5Match(digest, MD5String(QStringLiteral("message digest"))));
    EXPECT_FALSE(MD5Match(digest, MD5String(QStringLiteral("message digesT"))));
}
