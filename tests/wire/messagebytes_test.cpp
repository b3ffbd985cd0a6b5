// Every message kind, byte for byte as the other program of the old system
// writes and reads it, and read back by our own receiving side.
#include "wire/commandinfo.h"
#include "wire/wirecodec.h"
#include "wire/wireerror.h"
#include "tests/wire/wirebytes.h"

#include <gtest/gtest.h>

using namespace wire;

namespace {

// Month, day, hour, minute and second include values below ten, so the expected text 2008-03-05
// 14:07:09 also checks the zero padding.
const QDateTime kMarch5(QDate(2008, 3, 5), QTime(14, 7, 9));

TLoginInfo cashierLogin()
{
    // Used in both directions: written out in the first test and compared with the decoded record
    // in the second, so a field changed here must change in both byte literals.
    TLoginInfo login;
    login.AccountID = 7;
    login.LoginTime = wireTimeText(kMarch5);
    login.AccountUser = QStringLiteral("张三");
    login.ComputerNoUser = QStringLiteral("cashier");
    login.ComputerNoName = QStringLiteral("POS01");
    return login;
}

TMessagesStr serverBroadcast()
{
    // The text is the last field and has no ";" after it in the expected bytes. Its four
    // characters take eight bytes in GBK, two for each.
    TMessagesStr message;
    message.ToAddress = QStringLiteral("ToAll");
    message.FromComputer = QStringLiteral("SERVER01");
    message.FromUser = QStringLiteral("Server");
    message.MessageText = QStringLiteral("今天盘点");
    return message;
}

TServerIniInfo serverReply()
{
    // Only the time, folder, user and password are given here. The three flags expected on the
    // wire as T;F;F are filled in by makeServerIniInfo itself.
    return makeServerIniInfo(
        kMarch5, QStringLiteral("D:\\TSServer\\"), QStringLiteral("posuser"), QStringLiteral("s3cret"));
}

struct BytesCase
{
    const char *kind;
    QString text;
    QByteArray bytes;
};

QByteArray hex(const QByteArray &b)
{
    // Spaced hex keeps a mismatch readable, since the raw messages hold NULs and GBK bytes.
    return b.toHex(' ');
}

} // namespace

TEST(MessageBytes, EachKindIsWrittenExactlyAsThePeerExpects)
{
    // The \0 written in each literal is the message's closing NUL and is compared too; wireBytes
    // drops only the terminator the compiler adds. In the user list the count comes first, then
    // the addresses, each ended by CRLF, then "|" and the computer:user lines. With no users the
    // "|" is still written.
    const BytesCase cases[] = {
        { "hello", helloText(), wireBytes("0;\0") },
        { "keep-alive", keepAliveText(), wireBytes("5;;\0") },
        { "connection check", connectionCheckText(), wireBytes("6;\0") },
        { "information reply", serverIniInfoText(serverReply()),
            wireBytes("0;T;F;F;2008-03-05 14:07:09;D:\\TSServer\\;posuser;s3cret;\0") },
        { "login", loginInfoText(cashierLogin()),
            wireBytes("1;7;2008-03-05 14:07:09;\xd5\xc5\xc8\xfd;cashier;POS01;\0") },
        { "message", messagesStrText(serverBroadcast()),
            wireBytes("4;ToAll;SERVER01;Server;\xbd\xf1\xcc\xec\xc5\xcc\xb5\xe3\0") },
        { "account request", accountRequestText(7), wireBytes("2;7\0") },
        { "account users",
            accountUsersText(
                { { QStringLiteral("10.0.0.5"), QStringLiteral("POS01"), QStringLiteral("张三") },
                    { QStringLiteral("10.0.0.6"), QStringLiteral("POS02"), QStringLiteral("anna") } }),
            wireBytes("3;2;10.0.0.5\r\n10.0.0.6\r\n|POS01:\xd5\xc5\xc8\xfd\r\nPOS02:anna\r\n\0") },
        { "account users, none", accountUsersText({}), wireBytes("3;0;|\0") },
    };
    for (const BytesCase &c : cases)
        EXPECT_EQ(hex(encodeMessage(c.text)), hex(c.bytes)) << c.kind;
}

