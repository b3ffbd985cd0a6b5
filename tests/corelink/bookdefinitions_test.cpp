#include "corelink/bookdefinitions.h"

#include <gtest/gtest.h>

namespace {

// The database server's functions the shop's logins may still call are named with every
// database of the shop that keeps them; databases that keep the same ones go together.
TEST(StillCallableWarning, NamesEveryDatabaseThatKeepsThem)
{
    const QString tail = QStringLiteral("：只有数据库服务器的管理员能收回，请再运行 scripts/setup-postgres");
    const QStringList both { QStringLiteral("pg_logical_emit_message"), QStringLiteral("pg_notify") };
    const struct
    {
        QList<std::pair<QString, QStringList>> byDatabase;
        QString expected; // without the tail; empty for no warning
    } cases[] = {
        { { { QStringLiteral("S_DataConcourse"), both }, { QStringLiteral("S_Sample1"), both } },
          QStringLiteral("收银机或报表的登录仍可调用 pg_logical_emit_message, pg_notify（S_DataConcourse, S_Sample1）") },
        { { { QStringLiteral("S_DataConcourse"), {} }, { QStringLiteral("S_Sample1"), both } },
          QStringLiteral("收银机或报表的登录仍可调用 pg_logical_emit_message, pg_notify（S_Sample1）") },
        { { { QStringLiteral("S_DataConcourse"), { QStringLiteral("pg_notify") } }, { QStringLiteral("S_Sample1"), both },
            { QStringLiteral("S_Other"), { QStringLiteral("pg_notify") } } },
          QStringLiteral("收银机或报表的登录仍可调用 pg_notify（S_DataConcourse, S_Other）；"
                         "pg_logical_emit_message, pg_notify（S_Sample1）") },
        { { { QStringLiteral("S_DataConcourse"), {} }, { QStringLiteral("S_Sample1"), {} } }, QString() },
        { {}, QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(corelink::stillCallableWarning(c.byDatabase), c.expected.isEmpty() ? QString() : c.expected + tail);
}

} // namespace
