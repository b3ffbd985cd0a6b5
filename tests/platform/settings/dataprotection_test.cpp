// Secrets sealed with the user's key: they open again, a changed byte or
// another key opens nothing, and plain values of older installations pass.

#include "platform/settings/dataprotection.h"
#include "platform/settings/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test a settings root of its own, so the key file is made in a temporary folder and
// not among real settings.
class DataProtectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = platform::settingsRoot();
        platform::setSettingsRoot(m_root.path());
    }
    // Runs before m_root is destroyed, so the old root is back in force before the temporary
    // folder goes.
    void TearDown() override { platform::setSettingsRoot(m_previous); }

    QTemporaryDir m_root;
    QString m_previous;
};

TEST_F(DataProtectionTest, SealedTextsOpenAgainAndShowNothingOfThemselves)
{
    for (const QString &text : { QString(), QStringLiteral("plumcrest"), QStringLiteral("口令 with ünïcode"),
             QString(100, QLatin1Char('x')) }) {
        const QString sealed = platform::protectText(text);
        EXPECT_TRUE(platform::isProtectedText(sealed));
        // Every string contains the empty one, so this check would fail for the empty text.
        if (!text.isEmpty())
            EXPECT_FALSE(sealed.contains(text));
        EXPECT_EQ(platform::unprotectText(sealed), text);
    }
    // A fresh nonce each time.
    EXPECT_NE(platform::protectText(QStringLiteral("a")), platform::protectText(QStringLiteral("a")));
    const QFileInfo key(QDir(m_root.path()).filePath(QStringLiteral("protect.key")));
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
}

TEST_F(DataProtectionTest, ChangedTextsOrAnotherKeyOpenNothing)
{
    const QString sealed = platform::protectText(QStringLiteral("plumcrest"));
    QByteArray raw = QByteArray::fromBase64(sealed.mid(4).toLatin1());
    // One bit is flipped after decoding and the bytes are encoded again, so the Base64 stays well
    // formed and the refusal must come from the sealed bytes.
    raw[20] = static_cast<char>(raw[20] ^ 1);
    EXPECT_EQ(platform::unprotectText(QStringLiteral("DP1:") + QString::fromLatin1(raw.toBase64())), std::nullopt);
    // "AAAA" decodes to three zero bytes, and the bare prefix below to none.
    EXPECT_EQ(platform::unprotectText(QStringLiteral("DP1:AAAA")), std::nullopt);
    EXPECT_EQ(platform::unprotectText(QStringLiteral("DP1:")), std::nullopt);

    QTemporaryDir other;
    // Only the root changes, and with it the protect.key in use.
    platform::setSettingsRoot(other.path());
    EXPECT_EQ(platform::unprotectText(sealed), std::nullopt);
}

TEST_F(DataProtectionTest, PlainValuesOfOlderInstallationsPassUnchanged)
{
    // A text without the prefix comes back as it is, not as nullopt.
    EXPECT_EQ(platform::unprotectText(QStringLiteral("plumcrest")), QStringLiteral("plumcrest"));
    EXPECT_EQ(platform::unprotectText(QString()), QString());
}

} // namespace
