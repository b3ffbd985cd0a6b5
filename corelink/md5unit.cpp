/*
 * Computes MD5 digests of text, of files and of data fed in pieces, and prints or compares them.
 * Text passes through PasswordBytes first, while files and pieces are hashed byte for byte as they
 * come. The results all leave through toDigest as sixteen raw bytes, which MD5Print turns into
 * hexadecimal.
 */
#include "corelink/md5unit.h"

#include "platform/text/gbk.h"

#include <QFile>

namespace corelink {

EDigestError::~EDigestError() = default;

namespace {

// Copies sixteen bytes without checking the source, so bytes must hold at least that many; an MD5
// result is exactly that long.
MD5Digest toDigest(const QByteArray &bytes)
{
    MD5Digest digest {};
    std::copy_n(reinterpret_cast<const quint8 *>(bytes.constData()), digest.size(), digest.begin());
    return digest;
}

} // namespace

void MD5Init(MD5Context &context)
{
    context.hash.reset();
}

void MD5Update(MD5Context &context, const char *data, qsizetype length)
{
    context.hash.addData(QByteArrayView(data, length));
}

void MD5Final(MD5Digest &digest, MD5Context &context)
{
    digest = toDigest(context.hash.result());
    // Leaves the context ready for another message, even if the caller does not run MD5Init again.
    context.hash.reset();
}

QByteArray PasswordBytes(const QString &text)
{
    // Every text GBK cannot hold would digest as its "?"s, and open what "?" opens.
    platform::GbkBytes gbk = platform::toGbkOrRefuse(text);
    if (!gbk.ok())
        throw EDigestError(gbk.refusal(QStringLiteral("密码")));
    // A member is not moved implicitly on return, so the explicit move spares a copy.
    return std::move(gbk.bytes);
}

MD5Digest MD5String(const QString &text)
{
    return toDigest(QCryptographicHash::hash(PasswordBytes(text), QCryptographicHash::Md5));
}

MD5Digest MD5File(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDigestError(QStringLiteral("无法读取文件:") + fileName);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The error check catches a read that breaks off midway, so the digest of a partly read file
    // is not returned.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        throw EDigestError(QStringLiteral("无法读取文件:") + fileName);
    return toDigest(hash.result());
}

QString MD5Print(const MD5Digest &digest)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest.data()), digest.size()).toHex());
}

bool MD5Match(const MD5Digest &a, const MD5Digest &b)
{
    return a == b;
}

QString RivestStr(const QString &text)
{
    return MD5Print(MD5String(text));
}

QString RivestFile(const QString &fileName)
{
    return MD5Print(MD5File(fileName));
}

} // namespace corelink