TEST(MessageBytes, TheServerReadsWhatRegistersSend)
{
    // Frames given to the decoders have no closing NUL, unlike the written messages above.
    const ServerRequest login
        = decodeServerRequest(wireBytes("1;7;2008-03-05 14:07:09;\xd5\xc5\xc8\xfd;cashier;POS01;"));
    EXPECT_EQ(login.code, wirecode::Login);
    // std::get throws when the payload holds another type, so a wrongly chosen record fails the
    // test as well.
    EXPECT_EQ(std::get<TLoginInfo>(login.payload), cashierLogin());

    const ServerRequest message
        = decodeServerRequest(wireBytes("4;ToAll;SERVER01;Server;\xbd\xf1\xcc\xec\xc5\xcc\xb5\xe3"));
    EXPECT_EQ(std::get<TMessagesStr>(message.payload), serverBroadcast());

    const ServerRequest request = decodeServerRequest(wireBytes("2;7"));
    EXPECT_EQ(std::get<TAccountRequest>(request.payload).AccountID, 7);

    // Codes whose message carries nothing the server reads.
    const struct
    {
        QByteArray frame;
        // An unknown number such as 77 is handed on as it is, while a frame with no number before
        // its first ";" gives -1. Neither is refused with an exception.
        int code;
    } bare[] = {
        { wireBytes("0;"), wirecode::ServerInfo },
        { wireBytes("0;anything;here"), wirecode::ServerInfo },
        { wireBytes("5;;"), wirecode::KeepAlive },
        { wireBytes("6;"), wirecode::ConnectionCheck },
        { wireBytes("3;"), wirecode::AccountUsers },
        { wireBytes("77;x"), 77 },
        { wireBytes("hello"), -1 },
        { wireBytes(";5"), -1 },
    };
    for (const auto &b : bare) {
        const ServerRequest r = decodeServerRequest(b.frame);
        EXPECT_EQ(r.code, b.code) << b.frame.constData();
        EXPECT_TRUE(std::holds_alternative<std::monostate>(r.payload)) << b.frame.constData();
    }
}

// Bytes that are no GBK text are refused whole, on both sides, never taken in with U+FFFD.
TEST(MessageBytes, BytesThatDecodeToNoCharacterAreRefused)
{
    // A GBK lead byte needs a trail byte from 0x40 to 0xFE other than 0x7F. The ";" (0x3B) after
    // \xc8 is too low, \xbd\x7f hits the excluded value, and \xff cannot lead a character.
    const QByteArray frames[] = {
        wireBytes("1;7;2008-03-05 14:07:09;\xd5\xc5\xc8;cashier;POS01;"), // half of 三 before the ";"
        wireBytes("1;7;2008-03-05 14:07:09;cashier;cashier;POS01\xd5"), // half at the end
        wireBytes("4;ToAll;SERVER01;Server;\xff"),
        wireBytes("4;ToAll;SERVER01;Server;\xbd\x7f"),
    };
    for (const QByteArray &frame : frames) {
        // Both decoders get the same frames, so the register must report NotDecodable even for a
        // login, which is a message registers send.
        for (const bool server : { true, false }) {
            try {
                if (server)
                    decodeServerRequest(frame);
                else
                    decodeRegisterMessage(frame);
                // Reached only when the decoder returned normally; an exception of another type is
                // not caught here and fails the test.
                ADD_FAILURE() << "taken: " << frame.toHex().constData();
            } catch (const EWireError &e) {
                EXPECT_EQ(e.reason(), EWireError::Reason::NotDecodable) << frame.toHex().constData();
            }
        }
    }
}

TEST(MessageBytes, TheRegisterReadsWhatTheServerSends)
{
    // The doubled backslashes are C++ escapes, so the folder on the wire ends in one backslash
    // followed by ";". That backslash must not hide the separator: the user name has to come out
    // as its own field.
    const RegisterMessage reply
        = decodeRegisterMessage(wireBytes("0;T;F;F;2008-03-05 14:07:09;D:\\TSServer\\;posuser;s3cret;"));
    EXPECT_EQ(reply.code, wirecode::ServerInfo);
    EXPECT_EQ(std::get<TServerIniInfo>(reply.payload), serverReply());

    const RegisterMessage message
        = decodeRegisterMessage(wireBytes("4;ToAll;SERVER01;Server;\xbd\xf1\xcc\xec\xc5\xcc\xb5\xe3"));
    EXPECT_EQ(std::get<TMessagesStr>(message.payload), serverBroadcast());

    // The register learns only that a user list came: the count and the "|" do not reach the
    // payload.
    const RegisterMessage users = decodeRegisterMessage(wireBytes("3;0;|"));
    EXPECT_EQ(users.code, wirecode::AccountUsers);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(users.payload));
}
