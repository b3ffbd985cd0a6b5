/*
 * Checks that IniFile reads and writes settings files without harming what it did not touch. Most
 * tests write raw bytes to a file, open it through an IniFile, and compare both the values it
 * returns and the bytes left on disk. Reading back goes through a fresh object, so an encoding or
 * a value must be recoverable from the file alone. Bad input follows one pattern: reads give the
 * caller's default and set readError(), writes throw EIniFileException, and the bytes stay the
 * same. Later tests cover batches, several processes writing at once, and GBK bytes that are also
 * valid UTF-8.
 */
#include "platform/settings/inifile.h"
#include "settingstest.h"

#include "platform/text/gbk.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using platform::EIniFileException;
using platform::IniFile;
using platform::TextEncoding;
using namespace settingstest;

namespace {

// GBK text written by the old programs (CRLF line ends).
const QByteArray gbkComment("\x3B\x20\xCA\xD5\xD2\xF8\xBB\xFA\xC9\xE8\xD6\xC3"); // "; 收银机设置"
const QByteArray gbkTitleLine("\xD6\xF7\xB4\xB0\xBF\xDA\xB1\xEA\xCC\xE2\x3D\xBB\xB6\xD3\xAD"
                              "\xB9\xE2\xC1\xD9\x58\x58\xCA\xD0\xB3\xA1"); // "主窗口标题=欢迎光临XX市场"
const QByteArray gbkLoginLine("\xB5\xC7\xC2\xBC\xB1\xEA\xCC\xE2\x3D\xC9\xCC\xB3\xA1\xCA\xD5"
                              "\xD2\xF8\xCF\xB5\xCD\xB3"); // "登录标题=商场收银系统"

// Holds what a careless rewrite would lose: a leading comment, a line without "=", a blank line
// between sections and CRLF line ends.
QByteArray gbkSetIni()
{
    return gbkComment + "\r\n[set]\r\n" + gbkTitleLine + "\r\nComputerNoID=3\r\nthis line is no entry\r\n\r\n"
        + "[NetInfo]\r\nName=tavorsoft\r\n";
}

class IniFileTest : public SettingsTest
{
};

TEST_F(IniFileTest, GbkFileIsReadAndStaysGbkWithItsOtherLinesUntouched)
{
    const QString name = path(QStringLiteral("Set.ini"));
    writeBytes(name, gbkSetIni());
    IniFile ini(name);
    // Section and key are asked for in another case than the file has; the defaults differ from
    // the stored values, so a failed lookup cannot pass.
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("SET"), QStringLiteral("主窗口标题"), QStringLiteral("欢迎Tavor软件")),
        QStringLiteral("欢迎光临XX市场"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("set"), QStringLiteral("computernoid"), -1), 3);
    // Told from the bytes: the comment starts with CA D5, and D5 cannot follow CA in UTF-8. Such a
    // file needs no encoding marker, and none appears in the expected bytes below.
    EXPECT_EQ(ini.encoding(), TextEncoding::Gbk);

    ini.WriteString(QStringLiteral("set"), QStringLiteral("登录标题"), QStringLiteral("商场收银系统"));
    // The new line goes to the end of its section; everything else is byte for byte as it was.
    const QByteArray expected = gbkComment + "\r\n[set]\r\n" + gbkTitleLine
        + "\r\nComputerNoID=3\r\nthis line is no entry\r\n" + gbkLoginLine + "\r\n\r\n"
        + "[NetInfo]\r\nName=tavorsoft\r\n";
    // The end of the section lies before its trailing blank line, so the blank line still
    // separates it from [NetInfo]. Outside a batch the write is on disk as soon as WriteString
    // returns.
    EXPECT_EQ(readBytes(name), expected);
    EXPECT_EQ(IniFile(name).ReadString(QStringLiteral("set"), QStringLiteral("登录标题"), {}),
        QStringLiteral("商场收银系统"));
}

