/*
 * Checks the pure naming and encoding helpers of print style storage by comparing results with
 * literal expected values.
 */
#include "userreport/designer/printstylestorage.h"

#include <gtest/gtest.h>

using namespace userreport;

namespace {

TEST(PrintStyleFiles, CompanionIsCutAtTheFirstDot)
{
    // Only dots in the file name count: "/data.dir/x.vts" keeps its directory whole.
    const char *cases[][2] = {
        { "/data/月报.vts", "/data/月报.txt" },
        { "/data/a.b.vts", "/data/a.txt" },
        { "/data/noext", "/data/noext.txt" },
        { "/data.dir/x.vts", "/data.dir/x.txt" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(companionBandFile(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

TEST(PrintStyleFiles, SaveAsNamesAlwaysHaveAStem)
{
    // Path, fallback, expected name: the fallback serves only when the path's stem is blank, as in
    // "/d/ .vts".
    const char *cases[][3] = {
        { "/d/月报", "x", "月报.vts" },
        { "/d/月报.vts", "x", "月报.vts" },
        { "/d/a.b.vts", "x", "a.vts" },
        { "/d/.vts", "月/报", "月_报.vts" },
        { "/d/.", "", "报表.vts" },
        { "/d/ .vts", ".隐藏", "隐藏.vts" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(saveAsFileName(QString::fromUtf8(c[0]), QString::fromUtf8(c[1])), QString::fromUtf8(c[2])) << c[0];
}

TEST(PrintStyleFiles, BandFileEndsWithALineBreakInGbk)
{
    // The literal is split after \x01 because the hex escape would otherwise swallow the 4.
    const QByteArray bytes = PrintStyleStorage::bandFileBytes(QStringLiteral("1\x01" "4\r\n条件"));
    EXPECT_EQ(bytes, QByteArray("1\x01" "4\r\n\xCC\xF5\xBC\xFE\r\n"));
}

} // namespace
