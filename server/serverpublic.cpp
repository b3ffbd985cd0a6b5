#include "server/serverpublic.h"

#include "corelink/edition.h"
#include "corelink/globals.h"
#include "platform/ui/messagebox.h"

#include <QDir>

namespace server {

void SetServerDirectories(const QString &home)
{
    using namespace corelink;
    QString dir = QDir::cleanPath(QDir(home).absolutePath());
    asCurrDirectory = dir;
    asMainDBDir = dir + QLatin1Char('/');
    asDataDirectory = asMainDBDir + QStringLiteral("Data/");
    asDesignStyleDirectory = asMainDBDir + QStringLiteral("DataModule/");
    asTempDirectory = asMainDBDir + QStringLiteral("Temp/");
    asBackupDirectory = asMainDBDir + QStringLiteral("BackUp/");
    QDir().mkpath(asTempDirectory);
    QDir().mkpath(asBackupDirectory);
}

QString serverCaption()
{
    return corelink::asProductionName + QStringLiteral("服务器");
}

QString infoCaption()
{
    // The product's own name may say it already ("…零售网络版"): once is enough.
    const QString edition = QStringLiteral("网络版");
    const QString &name = corelink::asProductionName;
    return name.endsWith(edition) ? name : name + edition;
}

void ShowInfo(const QString &text)
{
    platform::MessageBox(text, infoCaption(), platform::MB_OK);
}

QString DatabasePrefix()
{
    return corelink::GetDBPrefix();
}

QString dataConcourseName()
{
    // The old name carried a trailing blank that the old engine ignored; ours would not.
    return DatabasePrefix() + QStringLiteral("DataConcourse");
}

QString sampleBookName()
{
    return DatabasePrefix() + QStringLiteral("Sample1");
}

} // namespace server