TEST_F(IniFileTest, EncodingOfNewAndExistingFiles)
{
    struct Case
    {
        const char *what;
        QByteArray before; // empty: no file
        TextEncoding newFileEncoding;
        QByteArray after; // after writing 主窗口标题=欢迎光临XX市场 into [set]
    };
    const QByteArray utf8Line = QStringLiteral("主窗口标题=欢迎光临XX市场").toUtf8();
    // Line ends follow the file where it has some. A new file gets CRLF in GBK and a bare line
    // feed in UTF-8. The default encoding decides only for a new or pure ASCII file; a byte-order
    // mark or existing UTF-8 text overrules it.
    const Case cases[] = {
        { "new file: GBK by default", {}, TextEncoding::Gbk, "[set]\r\n" + gbkTitleLine + "\r\n" },
        { "new file: UTF-8 when asked", {}, TextEncoding::Utf8, "[set]\n" + utf8Line + "\n" },
        { "ASCII file takes the default", "[set]\nA=1\n", TextEncoding::Gbk,
            "[set]\nA=1\n" + gbkTitleLine + "\n" },
        { "UTF-8 file stays UTF-8", "[set]\r\nB=" + QStringLiteral("值").toUtf8() + "\r\n", TextEncoding::Gbk,
            "[set]\r\nB=" + QStringLiteral("值").toUtf8() + "\r\n" + utf8Line + "\r\n" },
        { "byte-order mark is kept", "\xEF\xBB\xBF[set]\n", TextEncoding::Gbk,
            "\xEF\xBB\xBF[set]\n" + utf8Line + "\n" },
    };
    int n = 0;
    for (const Case &c : cases) {
        // A name of its own for each case, so the "no file" cases do not find the file of an
        // earlier one.
        const QString name = path(QStringLiteral("enc%1.ini").arg(n++));
        if (!c.before.isEmpty())
            writeBytes(name, c.before);
        IniFile ini(name, { .newFileEncoding = c.newFileEncoding });
        ini.WriteString(
            QStringLiteral("set"), QStringLiteral("主窗口标题"), QStringLiteral("欢迎光临XX市场"));
        EXPECT_EQ(readBytes(name), c.after) << c.what;
        // Opened without options, so the encoding has to be recognised from the bytes and not from
        // what the writer was told.
        EXPECT_EQ(IniFile(name).ReadString(QStringLiteral("set"), QStringLiteral("主窗口标题"), {}),
            QStringLiteral("欢迎光临XX市场"))
            << c.what;
    }
}

TEST_F(IniFileTest, TextGbkCannotHoldIsRefusedAndTheFileKept)
{
    const QString name = path(QStringLiteral("Set.ini"));
    writeBytes(name, gbkSetIni());
    IniFile ini(name);
    // Written as try and catch because the message is checked too. It must name the character and
    // its code point; U+1F600 takes two UTF-16 units, which have to be joined to give that number.
    try {
        ini.WriteString(QStringLiteral("set"), QStringLiteral("Emoji"), QStringLiteral("笑😀"));
        ADD_FAILURE() << "written";
    } catch (const EIniFileException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("“😀”(U+1F600)"))) << e.message().toStdString();
    }
    // GBK can hold the first character of the value, so this also shows that no part of a refused
    // value gets into the file.
    EXPECT_EQ(readBytes(name), gbkSetIni());
}

TEST_F(IniFileTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling)
{
    IniFile ini(path(QStringLiteral("case.ini")));
    ini.WriteString(QStringLiteral("NetInfo"), QStringLiteral("ServerPort"), QStringLiteral("9191"));
    // Replaces the value 9191 in the existing entry. No second section or key is added, and the
    // spelling of the first write stays, as the lists below show.
    ini.WriteString(QStringLiteral("NETINFO"), QStringLiteral("SERVERPORT"), QStringLiteral("8000"));
    ini.WriteString(QStringLiteral("netinfo"), QStringLiteral("Name"), QStringLiteral("tavorsoft"));
    EXPECT_EQ(ini.ReadSections(), QStringList { QStringLiteral("NetInfo") });
    EXPECT_EQ(ini.ReadSection(QStringLiteral("nEtInFo")),
        QStringList({ QStringLiteral("ServerPort"), QStringLiteral("Name") }));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("netinfo"), QStringLiteral("serverport"), 0), 8000);
    // Each entry comes as key=value in file order, with the spelling of the first write and the
    // value of the last.
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("NetInfo")),
        QStringList({ QStringLiteral("ServerPort=8000"), QStringLiteral("Name=tavorsoft") }));
}

TEST_F(IniFileTest, DefaultsComeOnlyForWhatIsMissing)
{
    const QString name = path(QStringLiteral("d.ini"));
    IniFile missing(name);
    EXPECT_EQ(missing.ReadString(QStringLiteral("set"), QStringLiteral("a"), QStringLiteral("def")),
        QStringLiteral("def"));
    EXPECT_FALSE(missing.SectionExists(QStringLiteral("set")));
    EXPECT_TRUE(missing.ReadSections().isEmpty());
    // A file that is not there is no error, only empty; readError() is for files that exist and
    // cannot be used.
    EXPECT_TRUE(missing.readError().isEmpty());
    EXPECT_FALSE(QFile::exists(name)) << "reading must not create the file";

    // A key that is present with nothing after "=" counts as a value: it reads as empty text and
    // not as the default. Blanks alone count as nothing.
    writeBytes(name, "[set]\nempty=\nblank=   \n");
    IniFile ini(name);
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("set"), QStringLiteral("empty"), QStringLiteral("def")), QString(""));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("set"), QStringLiteral("blank"), QStringLiteral("def")), QString(""));
    EXPECT_EQ(ini.ReadString(QStringLiteral("set"), QStringLiteral("other"), QStringLiteral("def")),
        QStringLiteral("def"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("nosuch"), QStringLiteral("empty"), QStringLiteral("def")),
        QStringLiteral("def"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("set"), QStringLiteral("EMPTY")));
}

