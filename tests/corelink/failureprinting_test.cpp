/*
 * Checks the text GoogleTest shows for values of the types the tests compare. Each row of one
 * table runs testing::PrintToString as the table is built and stores the string beside the wanted
 * one, and the loop then compares the pairs. Expected strings must match to the character, quotes
 * and braces included.
 */
#include "corelink/currency.h"
#include "corelink/exclusivelock.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// What a failure message shows of each kind of value the tests compare (the tests' printers
// come with every test source): values, never their bytes.
TEST(FailurePrintingTest, ValuesShowAsTheirReaderKnowsThem)
{
    const struct
    {
        // A Currency prints its raw count divided by 10000 with four decimals, so 123400 gives
        // 12.3400 and -5 gives -0.0005. A LockKind number with no name, such as 60, falls back to
        // the number itself.
        std::string shown;
        std::string expected;
    } cases[] = {
        { testing::PrintToString(corelink::Currency::fromRaw(123400)), "12.3400" },
        { testing::PrintToString(corelink::Currency::fromRaw(-5)), "-0.0005" },
        { testing::PrintToString(corelink::Currency()), "0.0000" },
        { testing::PrintToString(QString::fromUtf8("单据 𠀋")), "\"单据 𠀋\"" },
        { testing::PrintToString(QStringList { QStringLiteral("a"), QString() }), "{ \"a\", \"\" }" },
        { testing::PrintToString(QList<corelink::Currency> { corelink::Currency::fromRaw(10000) }), "{ 1.0000 }" },
        { testing::PrintToString(corelink::LockKind::CredShare), "LockKind::CredShare" },
        { testing::PrintToString(static_cast<corelink::LockKind>(60)), "corelink::LockKind(60)" },
        { testing::PrintToString(platform::Engine::PostgreSQL), "Engine::PostgreSQL" },
        { testing::PrintToString(QVariant()), "QVariant(invalid, NULL)" },
        { testing::PrintToString(QVariant(QMetaType(QMetaType::QString))), "QVariant(QString, NULL)" },
        { testing::PrintToString(QVariant(42)), "QVariant(int, \"42\")" },
        { testing::PrintToString(QDate(2026, 3, 9)), "2026-03-09" },
        { testing::PrintToString(QByteArray("a b\x01\xc6")), "bytes \"a b%01%C6\"" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

} // namespace
