/*
 * Packs one file into a header plus a scrambled zlib stream, cuts that into parts when asked, and
 * reverses both. Zip checks source and target, then packTo writes either the target itself or a
 * temporary file that FileSplit spreads over parts. UnZip looks at the first bytes: a part marker
 * leads to FileCombine, which joins the parts in a temporary file and points InFileName at it for
 * unpack, while other files go to unpack directly. Both directions run the body through a fresh
 * Scrambler in stream order, or the bytes do not match. Errors are reported through fail, which
 * returns false for the caller to pass on.
 */
#include "server/components/tszip.h"

#include "platform/text/gbk.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>
#include <zlib.h>

namespace server {

namespace {

const QString kCaption = QStringLiteral("TSZip");
// Its 32 bytes and the length byte before them fill offsets 0 to 32, so the version field starts
// at 33. A signature of another length would no longer fit the fixed offsets below.
const QByteArray kSignature("KV19960617-1998-0908-KVSOFT-QMRX");
// 40 bytes: with the length byte before it, the index at 41 and the last-part flag at 42, it makes
// up the 43 bytes of PartHeaderSize.
const QByteArray kPartMarker("{KV266FBC4C-CDC4-4374-B2CD-99C30CDA1143}");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr int kChunk = 64 * 1024;

// Offsets of the length-prefixed texts in the header and their room.
struct TextField
{
    // Position of the length byte; the text starts one byte later.
    int offset;
    // Most bytes the text may take, its length byte not counted: 33 + 1 + 16 gives 50, where the
    // next field begins.
    int room;
};
constexpr TextField kVersionField{ 33, 16 };
constexpr TextField kCodeField{ 50, 32 };
constexpr TextField kNameField{ 83, 64 };

QString damaged()
{
    return QStringLiteral("不是有效的压缩文件，或文件已经损坏。");
}

// GBK bytes cut to room bytes without splitting a character.
QByteArray cutGbk(const QByteArray &bytes, int room)
{
    int n = 0;
    while (n < bytes.size()) {
        // A lead byte counts as two only when a byte follows it. With room 16, fifteen ASCII
        // letters and one Chinese character stop at 15 bytes, because 15 + 2 exceeds 16.
        const int step = platform::isGbkLeadByte(bytes.at(n)) && n + 1 < bytes.size() ? 2 : 1;
        if (n + step > room)
            break;
        n += step;
    }
    return bytes.left(n);
}

void putText(QByteArray &header, TextField field, const QByteArray &gbk)
{
    const QByteArray bytes = cutGbk(gbk, field.room);
    // The length is that of the cut text, so it stays within room and getText accepts it. The
    // bytes overwrite as many zeros, which keeps the header at its fixed size.
    header[field.offset] = static_cast<char>(bytes.size());
    header.replace(field.offset + 1, bytes.size(), bytes);
}

std::optional<QString> getText(const QByteArray &header, TextField field)
{
    // Read as unsigned, so a byte above 127 becomes a length too large for the field and not a
    // negative one. The caller must have checked that the header is complete.
    const int length = static_cast<unsigned char>(header.at(field.offset));
    if (length > field.room)
        return std::nullopt;
    return platform::fromGbk(header.mid(field.offset + 1, length));
}

// The byte-wise scrambling of the body: byte i (1-based within its 16384-byte
// block) moves by the low byte of R(i), the generator running on across blocks.
class Scrambler
{
public:
    // The offset and seed carry over between calls, so only the order of the bytes matters, not
    // how they are cut: packTo passes up to 64 KB at a time and unpack 16384 bytes. Use one object
    // per stream, with sign +1 to scramble and -1 to undo it.
    void apply(QByteArray &bytes, int sign)
    {
        for (char &c : bytes) {
            const quint32 i = static_cast<quint32>(m_offset % TTSZip::BlockSize) + 1;
            ++m_offset;
            const auto r = static_cast<unsigned char>(next(i));
            // The sum wraps at 256, which makes it reversible: 250 + 10 is stored as 4, and 4 - 10
            // gives 250 again.
            c = static_cast<char>(static_cast<unsigned char>(c) + sign * r);
        }
    }

private:
    // A linear congruential generator; its seed is fixed, so packing and unpacking agree.
    quint32 next(quint32 range)
    {
        m_seed = m_seed * 0x08088405u + 1u;
        // The high half of the product lies between 0 and range - 1. For range 1 it is 0, so the
        // first byte of each block stays unchanged, though the seed still advances.
        return static_cast<quint32>((static_cast<quint64>(m_seed) * range) >> 32);
    }