TEST_F(IniFileTest, NumbersAndFlagsAsTheOldReaderTookThem)
{
    struct Case
    {
        const char *text;
        // No case stores -7, so this result can only mean that the text was not taken as a number.
        int integer; // read with default -7
        // Follows the number: 0 is false, any other number true, and text that is no number gives
        // the default. So "true" reads as true only because the default is true.
        bool flag; // read with default true
    };
    // Both "0x" and "$" start a hexadecimal number: $1f is 1*16 + 15 = 31. Eight hex digits are
    // taken as a 32-bit pattern, so $FFFFFFFF is -1, while the decimal 2147483648, one above the
    // largest int, gives the default. Blanks around a number are ignored, but trailing letters as
    // in "12abc" spoil all of it.
    const Case cases[] = {
        { "12", 12, true },
        { " 12 ", 12, true },
        { "-5", -5, true },
        { "+5", 5, true },
        { "0", 0, false },
        { "0x1F", 31, true },
        { "$1f", 31, true },
        { "$FFFFFFFF", -1, true },
        { "2147483647", 2147483647, true },
        { "-2147483648", INT_MIN, true },
        { "2147483648", -7, true },
        { "1.5", -7, true },
        { "abc", -7, true },
        { "", -7, true },
        { "true", -7, true },
        { "12abc", -7, true },
        { "0x", -7, true },
    };
    const QString name = path(QStringLiteral("n.ini"));
    for (const Case &c : cases) {
        writeBytes(name, QByteArray("[s]\nv=") + c.text + "\n");
        IniFile ini(name);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("v"), -7), c.integer) << c.text;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("s"), QStringLiteral("v"), true), c.flag) << c.text;
    }
    // Works on the file of the last case, so section [s] is already there with its unusable v.
    IniFile ini(name);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("missing"), false));
    ini.WriteBool(QStringLiteral("s"), QStringLiteral("b"), true);
    ini.WriteFloat(QStringLiteral("s"), QStringLiteral("f"), 1234.5);
    ini.WriteFloat(QStringLiteral("s"), QStringLiteral("tiny"), 0.00001);
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("b"), {}), QStringLiteral("1"));
    // The stored text of a small float is fixed here, exponent form with a capital E and no
    // padding zeros; ReadFloat must take the same form back.
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("tiny"), {}), QStringLiteral("1E-5"));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("s"), QStringLiteral("f"), 0), 1234.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("s"), QStringLiteral("tiny"), 0), 0.00001);
    // The flag was stored as "1", which is a valid float as well, so the default 9 is not used.
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("s"), QStringLiteral("b"), 9), 1.0);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("s"), QStringLiteral("missing"), 9), 9.0);
}

TEST_F(IniFileTest, ValuesReadBackExactly)
{
    // Values a plain reader would alter: outer blanks it would trim, quotes it would strip, and
    // ";", "=" or "[" it might take for syntax. A lone quote mark must not be taken for an opening
    // one.
    const QString values[] = {
        QStringLiteral("     -多谢惠顾!-"),
        QStringLiteral("trailing  "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("a=b;c"),
        QStringLiteral("[not a section]"),
        QStringLiteral("\""),
        QString(""),
        QStringLiteral("%d,%s"),
    };
    const QString name = path(QStringLiteral("v.ini"));
    int n = 0;
    // A new object for each value, so each write loads and saves what the earlier ones left, and a
    // value damaged by a later save would show.
    for (const QString &value : values)
        IniFile(name).WriteString(QStringLiteral("v"), QStringLiteral("k%1").arg(n++), value);
    IniFile ini(name);
    // Counts from 0 again so that k0, k1 and so on meet the values in the order they were written.
    // The default "def" tells a stored empty value from a missing key.
    n = 0;
    for (const QString &value : values)
        EXPECT_EQ(ini.ReadString(QStringLiteral("v"), QStringLiteral("k%1").arg(n++), QStringLiteral("def")),
            value);
}

TEST_F(IniFileTest, WhatTheFormatCannotHoldIsRefusedAndLosesNothing)
{
    const QString name = path(QStringLiteral("bad.ini"));
    writeBytes(name, "[s]\nkeep=1\n");
    struct Case
    {
        const char *what;
        QString section, key, value;
    };
    // Each of these would read back as something else: "a=b" with value "v" would become key "a"
    // with value "b=v", "]" would end the section name early, and a line break would start a line
    // of its own.
    const Case cases[] = {
        { "line break in value", "s", "k", "a\nb" },
        { "carriage return in value", "s", "k", "a\rb" },
        { "'=' in key", "s", "a=b", "v" },
        { "empty key", "s", "", "v" },
        { "key like a comment", "s", ";k", "v" },
        { "key like a section", "s", "[k", "v" },
        { "blank around key", "s", " k", "v" },
        { "']' in section", "a]b", "k", "v" },
        { "line break in section", "a\nb", "k", "v" },
    };
    // One object takes all the refusals, so a rejected write must not linger in it and reach the
    // file with a later one.
    IniFile ini(name);
    for (const Case &c : cases)
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException) << c.what;
    // The key written before is still there, and no section such as "a]b" has been started.
    EXPECT_EQ(readBytes(name), QByteArray("[s]\nkeep=1\n"));
}

