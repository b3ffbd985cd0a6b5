#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// One settings file on disk that several programs share. Readers see either the old or the
// new content, never a half-written file, because writers replace it by rename. Writers
// serialise on an advisory lock file beside it and re-read under the lock, so two programs
// changing different entries never lose each other's change.
class SettingsFile
{
public:
    struct Content
    {
        bool exists = false;
        QByteArray bytes;
    };

    // ownerOnly: the file is kept at mode 0600 (settings that may hold logins).
    SettingsFile(const QString &path, bool ownerOnly);

    const QString &path() const { return m_path; }
    bool ownerOnly() const { return m_ownerOnly; }

    // How long update() waits for another writer's lock before it gives up.
    static constexpr int DefaultLockWaitMs = 10000;
    void setLockWaitMs(int ms) { m_lockWaitMs = ms; }

    // A missing file is no error (exists stays false). False with *error set when the file
    // exists but cannot be read.
    bool read(Content *content, QString *error) const;

    // Under the lock: reads the current content, hands it to edit and, when edit returns
    // bytes, replaces the file with them atomically. When edit throws, the exception passes
    // out and the file is left as it was. False with *error set when locking, reading or
    // writing failed, or another writer kept the lock past the wait; the file is then
    // unchanged. The lock file beside it is owner-only (0600).
    using Edit = std::function<std::optional<QByteArray>(const Content &)>;
    bool update(const Edit &edit, QString *error) const;

private:
    bool replace(const QByteArray &bytes, QString *error) const;

    QString m_path;
    bool m_ownerOnly;
    int m_lockWaitMs = DefaultLockWaitMs;
};

} // namespace platform
