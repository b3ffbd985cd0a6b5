#include "pos/frontend/sale/windowmessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace posfront {

void SendWindowMessage(QObject *target, int message, int wParam, QObject *lParam)
{
    if (!target)
        return;
    TPosWindowMessage event(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &event);
}

bool CopyTicketLayout(const QString &exeDir)
{
    const QDir dir(exeDir);
    QFile source(dir.filePath(QStringLiteral("temp/1.Rpt")));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray layout = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    // Written beside and renamed: a failed copy leaves the old layout whole.
    QSaveFile target(dir.filePath(QStringLiteral("Ticket.Rpt")));
    if (!target.open(QIODevice::WriteOnly))
        return false;
    if (target.write(layout) != layout.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

} // namespace posfront
