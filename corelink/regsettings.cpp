/*
 * Keeps connection settings and login values in the registry, and starts other programs. Server
 * name, port and RemoteDBDir lie under kSettingsKey, in the hive settingsHive picks; the database
 * prefix and login values lie under kLoginKey in the local machine hive. WriteWordToReg turns text
 * into GBK bytes, scrambles them and stores them as binary, and ReadWordFromReg takes the same
 * steps backwards.
 */
#include "corelink/regsettings.h"

#include "corelink/edition.h"
#include "corelink/globals.h"
#include "platform/settings/registry.h"
#include "platform/text/conversion.h"
#include "platform/text/gbk.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

namespace corelink {

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Vantrel\\VTR3\\SystemSet");
const QString kLoginKey = QStringLiteral("SOFTWARE\\Vantrel");
const QString kDatabasePrefixName = QStringLiteral("DatabasePrefix");
constexpr qint32 kDefaultPort = 9191;

// The same eleven bytes in every program that reads or writes login values.
constexpr char kScrambleKey[] = "Qx7#Lm2@Vr9";
// sizeof counts the terminating null as well, hence twelve here and the minus one wherever the key
// is used.
static_assert(sizeof kScrambleKey == 12, "eleven key bytes");

// Readers and writers of kSettingsKey both choose their hive here, so a value is looked for where
// it was written. If IsNetWork changes its answer, values stored earlier stay behind in the other
// hive.
platform::Hive settingsHive()
{
    return IsNetWork() ? platform::Hive::CurrentUser : platform::Hive::LocalMachine;
}

} // namespace

QString GetDatabasePrefix()
{
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    // Opened read-only, as nothing is written; a missing key or value gives an empty prefix.
    if (!reg.OpenKeyReadOnly(kLoginKey) || !reg.ValueExists(kDatabasePrefixName))
        return {};
    return reg.ReadString(kDatabasePrefixName).trimmed();
}

bool SetDatabasePrefix(const QString &prefix)
{
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(kLoginKey, true);
    // Compares the text as stored, untrimmed, so a stored value with a trailing space counts as
    // different and is rewritten. The result tells the caller whether anything changed.
    if (reg.ReadString(kDatabasePrefixName) == prefix)
        return false;
    // An empty prefix is kept as no value at all rather than as a blank one.
    if (prefix.isEmpty())
        reg.DeleteValue(kDatabasePrefixName);
    else
        reg.WriteString(kDatabasePrefixName, prefix);
    return true;
}

QString GetServerName()
{
    platform::Registry reg(settingsHive());
    reg.OpenKey(kSettingsKey, true);
    return reg.ReadString(QStringLiteral("VTServer"));
}

void SetServerName(const QString &name)
{
    platform::Registry reg(settingsHive());
    reg.OpenKey(kSettingsKey, true);
    reg.WriteString(QStringLiteral("VTServer"), name);
}

qint32 GetServerPort()
{
    platform::Registry reg(settingsHive());
    reg.OpenKey(kSettingsKey, true);
    const QString text = reg.ReadString(QStringLiteral("ServerPort"));
    // A stored "0" means the default port and is left as it is. Other unusable text is
    // overwritten: "70000" parses but fails the range test, so 9191 is written back and returned.
    if (text == QLatin1String("0"))
        return kDefaultPort;
    int port = 0;
    if (platform::TryStrToInt(text, port) && port >= 1 && port <= 65535)
        return port;
    reg.WriteString(QStringLiteral("ServerPort"), QString::number(kDefaultPort));
    return kDefaultPort;
}

// The range is not checked here: a port outside 1 to 65535 is replaced by 9191 at the next
// GetServerPort, except 0, which stays stored and reads as 9191.
void SetServerPort(qint32 port)
{
    platform::Registry reg(settingsHive());
    reg.OpenKey(kSettingsKey, true);
    reg.WriteString(QStringLiteral("ServerPort"), QString::number(port));
}

void SetRemoteDBDir()
{
    if (IsNetWork())
        return;
    platform::Registry reg(settingsHive());
    reg.OpenKey(kSettingsKey, true);
    reg.WriteString(QStringLiteral("RemoteDBDir"), asMainDBDir);
}

qint32 ReadRegBinValue(const QString &key, const QString &name, char *buffer, qint32 bufferSize)
{
    platform::Registry reg(platform::Hive::LocalMachine);
    reg.OpenKey(key, true);
    return reg.ReadBinaryData(name, buffer, bufferSize);
}

