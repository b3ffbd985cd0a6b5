/*
 * Answers dialogs when no operator is at a display: the reply comes from
 * platform::unattendedReply(), and each request is logged so that its text is not lost.
 */
#include "server/headlessanswerer.h"

#include "server/serverlog.h"

namespace server {

platform::DialogReply HeadlessAnswerer::answer(const platform::DialogRequest &request)
{
    const platform::DialogReply reply = platform::unattendedReply(request);
    if (request.isInput()) {
        qCWarning(lcServer).noquote() << QStringLiteral("no display to ask \"%1\": cancelled").arg(request.text);
        return reply;
    }
    const QString line = QStringLiteral("%1: %2").arg(request.caption, request.text);
    // The mask isolates the icon bits, so button flags do not disturb the comparison.
    if ((request.flags & platform::MB_ICONMASK) == platform::MB_ICONERROR)
        qCCritical(lcServer).noquote() << line;
    else
        qCWarning(lcServer).noquote() << line;
    return reply;
}

} // namespace server
