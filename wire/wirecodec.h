#pragma once

#include "wire/commandinfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <variant>

namespace wire {

// A message's bytes on the wire: the text in GBK and one NUL. A text holding a
// NUL raises EWireError: the peer would end the message there and take the rest
// as a message of its own.
QByteArray encodeMessage(const QString &text);

// The text of one received frame (the bytes before its NUL). Bytes that decode to no
// GBK character (half of one, say) raise EWireError (NotDecodable).
QString decodeFrame(const QByteArray &frame);

// The code as the server reads it: the text before the first ";"; no ";" or an
// empty code is -1, which the server ignores. Anything but a decimal integer
// raises EWireError (BadCode).
int serverCommandCode(const QString &text);

// The code as the register reads it: the same cut, but an empty code is an error too.
int registerCommandCode(const QString &text);

// One message received by the server, parsed as far as its code asks:
// code 1 -> TLoginInfo, 2 -> TAccountRequest, 4 -> TMessagesStr; codes 0, 5 and
// 6 carry nothing the server reads; -1, 3 and unknown codes are to be ignored.
struct ServerRequest
{
    int code = -1;
    QString text;
    std::variant<std::monostate, TLoginInfo, TAccountRequest, TMessagesStr> payload;
};

// Raises EWireError for a malformed message; the server logs and drops it.
ServerRequest decodeServerRequest(const QByteArray &frame);

// A keep-alive (code 5): it says that the register is there, and nothing more.
bool isKeepAlive(QByteArrayView frame);

// One message received by the register: code 0 -> TServerIniInfo,
// 4 -> TMessagesStr; code 3 and unknown codes are ignored.
struct RegisterMessage
{
    int code = -1;
    QString text;
    std::variant<std::monostate, TServerIniInfo, TMessagesStr> payload;
};

// Raises EWireError for a malformed message; the register drops it.
RegisterMessage decodeRegisterMessage(const QByteArray &frame);

} // namespace wire