    quint32 m_seed = 19960617u;
    qint64 m_offset = 0;
};

int zlibLevel(TCompressType type)
{
    switch (type) {
    case ctNone:
        return Z_NO_COMPRESSION;
    case ctFastest:
        return Z_BEST_SPEED;
    case ctMaximize:
        return Z_BEST_COMPRESSION;
    case ctNormal:
        break;
    }
    return Z_DEFAULT_COMPRESSION;
}

bool samePath(const QString &a, const QString &b)
{
    // The canonical path resolves links but is empty for a missing file, so two missing files
    // would compare equal. It is used only when both exist.
    const QFileInfo x(a), y(b);
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return x.absoluteFilePath() == y.absoluteFilePath();
}

// The length-prefixed part marker opens the bytes.
bool startsWithPartMarker(const QByteArray &head)
{
    // The size is tested first, since at(0) needs a byte to read.
    return head.size() >= 1 + kPartMarker.size() && static_cast<unsigned char>(head.at(0)) == kPartMarker.size()
        && head.mid(1, kPartMarker.size()) == kPartMarker;
}

bool openOutput(QSaveFile &file)
{
    // The permissions are narrowed before any content is written, and failing to set them counts
    // as failing to open.
    return file.open(QIODevice::WriteOnly) && file.setPermissions(kOwnerOnly);
}

QString copyError(const QFileDevice &in, const QFileDevice &out)
{
    return in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
}

// Copies count bytes in chunks, so neither an archive nor a part is held whole.
bool copyBytes(QIODevice &in, QIODevice &out, qint64 count)
{
    while (count > 0) {
        const QByteArray chunk = in.read(std::min<qint64>(count, kChunk));
        // An empty read while bytes are still due is a failure, so a source that ends early cannot
        // pass as a full copy.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
        count -= chunk.size();
    }
    return true;
}

} // namespace

bool TTSZip::fail(const QString &message)
{
    m_lastError = message;
    platform::MessageBox(message, kCaption, platform::MB_OK | platform::MB_ICONINFORMATION);
    return false;
}

bool TTSZip::checkPartSize()
{
    // The lower limit leaves at least one byte beside the part header; FileSplit divides by that
    // remainder.
    if (PartSize >= MinPartSize && PartSize <= MaxPartSize)
        return true;
    return fail(QStringLiteral("分卷大小必须在 %1 到 %2 字节之间。").arg(MinPartSize).arg(MaxPartSize));
}

bool TTSZip::Zip(const QString &inFileName, const QString &outFileName, const QString &productVersion,
    const QString &accountCode, const QString &accountName)
{
    InFileName = inFileName;
    OutFileName = outFileName;
    ProductVersion = productVersion;
    AccountCode = accountCode;
    AccountName = accountName;
    // Replaces a level chosen earlier. To pack with another one, set the fields and call Zip
    // without arguments. Target and PartSize keep their values.
    SetCompressType(ctNormal);
    return Zip();
}

bool TTSZip::UnZip(const QString &inFileName, const QString &outFileName, const QString &productVersion)
{
    InFileName = inFileName;
    OutFileName = outFileName;
    ProductVersion = productVersion;
    SetCompressType(ctNormal);
    return UnZip();
}

bool TTSZip::checkTarget(const QString &output)
{
    m_lastError.clear();
    if (samePath(InFileName, output))
        return fail(QStringLiteral("源文件不能和目标文件文件名相同。"));
    if (QFileInfo::exists(output)) {
        const int answer = platform::MessageBox(QStringLiteral("目标文件 : ") + QFileInfo(output).fileName()
                + QStringLiteral(" 已经存在。") + QStringLiteral("\r") + QStringLiteral("目标文件的所有数据将会丢失。是否继续？"),
            kCaption, platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer != platform::IDYES) {
            // Set directly and not through fail, so the user who has just answered No gets no
            // second box.
            m_lastError = QStringLiteral("cancelled");
            return false;
        }
    }
    return true;
}

bool TTSZip::Zip()
{
    m_lastError.clear();
    if (!QFileInfo(InFileName).isFile())
        return fail(QStringLiteral("源文件不存在。"));
    if (!checkTarget(OutFileName))
        return false;
    if (Target == ArchiveTarget::File)
        return packTo(OutFileName);
    if (!checkPartSize())
        return false;
    // Packed aside first; the parts are cut from it.
    QTemporaryFile whole(QFileInfo(OutFileName).absolutePath() + QStringLiteral("/.KVDatas-XXXXXX.tmp"));
    // Opened to reserve a unique name beside the target. packTo then writes to that name,
    // FileSplit reads it back, and the file is removed when the object goes out of scope.
    if (!whole.open())
        return fail(whole.errorString());
    whole.close();
    if (!packTo(whole.fileName()))
        return false;
    return FileSplit(whole.fileName(), OutFileName);
}

bool TTSZip::packTo(const QString &output)
{
    QFile in(InFileName);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    QSaveFile out(output);
    if (!openOutput(out))
        return fail(out.errorString());

    // Starts as zeros, so shorter texts and the bytes after the last field, from 148 to 180, stay
    // zero.
    QByteArray header(HeaderSize, '\0');
    header[0] = static_cast<char>(kSignature.size());
    header.replace(1, kSignature.size(), kSignature);
    // The header holds GBK: a name it cannot hold would be stored as "?", another book's name.
    for (const auto &[field, what, text] : { std::tuple { kVersionField, QStringLiteral("版本"), ProductVersion },
             std::tuple { kCodeField, QStringLiteral("账套编号"), AccountCode },
             std::tuple { kNameField, QStringLiteral("账套名称"), AccountName } }) {
        const platform::GbkBytes gbk = platform::toGbkOrRefuse(text);
        if (!gbk.ok())
            return fail(gbk.refusal(what));
        putText(header, field, gbk.bytes);
    }
    // Written unscrambled; the scrambler starts with the first body byte, at offset 181.
    out.write(header);

    z_stream zs{};
    if (deflateInit(&zs, zlibLevel(m_type)) != Z_OK)
        return fail(QStringLiteral("zlib"));
    // Created only once deflateInit has succeeded; it frees the zlib state on every return below.
    const std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&zs, deflateEnd);
    Scrambler scrambler;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    bool end = false;
    while (!end) {
        const QByteArray chunk = in.read(kChunk);
        if (in.error() != QFile::NoError)
            return fail(in.errorString());
        // The error test comes first, or a failed read would look like the end of the input. An
        // empty source ends at once and still yields a complete zlib stream.
        end = chunk.isEmpty();
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        zs.avail_in = static_cast<uInt>(chunk.size());
        int rc = Z_OK;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_out = static_cast<uInt>(buffer.size());
            // A full buffer may mean more output is waiting, so the call is repeated until space
            // is left over; by then the chunk is used up. After the last chunk it goes on until
            // zlib reports the end of the stream.
            rc = deflate(&zs, end ? Z_FINISH : Z_NO_FLUSH);
            QByteArray produced(buffer.constData(), buffer.size() - static_cast<int>(zs.avail_out));
            scrambler.apply(produced, +1);
            if (out.write(produced) != produced.size())
                return fail(out.errorString());
        } while (zs.avail_out == 0 || (end && rc != Z_STREAM_END));
    }
    // Only this puts the new file in place; the returns above drop what was written.
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

