/*
 * Checks the settings and login values kept in the registry, and the starting of child programs.
 * The server name and port are texts under the current user; login words are GBK bytes XORed with
 * a repeating key and stored as binary values under the local machine. Besides the normal readers,
 * the tests open the registry directly to see what was really stored. Values outlast the call that
 * wrote them, so most tests first write what they rely on.
 */
#include "corelink/regsettings.h"
#include "platform/settings/registry.h"
#include "platform/text/gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corelink;
using platform::Hive;
using platform::Registry;

namespace {

const QString kSettingsKey = QStringLiteral("\\Software\\Vantrel\\VTR3\\SystemSet");
const QString kLoginKey = QStringLiteral("\\SOFTWARE\\Vantrel");

// The bytes as stored, still scrambled. A missing value and an empty one both come back empty
// here, so a test that must tell them apart asks for the data type.
QByteArray storedLogin(const QString &name)
{
    Registry reg(Hive::LocalMachine);
    reg.OpenKey(kLoginKey, false);
    return reg.ReadBinaryData(name);
}

} // namespace

// Ports from 1 to 65535 are taken as they stand. A missing value, text that is no number, or a
// number out of range gives 9191 and is replaced by it in the registry: "70000" reads as 9191 and
// is "9191" afterwards. A stored "0" also reads as 9191 but stays "0".
TEST(RegSettings, ServerPortFallsBackTo9191)
{
    struct Case
    {
        const char *stored; // null: no value
        qint32 port;
        const char *storedAfter; // null: no value
    };
    const Case cases[] = {
        { nullptr, 9191, "9191" },
        { "0", 9191, "0" },
        { "8000", 8000, "8000" },
        { "abc", 9191, "9191" },
        { "", 9191, "9191" },
        { "70000", 9191, "9191" },
        { "-1", 9191, "9191" },
        { "65535", 65535, "65535" },
        { "1", 1, "1" },
    };
    for (const Case &c : cases) {
        {
            Registry reg(Hive::CurrentUser);
            reg.OpenKey(kSettingsKey, true);
            // Removed first, so that a null case really finds no value and not the one left by the
            // case before.
            reg.DeleteValue(QStringLiteral("ServerPort"));
            if (c.stored)
                reg.WriteString(QStringLiteral("ServerPort"), QLatin1String(c.stored));
        }
        EXPECT_EQ(GetServerPort(), c.port) << (c.stored ? c.stored : "<missing>");
        // Opened anew after the call, to see what GetServerPort itself wrote back.
        Registry reg(Hive::CurrentUser);
        reg.OpenKey(kSettingsKey, false);
        EXPECT_EQ(reg.ReadString(QStringLiteral("ServerPort")), QLatin1String(c.storedAfter));
    }
    SetServerPort(8001);
    EXPECT_EQ(GetServerPort(), 8001);
}

TEST(RegSettings, ServerNameUnderTheUsersSettings)
{
    // Relies on no server name having been stored yet; a test that sets one must not run before
    // this one.
    EXPECT_EQ(GetServerName(), QString());
    SetServerName(QStringLiteral("192.168.1.20:5432"));
    EXPECT_EQ(GetServerName(), QStringLiteral("192.168.1.20:5432"));
    Registry reg(Hive::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("VTServer")), QStringLiteral("192.168.1.20:5432"));
}

TEST(RegSettings, LoginValuesAreScrambledWithTheRepeatingKey)
{
    const QByteArray key = LoginScrambleKey();
    ASSERT_EQ(key.size(), 11);

    const QString texts[] = {
        QStringLiteral("sa"),
        QStringLiteral("twelve bytes"), // the twelfth byte uses key byte 1 again
        QStringLiteral("管理员密码"),
        QString(QChar(0x61)).repeated(MaxLoginBytes),
    };
    for (const QString &text : texts) {
        ASSERT_TRUE(WriteWordToReg(text, QStringLiteral("SQLPassword")));
        // The expected bytes are built from the GBK form, because sizes differ from the text: the
        // five Chinese characters make ten bytes. Byte 11, counted from zero, uses key byte 11 %
        // 11 = 0.
        const QByteArray plain = platform::toGbk(text);
        const QByteArray stored = storedLogin(QStringLiteral("SQLPassword"));
        ASSERT_EQ(stored.size(), plain.size());
        for (int i = 0; i < plain.size(); ++i)
            EXPECT_EQ(quint8(stored[i]), quint8(plain[i] ^ key[i % 11]))
                << text.toStdString() << " byte " << i;
        // XOR with the same key restores the text. The lower-case name shows that value names are
        // matched without regard to case.
        EXPECT_EQ(ReadWordFromReg(QStringLiteral("sqlpassword")), text);
    }
}