bool WriteRegBinValue(const QString &key, const QString &name, const char *data, qint32 length)
{
    platform::Registry reg(platform::Hive::LocalMachine);
    reg.OpenKey(key, true);
    reg.WriteBinaryData(name, data, length);
    // The result is constant, so a failed write can reach the caller only as an exception.
    return true;
}

QByteArray LoginScrambleKey()
{
    return QByteArray(kScrambleKey, sizeof kScrambleKey - 1);
}

// XOR with the repeating key is its own inverse, so the same call scrambles and restores, and the
// length stays the same. Byte 11 meets the first key byte again, as 11 % 11 is 0.
QByteArray ScrambleLoginBytes(const QByteArray &bytes)
{
    QByteArray result = bytes;
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = char(result[i] ^ kScrambleKey[i % (sizeof kScrambleKey - 1)]);
    return result;
}

QString ReadWordFromReg(const QString &name)
{
    char buffer[MaxLoginBytes];
    const qint32 read = ReadRegBinValue(kLoginKey, name, buffer, MaxLoginBytes);
    if (read < 1)
        return QString();
    // The length is passed explicitly because the buffer has no terminator and scrambled bytes may
    // themselves be zero.
    return platform::fromGbk(ScrambleLoginBytes(QByteArray(buffer, read)));
}

namespace {

QString loginWordRefusal(const platform::GbkBytes &gbk, const QString &name)
{
    if (!gbk.ok())
        return gbk.refusal(QStringLiteral("“%1”").arg(name));
    // The limit counts GBK bytes, not characters, so a Chinese character uses two. Exactly
    // MaxLoginBytes is accepted, which just fills the buffer in ReadWordFromReg.
    if (gbk.bytes.size() > MaxLoginBytes)
        return QStringLiteral("“%1”的值超过%2字节，无法保存").arg(name).arg(MaxLoginBytes);
    return {};
}

} // namespace

QString LoginWordRefusal(const QString &text, const QString &name)
{
    return loginWordRefusal(platform::toGbkOrRefuse(text), name);
}

// Writes nothing, so a caller can test both values before storing either. The login's refusal
// comes first, and an empty result means both fit.
QString SqlLoginRefusal(const QString &login, const QString &password)
{
    const QString refusal = LoginWordRefusal(login, QStringLiteral("SQLLogin"));
    return refusal.isEmpty() ? LoginWordRefusal(password, QStringLiteral("SQLPassword")) : refusal;
}

bool WriteWordToReg(const QString &text, const QString &name)
{
    const platform::GbkBytes gbk = platform::toGbkOrRefuse(text);
    // Thrown before the registry is touched, so a refused text leaves the earlier value in place.
    if (const QString refusal = loginWordRefusal(gbk, name); !refusal.isEmpty())
        throw platform::ERegistryException(refusal);
    const QByteArray scrambled = ScrambleLoginBytes(gbk.bytes);
    return WriteRegBinValue(kLoginKey, name, scrambled.constData(), qint32(scrambled.size()));
}

// Returns the process id, or 0 when the command line is empty or the program does not start. With
// wait set, the process has already ended by then and its exit code is not reported.
qint64 RunProgram(const QString &commandLine, bool wait)
{
    // Splits at spaces outside double quotes, so a program path containing spaces must be quoted
    // in commandLine.
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return 0;
    const QString program = args.takeFirst();

    if (!wait) {
        qint64 pid = 0;
        return QProcess::startDetached(program, args, QString(), &pid) ? pid : 0;
    }

    QProcess process;
    // Nobody reads its output: a full pipe must not stop it.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(-1))
        return 0;
    // Read while the process may still be running, because QProcess gives 0 once it has ended.
    const qint64 pid = process.processId();
    if (QCoreApplication::instance()) {
        // Keeps the caller's windows painting while it waits for the real end.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // A short program may have finished before the connection was made; its signal would then
        // never come and the loop would never quit, so the state is tested first.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
    } else {
        // Without an application object there are no windows to keep alive, so a blocking wait
        // with no time limit is enough.
        process.waitForFinished(-1);
    }
    return pid;
}

bool ResetSqlLoginMode()
{
    return false;
}

bool ReStartSQLServer()
{
    return false;
}

} // namespace corelink
