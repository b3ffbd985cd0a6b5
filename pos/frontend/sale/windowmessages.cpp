/*
 * Delivers window messages as synchronous Qt events and copies the designer's layout over the
 * ticket layout.
 */
#include "pos/frontend/sale/windowmessages.h"

#include "platform/filewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace posfront {

void SendWindowMessage(QObject *target, int message, int wParam, QObject *lParam)
{
    if (!target)
        return;
    TPosWindowMessage event(message, wParam, lParam);
    // sendEvent returns after handling and takes no ownership, so the event can live on the stack.
    QCoreApplication::sendEvent(target, &event);
}

bool CopyTicketLayout(const QString &exeDir)
{
    const QDir dir(exeDir);
    QFile source(dir.filePath(QStringLiteral("temp/1.Rpt")));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray layout = source.readAll();
    // readAll returns what it got even after an error; a truncated layout must not be written.
    if (source.error() != QFileDevice::NoError)
        return false;
    // A failed copy leaves the old layout whole.
    try {
        platform::writeFile(dir.filePath(QStringLiteral("Ticket.Rpt")), layout, platform::FileAccess::KeepMode);
    } catch (const platform::EFileWriteError &) {
        return false;
    }
    return true;
}

} // namespace posfront