TEST(RegSettings, EmptyOrMissingLoginReadsEmpty)
{
    EXPECT_EQ(ReadWordFromReg(QStringLiteral("NeverWritten")), QString());
    ASSERT_TRUE(WriteWordToReg(QString(), QStringLiteral("SQLLogin")));
    EXPECT_TRUE(storedLogin(QStringLiteral("SQLLogin")).isEmpty());
    Registry reg(Hive::LocalMachine);
    reg.OpenKey(kLoginKey, false);
    // An empty login is stored as a binary value of no bytes; the type proves that the value
    // exists, which its emptiness alone could not.
    EXPECT_EQ(reg.GetDataType(QStringLiteral("SQLLogin")), platform::rdBinary);
    EXPECT_EQ(ReadWordFromReg(QStringLiteral("SQLLogin")), QString());
}

TEST(RegSettings, TooLongLoginIsRefusedAndTheOldOneKept)
{
    ASSERT_TRUE(WriteWordToReg(QStringLiteral("cashier"), QStringLiteral("SQLLogin")));
    // 65 Chinese characters are 130 GBK bytes: more than a reader takes.
    EXPECT_THROW(
        WriteWordToReg(QString(65, QChar(0x4E2D)), QStringLiteral("SQLLogin")), platform::ERegistryException);
    // The length is checked before anything is written, so the earlier login survives the
    // exception.
    EXPECT_EQ(ReadWordFromReg(QStringLiteral("SQLLogin")), QStringLiteral("cashier"));
}

// The login is GBK bytes: a character without a GBK form would come back as "?", a login
// other than the one that worked. It is refused by name and the stored one kept.
TEST(RegSettings, LoginGbkCannotHoldIsRefusedNamingTheCharacter)
{
    ASSERT_TRUE(WriteWordToReg(QStringLiteral("cashier"), QStringLiteral("SQLPassword")));
    const struct
    {
        QString text;
        QString named;
    } cases[] = {
        { QStringLiteral("한😁"), QStringLiteral("“SQLPassword”中的字符“한”(U+D55C)") },
        { QStringLiteral("😀😀"), QStringLiteral("“SQLPassword”中的字符“😀”(U+1F600)") },
        { QStringLiteral("pass®"), QStringLiteral("“SQLPassword”中的字符“®”(U+00AE)") },
    };
    for (const auto &c : cases) {
        // Only the start of the message is compared: the value's name and the first character GBK
        // cannot hold. In "한😁" neither character fits, and the first one is named.
        EXPECT_EQ(LoginWordRefusal(c.text, QStringLiteral("SQLPassword")).left(c.named.size()), c.named);
        try {
            WriteWordToReg(c.text, QStringLiteral("SQLPassword"));
            ADD_FAILURE() << c.text.toStdString();
        } catch (const platform::ERegistryException &e) {
            EXPECT_TRUE(e.message().startsWith(c.named)) << e.message().toStdString();
        }
        EXPECT_EQ(ReadWordFromReg(QStringLiteral("SQLPassword")), QStringLiteral("cashier"));
    }
    // An empty result means no refusal. Real question marks, the euro sign and Chinese all have
    // GBK forms.
    EXPECT_TRUE(LoginWordRefusal(QStringLiteral("??€管理员"), QStringLiteral("SQLPassword")).isEmpty());
}