TEST_F(IniFileTest, EraseAndDeleteKeepCommentsOfOtherSections)
{
    const QString name = path(QStringLiteral("e.ini"));
    writeBytes(name,
        "; head\n[set]\nComputerNoID=3\nPOSYear=2024\n[SET]\nPOSMonth=5\n; tail\n[keep]\n; mine\nx=1\n");
    IniFile ini(name);
    // Removes a single line; the rest of the section and the second [SET] block stay where they
    // are.
    ini.DeleteKey(QStringLiteral("Set"), QStringLiteral("posyear"));
    EXPECT_EQ(readBytes(name),
        QByteArray("; head\n[set]\nComputerNoID=3\n[SET]\nPOSMonth=5\n; tail\n[keep]\n; mine\nx=1\n"));
    // Both blocks go, [set] and [SET], since they are one section by name. A comment belongs to
    // the section it stands in, so "; tail" goes too, while "; head", which comes before the first
    // section, stays.
    ini.EraseSection(QStringLiteral("set"));
    EXPECT_EQ(readBytes(name), QByteArray("; head\n[keep]\n; mine\nx=1\n"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("SET")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("set"), QStringLiteral("POSMonth"), QStringLiteral("gone")),
        QStringLiteral("gone"));

    // Erasing from a file that is not there creates nothing.
    IniFile absent(path(QStringLiteral("absent.ini")));
    absent.EraseSection(QStringLiteral("set"));
    absent.DeleteKey(QStringLiteral("set"), QStringLiteral("a"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("absent.ini"))));
}

// A file saved as UTF-16 by another program (with its byte-order mark, either order) reads
// like any other and is written back in UTF-16, its mark, line ends and other lines kept.
TEST_F(IniFileTest, Utf16FilesAreReadAndStayUtf16)
{
    // The last character is Korean and not in GBK, so a detour through GBK on the way in or out
    // would lose it.
    const QString text = QStringLiteral("; 服务器设置\r\n[NetInfo]\r\nServerPort=9300\r\n名称=总店 한\r\n");
    const struct
    {
        const char *what;
        QByteArray mark;
        QStringConverter::Encoding encoding;
        TextEncoding expected;
    } cases[] = {
        { "little-endian", QByteArray("\xFF\xFE"), QStringConverter::Utf16LE, TextEncoding::Utf16Le },
        { "big-endian", QByteArray("\xFE\xFF"), QStringConverter::Utf16BE, TextEncoding::Utf16Be },
    };
    for (const auto &c : cases) {
        const QString name = path(QStringLiteral("Sets-%1.ini").arg(QLatin1String(c.what)));
        // The encoder adds no byte-order mark unless told to, so the mark of the case is put in
        // front by hand.
        const auto encode = [&](const QString &t) { return c.mark + QByteArray(QStringEncoder(c.encoding).encode(t)); };
        writeBytes(name, encode(text));
        IniFile ini(name);
        EXPECT_TRUE(ini.readError().isEmpty()) << c.what << ": " << ini.readError().toStdString();
        EXPECT_EQ(ini.encoding(), c.expected) << c.what;
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("NetInfo"), QStringLiteral("ServerPort"), 9191), 9300) << c.what;
        EXPECT_EQ(ini.ReadString(QStringLiteral("NetInfo"), QStringLiteral("名称"), QString()), QStringLiteral("总店 한"));
        ini.WriteInteger(QStringLiteral("NetInfo"), QStringLiteral("ServerPort"), 9400);
        // Only the digits of the port differ from the first text, 9300 to 9400; the entry is
        // changed in its place and not appended.
        EXPECT_EQ(readBytes(name), encode(QStringLiteral("; 服务器设置\r\n[NetInfo]\r\nServerPort=9400\r\n名称=总店 한\r\n")))
            << c.what;
    }
    // A mark followed by bytes that are no UTF-16 (an odd count) is refused, naming the file.
    const QString odd = path(QStringLiteral("odd.ini"));
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // After the two bytes of the mark five remain: two whole UTF-16 units and half of a third.
    writeBytes(odd, QByteArray("\xFF\xFE[\0s\0]", 7));
    IniFile damaged(odd);
    EXPECT_EQ(damaged.ReadString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(damaged.readError().contains(odd)) << damaged.readError().toStdString();
}

