/*
 * Tests the report file format against bytes assembled by hand: le32 and gbkText build what
 * WriteKvr must give and what ReadKvr must take apart, so an error shared by writer and reader
 * still shows. Damaged input is made by patching one good file at known offsets. The rules that
 * turn a report name into a file name are tested on their own.
 */
#include "platform/text/gbk.h"
#include "schemefixture.h"
#include "userreport/definitions/kvrfile.h"
#include "userreport/definitions/schemeblob.h"

#include <gtest/gtest.h>

using namespace userreport;
using userreporttest::fillSample;
using userreporttest::le32;

namespace {

KvrReport sampleReport()
{
    TRepQuery q;
    fillSample(q);
    KvrReport r;
    r.name = q.Name;
    r.scheme = SaveSchemeBlob(q);
    r.layout = QStringLiteral("报表头\t1\t3\r\n明细\t4\t4\r\n");
    // The explicit length keeps the embedded NULs, and 16 takes in the literal's own closing NUL
    // after its 15 written bytes; the le32(16) in the layout test must agree.
    r.workbook = QByteArray("PK\x03\x04\0\0workbook\xff", 16);
    return r;
}

// The length counts GBK bytes, not characters, and leaves out the closing NUL: 旧报表 has length 6
// and takes 4 + 6 + 1 = 11 bytes.
QByteArray gbkText(const QString &text)
{
    const QByteArray bytes = platform::toGbk(text);
    return le32(qint32(bytes.size())) + bytes + QByteArray(1, '\0');
}

} // namespace

TEST(KvrFile, VersionTwoLayoutAndRoundTrip)
{
    const KvrReport r = sampleReport();
    const QByteArray file = WriteKvr(r);
    const QByteArray expected = le32(2) + gbkText(r.name) + le32(qint32(r.scheme.size())) + r.scheme
        + gbkText(r.layout) + le32(16) + *r.workbook;
    EXPECT_EQ(file, expected);
    const KvrReport back = ReadKvr(file);
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(back.scheme, r.scheme);
    EXPECT_EQ(back.layout, r.layout);
    EXPECT_EQ(back.workbook, r.workbook);
    EXPECT_EQ(WriteKvr(back), file);
}

TEST(KvrFile, NoWorkbookIsSizeZero)
{
    KvrReport r = sampleReport();
    r.workbook.reset();
    const QByteArray file = WriteKvr(r);
    EXPECT_EQ(file.right(4), le32(0));
    EXPECT_FALSE(ReadKvr(file).workbook.has_value());
}

TEST(KvrFile, VersionOneBlocksBecomeAHeaderlessScheme)
{
    const QString fields = QStringLiteral("自定义字段\x01年\x01YEARNUM([销售.日期])\x01整数\x01\x01年\r\n");
    QByteArray blocks;
    for (const QString &text : { QString(), QString(), fields, QString(), QStringLiteral("1=1"), QString(), QString() })
        blocks += gbkText(text);
    // The eight x bytes and the text "skipped" must show up nowhere in the result; the seven
    // blocks become the scheme byte for byte, length prefixes and NULs included.
    const QByteArray file = le32(1) + gbkText("旧报表") + QByteArray(8, 'x') + gbkText("skipped") + blocks
        + gbkText("layout") + le32(3) + QByteArray("abc");
    const KvrReport r = ReadKvr(file);
    EXPECT_EQ(r.name, "旧报表");
    EXPECT_EQ(r.scheme, blocks);
    EXPECT_EQ(r.layout, "layout");
    EXPECT_EQ(r.workbook, QByteArray("abc"));
    TRepQuery q;
    ASSERT_EQ(LoadSchemeBlob(r.scheme, q), SchemeRead::Loaded);
    EXPECT_EQ(q.Version, 1);
    EXPECT_EQ(q.Fields[0]->EName, "YEAR([销售.日期])");
}

TEST(KvrFile, DamagedOrCraftedFilesAreRefused)
{
    const KvrReport r = sampleReport();
    const QByteArray good = WriteKvr(r);
    // Offset of the scheme size: 4 bytes of version, 4 of name length, the name, its NUL. So
    // nameEnd - 1 is that NUL.
    const qsizetype nameEnd = 8 + platform::toGbk(r.name).size() + 1;
    // Overwrites exactly as many bytes as it is given, so the file keeps its length and the other
    // offsets stay right.
    auto patched = [&good](qsizetype at, const QByteArray &bytes) {
        QByteArray f = good;
        f.replace(at, bytes.size(), bytes);
        return f;
    };
    const struct
    {
        const char *what;
        QByteArray file;
    } cases[] = {
        { "empty", QByteArray() },
        { "version 3", patched(0, le32(3)) },
        { "name past the end", patched(4, le32(0x7ffffff0)) },
        { "negative name length", patched(4, le32(-1)) },
        { "name without NUL", patched(nameEnd - 1, "x") },
        { "scheme past the end", patched(nameEnd, le32(qint32(good.size()))) },
        { "negative scheme size", patched(nameEnd, le32(-100)) },
        { "truncated workbook", good.left(good.size() - 1) },
        { "trailing bytes", good + "junk" },
        { "cut in a length", good.left(6) },
    };
    for (const auto &c : cases)
        EXPECT_THROW(ReadKvr(c.file), EKvrFormat) << c.what;
}

TEST(KvrFile, FileNamesFromReportNamesAreSafe)
{
    EXPECT_EQ(KvrFileName("销售汇总"), "销售汇总.kvr");
    EXPECT_EQ(KvrFileName("../../etc/passwd"), "_.._etc_passwd.kvr");
    // Five characters after c become five underscores; the closing newline leaves none.
    EXPECT_EQ(KvrFileName("a:b*c?\"<>|\n"), "a_b_c_____.kvr");
    EXPECT_EQ(KvrFileName("  "), "报表.kvr");
    EXPECT_EQ(KvrFileName(".hidden"), "hidden.kvr");
}