bool TTSZip::UnZip()
{
    m_lastError.clear();
    if (!QFileInfo(InFileName).isFile())
        return fail(QStringLiteral("源文件不存在。"));
    if (IsSplitFile(InFileName))
        return FileCombine(InFileName, OutFileName);
    return unpack();
}

bool TTSZip::unpack()
{
    QFile in(InFileName);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    const QByteArray header = in.read(HeaderSize);
    if (header.size() != HeaderSize || static_cast<unsigned char>(header.at(0)) != kSignature.size()
        || header.mid(1, kSignature.size()) != kSignature)
        return fail(damaged());
    // The account texts are checked for a valid length only and are not copied into the fields.
    // Header and version come before checkTarget, so the user is not asked about overwriting for
    // an archive that is refused anyway.
    const std::optional<QString> version = getText(header, kVersionField);
    if (!version || !getText(header, kCodeField) || !getText(header, kNameField))
        return fail(damaged());
    if (*version != ProductVersion)
        return fail(QStringLiteral("不同的Marivell软件产品版本！"));
    if (!checkTarget(OutFileName))
        return false;

    QSaveFile out(OutFileName);
    if (!openOutput(out))
        return fail(out.errorString());
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return fail(QStringLiteral("zlib"));
    const std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&zs, inflateEnd);
    Scrambler scrambler;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    int rc = Z_OK;
    for (;;) {
        QByteArray block = in.read(BlockSize);
        if (in.error() != QFile::NoError)
            return fail(in.errorString());
        if (block.isEmpty())
            break;
        // Bytes after the end of the stream mean the file is not what it claims.
        if (rc == Z_STREAM_END)
            return fail(damaged());
        scrambler.apply(block, -1);
        zs.next_in = reinterpret_cast<Bytef *>(block.data());
        zs.avail_in = static_cast<uInt>(block.size());
        do {
            zs.next_out = reinterpret_cast<Bytef *>(buffer.data());
            zs.avail_out = static_cast<uInt>(buffer.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR is no damage here: it comes when the last call filled the buffer exactly
            // and no input is left. The next block carries on.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return fail(damaged());
            const qint64 produced = buffer.size() - static_cast<int>(zs.avail_out);
            if (out.write(buffer.constData(), produced) != produced)
                return fail(out.errorString());
        } while (zs.avail_out == 0 && rc != Z_STREAM_END);
        // Catches extra bytes in the same block as the end of the stream; the test after the read
        // catches those in a later block.
        if (rc == Z_STREAM_END && zs.avail_in != 0)
            return fail(damaged());
    }
    // The input ran out before the stream ended, as in a truncated file or one holding only a
    // header.
    if (rc != Z_STREAM_END)
        return fail(damaged());
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

bool TTSZip::IsSplitFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return startsWithPartMarker(file.read(1 + kPartMarker.size()));
}