TEST_F(IniFileTest, DamagedFileReadsAsDefaultsAndRefusesWrites)
{
    // The first entry needs its length, 6 + 4 + 3 = 13 bytes, because it contains a zero. In the
    // last one C3 opens a two-byte character, but a line feed follows; the mark already says
    // UTF-8, so no other encoding may be tried.
    const QByteArray damaged[] = {
        QByteArray("[set]\nk=v\n\0\x01\x02", 13), // binary data
        QByteArray("[set]\nk=\xFF\xFF\xFF\n"), // neither UTF-8 nor GBK
        QByteArray("\xEF\xBB\xBF[set]\nk=\xC3\n"), // marked UTF-8, is not
    };
    const QString name = path(QStringLiteral("damaged.ini"));
    for (const QByteArray &bytes : damaged) {
        writeBytes(name, bytes);
        IniFile ini(name);
        // In the first case the line "k=v" is intact, yet the default comes: a damaged file is
        // refused whole, not read as far as it goes.
        EXPECT_EQ(ini.ReadString(QStringLiteral("set"), QStringLiteral("k"), QStringLiteral("def")),
            QStringLiteral("def"));
        EXPECT_FALSE(ini.readError().isEmpty());
        // Writing would save a file built from nothing over one that could not be understood, so
        // writing and erasing both have to throw.
        EXPECT_THROW(ini.WriteString(QStringLiteral("set"), QStringLiteral("n"), QStringLiteral("1")),
            EIniFileException);
        EXPECT_THROW(ini.EraseSection(QStringLiteral("set")), EIniFileException);
        EXPECT_EQ(readBytes(name), bytes);
    }
}

TEST_F(IniFileTest, UnreadableFileRefusesWrites)
{
    const QString name = path(QStringLiteral("locked.ini"));
    writeBytes(name, "[set]\nk=v\n");
    shareWithOthers(dir());
    ::chmod(QFile::encodeName(name).constData(), 0);
    // The outcome is told by number: 0 when the write was refused, 1 when a value came out of the
    // closed file, 2 when readError() stayed empty, and 3 when the write went through.
    const int status = inChild(
        [&] {
            IniFile ini(name);
            if (ini.ReadString(QStringLiteral("set"), QStringLiteral("k"), QStringLiteral("def"))
                != QStringLiteral("def"))
                return 1;
            if (ini.readError().isEmpty())
                return 2;
            try {
                ini.WriteString(QStringLiteral("set"), QStringLiteral("n"), QStringLiteral("1"));
            } catch (const EIniFileException &) {
                return 0;
            }
            return 3;
        },
        true);
    ::chmod(QFile::encodeName(name).constData(), 0644);
    EXPECT_EQ(status, 0);
    // Can be read again only because the mode was set back to 0644 above.
    EXPECT_EQ(readBytes(name), QByteArray("[set]\nk=v\n"));
}

TEST_F(IniFileTest, BareNameLiesInTheSettingsRootAndBackslashesSeparateFolders)
{
    IniFile(QStringLiteral("GridIniFile.ini"))
        .WriteInteger(QStringLiteral("frmSaleDBGrid1"), QStringLiteral("Code"), 80);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("GridIniFile.ini"))));

    QDir(dir()).mkdir(QStringLiteral("home"));
    // A backslash is an ordinary character in a Linux file name; unless it is turned into a
    // separator, one file with backslashes in its name would be made and the folder "home" would
    // stay empty.
    IniFile(dir() + QStringLiteral("\\home\\Sets.ini"))
        .WriteInteger(QStringLiteral("NetInfo"), QStringLiteral("ServerPort"), 9191);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("home/Sets.ini"))));
}

TEST_F(IniFileTest, OwnerOnlyFilesAre0600)
{
    const QString name = path(QStringLiteral("Sets.ini"));
    // The file is new here, so its mode comes from the option and not from permissions it had
    // before.
    IniFile(name, { .ownerOnly = true })
        .WriteString(QStringLiteral("NetInfo"), QStringLiteral("Name"), QStringLiteral("a"));
    EXPECT_EQ(fileMode(name), 0600);
}

