/*
 * Exercises the Registry class against hive files in a temporary settings root. The tests write
 * through one object and usually read through another, or compare the file's raw bytes, so that
 * they check what reached the disk and not just what an object remembers. Open keys, relative
 * paths, value types and deletion are covered first, then damaged files, folders without write
 * permission and several processes writing at once. Cases that need another user or real
 * concurrency run in forked children, which report back through their exit status.
 */
#include "platform/settings/registry.h"
#include "settingstest.h"

#include <QFile>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using platform::ERegistryException;
using platform::Hive;
using platform::Registry;
using namespace settingstest;

namespace {

class RegistryTest : public SettingsTest
{
protected:
    // The file behind Hive::LocalMachine, which tests read or overwrite directly to get past the
    // Registry class.
    QString machineFile() const { return path(QStringLiteral("machine.reg")); }
};

// The message the caller sees, or "" when the call did not raise.
template<typename F> QString raised(F call)
{
    // Other exception types are not caught here, so they escape to the test and fail it. An empty
    // result can be compared with "" because Qt treats null and empty strings as equal.
    try {
        call();
    } catch (const ERegistryException &e) {
        return e.message();
    }
    return QString();
}

TEST_F(RegistryTest, ValuesSurviveANewObjectWithTheirNamesAndBytes)
{
    struct Case
    {
        const char *what;
        QString name;
        QString value;
    };
    // The names and values contain characters that the hive file's own syntax uses, such as =, [,
    // ], ; and %, as well as line breaks and outer blanks. Without escaping, a name like
    // a=b%20[c]; would be split at the wrong place or decoded into another name.
    const Case cases[] = {
        { "Chinese name, blanks at the start", "机纸欢迎词", "     -多谢惠顾!-" },
        { "default value", "", "default" },
        { "name like the default's mark", "@", "at" },
        { "format characters", "a=b%20[c];", "100% = [x]; y" },
        { "line breaks and tabs", "multi", "line1\nline2\r\n\tend " },
        { "blank name ends", " spaced ", "" },
        { "name like a comment", ";x", "v" },
    };
    {
        // The inner block destroys the writing object, so the reads below go through a new one.
        Registry reg(Hive::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Vantrel\\TavorPos\\SystemSet"), true));
        for (const Case &c : cases)
            reg.WriteString(c.name, c.value);
    }
    // This uses the HKEY_LOCAL_MACHINE spelling and a leading backslash, and must still reach the
    // key written above.
    Registry reg(platform::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet"), false));
    QStringList names;
    for (const Case &c : cases) {
        EXPECT_EQ(reg.ReadString(c.name), c.value) << c.what;
        names.append(c.name);
    }
    // Names come back in the order they were written, not sorted, and the default value is listed
    // under its empty name.
    EXPECT_EQ(reg.GetValueNames(), names);
    EXPECT_EQ(fileMode(machineFile()), 0600);
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheCaseFirstWritten)
{
    Registry reg(Hive::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Vantrel"), true));
    reg.WriteString(QStringLiteral("PosFrontSQLName"), QStringLiteral("a"));
    // This write differs only in case, so it replaces the value "a" with "b" but adds no second
    // name.
    reg.WriteString(QStringLiteral("POSFRONTSQLNAME"), QStringLiteral("b"));
    EXPECT_EQ(reg.GetValueNames(), QStringList { QStringLiteral("PosFrontSQLName") });
    EXPECT_EQ(reg.ReadString(QStringLiteral("posfrontsqlname")), QStringLiteral("b"));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("posFRONTsqlNAME")));

    // Closing the key makes the paths below start at the hive's root again.
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("SOFTWARE\\VANTREL")));
    // The key is opened in lower case, yet its subkey is listed as it was spelled on creation.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("software"), false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList { QStringLiteral("Vantrel") });
}

TEST_F(RegistryTest, PathsAreTakenFromTheOpenKeyUnlessTheyStartAtTheRoot)
{
    Registry reg(Hive::LocalMachine);
    // A separator at the end of the path is accepted and leaves no empty part in CurrentPath.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Vantrel\\"), true));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("TavorPos\\SystemSet"), true)); // below the open key
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Vantrel\\TavorPos\\SystemSet"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\VTR3\\SystemSet"), true)); // from the root
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Vantrel\\VTR3\\SystemSet"));
    // A key is open, so this looks for Software below Software\Vantrel\VTR3\SystemSet, where there
    // is none. The leading backslash in the next check makes the search start at the root instead.
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software")));
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software\\Vantrel\\TavorPos\\SystemSet")));
    // Had the relative open above been taken from the wrong parent, SystemSet might have ended up
    // directly below Vantrel.
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\Vantrel\\SystemSet")));
}

