#pragma once

#include "platform/exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// A registry operation that failed: a missing or mistyped value, a write refused, a hive
// file that cannot be read. Messages follow the old registry class ("Invalid data type for 'X'").
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
};

enum class Hive { LocalMachine, CurrentUser };

// The old root key names, for code that keeps them.
inline constexpr Hive HKEY_LOCAL_MACHINE = Hive::LocalMachine;
inline constexpr Hive HKEY_CURRENT_USER = Hive::CurrentUser;

enum RegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The file that holds a hive: machine.reg or user.reg in the settings root.
QString hiveFileName(Hive hive);

// Stand-in for the old registry class on a settings store: each hive is one UTF-8 text file
// (mode 0600) under settingsRoot(); keys are '\'-separated paths, key and value names match
// without regard to case and keep the case first written. Every write is on disk when the
// call returns, and two programs writing the same hive never lose each other's values.
//
// Key paths follow the old class: a path starting with '\' is taken from the hive's root; any
// other path is taken from the open key, or from the root when no key is open. Value
// operations act on the open key (the root when none is open).
class Registry
{
public:
    explicit Registry(Hive root = Hive::CurrentUser);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    Hive RootKey() const;
    void setRootKey(Hive root); // closes the open key
    QString CurrentPath() const;

    // False when the key is missing and canCreate is false.
    bool OpenKey(const QString &key, bool canCreate);
    // Writes through this object then fail until the key is closed.
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool KeyExists(const QString &key) const;
    bool CreateKey(const QString &key);
    // Removes the key with everything below it; false when it was not there.
    bool DeleteKey(const QString &key);
    bool HasSubKeys() const;
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

    bool ValueExists(const QString &name) const;
    bool DeleteValue(const QString &name);
    RegDataType GetDataType(const QString &name) const; // rdUnknown when missing
    // -1 when missing; bytes for binary values, 4 for integers, characters + 1 for texts.
    int GetDataSize(const QString &name) const;

    // A missing value reads as "", as the old class did; a value of another type raises.
    QString ReadString(const QString &name) const;
    void WriteString(const QString &name, const QString &value);
    void WriteExpandString(const QString &name, const QString &value);
    // Missing or of another type: ERegistryException.
    int ReadInteger(const QString &name) const;
    void WriteInteger(const QString &name, int value);
    bool ReadBool(const QString &name) const;
    void WriteBool(const QString &name, bool value);
    // Kept as the 8 bytes of the double, as a binary value.
    double ReadFloat(const QString &name) const;
    void WriteFloat(const QString &name, double value);

    // A missing value gives an empty array; a value of another type raises.
    QByteArray ReadBinaryData(const QString &name) const;
    // The old form: copies the value into buffer and returns its size; a missing value gives
    // 0 and leaves the buffer untouched; a value longer than bufSize raises.
    int ReadBinaryData(const QString &name, void *buffer, int bufSize) const;
    void WriteBinaryData(const QString &name, const QByteArray &data);
    void WriteBinaryData(const QString &name, const void *buffer, int size);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform
