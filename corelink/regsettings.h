#pragma once

#include "corelink/corelink_export.h"

#include <QByteArray>
#include <QString>

// Machine-wide settings on the registry store: the account-book server's name
// and port, the remote database directory, and the SQL login and password,
// kept as scrambled binary values that the register, the server and this
// library read and write alike.

namespace corelink {

// "VTServer" of "Software\Vantrel\VTR3\SystemSet"; empty when missing.
CORELINK_EXPORT QString GetServerName();
CORELINK_EXPORT void SetServerName(const QString &name);
// "ServerPort": "0" gives 9191 and stays; a missing value, a non-number or a
// number outside 1-65535 gives 9191 and writes "9191" back.
CORELINK_EXPORT qint32 GetServerPort();
CORELINK_EXPORT void SetServerPort(qint32 port);
// Stores asMainDBDir as "RemoteDBDir"; does nothing in the network edition.
CORELINK_EXPORT void SetRemoteDBDir();

// Reads the binary value of key (under the local machine, created when
// missing) into buffer: the number of bytes, 0 when missing (buffer untouched).
// A value that is not binary or longer than bufferSize raises the registry's error.
CORELINK_EXPORT qint32 ReadRegBinValue(
    const QString &key, const QString &name, char *buffer, qint32 bufferSize);
CORELINK_EXPORT bool WriteRegBinValue(
    const QString &key, const QString &name, const char *data, qint32 length);

// "DatabasePrefix" under "SOFTWARE\Vantrel": put before the databases' names
// when a second set of them (a demo's) shares a database server with a shop's;
// a shop's machines hold none. Empty when missing.
CORELINK_EXPORT QString GetDatabasePrefix();
// Stores it (an empty one removes the value); false when it was so already.
CORELINK_EXPORT bool SetDatabasePrefix(const QString &prefix);

// Longest login value a reader accepts, in GBK bytes.
constexpr int MaxLoginBytes = 128;

// The scrambled "SQLLogin"/"SQLPassword" values under "SOFTWARE\Vantrel".
// A missing or empty value reads as empty text.
CORELINK_EXPORT QString ReadWordFromReg(const QString &name);
// Why the text cannot be stored as that login value: a character GBK cannot
// hold (named), or more than MaxLoginBytes, which no reader could take back.
// Empty when it can.
CORELINK_EXPORT QString LoginWordRefusal(const QString &text, const QString &name);
// LoginWordRefusal of the login as "SQLLogin", else of the password as "SQLPassword".
CORELINK_EXPORT QString SqlLoginRefusal(const QString &login, const QString &password);
// Refuses (raises platform::ERegistryException with LoginWordRefusal, writes
// nothing) a text that could not be read back as it was given.
CORELINK_EXPORT bool WriteWordToReg(const QString &text, const QString &name);

// The scrambling of login values: each byte xor the key byte at its position
// modulo 11. Applying it twice gives the bytes back.
CORELINK_EXPORT QByteArray ScrambleLoginBytes(const QByteArray &bytes);
CORELINK_EXPORT QByteArray LoginScrambleKey();

// Starts the command line (split like a shell would, no shell run) as a new
// process. With wait, the caller's event loop keeps running until the process
// has really ended. Returns the process id, 0 when it could not be started.
CORELINK_EXPORT qint64 RunProgram(const QString &commandLine, bool wait);

// The database server's login mode and service are not this system's to
// change here: both change nothing and answer false.
CORELINK_EXPORT bool ResetSqlLoginMode();
CORELINK_EXPORT bool ReStartSQLServer();

} // namespace corelink