TEST_F(IniFileTest, BatchedWritesLandTogetherOnTheCurrentFile)
{
    const QString name = path(QStringLiteral("GridIniFile.ini"));
    IniFile grid(name);
    // From here to endUpdate() writes stay in the object: its own reads see them, the disk does
    // not.
    grid.beginUpdate();
    grid.WriteInteger(QStringLiteral("frmSaleDBGrid1"), QStringLiteral("Code"), 80);
    grid.WriteInteger(QStringLiteral("frmSaleDBGrid1"), QStringLiteral("Name"), 0);
    EXPECT_EQ(grid.ReadInteger(QStringLiteral("frmSaleDBGrid1"), QStringLiteral("Code"), -1), 80)
        << "pending writes are visible";
    EXPECT_FALSE(QFile::exists(name));

    // Another program writes meanwhile; the batch must not wipe its change.
    IniFile(name).WriteInteger(QStringLiteral("frmOtherGrid"), QStringLiteral("Code"), 50);
    // The pending changes are applied to the file as it is now, which holds frmOtherGrid, and not
    // to the state the object knew at beginUpdate(), when there was no file at all.
    grid.endUpdate();

    IniFile check(name);
    EXPECT_EQ(check.ReadInteger(QStringLiteral("frmSaleDBGrid1"), QStringLiteral("Code"), -1), 80);
    // The stored value is 0, so the default is -1 to tell it from a missing key.
    EXPECT_EQ(check.ReadInteger(QStringLiteral("frmSaleDBGrid1"), QStringLiteral("Name"), -1), 0);
    EXPECT_EQ(check.ReadInteger(QStringLiteral("frmOtherGrid"), QStringLiteral("Code"), -1), 50);

    // A refused write inside a batch leaves the batch as it was.
    grid.beginUpdate();
    grid.WriteInteger(QStringLiteral("frmSaleDBGrid1"), QStringLiteral("Price"), 60);
    EXPECT_THROW(
        grid.WriteString(QStringLiteral("frmSaleDBGrid1"), QStringLiteral("Bad"), QStringLiteral("a\nb")),
        EIniFileException);
    grid.endUpdate();
    // Price was pending when the bad value was refused. The exception drops that one write only,
    // and endUpdate() still saves the rest.
    EXPECT_EQ(IniFile(name).ReadInteger(QStringLiteral("frmSaleDBGrid1"), QStringLiteral("Price"), -1), 60);
}

TEST_F(IniFileTest, TwoProgramsWritingDifferentKeysLoseNothing)
{
    const QString name = path(QStringLiteral("shared.ini"));
    const int children = 3;
    const int keys = 20;
    // Children 0 and 2 share section p0 while child 1 has p1 to itself, so both kinds of collision
    // occur: within a section and between sections. Keys carry the child's number, for example
    // c2k5=5 in [p0], so no two children write the same one.
    inChildrenAtOnce(children, [&](int c) {
        // The object lives through all twenty writes of its child, so each save must take in what
        // the others have written since the last one; saving its own older copy would drop their
        // keys.
        IniFile ini(name);
        for (int k = 0; k < keys; ++k)
            ini.WriteInteger(QStringLiteral("p%1").arg(c % 2), QStringLiteral("c%1k%2").arg(c).arg(k), k);
        return true;
    });
    IniFile ini(name);
    for (int c = 0; c < children; ++c) {
        // All 3 * 20 = 60 keys must be there. A lost one reads as -1, which was never written.
        for (int k = 0; k < keys; ++k)
            EXPECT_EQ(
                ini.ReadInteger(QStringLiteral("p%1").arg(c % 2), QStringLiteral("c%1k%2").arg(c).arg(k), -1),
                k);
    }
}

} // namespace

namespace {

// Every character GBK holds, each as its two bytes decode.
QStringList everyGbkCharacter()
{
    QStringList all;
    // 126 lead bytes times 190 trail bytes, 0x7F left out, make 23940 pairs to try; not all of
    // them stand for a character.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const QByteArray bytes = QByteArray(1, char(lead)) + char(trail);
            if (!platform::isGbk(bytes))
                continue;
            const QString text = platform::fromGbk(bytes);
            // Keeps a pair only if it decodes to a single UTF-16 unit that encodes to the same two
            // bytes. Where two pairs decode to one character, just the pair that toGbk() produces
            // counts, so no character is listed twice.
            if (text.size() == 1 && platform::gbkRefusal(text, QString()).isEmpty() && platform::toGbk(text) == bytes)
                all << text;
        }
    }
    return all;
}

} // namespace

