#pragma once

#include "corelink/corelink_export.h"
#include "platform/exception.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <array>

// Password digests: MD5 of the GBK bytes (as the old programs stored them),
// written as 32 lower-case hexadecimal characters.

namespace corelink {

// A file whose contents cannot be read; never digested as if it were empty.
class CORELINK_EXPORT EDigestError : public platform::Exception
{
public:
    using Exception::Exception;
    ~EDigestError() override;
};

CORELINK_EXPORT QString RivestStr(const QString &text);
// Raises EDigestError when the file cannot be opened or read; an empty file
// gives the digest of no bytes.
CORELINK_EXPORT QString RivestFile(const QString &fileName);

// The building blocks under their usual names.
using MD5Digest = std::array<quint8, 16>;

struct MD5Context
{
    QCryptographicHash hash { QCryptographicHash::Md5 };
};

CORELINK_EXPORT void MD5Init(MD5Context &context);
CORELINK_EXPORT void MD5Update(MD5Context &context, const char *data, qsizetype length);
CORELINK_EXPORT void MD5Final(MD5Digest &digest, MD5Context &context);
// The GBK bytes a password is digested of, wherever that is done (here, or by the
// database); raises EDigestError naming the first character GBK cannot hold.
CORELINK_EXPORT QByteArray PasswordBytes(const QString &text);
// Of PasswordBytes(text).
CORELINK_EXPORT MD5Digest MD5String(const QString &text);
CORELINK_EXPORT MD5Digest MD5File(const QString &fileName); // raises EDigestError
CORELINK_EXPORT QString MD5Print(const MD5Digest &digest);
CORELINK_EXPORT bool MD5Match(const MD5Digest &a, const MD5Digest &b);

} // namespace corelink
