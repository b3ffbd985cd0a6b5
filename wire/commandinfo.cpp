#include "wire/commandinfo.h"

#include "platform/text/conversion.h"
#include "platform/text/gbk.h"
#include "wire/wireerror.h"
#include "wire/wirelimits.h"

namespace wire {

namespace {

const QLatin1Char kSeparator(';');

// The old parsers' cut: a field is the text before the next ";"; when there is
// none the field is empty and the text stays for the last field.
class FieldCutter
{
public:
    explicit FieldCutter(const QString &text)
        : m_rest(text)
    {
    }

    QString next()
    {
        const qsizetype at = m_rest.indexOf(kSeparator);
        if (at < 0)
            return QString();
        QString field = m_rest.left(at);
        m_rest.remove(0, at + 1);
        return field;
    }

    const QString &rest() const { return m_rest; }

private:
    QString m_rest;
};

QString limited(const QString &field, const char *name, qsizetype maxBytes)
{
    if (field.size() * 2 <= maxBytes)
        return field;
    const qsizetype bytes = platform::toGbk(field).size();
    if (bytes > maxBytes) {
        throw EWireError(EWireError::Reason::FieldTooLong,
            QStringLiteral("The field %1 holds %2 bytes; at most %3 are accepted.")
                .arg(QLatin1String(name))
                .arg(bytes)
                .arg(maxBytes));
    }
    return field;
}

// Plain decimal only: the peers write integers with IntToStr, so blanks, hex
// forms and signs other than "-" are signs of a damaged or forged message.
int decimal(const QString &field, const char *name, EWireError::Reason reason)
{
    bool shapeOk = !field.isEmpty() && field.size() <= 12;
    for (qsizetype i = 0; shapeOk && i < field.size(); ++i) {
        const char16_t c = field.at(i).unicode();
        shapeOk = (c >= u'0' && c <= u'9') || (i == 0 && c == u'-' && field.size() > 1);
    }
    int value = 0;
    if (!shapeOk || !platform::TryStrToInt(field, value)) {
        throw EWireError(reason,
            QStringLiteral("The field %1 is not a decimal integer: '%2'.")
                .arg(QLatin1String(name), field.left(32)));
    }
    return value;
}

int commandCode(FieldCutter &cut)
{
    return decimal(cut.next(), "CommandCode", EWireError::Reason::BadCode);
}

QString joined(std::initializer_list<QString> fields)
{
    QString text;
    bool first = true;
    for (const QString &f : fields) {
        if (!first)
            text += kSeparator;
        text += f;
        first = false;
    }
    return text;
}

} // namespace

TServerIniInfo ParseServerIniInfo(const QString &text)
{
    using namespace wirelimits;
    FieldCutter cut(text);
    TServerIniInfo info;
    info.CommandCode = commandCode(cut);
    info.Reserved1 = limited(cut.next(), "Reserved1", ReservedBytes);
    info.Reserved2 = limited(cut.next(), "Reserved2", ReservedBytes);
    info.Reserved3 = limited(cut.next(), "Reserved3", ReservedBytes);
    info.ServerTime = limited(cut.next(), "ServerTime", ServerTimeBytes);
    info.MainDir = limited(cut.next(), "MainDir", MainDirBytes);
    info.SQLLogin = limited(cut.next(), "SQLLogin", SqlLoginBytes);
    info.SQLPassword = limited(cut.next(), "SQLPassword", SqlLoginBytes);
    info.Reserved4 = limited(cut.rest(), "Reserved4", RestBytes);
    return info;
}

TMessagesStr ParseMessagesStr(const QString &text)
{
    using namespace wirelimits;
    FieldCutter cut(text);
    TMessagesStr message;
    message.CommandCode = commandCode(cut);
    message.ToAddress = limited(cut.next(), "ToAddress", AddressBytes);
    message.FromComputer = limited(cut.next(), "FromComputer", PeerNameBytes);
    message.FromUser = limited(cut.next(), "FromUser", PeerNameBytes);
    message.MessageText = limited(cut.rest(), "MessageText", MessageTextBytes);
    return message;
}

TLoginInfo ParseLoginInfo(const QString &text)
{
    using namespace wirelimits;
    FieldCutter cut(text);
    TLoginInfo info;
    info.CommandCode = commandCode(cut);
    info.AccountID = decimal(cut.next(), "AccountID", EWireError::Reason::BadInteger);
    info.LoginTime = limited(cut.next(), "LoginTime", LoginTimeBytes);
    info.AccountUser = limited(cut.next(), "AccountUser", NameBytes);
    info.ComputerNoUser = limited(cut.next(), "ComputerNoUser", NameBytes);
    info.ComputerNoName = limited(cut.next(), "ComputerNoName", NameBytes);
    // Ignored by the server; the frame limit already bounds it.
    info.RestText = cut.rest();
    return info;
}

TAccountRequest ParseAccountRequest(const QString &text)
{
    FieldCutter cut(text);
    TAccountRequest request;
    request.CommandCode = commandCode(cut);
    // Everything after the first ";", even when it is the whole text of a bare "2".
    request.AccountID = decimal(cut.rest(), "AccountID", EWireError::Reason::BadInteger);
    return request;
}

int parseCommandCode(const QString &field)
{
    return decimal(field, "CommandCode", EWireError::Reason::BadCode);
}

QString helloText()
{
    return QStringLiteral("0;");
}

QString keepAliveText()
{
    return QStringLiteral("5;;");
}

QString connectionCheckText()
{
    return QStringLiteral("6;");
}

QString serverIniInfoText(const TServerIniInfo &info)
{
    return joined({ QString::number(info.CommandCode), info.Reserved1, info.Reserved2, info.Reserved3,
        info.ServerTime, info.MainDir, info.SQLLogin, info.SQLPassword, info.Reserved4 });
}

QString loginInfoText(const TLoginInfo &info)
{
    // Names longer than the server's columns are cut here, so a long host name
    // still gets its login row instead of a refused message.
    using wirelimits::NameBytes;
    return joined({ QString::number(info.CommandCode), QString::number(info.AccountID), info.LoginTime,
        fitGbk(info.AccountUser, NameBytes), fitGbk(info.ComputerNoUser, NameBytes),
        fitGbk(info.ComputerNoName, NameBytes), info.RestText });
}

QString messagesStrText(const TMessagesStr &message)
{
    return joined({ QString::number(message.CommandCode), message.ToAddress, message.FromComputer,
        message.FromUser, message.MessageText });
}

QString accountRequestText(int accountId)
{
    return joined({ QString::number(wirecode::AccountRequest), QString::number(accountId) });
}

QString accountUsersText(const QList<AccountUserEntry> &users)
{
    const QLatin1String crlf("\r\n");
    QString addresses;
    QString names;
    for (const AccountUserEntry &u : users) {
        addresses += u.address + crlf;
        names += u.computerName + QLatin1Char(':') + u.accountUser + crlf;
    }
    return joined({ QString::number(wirecode::AccountUsers), QString::number(users.size()),
        addresses + QLatin1Char('|') + names });
}

QString accountUsersFailureText(const QString &why)
{
    // Whatever the database said must reach a GBK peer whole, as one field of one line.
    QString printable;
    for (const QChar c : why.left(200))
        printable += c.unicode() >= 0x20 && c.unicode() < 0x7f ? c : QLatin1Char(' ');
    return joined({ QString::number(wirecode::AccountUsers), QStringLiteral("-1"), printable.simplified() });
}

TServerIniInfo makeServerIniInfo(
    const QDateTime &now, const QString &mainDir, const QString &sqlLogin, const QString &sqlPassword)
{
    TServerIniInfo info;
    info.Reserved1 = QStringLiteral("T");
    info.Reserved2 = QStringLiteral("F");
    info.Reserved3 = QStringLiteral("F");
    info.ServerTime = wireTimeText(now);
    info.MainDir = mainDir;
    info.SQLLogin = sqlLogin;
    info.SQLPassword = sqlPassword;
    return info;
}

QString wireTimeText(const QDateTime &time)
{
    // Fixed picture, never the locale's separators: the peer reads it by position.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> parseServerTime(const QString &text)
{
    auto number = [&text](qsizetype from, qsizetype count) -> int {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = i < text.size() ? text.at(i).unicode() : u'x';
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    if (!date.isValid() || !QTime::isValid(hour, minute, second, 500))
        return std::nullopt;
    const QDateTime moment(date, QTime(hour, minute, second, 500));
    // A local time skipped by a daylight-saving change does not exist.
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

QString fitGbk(const QString &text, qsizetype maxBytes)
{
    if (text.size() * 2 <= maxBytes || platform::gbkSize(text) <= maxBytes)
        return text;
    // Character by character, a surrogate pair whole: one without a GBK form counts
    // as one byte here, and encodeMessage refuses it whole, never half of it.
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        bytes += platform::gbkSize(QStringView(text).mid(i, step));
        if (bytes > maxBytes)
            break;
        i += step;
    }
    return text.left(i);
}

} // namespace wire
