/*
 * Turns text into a prefixed Base64 string and back, using a random key kept in a file under the
 * settings root. Two subkeys are derived from that key, one to encrypt and one to authenticate.
 * Reading checks the tag before decrypting and gives nullopt on failure, while protecting lets key
 * errors through as exceptions.
 */
#include "platform/settings/dataprotection.h"

#include "platform/exception.h"
#include "platform/settings/paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString kPrefix = QStringLiteral("DP1:");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 16;
constexpr int kTagBytes = 32;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

QByteArray readKeyFile(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asks for one byte too many, so an overlong file comes back as 33 bytes and fails the size
    // check instead of passing as a key.
    return file.read(kKeyBytes + 1);
}

// The user's key, made on first use. Two processes making it at once agree:
// only the first link into place wins, the other reads that one.
QByteArray userKey()
{
    const QString root = settingsRoot();
    QDir().mkpath(root);
    const QByteArray path = QFile::encodeName(QDir(root).filePath(QStringLiteral("protect.key")));
    QByteArray key = readKeyFile(path);
    if (key.size() == kKeyBytes)
        return key;
    // A key of the wrong length is never replaced: a new one would make every text protected with
    // the old one unreadable.
    if (!key.isEmpty())
        throw Exception(QStringLiteral("The data protection key '%1' is damaged").arg(QFile::decodeName(path)));
    QByteArray tmpl = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        throw Exception(QStringLiteral("Cannot make the data protection key: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    const QByteArray fresh = randomBytes(kKeyBytes);
    // The key is complete and synced before it gets its final name, so another process cannot read
    // half of it there.
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, fresh.constData(), kKeyBytes) == kKeyBytes
        && ::fsync(fd) == 0;
    ::close(fd);
    // link() fails when the name exists, where rename() would replace a key already in use.
    const bool linked = written && ::link(tmpl.constData(), path.constData()) == 0;
    ::unlink(tmpl.constData());
    if (!linked && !written)
        throw Exception(QStringLiteral("Cannot make the data protection key"));
    // Read back even after a failed link, because the key in place may be another process's and
    // both must use the same one.
    key = readKeyFile(path);
    if (key.size() != kKeyBytes)
        throw Exception(QStringLiteral("Cannot read the data protection key"));
    return key;
}

QByteArray subKey(const QByteArray &key, const char *purpose)
{
    return QMessageAuthenticationCode::hash(QByteArray(purpose), key, QCryptographicHash::Sha256);
}

// HMAC-SHA256 in counter mode as the key stream.
QByteArray applyStream(const QByteArray &key, const QByteArray &nonce, const QByteArray &data)
{
    QByteArray out(data);
    QByteArray block;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (i % 32 == 0) {
            const quint32 counter = static_cast<quint32>(i / 32);
            QByteArray input = nonce;
            input.append(reinterpret_cast<const char *>(&counter), sizeof counter);
            block = QMessageAuthenticationCode::hash(input, key, QCryptographicHash::Sha256);
        }
        // XOR undoes itself, so the same call encrypts and decrypts. Byte 40 takes byte 8 of block
        // 1.
        out[i] = static_cast<char>(out.at(i) ^ block.at(i % 32));
    }
    return out;
}

} // namespace

bool isProtectedText(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

QString protectText(const QString &text)
{
    const QByteArray key = userKey();
    const QByteArray nonce = randomBytes(kNonceBytes);
    const QByteArray cipher = applyStream(subKey(key, "enc"), nonce, text.toUtf8());
    const QByteArray tag = QMessageAuthenticationCode::hash(nonce + cipher, subKey(key, "mac"), QCryptographicHash::Sha256);
    // Layout is nonce, cipher, tag. A text of 5 UTF-8 bytes gives 16 + 5 + 32 = 53 bytes, 72
    // Base64 characters, 76 with the prefix.
    return kPrefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

std::optional<QString> unprotectText(const QString &stored)
{
    // Text without the prefix counts as stored in the clear and is returned unchanged.
    if (!isProtectedText(stored))
        return stored;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // An empty text still yields 48 bytes, so anything shorter is cut off; this also keeps the
    // cipher length below from going negative.
    if (raw.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    QByteArray key;
    try {
        // If the key file is gone, this makes a new key, and the tag check then fails.
        key = userKey();
    } catch (const Exception &) {
        return std::nullopt;
    }
    const QByteArray nonce = raw.left(kNonceBytes);
    const QByteArray cipher = raw.mid(kNonceBytes, raw.size() - kNonceBytes - kTagBytes);
    const QByteArray tag = raw.right(kTagBytes);
    const QByteArray expected
        = QMessageAuthenticationCode::hash(nonce + cipher, subKey(key, "mac"), QCryptographicHash::Sha256);
    // Gathers the differences of all bytes before deciding, so the time taken does not show where
    // the first mismatch lies.
    unsigned char diff = 0;
    for (int i = 0; i < kTagBytes; ++i)
        diff |= static_cast<unsigned char>(tag.at(i) ^ expected.at(i));
    if (diff != 0)
        return std::nullopt;
    return QString::fromUtf8(applyStream(subKey(key, "enc"), nonce, cipher));
}

} // namespace platform