TEST_F(RegistryTest, ReadsOfMissingOrMistypedValues)
{
    Registry reg(Hive::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Vantrel"), true));
    // The text consists of digits on purpose: reading it as an integer must still raise, since the
    // stored type decides and nothing is converted.
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("9191"));
    reg.WriteInteger(QStringLiteral("LoginMode"), 2);
    reg.WriteBinaryData(QStringLiteral("SQLLogin"), QByteArray("\x01\x02", 2));

    struct Case
    {
        const char *what;
        std::function<void()> read;
        QString message; // "" when the read succeeds
    };
    // Missing text and binary values read as empty, but a missing integer or bool raises, because
    // 0 or false could be mistaken for a stored value. A value of the wrong type raises in each of
    // the combinations listed. SQLLogin holds 2 bytes, too few for a double, so the float read
    // fails as well.
    const Case cases[] = {
        { "missing text reads empty", [&] { EXPECT_EQ(reg.ReadString(QStringLiteral("Nope")), QString()); },
            "" },
        { "missing binary reads empty",
            [&] { EXPECT_TRUE(reg.ReadBinaryData(QStringLiteral("Nope")).isEmpty()); }, "" },
        { "missing integer", [&] { reg.ReadInteger(QStringLiteral("Nope")); },
            "Failed to get data for 'Nope'" },
        { "missing bool", [&] { reg.ReadBool(QStringLiteral("Nope")); }, "Failed to get data for 'Nope'" },
        { "text as integer", [&] { reg.ReadInteger(QStringLiteral("Text")); },
            "Invalid data type for 'Text'" },
        { "integer as text", [&] { reg.ReadString(QStringLiteral("LoginMode")); },
            "Invalid data type for 'LoginMode'" },
        { "binary as text", [&] { reg.ReadString(QStringLiteral("SQLLogin")); },
            "Invalid data type for 'SQLLogin'" },
        { "text as binary", [&] { reg.ReadBinaryData(QStringLiteral("Text")); },
            "Invalid data type for 'Text'" },
        { "short binary as float", [&] { reg.ReadFloat(QStringLiteral("SQLLogin")); },
            "Invalid data type for 'SQLLogin'" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(raised(c.read), c.message) << c.what;

    struct TypeCase
    {
        QString name;
        platform::RegDataType type;
        int size;
    };
    // The size of text counts one more than its characters, so "9191" gives 5. An integer takes 4
    // bytes, binary data its own length, and a missing value gives -1 instead of raising.
    const TypeCase types[] = {
        { "Text", platform::rdString, 5 },
        { "LoginMode", platform::rdInteger, 4 },
        { "SQLLogin", platform::rdBinary, 2 },
        { "Nope", platform::rdUnknown, -1 },
    };
    for (const TypeCase &t : types) {
        EXPECT_EQ(reg.GetDataType(t.name), t.type) << qPrintable(t.name);
        EXPECT_EQ(reg.GetDataSize(t.name), t.size) << qPrintable(t.name);
    }
}

TEST_F(RegistryTest, BinaryValuesKeepEveryByte)
{
    // Bytes 0 to 255 include the null byte, line breaks and the characters of the file's syntax,
    // so a writer that stopped at a null or left one unescaped would be caught.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QByteArray values[] = { all, QByteArray(), QByteArray(128, '\0') };
    int n = 0;
    for (const QByteArray &value : values) {
        // The temporary object writes to the hive's root, as no key is open, and is gone by the
        // end of the statement. The read below therefore uses a different object.
        Registry(Hive::LocalMachine).WriteBinaryData(QStringLiteral("v%1").arg(n), value);
        Registry reg(Hive::LocalMachine);
        EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("v%1").arg(n)), value);
        // The empty array matters here: it must remain a binary value of length zero and not turn
        // into a missing one, which would give rdUnknown.
        EXPECT_EQ(reg.GetDataType(QStringLiteral("v%1").arg(n)), platform::rdBinary);
        ++n;
    }
    Registry reg(Hive::LocalMachine);
    // The comparison is exact, so a float stored with rounded digits or a narrowed exponent would
    // fail.
    reg.WriteFloat(QStringLiteral("f"), -2.5e-300);
    EXPECT_EQ(Registry(Hive::LocalMachine).ReadFloat(QStringLiteral("f")), -2.5e-300);
}

