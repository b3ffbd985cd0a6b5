/*
 * Forms the paths of two lock files under home; neither function creates or locks anything.
 */
#include "pos/data/homelocks.h"

#include <QDir>

namespace posdata {

QString programLockFile(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("TavorPos.lock"));
}

QString uploadLockFile(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("TavorPos.upload.lock"));
}

} // namespace posdata
