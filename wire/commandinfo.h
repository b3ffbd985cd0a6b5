#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace wire {

// Message codes of the register-server link: the decimal first field of every message.
namespace wirecode {
constexpr int ServerInfo = 0; // register: hello "0;"; server: the information reply
constexpr int Login = 1; // register -> server: a cashier logged in
constexpr int AccountRequest = 2; // -> server: who is logged in to an account book
constexpr int AccountUsers = 3; // server -> : answer to code 2
constexpr int Message = 4; // text message, relayed by the server
constexpr int KeepAlive = 5; // register -> server every 5000 ms
constexpr int ConnectionCheck = 6; // -> server: open the connection-check window
} // namespace wirecode

// The code-0 reply: the server's clock, main directory and the registers' database login.
struct TServerIniInfo
{
    int CommandCode = wirecode::ServerInfo;
    QString Reserved1;
    QString Reserved2;
    QString Reserved3;
    QString ServerTime;
    QString MainDir;
    QString SQLLogin;
    QString SQLPassword;
    QString Reserved4;

    bool operator==(const TServerIniInfo &) const = default;
};

// The code-1 login message. AccountID comes before LoginTime on the wire.
struct TLoginInfo
{
    int CommandCode = wirecode::Login;
    QString LoginTime;
    int AccountID = 0;
    QString AccountUser;
    QString ComputerNoUser;
    QString ComputerNoName;
    QString RestText;

    bool operator==(const TLoginInfo &) const = default;
};

// The code-4 text message, in both directions.
struct TMessagesStr
{
    int CommandCode = wirecode::Message;
    QString ToAddress; // an address, or "ToAll"
    QString FromComputer;
    QString FromUser; // "Server" when the server itself sends
    QString MessageText;

    bool operator==(const TMessagesStr &) const = default;
};

// The code-2 request: the whole rest of the text is the account book id.
struct TAccountRequest
{
    int CommandCode = wirecode::AccountRequest;
    int AccountID = 0;

    bool operator==(const TAccountRequest &) const = default;
};

// One active login as the code-3 answer lists it.
struct AccountUserEntry
{
    QString address;
    QString computerName;
    QString accountUser;
};

// Parsers: fields are cut at ";" from the left, the last field takes the rest of
// the text, ";" included; a missing ";" gives an empty field and leaves the rest
// for the next one. Integer fields are plain decimal. A field longer than its
// limit (wirelimits.h) or an integer field that is no number raises EWireError.
TServerIniInfo ParseServerIniInfo(const QString &text);
TMessagesStr ParseMessagesStr(const QString &text);
TLoginInfo ParseLoginInfo(const QString &text);
TAccountRequest ParseAccountRequest(const QString &text);

// A code field on its own: plain decimal, else EWireError (BadCode).
int parseCommandCode(const QString &field);

// Message texts as the peer expects them, without the NUL (encodeMessage adds it).
QString helloText();
QString keepAliveText();
QString connectionCheckText();
QString serverIniInfoText(const TServerIniInfo &info);
QString loginInfoText(const TLoginInfo &info);
QString messagesStrText(const TMessagesStr &message);
QString accountRequestText(int accountId);
QString accountUsersText(const QList<AccountUserEntry> &users);
// The answer to code 2 when the list could not be read: "3;-1;" and why (printable ASCII only).
QString accountUsersFailureText(const QString &why);

// The reply with its fixed reserved fields.
TServerIniInfo makeServerIniInfo(
    const QDateTime &now, const QString &mainDir, const QString &sqlLogin, const QString &sqlPassword);

// "yyyy-mm-dd hh:mm:ss", the form of ServerTime and LoginTime.
QString wireTimeText(const QDateTime &time);

// ServerTime read by position (year 1-4, month 6-7, day 9-10, hour 12-13,
// minute 15-16, second 18-19) with 500 ms, the moment the register sets its
// clock to. Nothing when the text holds no valid date and time there.
std::optional<QDateTime> parseServerTime(const QString &text);

// The longest start of the text that fits in maxBytes of GBK, cut between characters.
QString fitGbk(const QString &text, qsizetype maxBytes);

} // namespace wire
