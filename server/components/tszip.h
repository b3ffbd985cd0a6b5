#pragma once

#include <QString>

// The server's archive: one file packed into a file of its own format (a
// 181-byte header naming the product version and the account book, then the
// zlib stream, scrambled), optionally split into numbered parts of a given
// size in a folder. Archives and unpacked files are written aside and renamed
// into place, owner-only, so a failed run leaves the old file as it was.
// Messages go through the message-box service with the caption "TSZip".

namespace server {

enum TCompressType { ctNone, ctNormal, ctFastest, ctMaximize };

// Where Zip writes: one archive file, or parts of PartSize bytes each.
enum class ArchiveTarget { File, Parts };

class TTSZip
{
public:
    static constexpr int HeaderSize = 181;
    static constexpr int PartHeaderSize = 43;
    static constexpr int BlockSize = 16384;
    // Parts carry their index in one byte.
    static constexpr int MaxParts = 256;
    // Parts are meant for removable media: none is larger than such a disk's file system
    // can hold, and every part has room for its header and a byte.
    static constexpr qint64 MinPartSize = PartHeaderSize + 1;
    static constexpr qint64 MaxPartSize = 0xFFFFFFFFLL;

    QString InFileName;
    QString OutFileName;
    QString ProductVersion;
    QString AccountCode;
    QString AccountName;
    ArchiveTarget Target = ArchiveTarget::File;
    // Largest part, its 43-byte header included (a 3.5-inch disk by default); from
    // MinPartSize to MaxPartSize, else Zip refuses before it writes anything.
    qint64 PartSize = 1457664;

    TCompressType CompressType() const { return m_type; }
    void SetCompressType(TCompressType type) { m_type = type; }

    // Stores the texts, sets ctNormal and packs to the current Target.
    bool Zip(const QString &inFileName, const QString &outFileName, const QString &productVersion,
        const QString &accountCode, const QString &accountName);
    bool Zip();
    // Stores the texts, sets ctNormal and unpacks; a first part is joined
    // with the parts after it first.
    bool UnZip(const QString &inFileName, const QString &outFileName, const QString &productVersion);
    bool UnZip();

    // The file starts with the part marker.
    static bool IsSplitFile(const QString &fileName);
    // Name of part i (0: the target itself; else its name with ".kv" + i).
    static QString PartFileName(const QString &target, int index);
    // Spreads an archive over parts beside target; false (message shown) on failure.
    bool FileSplit(const QString &source, const QString &target);
    // Joins the parts starting with firstPart and unpacks them to output.
    bool FileCombine(const QString &firstPart, const QString &output);

    // What went wrong in the last call, as shown to the user.
    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString &message);
    bool checkPartSize();
    bool checkTarget(const QString &output);
    bool packTo(const QString &output);
    bool unpack();

    TCompressType m_type = ctNormal;
    QString m_lastError;
};

} // namespace server