// A value the programs write into a GBK file reads back as written, whatever its characters:
// before, a file whose only GBK text happened to be valid UTF-8 as well ("值" is d6 b5)
// read back as UTF-8, another text. Files others wrote read as before.
TEST_F(IniFileTest, EveryGbkCharacterWrittenAloneReadsBackAsWritten)
{
    const QStringList characters = everyGbkCharacter();
    // Without this an empty or short list would let the loop below pass having checked little or
    // nothing.
    ASSERT_GT(characters.size(), 20000);
    // Some twenty thousand saves: in memory where the machine has such a folder, where a save's
    // flush to the disk costs nothing.
    QTemporaryDir memory(QStringLiteral("/dev/shm/tavor-inifile-XXXXXX"));
    const QString name = memory.isValid() ? memory.filePath(QStringLiteral("One.ini")) : path(QStringLiteral("One.ini"));
    QStringList wrong;
    for (const QString &c : characters) {
        // Each character needs a new file: there it is the only text outside ASCII, and nothing
        // left by the one before can settle the encoding.
        QFile::remove(name);
        IniFile(name).WriteString(QStringLiteral("set"), QStringLiteral("v"), c);
        const QString back = IniFile(name).ReadString(QStringLiteral("set"), QStringLiteral("v"), {});
        // Failures are collected and the first ten shown at the end, as one message for each could
        // make thousands.
        if (back != c)
            wrong << c + QStringLiteral(" -> ") + back;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << characters.size() << ": "
                                 << wrong.mid(0, 10).join(QStringLiteral(", ")).toStdString();
}

TEST_F(IniFileTest, ShortMixedValuesReadBackAsWrittenInGbkAndUtf8Files)
{
    // GBK writes the first value as D6 B5, which in UTF-8 is U+05B5. That character is in the list
    // too, so both readings of the same two bytes are put to the test.
    const QStringList values { QStringLiteral("值"), QStringLiteral("值1"), QStringLiteral("a值"), QStringLiteral("值值"),
        QStringLiteral("ab值c"), QStringLiteral("商场"), QStringLiteral("欢迎光临XX市场"), QStringLiteral("1.50元"),
        QStringLiteral("ֵ"), QStringLiteral("Ω²"), QStringLiteral("é") };
    for (const TextEncoding encoding : { TextEncoding::Gbk, TextEncoding::Utf8 }) {
        for (const QString &value : values) {
            SCOPED_TRACE(value.toStdString() + (encoding == TextEncoding::Gbk ? " GBK" : " UTF-8"));
            const QString name = path(QStringLiteral("Mixed.ini"));
            QFile::remove(name);
            IniFile::Options options;
            options.newFileEncoding = encoding;
            // A refusal is allowed only for a GBK file, and only where gbkRefusal() gives a reason
            // for the same value; a UTF-8 file must take them all.
            try {
                IniFile(name, options).WriteString(QStringLiteral("set"), QStringLiteral("v"), value);
            } catch (const EIniFileException &) {
                // GBK cannot hold it: refused, as elsewhere.
                EXPECT_EQ(encoding, TextEncoding::Gbk);
                EXPECT_FALSE(platform::gbkRefusal(value, QString()).isEmpty());
                continue;
            }
            IniFile back(name);
            EXPECT_EQ(back.ReadString(QStringLiteral("set"), QStringLiteral("v"), {}), value);
            // A second object without options has to find the same encoding, even where the bytes
            // are valid in both.
            EXPECT_EQ(back.encoding(), encoding);
            // Written again, nothing is doubled.
            back.WriteString(QStringLiteral("set"), QStringLiteral("w"), QStringLiteral("x"));
            EXPECT_EQ(IniFile(name).ReadString(QStringLiteral("set"), QStringLiteral("v"), {}), value);
            // At most one and not exactly one: GBK text that cannot be UTF-8 is recognised without
            // a marker. The second write must not add another, and a UTF-8 file must have none.
            EXPECT_LE(readBytes(name).count("; encoding: GBK"), encoding == TextEncoding::Gbk ? 1 : 0);
        }
    }
    // Another program's UTF-8 file with the same bytes as GBK "值" reads as it did: UTF-8.
    const QString other = path(QStringLiteral("Other.ini"));
    // The bytes are valid both ways and no marker speaks for GBK, so UTF-8 wins.
    writeBytes(other, "[set]\nv=\xD6\xB5\n");
    EXPECT_EQ(IniFile(other).ReadString(QStringLiteral("set"), QStringLiteral("v"), {}), QStringLiteral("ֵ"));
}

// The GBK marker says what the file is only while it is so: an editor that converts a marked
// file to UTF-8 and keeps the comment leaves a UTF-8 file, read as such (before, "一号收银台"
// read back as mojibake and was written so). A marked file of the last release still reads as
// GBK, and a write gives it today's marker.
TEST_F(IniFileTest, TheGbkMarkerHoldsOnlyInTheEncodingItNames)
{
    const auto utf8 = [](const char *text) { return QByteArray(text); };
    const QByteArray plainMarker = "; encoding: GBK";
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString value;
        TextEncoding encoding;
    };
    // The older marker is pure ASCII and looks the same after a conversion, so it cannot prove
    // that the file is still GBK. Today's marker ends in two Chinese characters whose bytes change
    // with the encoding, which gives a conversion away.
    const QList<Case> cases {
        { "the last release's marker, converted to UTF-8", plainMarker + "\r\n[set]\r\nName=" + utf8("一号收银台") + "\r\n",
            QStringLiteral("一号收银台"), TextEncoding::Utf8 },
        { "the last release's marker, on GBK that passes for UTF-8",
            plainMarker + "\r\n[set]\r\nName=" + platform::toGbk(QStringLiteral("值")) + "\r\n", QStringLiteral("值"),
            TextEncoding::Gbk },
        { "today's marker, converted to UTF-8", utf8("; encoding: GBK 编码\n[set]\nName=值\n"), QStringLiteral("值"),
            TextEncoding::Utf8 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = path(QStringLiteral("Marked.ini"));
        writeBytes(name, c.bytes);
        {
            IniFile file(name);
            EXPECT_EQ(file.ReadString(QStringLiteral("set"), QStringLiteral("Name"), {}), c.value);
            EXPECT_EQ(file.encoding(), c.encoding);
            // Forces a save, in which the marker line has to be brought into line with the
            // encoding found.
            file.WriteString(QStringLiteral("set"), QStringLiteral("Other"), QStringLiteral("二号"));
        }
        IniFile again(name);
        EXPECT_EQ(again.ReadString(QStringLiteral("set"), QStringLiteral("Name"), {}), c.value);
        EXPECT_EQ(again.ReadString(QStringLiteral("set"), QStringLiteral("Other"), {}), QStringLiteral("二号"));
        EXPECT_EQ(again.encoding(), c.encoding);
        // Today's marker begins with the older one, so the search below rules out both in a UTF-8
        // file. In a GBK file the marker must come first, in GBK bytes and with the file's CRLF.
        const QByteArray written = readBytes(name);
        if (c.encoding == TextEncoding::Utf8)
            EXPECT_FALSE(written.contains(plainMarker)) << written.constData();
        else
            EXPECT_TRUE(written.startsWith(plainMarker + platform::toGbk(QStringLiteral(" 编码")) + "\r\n")) << written.toHex().constData();
    }

    // A file written today whose GBK passes for UTF-8, converted whole by an editor, reads as UTF-8.
    const QString name = path(QStringLiteral("Converted.ini"));
    QFile::remove(name);
    IniFile(name).WriteString(QStringLiteral("set"), QStringLiteral("v"), QStringLiteral("值"));
    // The rest proves something only if the file carries the marker; it must, because D6 B5 alone
    // would pass for UTF-8.
    ASSERT_TRUE(readBytes(name).startsWith(plainMarker));
    // Converts the marker line together with the value, as an editor saving the whole file would.
    writeBytes(name, platform::fromGbk(readBytes(name)).toUtf8());
    IniFile converted(name);
    EXPECT_EQ(converted.ReadString(QStringLiteral("set"), QStringLiteral("v"), {}), QStringLiteral("值"));
    EXPECT_EQ(converted.encoding(), TextEncoding::Utf8);
}

// What is no settings file is refused by name, at once, and nothing is written over it: a pipe at
// the path (before, the reader waited for a writer for ever), a file far beyond any settings (before,
// read whole into memory), and a UTF-16 file holding half a character pair (before, read as "?").
TEST_F(IniFileTest, APipeAHugeFileAndAHalfCharacterPairAreRefusedByName)
{
    const QString pipe = path(QStringLiteral("pipe.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString huge = path(QStringLiteral("huge.ini"));
    writeBytes(huge, "[set]\nk=v\n");
    // Grows the file to 17 * 1048576 = 17825792 bytes, one MiB over the limit; the added part
    // reads as zeros. The first lines stay valid, so only the size can be the reason for the
    // refusal.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), 17 << 20), 0);
    const QString half = path(QStringLiteral("half.ini"));
    QByteArray utf16("\xFF\xFE", 2);
    // The loop also meets the zero that ends the literal, which is skipped. Units go out low byte
    // first, as the mark FF FE says. The "z" ends the hex escape and is no second half for D800.
    for (const char16_t unit : u"[set]\nk=a\xD800z\n")
        if (unit != 0)
            utf16.append(char(unit & 0xFF)).append(char(unit >> 8));
    writeBytes(half, utf16);
    struct Case
    {
        QString name;
        const char *why;
    };
    for (const Case &c : { Case { pipe, "no plain file" }, Case { huge, "larger than 16 MiB" },
             Case { half, "half of a UTF-16 character pair" } }) {
        SCOPED_TRACE(c.why);
        IniFile ini(c.name);
        // For the pipe this must return without waiting, although nobody ever opens the other end
        // to write.
        EXPECT_EQ(ini.ReadString(QStringLiteral("set"), QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
        EXPECT_TRUE(ini.readError().contains(QLatin1String(c.why))) << ini.readError().toStdString();
        EXPECT_THROW(ini.WriteString(QStringLiteral("set"), QStringLiteral("n"), QStringLiteral("1")), EIniFileException);
    }
    // Only this file is compared; nobody writes to the pipe, so reading it back could wait for
    // ever.
    EXPECT_EQ(readBytes(half), utf16);

    // Nor is half a pair written, in any encoding.
    for (const TextEncoding encoding : { TextEncoding::Gbk, TextEncoding::Utf8 }) {
        IniFile::Options options;
        options.newFileEncoding = encoding;
        const QString name = path(QStringLiteral("new.ini"));
        // DC00 is the second half of a pair standing alone. Both rounds use one name, so the
        // refusal must come before any file is made.
        EXPECT_THROW(IniFile(name, options).WriteString(QStringLiteral("set"), QStringLiteral("k"), QString(QChar(0xDC00))),
            EIniFileException);
        EXPECT_FALSE(QFile::exists(name));
    }
}