TEST_F(RegistryTest, OldBufferFormOfBinaryReads)
{
    Registry reg(Hive::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\Vantrel"), true));
    reg.WriteBinaryData(QStringLiteral("SQLPassword"), QByteArray(128, 'x'));
    reg.WriteBinaryData(QStringLiteral("Long"), QByteArray(129, 'y'));

    char buffer[128];
    // The filler makes it visible which bytes a read has changed.
    std::memset(buffer, '-', sizeof buffer);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("SQLPassword"), buffer, 128), 128);
    EXPECT_EQ(QByteArray(buffer, 128), QByteArray(128, 'x'));

    std::memset(buffer, '-', sizeof buffer);
    // 129 bytes do not fit into 128, and the read raises instead of handing back a cut value.
    EXPECT_EQ(raised([&] { reg.ReadBinaryData(QStringLiteral("Long"), buffer, 128); }),
        QStringLiteral("Invalid data type for 'Long'"));
    // A missing value gives length 0 and no exception. The buffer was last filled before the read
    // of Long, so the check below covers both the refused read and this one.
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Missing"), buffer, 128), 0);
    EXPECT_EQ(QByteArray(buffer, 128), QByteArray(128, '-')) << "the buffer stays untouched";
}

TEST_F(RegistryTest, MissingKeysAreOnlyCreatedWhenAsked)
{
    Registry reg(Hive::LocalMachine);
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Vantrel"), false));
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Vantrel")));
    // Failed opens must not leave a file behind either.
    EXPECT_FALSE(QFile::exists(machineFile()));
    EXPECT_TRUE(reg.CreateKey(QStringLiteral("Software\\Vantrel\\Empty")));
    // An empty key persists.
    EXPECT_TRUE(Registry(Hive::LocalMachine).KeyExists(QStringLiteral("Software\\Vantrel\\Empty")));
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites)
{
    Registry(Hive::LocalMachine).OpenKey(QStringLiteral("Software\\Vantrel"), true);
    // The raw bytes are kept so that even a rewrite with equal content but a different layout
    // would show.
    const QByteArray before = readBytes(machineFile());
    Registry reg(Hive::LocalMachine);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Vantrel")));
    EXPECT_THROW(reg.WriteString(QStringLiteral("VTServer"), QStringLiteral("x")), ERegistryException);
    // Writing raises on a read-only key, whereas deleting reports the refusal through its result.
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("VTServer")));
    EXPECT_EQ(readBytes(machineFile()), before);
}

TEST_F(RegistryTest, DeletingKeysAndValues)
{
    Registry reg(Hive::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Vantrel\\TavorPos\\SystemSet"), true));
    reg.WriteString(QStringLiteral("GUID"), QStringLiteral("g"));
    reg.WriteString(QStringLiteral("Help"), QStringLiteral("ShowHelp"));
    // Deletion ignores case too, and the second attempt returns false because the value is already
    // gone.
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("help")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("help")));
    EXPECT_EQ(reg.GetValueNames(), QStringList { QStringLiteral("GUID") });

    reg.CloseKey();
    // Deleting a key takes its subkeys along, here SystemSet, but leaves the parent Vantrel in
    // place.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("software\\vantrel\\tavorpos")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\Vantrel\\TavorPos\\SystemSet")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software\\Vantrel")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("Software\\Vantrel\\TavorPos")));
}

