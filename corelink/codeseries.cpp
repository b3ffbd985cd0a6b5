#include "corelink/codeseries.h"

#include "corelink/globals.h"
#include "platform/filelock.h"
#include "platform/settings/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace corelink {

namespace {

const QString kSection = QStringLiteral("CODE");
constexpr int kTailLength = 15;

// Serialises every read-and-advance of the series file across programs. It is a
// lock file of its own: the settings layer locks its own file while writing,
// and we write while holding this one. It waits as long as another holds it.
class SeriesLock
{
public:
    explicit SeriesLock(const QString &seriesFile)
        : m_lock(lockPathOf(seriesFile))
    {
        if (!QDir().mkpath(QFileInfo(seriesFile).absolutePath()))
            throw ECodeSeries(QStringLiteral("Cannot create the folder of '%1'").arg(seriesFile));
        QString why;
        if (m_lock.lock(platform::FileLock::WaitForever, &why) != platform::FileLock::Result::Taken)
            throw ECodeSeries(QStringLiteral("Cannot lock '%1': %2").arg(seriesFile, why));
    }

private:
    static QString lockPathOf(const QString &seriesFile)
    {
        const QFileInfo info(seriesFile);
        return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".series");
    }

    platform::FileLock m_lock;
};

} // namespace

ECodeSeries::~ECodeSeries() = default;

QString NextSeriesCode(const QString &code)
{
    const int tailStart = code.size() > kTailLength ? code.size() - kTailLength : 0;
    int runStart = code.size();
    while (runStart > tailStart && code.at(runStart - 1) >= QLatin1Char('0')
        && code.at(runStart - 1) <= QLatin1Char('9'))
        --runStart;
    const int width = code.size() - runStart;
    if (width == 0)
        return code;
    // At most 15 digits: the value and its successor fit in 64 bits.
    const qulonglong next = code.mid(runStart).toULongLong() + 1;
    return code.left(runStart) + QStringLiteral("%1").arg(next, width, 10, QLatin1Char('0'));
}

QString CodeSeriesFile()
{
    return QDir(asCurrDirectory).filePath(QStringLiteral("VantrelSet.Dat"));
}

QString GeTUpgCodeValue(const QString &seriesKey)
{
    platform::IniFile ini(CodeSeriesFile());
    return NextSeriesCode(ini.ReadString(kSection, seriesKey, QString()));
}

void SeTUpgCodeValue(const QString &seriesKey, const QString &code)
{
    const QString file = CodeSeriesFile();
    SeriesLock lock(file);
    platform::IniFile ini(file);
    ini.WriteString(kSection, seriesKey, code);
}

QString TakeUpgCodeValue(const QString &seriesKey)
{
    const QString file = CodeSeriesFile();
    SeriesLock lock(file);
    // Read under the lock, so the value is the one the last taker stored.
    platform::IniFile ini(file);
    const QString last = ini.ReadString(kSection, seriesKey, QString());
    if (last.isEmpty())
        return QString();
    const QString next = NextSeriesCode(last);
    if (next == last)
        throw ECodeSeries(
            QStringLiteral("The code series '%1' cannot advance past '%2'").arg(seriesKey, last));
    try {
        ini.WriteString(kSection, seriesKey, next);
    } catch (const platform::Exception &e) {
        throw ECodeSeries(e.message());
    }
    return next;
}

} // namespace corelink
