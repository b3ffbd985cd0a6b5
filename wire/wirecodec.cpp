#include "wire/wirecodec.h"

#include "platform/text/gbk.h"
#include "wire/wireerror.h"

#include <utility>

namespace wire {

namespace {

// The parsers convert the code again with the same rule; this cut only picks the parser.
QString codeField(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char(';'));
    return at < 0 ? QString() : text.left(at);
}

} // namespace

QByteArray encodeMessage(const QString &text)
{
    if (text.contains(QChar(0))) {
        throw EWireError(
            EWireError::Reason::NulInText, QStringLiteral("A message to send holds a NUL character."));
    }
    // The peer reads GBK: a '?' in its place would be another text (a name in the login log).
    platform::GbkBytes gbk = platform::toGbkOrRefuse(text);
    if (!gbk.ok())
        throw EWireError(EWireError::Reason::NotGbk, gbk.refusal(QStringLiteral("发送的信息")));
    gbk.bytes.append('\0');
    return std::move(gbk.bytes);
}

QString decodeFrame(const QByteArray &frame)
{
    // A U+FFFD taken in would be stored (a name in the login log) and could never be
    // sent back: every answer naming it would be refused.
    if (!platform::isGbk(frame)) {
        throw EWireError(EWireError::Reason::NotDecodable,
            QStringLiteral("The message holds bytes that are no GBK character."));
    }
    return platform::fromGbk(frame);
}

int serverCommandCode(const QString &text)
{
    const QString code = codeField(text);
    if (code.isEmpty())
        return -1;
    return parseCommandCode(code);
}

int registerCommandCode(const QString &text)
{
    return parseCommandCode(codeField(text));
}

ServerRequest decodeServerRequest(const QByteArray &frame)
{
    ServerRequest request;
    request.text = decodeFrame(frame);
    request.code = serverCommandCode(request.text);
    switch (request.code) {
    case wirecode::Login:
        request.payload = ParseLoginInfo(request.text);
        break;
    case wirecode::AccountRequest:
        request.payload = ParseAccountRequest(request.text);
        break;
    case wirecode::Message:
        request.payload = ParseMessagesStr(request.text);
        break;
    default:
        break;
    }
    return request;
}

RegisterMessage decodeRegisterMessage(const QByteArray &frame)
{
    RegisterMessage message;
    message.text = decodeFrame(frame);
    message.code = registerCommandCode(message.text);
    switch (message.code) {
    case wirecode::ServerInfo:
        message.payload = ParseServerIniInfo(message.text);
        break;
    case wirecode::Message:
        message.payload = ParseMessagesStr(message.text);
        break;
    default:
        break;
    }
    return message;
}

bool isKeepAlive(QByteArrayView frame)
{
    return frame.startsWith("5;");
}

} // namespace wire