TEST_F(RegistryTest, WriteToAKeyAnotherProgramDeletedFails)
{
    Registry reg(Hive::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Vantrel"), true));
    // A second object stands in for the other program. The first still has the key open, and its
    // write must raise rather than quietly bring the deleted key back.
    Registry(Hive::LocalMachine).DeleteKey(QStringLiteral("Software\\Vantrel"));
    EXPECT_THROW(reg.WriteString(QStringLiteral("VTServer"), QStringLiteral("x")), ERegistryException);
    EXPECT_FALSE(Registry(Hive::LocalMachine).KeyExists(QStringLiteral("Software\\Vantrel")));
}

TEST_F(RegistryTest, HivesAreSeparateFiles)
{
    Registry(Hive::LocalMachine).WriteString(QStringLiteral("Where"), QStringLiteral("machine"));
    Registry(Hive::CurrentUser).WriteString(QStringLiteral("Where"), QStringLiteral("user"));
    // Both hives hold a value of the same name, so a mix-up would return the other hive's text.
    EXPECT_EQ(Registry(Hive::LocalMachine).ReadString(QStringLiteral("where")), QStringLiteral("machine"));
    EXPECT_EQ(Registry(Hive::CurrentUser).ReadString(QStringLiteral("where")), QStringLiteral("user"));
    EXPECT_EQ(platform::hiveFileName(Hive::CurrentUser), path(QStringLiteral("user.reg")));
    EXPECT_EQ(fileMode(path(QStringLiteral("user.reg"))), 0600);
}

TEST_F(RegistryTest, DamagedHiveRaisesAndIsNeverRewritten)
{
    // The rows are a line without an equals sign, a dword that is no number, a non-hex digit, an
    // unknown type, a value before the first key, a key ending in two backslashes and a percent
    // sign followed by zz. In the first row a good entry precedes the bad line, and the hive still
    // counts as damaged.
    const QByteArray damaged[] = {
        "[Software]\nVTServer=sz:ok\nthis is no entry\n",
        "[Software]\nLoginMode=dword:two\n",
        "[Software]\nSQLLogin=binary:0g\n",
        "[Software]\nX=float:1\n",
        "Orphan=sz:before any key\n",
        "[Software\\\\]\n",
        "[Software]\nX=sz:%zz\n",
    };
    for (const QByteArray &bytes : damaged) {
        writeBytes(machineFile(), bytes);
        Registry reg(Hive::LocalMachine);
        // Even a plain query raises, since answering false would suggest that the key is merely
        // absent.
        EXPECT_TRUE(
            raised([&] { reg.KeyExists(QStringLiteral("Software")); }).contains(QStringLiteral("damaged")))
            << bytes.constData();
        EXPECT_THROW(reg.WriteString(QStringLiteral("VTServer"), QStringLiteral("x")), ERegistryException);
        // Creating a different key must fail as well, because saving it would rewrite the file
        // without the parts that could not be read.
        EXPECT_THROW(reg.OpenKey(QStringLiteral("Other"), true), ERegistryException);
        EXPECT_EQ(readBytes(machineFile()), bytes);
    }
}

TEST_F(RegistryTest, UnwritableSettingsFolderRaisesAndLosesNothing)
{
    Registry(Hive::LocalMachine).WriteString(QStringLiteral("Keep"), QStringLiteral("1"));
    const QByteArray before = readBytes(machineFile());
    // The child may run as another user, so the folder is opened up and the file made readable and
    // writable for everyone. Mode 0555 then takes away the right to create files in the folder,
    // which leaves the folder as the cause of the failure.
    shareWithOthers(dir());
    ::chmod(QFile::encodeName(machineFile()).constData(), 0666);
    ::chmod(QFile::encodeName(dir()).constData(), 0555);
    // Exit status 1 means the old value could not be read, 2 that the message was wrong and 3 that
    // the write went through. The statuses 90 to 92 come from inChild itself.
    const int status = inChild(
        [&] {
            Registry reg(Hive::LocalMachine);
            if (reg.ReadString(QStringLiteral("Keep")) != QStringLiteral("1"))
                return 1;
            try {
                reg.WriteString(QStringLiteral("New"), QStringLiteral("2"));
            } catch (const ERegistryException &e) {
                return e.message().contains(QStringLiteral("Failed to set data for 'New'")) ? 0 : 2;
            }
            return 3;
        },
        true);
    ::chmod(QFile::encodeName(dir()).constData(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(machineFile()), before);
}

TEST_F(RegistryTest, TwoProgramsWritingOneHiveLoseNothing)
{
    const int children = 3;
    const int values = 20;
    // Each child keeps one object open during its 20 writes while the others change the same file.
    // Saving from a stale copy would drop their values.
    inChildrenAtOnce(children, [&](int c) {
        Registry reg(Hive::LocalMachine);
        reg.OpenKey(QStringLiteral("Software\\Vantrel\\TavorPos\\SystemSet"), true);
        for (int v = 0; v < values; ++v)
            reg.WriteInteger(QStringLiteral("c%1v%2").arg(c).arg(v), v);
        return true;
    });
    Registry reg(Hive::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Vantrel\\TavorPos\\SystemSet"), false));
    // The names run from c0v0 to c2v19, so 3 children with 20 values each must leave 60 entries.
    EXPECT_EQ(reg.GetValueNames().size(), children * values);
    for (int c = 0; c < children; ++c) {
        for (int v = 0; v < values; ++v)
            EXPECT_EQ(reg.ReadInteger(QStringLiteral("c%1v%2").arg(c).arg(v)), v);
    }
}

} // namespace