QString TTSZip::PartFileName(const QString &target, int index)
{
    if (index == 0)
        return target;
    const QFileInfo info(target);
    QString base = info.fileName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // A leading dot is not taken for an extension: part 1 of "book.dat" is "book.kv1", that of
    // ".book" is ".book.kv1".
    if (dot > 0)
        base.truncate(dot);
    return info.dir().filePath(base + QStringLiteral(".kv") + QString::number(index));
}

bool TTSZip::FileSplit(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("源文件不存在。"));
    if (!checkPartSize())
        return false;
    const qint64 size = in.size();
    std::vector<std::unique_ptr<QSaveFile>> parts;
    if (size <= PartSize) {
        // It fits whole: one plain archive, no part header.
        parts.push_back(std::make_unique<QSaveFile>(target));
        if (!openOutput(*parts.back()) || !copyBytes(in, *parts.back(), size))
            return fail(copyError(in, *parts.back()));
    } else {
        const qint64 room = PartSize - PartHeaderSize;
        // Rounds up. With the default size, room is 1457621, so 3000000 bytes need 3 parts: two
        // full ones and a last one with 84758 bytes of data.
        const qint64 count = (size + room - 1) / room;
        if (count > MaxParts)
            return fail(QStringLiteral("分卷数目超过 %1 个，请加大分卷大小。").arg(MaxParts));
        for (int index = 0; index < count; ++index) {
            auto part = std::make_unique<QSaveFile>(PartFileName(target, index));
            if (!openOutput(*part))
                return fail(part->errorString());
            QByteArray head(1, static_cast<char>(kPartMarker.size()));
            head += kPartMarker;
            head += static_cast<char>(index);
            head += static_cast<char>(index == count - 1 ? 1 : 0);
            if (part->write(head) != head.size() || !copyBytes(in, *part, std::min(room, size - index * room)))
                return fail(copyError(in, *part));
            parts.push_back(std::move(part));
        }
    }
    // Every part is complete before any replaces an old one.
    for (auto &part : parts) {
        if (!part->commit())
            return fail(part->errorString());
    }
    return true;
}

bool TTSZip::FileCombine(const QString &firstPart, const QString &output)
{
    QTemporaryFile whole(QFileInfo(output).absolutePath() + QStringLiteral("/.KVDatas-XXXXXX.tmp"));
    if (!whole.open())
        return fail(whole.errorString());
    for (int index = 0;; ++index) {
        // Stops a series in which no part carries the last-part flag.
        if (index >= MaxParts)
            return fail(damaged());
        // The first file must be part 0: starting from "book.kv1" fails, as its stored index is 1
        // where 0 is expected.
        const QString name = PartFileName(firstPart, index);
        QFile part(name);
        if (!part.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("找不到第 %1 个分卷文件：").arg(index + 1) + name);
        const QByteArray head = part.read(PartHeaderSize);
        if (head.size() != PartHeaderSize || !startsWithPartMarker(head))
            return fail(damaged());
        // A part out of order would leave a gap in the archive.
        if (static_cast<unsigned char>(head.at(41)) != index)
            return fail(QStringLiteral("分卷文件的顺序不对：") + name);
        while (!part.atEnd()) {
            const QByteArray chunk = part.read(kChunk);
            if (part.error() != QFile::NoError || whole.write(chunk) != chunk.size())
                return fail(part.errorString());
        }
        if (head.at(42) != 0)
            break;
    }
    whole.close();
    const QString in = InFileName;
    // unpack reads from InFileName, so the joined file stands in for it and the caller's name is
    // put back whether or not unpacking worked. OutFileName keeps the new output.
    InFileName = whole.fileName();
    OutFileName = output;
    SetCompressType(ctNormal);
    const bool ok = unpack();
    InFileName = in;
    return ok;
}

} // namespace server
