#pragma once

#include "platform/exception.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// A file is written whole or not at all. A regular file (or a new one) is written to a
// temporary beside it, which replaces it only when every byte, the sync and the close
// succeeded; any failure removes the temporary and leaves the old file as it was. A path that
// is not a regular file (a device, a pipe) is written in place, since a rename would replace
// the node itself; a pipe without a reader is refused rather than waited on.

namespace platform {

class EFileWriteError : public Exception
{
public:
    EFileWriteError(const QString &path, const QString &reason);
    // Why, without the file's name.
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

enum class FileAccess {
    OwnerOnly, // mode 0600: the shop's data, layouts, logins
    KeepMode,  // an existing file's mode, else what the umask leaves of 0666
};

enum class FileDurability {
    Synced,  // on disk before it replaces the old file
    Scratch, // a job's own file, dropped when the job ends: no sync
};

class FileWriter : public QIODevice
{
public:
    explicit FileWriter(const QString &path, FileAccess access = FileAccess::OwnerOnly,
        FileDurability durability = FileDurability::Synced);
    ~FileWriter() override; // an uncommitted write is discarded

    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Opens the temporary (or the node) for writing. Raises EFileWriteError.
    void start();
    // Checks that everything written arrived, then replaces the file. Raises EFileWriteError,
    // the old file kept.
    void commit();
    // Drops what was written; the old file stays.
    void discard();

    const QString &path() const { return m_path; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool writeThrough(const char *data, qint64 size);
    bool flushBuffer();
    [[noreturn]] void fail(const QString &reason);

    QString m_path;
    FileAccess m_access;
    FileDurability m_durability;
    QByteArray m_target;    // the file the rename replaces (symbolic links followed)
    QByteArray m_temporary; // empty when writing in place
    int m_fd = -1;
    int m_errno = 0; // the first failed write
    QByteArray m_buffer;
};

// The file a write of `path` replaces: the end of a chain of symbolic links (relative ones
// read from their own folder), so every link stays.
QString resolvedWritePath(const QString &path);

// A file-size limit (ulimit -f, a quota) ends a process with SIGXFSZ at the first write past
// it, without a word and with its temporaries left behind. Ignored, the write fails with EFBIG
// and the writer reports it and cleans up. Every program calls this first thing in main.
void ignoreFileSizeSignal();

// The whole of `bytes` as the file at `path`. Raises EFileWriteError, the old file kept.
void writeFile(const QString &path, const QByteArray &bytes, FileAccess access = FileAccess::OwnerOnly,
    FileDurability durability = FileDurability::Synced);

} // namespace platform
