#include "corelink/storedmoney.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using corelink::Currency;

// A stored value is rounded once to four decimals from the decimal it reads as: a
// PostgreSQL numeric's text exactly, a SQLite REAL's 15-digit text, so 1.00185 is
// 1.0019 on both although the double nearest it lies below the half.
TEST(StoredMoney, RoundsOnceFromTheDecimalOnEitherEngine)
{
    const struct
    {
        QVariant value;
        std::optional<qint64> raw;
    } cases[] = {
        { QVariant(1.00185), 10019 },            // 1.00184999999999990...
        { QVariant(QStringLiteral("1.00185")), 10019 },
        { QVariant(-1.00185), -10019 },
        { QVariant(19.99995), 200000 },
        { QVariant(1.00015), 10002 },            // its double lies above the half
        { QVariant(0.30000000000000004), 3000 }, // 0.1 + 0.2
        { QVariant(2.00004), 20000 },
        { QVariant(QStringLiteral(" 12.3456 ")), 123456 },
        { QVariant(QByteArray("0.00005")), 1 },
        { QVariant(7), 70000 },
        { QVariant(qlonglong(-3)), -30000 },
        { QVariant(0.0), 0 },
        { QVariant(), std::nullopt },            // NULL stays none, never 0
        { QVariant(QMetaType(QMetaType::Double)), std::nullopt },
        { QVariant(QStringLiteral("1e3")), std::nullopt },
        { QVariant(QStringLiteral("")), std::nullopt },
        { QVariant(std::nan("")), std::nullopt },
        { QVariant(1e300), std::nullopt },
        { QVariant(std::numeric_limits<qlonglong>::max()), std::nullopt },
    };
    for (const auto &c : cases) {
        const std::optional<Currency> got = corelink::storedMoney(c.value);
        ASSERT_EQ(got.has_value(), c.raw.has_value()) << c.value.toString().toStdString();
        if (got)
            EXPECT_EQ(got->raw, *c.raw) << c.value.toString().toStdString();
    }
}

} // namespace