TEST(RegSettings, UnreadableLoginValuesRaise)
{
    {
        Registry reg(Hive::LocalMachine);
        reg.OpenKey(kLoginKey, true);
        reg.WriteString(QStringLiteral("TextLogin"), QStringLiteral("sa"));
    }
    // One byte over the limit. It is stored through the general binary writer because
    // WriteWordToReg would refuse it.
    const QByteArray tooLong(MaxLoginBytes + 1, 'x');
    // This path has no leading backslash, unlike kLoginKey. A missing value would read as empty,
    // so the exception below also shows that both spellings reach the same key.
    WriteRegBinValue(QStringLiteral("SOFTWARE\\Vantrel"), QStringLiteral("LongLogin"), tooLong.constData(),
        qint32(tooLong.size()));
    EXPECT_THROW(ReadWordFromReg(QStringLiteral("TextLogin")), platform::ERegistryException);
    EXPECT_THROW(ReadWordFromReg(QStringLiteral("LongLogin")), platform::ERegistryException);
}

TEST(RegSettings, BinaryValueReadLeavesTheBufferOfAMissingValue)
{
    // Filled with known bytes, so that any write by the failed read would show.
    char buffer[4] = { 'k', 'e', 'e', 'p' };
    EXPECT_EQ(
        ReadRegBinValue(QStringLiteral("SOFTWARE\\Vantrel\\Test"), QStringLiteral("None"), buffer, 4), 0);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("keep"));
    EXPECT_TRUE(
        WriteRegBinValue(QStringLiteral("SOFTWARE\\Vantrel\\Test"), QStringLiteral("Two"), "\x01\x02", 2));
    // The result is the number of bytes stored, 2, and not the buffer's size, 4; only those two
    // are compared.
    EXPECT_EQ(
        ReadRegBinValue(QStringLiteral("SOFTWARE\\Vantrel\\Test"), QStringLiteral("Two"), buffer, 4), 2);
    EXPECT_EQ(QByteArray(buffer, 2), QByteArray("\x01\x02"));
}

TEST(RegSettings, RunProgramWaitsForTheRealEnd)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("done"));
    // The child writes only after a pause: when RunProgram returns, the file must be there.
    const qint64 pid = RunProgram(QStringLiteral("sh -c \"sleep 0.2; echo ok > '%1'\"").arg(marker), true);
    EXPECT_GT(pid, 0);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The newline is the one echo adds.
    EXPECT_EQ(f.readAll(), QByteArray("ok\n"));
}

TEST(RegSettings, RunProgramReportsWhatCouldNotStart)
{
    struct Case
    {
        QString command;
        bool wait;
        bool started;
    };
    const Case cases[] = {
        { QString(), true, false }, { QStringLiteral("   "), false, false },
        { QStringLiteral("/nonexistent/program --x"), true, false },
        { QStringLiteral("/nonexistent/program"), false, false }, { QStringLiteral("true"), false, true },
        { QStringLiteral("false"), true, true }, // started; its exit code is its own affair
    };
    // A positive result means the program was started, whether or not the caller waited for it.
    for (const Case &c : cases)
        EXPECT_EQ(RunProgram(c.command, c.wait) > 0, c.started) << c.command.toStdString();
}

TEST(RegSettings, DatabaseServerSwitchesChangeNothing)
{
    EXPECT_FALSE(ResetSqlLoginMode());
    EXPECT_FALSE(ReStartSQLServer());
    Registry reg(Hive::LocalMachine);
    // Both calls return false, and neither may create the server's key as a side effect.
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Microsoft\\MSSQLServer\\MSSQLServer")));
}

TEST(RegSettings, LoginFileIsReadableByItsOwnerOnly)
{
    // Writing a value first makes sure the hive file exists before its permissions are read.
    WriteWordToReg(QStringLiteral("sa"), QStringLiteral("SQLLogin"));
    const QFile::Permissions perms = QFile::permissions(platform::hiveFileName(Hive::LocalMachine));
    EXPECT_TRUE(perms & QFile::ReadOwner);
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}
