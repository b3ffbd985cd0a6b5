/*
 * Checks the texts that server and register exchange, with fields separated by ";", from cutting
 * them into records to encoding them as GBK. Texts go through the Parse functions directly or as
 * bytes through decodeServerRequest and decodeRegisterMessage, while records are written to text
 * and passed to encodeMessage. Malformed input must raise EWireError with the right reason. Length
 * limits count GBK bytes, not characters, which is why many cases use Chinese text.
 */
#include "platform/text/gbk.h"
#include "wire/commandinfo.h"
#include "wire/wirecodec.h"
#include "wire/wireerror.h"
#include "wire/wirelimits.h"

#include <functional>
#include <gtest/gtest.h>

using namespace wire;
using Reason = EWireError::Reason;

namespace {

QString repeated(const QString &piece, int times)
{
    return piece.repeated(times);
}

} // namespace

TEST(Commandinfo, FieldsAreCutFromTheLeftAndTheLastTakesTheRest)
{
    // A ";" in the reply's last field stays in it.
    const TServerIniInfo reply
        = ParseServerIniInfo(QStringLiteral("0;T;F;F;2008-03-05 14:07:09;/srv/;u;p;x;y"));
    // Eight separators are used up by the fields from the code to the password, so whatever
    // follows the eighth is one field, "x;y".
    EXPECT_EQ(reply.SQLPassword, QStringLiteral("p"));
    EXPECT_EQ(reply.Reserved4, QStringLiteral("x;y"));

    // A cashier name with ";" shifts the following fields; the server stores what they hold.
    const TLoginInfo login = ParseLoginInfo(QStringLiteral("1;7;2008-03-05 14:07:09;li;si;user;PC1;"));
    // The name "li;si" fills two fields: "si" lands in ComputerNoUser, "user" moves on to
    // ComputerNoName, and "PC1;" is left over in RestText. No error is raised, because each piece
    // is a valid field by itself.
    EXPECT_EQ(login.AccountID, 7);
    EXPECT_EQ(login.AccountUser, QStringLiteral("li"));
    EXPECT_EQ(login.ComputerNoUser, QStringLiteral("si"));
    EXPECT_EQ(login.ComputerNoName, QStringLiteral("user"));
    EXPECT_EQ(login.RestText, QStringLiteral("PC1;"));

    // The message text keeps its ";".
    const TMessagesStr message = ParseMessagesStr(QStringLiteral("4;10.0.0.9;PC1;anna;a;b"));
    EXPECT_EQ(message.ToAddress, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(message.MessageText, QStringLiteral("a;b"));

    // Too few ";": the missing fields are empty and the text is left for the last one.
    const TMessagesStr shortMessage = ParseMessagesStr(QStringLiteral("4;hello"));
    // No ";" closes "hello", so it is not taken as the address and nothing is consumed; the later
    // fields find no separator either.
    EXPECT_EQ(shortMessage.ToAddress, QString());
    EXPECT_EQ(shortMessage.FromUser, QString());
    EXPECT_EQ(shortMessage.MessageText, QStringLiteral("hello"));

    // Account ids are signed, so a leading minus is accepted.
    EXPECT_EQ(ParseAccountRequest(QStringLiteral("2;-3")).AccountID, -3);
}

// Each row breaks one rule and expects the reason for that rule, so a text refused for some other
// cause also fails the test.
TEST(Commandinfo, MalformedMessagesAreRejectedWithTheirReason)
{
    using Parse = std::function<void(const QString &)>;
    // The decoders take bytes as they come off the wire, so the text is turned into GBK first.
    const Parse server = [](const QString &t) { decodeServerRequest(platform::toGbk(t)); };
    const Parse reg = [](const QString &t) { decodeRegisterMessage(platform::toGbk(t)); };
    // Takes the text itself, since the rows using it must fail during encoding, before there are
    // any bytes to decode.
    const Parse sendable = [](const QString &t) { encodeMessage(t); };

    const QString longName = repeated(QStringLiteral("x"), wirelimits::NameBytes + 1);
    // Each of these characters takes two bytes in GBK, so this name passes the byte limit with
    // only about half as many characters. A check that counted characters would accept it.
    const QString longChineseName = repeated(QStringLiteral("张"), wirelimits::NameBytes / 2 + 1);

    // Some numbers are chosen to catch wrapping: 4294967301 is 2^32 + 5 and would become code 5 if
    // cut to 32 bits, and 2147483648 is one above the largest signed 32-bit value. "1;7" has no
    // ";" after the 7, so the id counts as missing. In "2;7;8" the id is the last field and takes
    // "7;8", which is no integer.
    const struct
    {
        const char *what;
        Parse parse;
        QString text;
        Reason reason;
    } cases[] = {
        { "letters as code", server, QStringLiteral("x;"), Reason::BadCode },
        { "blank before code", server, QStringLiteral(" 5;;"), Reason::BadCode },
        { "blank after code", server, QStringLiteral("5 ;;"), Reason::BadCode },
        { "hex code", server, QStringLiteral("$5;;"), Reason::BadCode },
        { "0x code", server, QStringLiteral("0x5;;"), Reason::BadCode },
        { "plus sign", server, QStringLiteral("+5;;"), Reason::BadCode },
        { "sign alone", server, QStringLiteral("-;"), Reason::BadCode },
        { "code beyond 32 bits", server, QStringLiteral("4294967301;;"), Reason::BadCode },
        { "full-width digit", server, QStringLiteral("５;;"), Reason::BadCode },
        { "register: no code", reg, QStringLiteral(";T;F"), Reason::BadCode },
        { "register: no separator", reg, QStringLiteral("0"), Reason::BadCode },
        { "account id letters", server, QStringLiteral("1;abc;t;u;cu;cn;"), Reason::BadInteger },
        { "account id missing", server, QStringLiteral("1;7"), Reason::BadInteger },
        { "account id beyond 32 bits", server, QStringLiteral("1;2147483648;t;u;cu;cn;"),
            Reason::BadInteger },
        { "request without id", server, QStringLiteral("2;"), Reason::BadInteger },
        { "request with more fields", server, QStringLiteral("2;7;8"), Reason::BadInteger },
        { "cashier name too long", server, QStringLiteral("1;7;t;%1;cu;cn;").arg(longName),
            Reason::FieldTooLong },
        { "Chinese name too long in bytes", server, QStringLiteral("1;7;t;u;%1;cn;").arg(longChineseName),
            Reason::FieldTooLong },
        { "computer name too long", server, QStringLiteral("1;7;t;u;cu;%1;").arg(longName),
            Reason::FieldTooLong },
        { "login time too long", server,
            QStringLiteral("1;7;%1;u;cu;cn;").arg(repeated(QStringLiteral("9"), 21)), Reason::FieldTooLong },
        { "address too long", server,
            QStringLiteral("4;%1;pc;u;hi").arg(repeated(QStringLiteral("1"), wirelimits::AddressBytes + 1)),
            Reason::FieldTooLong },
        { "message text too long", server,
            QStringLiteral("4;ToAll;pc;u;%1")
                .arg(repeated(QStringLiteral("信"), wirelimits::MessageTextBytes / 2 + 1)),
            Reason::FieldTooLong },
        { "main directory too long", reg,
            QStringLiteral("0;T;F;F;t;%1;u;p;")
                .arg(repeated(QStringLiteral("d"), wirelimits::MainDirBytes + 1)),
            Reason::FieldTooLong },
        { "password too long", reg,
            QStringLiteral("0;T;F;F;t;/srv/;u;%1;")
                .arg(repeated(QStringLiteral("p"), wirelimits::SqlLoginBytes + 1)),
            Reason::FieldTooLong },
        { "NUL inside a text to send", sendable,
            QStringLiteral("4;ToAll;pc;u;a") + QChar(0) + QStringLiteral("b"), Reason::NulInText },
        { "a character GBK cannot hold in a text to send", sendable,
            QStringLiteral("4;ToAll;pc;u;a\U0001F34Eb"), Reason::NotGbk },
    };
    for (const auto &c : cases) {
        try {
            c.parse(c.text);
            // Reached only when the parser did not throw. An exception of another type is not
            // caught below and fails the test through the framework.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const EWireError &e) {
            EXPECT_EQ(e.reason(), c.reason) << c.what << ": " << e.what();
            EXPECT_FALSE(e.message().isEmpty()) << c.what;
        }
    }
}

// Together with the rows that are too long by a little, this pins the limits as inclusive.
TEST(Commandinfo, FieldsAtTheirLimitAreAccepted)
{
    const QString name = repeated(QStringLiteral("张"), wirelimits::NameBytes / 2);
    // arg() replaces every %1, so all three names are at their limit in the same message.
    const TLoginInfo login = ParseLoginInfo(QStringLiteral("1;7;2008-03-05 14:07:09;%1;%1;%1;").arg(name));
    EXPECT_EQ(login.AccountUser, name);
    EXPECT_EQ(login.ComputerNoName, name);

    const QString text = repeated(QStringLiteral("x"), wirelimits::MessageTextBytes);
    EXPECT_EQ(ParseMessagesStr(QStringLiteral("4;ToAll;pc;u;") + text).MessageText, text);
}

TEST(Commandinfo, ALoginFromALongHostNameStillReachesTheServer)
{
    // Names are cut to the server's columns when sent, between characters,
    // so our own server never refuses our own register's login.
    const struct
    {
        // The name as the register has it, and below it what must arrive. 25 Chinese characters
        // are 50 bytes and are cut to 20, which is 40 bytes. With a leading "a", 20 of them would
        // need 41 bytes, so 19 remain and 39 bytes are sent rather than half a character.
        QString name;
        QString sent;
    } cases[] = {
        { repeated(QStringLiteral("h"), 63), repeated(QStringLiteral("h"), 40) },
        { repeated(QStringLiteral("张"), 25), repeated(QStringLiteral("张"), 20) },
        { QStringLiteral("a") + repeated(QStringLiteral("张"), 20),
            QStringLiteral("a") + repeated(QStringLiteral("张"), 19) },
        { QStringLiteral("POS01"), QStringLiteral("POS01") },
    };
    for (const auto &c : cases) {
        TLoginInfo login;
        login.AccountID = 3;
        login.LoginTime = QStringLiteral("2008-03-05 14:07:09");
        login.AccountUser = c.name;
        login.ComputerNoUser = c.name;
        login.ComputerNoName = c.name;
        // encodeMessage ends the bytes with a NUL, while the decoder expects a frame without it,
        // as FrameBuffer delivers it; chopped(1) takes it off.
        const ServerRequest received = decodeServerRequest(encodeMessage(loginInfoText(login)).chopped(1));
        // A reference into received, which has to stay alive while got is used. std::get throws if
        // the payload is not a login.
        const TLoginInfo &got = std::get<TLoginInfo>(received.payload);
        EXPECT_EQ(got.AccountUser, c.sent);
        EXPECT_EQ(got.ComputerNoUser, c.sent);
        EXPECT_EQ(got.ComputerNoName, c.sent);
    }
}

// What GBK cannot hold never goes out as '?' (another name in the login log, another
// message): the text is refused by its first such character, whole, even where a
// name is cut to its column right after it.
TEST(Commandinfo, ATextGbkCannotHoldIsRefusedByItsCharacter)
{
    TLoginInfo login;
    login.AccountID = 3;
    login.LoginTime = QStringLiteral("2008-03-05 14:07:09");
    // The 39 letters leave one byte of the 40, so the character falls right on the cut. It must
    // still be reported, and as the single code point U+20000 rather than as two surrogates.
    login.AccountUser = repeated(QStringLiteral("h"), 39) + QStringLiteral("\U00020000c"); // cut after the pair
    login.ComputerNoUser = QStringLiteral("pos");
    login.ComputerNoName = QStringLiteral("POS01");
    const struct
    {
        QString text;
        // The part of the error message that names the character. For the lone surrogate in the
        // last row only its number is compared, as it forms no character to show.
        const char *named;
    } cases[] = {
        { loginInfoText(login), "“\U00020000”(U+20000)" },
        { messagesStrText({ wirecode::Message, QStringLiteral("ToAll"), QStringLiteral("pc"), QStringLiteral("u"),
              QStringLiteral("Coca-Cola® 特价") }),
            "“®”(U+00AE)" },
        { QStringLiteral("4;ToAll;pc;u;a") + QChar(0xDC00), "(U+DC00)" },
    };
    for (const auto &c : cases) {
        try {
            encodeMessage(c.text);
            ADD_FAILURE() << "sent: " << qPrintable(c.text);
        } catch (const EWireError &e) {
            EXPECT_EQ(e.reason(), EWireError::Reason::NotGbk) << qPrintable(c.text);
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << qPrintable(e.message());
        }
    }
}

TEST(Commandinfo, ServerTimeIsReadByPositionWithHalfASecond)
{
    // Only the first 19 characters count, so trailing text does no harm, but a shorter text gives
    // nullopt. So do digits that form no real moment, such as 30 February or hour 24.
    const struct
    {
        QString text;
        std::optional<QDateTime> moment;
    } cases[] = {
        { QStringLiteral("2008-03-05 14:07:09"), QDateTime(QDate(2008, 3, 5), QTime(14, 7, 9, 500)) },
        { QStringLiteral("2008-03-05 14:07:09 trailing"),
            QDateTime(QDate(2008, 3, 5), QTime(14, 7, 9, 500)) },
        { QStringLiteral("2008-02-30 14:07:09"), std::nullopt },
        { QStringLiteral("2008-03-05 24:00:00"), std::nullopt },
        { QStringLiteral("2008-03-05 14:07"), std::nullopt },
        { QStringLiteral("2008-03-05 14:07:x9"), std::nullopt },
        { QString(), std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseServerTime(c.text), c.moment) << c.text.toStdString();

    // What the server writes, the register reads back to the second.
    const QDateTime now(QDate(2024, 12, 31), QTime(23, 59, 58, 123));
    // The written text drops the 123 milliseconds and reading puts 500 in their place, so the
    // result is compared with 23:59:58.500 and not with now itself.
    EXPECT_EQ(parseServerTime(wireTimeText(now)), QDateTime(now.date(), QTime(23, 59, 58, 500)));
}
