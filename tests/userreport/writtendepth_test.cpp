/*
 * Checks how deep writtenDepth finds an SQL expression to nest, and that checkWrittenDepth throws
 * once the depth passes MostWrittenDepth. One test compares a table of texts with expected depths;
 * the other builds texts whose length follows from the bound, so it keeps working when the bound
 * changes.
 */
#include "userreport/sql/writtendepth.h"

#include "platform/exception.h"

#include <gtest/gtest.h>

namespace {

using userreport::writtenDepth;

// Levels as SQLite nests them: one per operator of a chain, by precedence;
// one per call, bracket and CASE; texts, names and markers are leaves.
TEST(WrittenDepth, CountsWhatTheEnginesParserNests)
{
    // A leaf counts 1 and each operator adds one above its deepest operand. In "1 * 2 + 3 * 4" the
    // products reach 2 and the sum 3; in "-(-1)" the leaf, inner minus, bracket and outer minus
    // make 4. Unbalanced text such as "((" still yields a depth.
    const struct
    {
        const char *sql;
        int depth;
    } cases[] = {
        { "", 0 },
        { "1", 1 },
        { "a.x + 1", 2 },
        { "1+1+1+1", 4 },
        { "1 * 2 + 3 * 4", 3 },
        { "a = 1 OR a = 2 OR a = 3", 4 },
        { "a = 1 AND b = 2 OR c = 3", 4 },
        { "NOT a = 1", 3 },
        { "-(-1)", 4 },
        { "ABS(ABS(x))", 3 },
        { "f(1, 2 + 3 + 4, g(h(5)))", 4 },
        { "(1 + 2) * 3", 4 },
        { "CASE WHEN a = 1 THEN b + 1 WHEN c THEN d ELSE e END", 3 },
        { "x NOT LIKE 'a%' ESCAPE ''", 3 },
        { "x IS NOT NULL", 3 },
        { "x BETWEEN 1 AND 2", 3 },
        { "x IN (1, 2, 3)", 3 },
        { "x::numeric(10,2)", 3 },
        { "'a)(' || \"b\"\"(\" || :p1 || ?", 4 },
        { "EXISTS (SELECT 1 FROM t WHERE a AND b)", 4 },
        { "(SELECT MAX(x) FROM v WHERE d >= '2023-07-05')", 3 },
        { "DateOf(STRFTIME('%Y-%m-%d %H:%M:%f',d,((StepsWithin(1,3660000))*1)||' days'))", 8 },
        { "a+-CAST(5 AS BIGINT)", 4 },
        { "1 + ) + 2", 2 },
        { "((", 2 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(writtenDepth(QString::fromUtf8(c.sql)), c.depth) << c.sql;
}

// Past the bound it stops counting, however deep or long the text, and the
// check names the bound.
TEST(WrittenDepth, StopsPastTheBound)
{
    const int most = userreport::MostWrittenDepth;
    // The leaf is the first level, so most - 1 operators land exactly on the bound and one more
    // passes it.
    EXPECT_EQ(writtenDepth(QStringLiteral("1") + QStringLiteral("+1").repeated(most - 1)), most);
    EXPECT_EQ(writtenDepth(QStringLiteral("1") + QStringLiteral("+1").repeated(most)), most + 1);
    EXPECT_EQ(writtenDepth(QStringLiteral("(").repeated(200000) + QStringLiteral("1")), most + 1);
    EXPECT_EQ(writtenDepth(QStringLiteral("-").repeated(200000) + QStringLiteral("1")), most + 1);
    EXPECT_EQ(writtenDepth(QStringLiteral("NOT a = ").repeated(100000) + QStringLiteral("1")), most + 1);
    EXPECT_NO_THROW(userreport::checkWrittenDepth(QStringLiteral("1") + QStringLiteral("+1").repeated(most - 1)));
    // Caught by hand because the message text is compared too, not just the exception type.
    try {
        userreport::checkWrittenDepth(QStringLiteral("1") + QStringLiteral("+1").repeated(most));
        ADD_FAILURE() << "a chain past the bound was let through";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("报表语句写出的 SQL 嵌套太深,最多%1层").arg(most));
    }
}

} // namespace
