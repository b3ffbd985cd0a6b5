#include "server/headlessanswerer.h"

#include "server/serverlog.h"

namespace server {

platform::DialogReply HeadlessAnswerer::answer(const platform::DialogRequest &request)
{
    if (request.isInput()) {
        qCWarning(lcServer).noquote() << QStringLiteral("no display to ask \"%1\": cancelled").arg(request.text);
        return { platform::IDCANCEL, request.value };
    }
    int button = platform::messageBoxEscapeResult(request.flags);
    if (button == 0)
        button = platform::messageBoxDefaultButton(request.flags);
    const QString line = QStringLiteral("%1: %2").arg(request.caption, request.text);
    if ((request.flags & platform::MB_ICONMASK) == platform::MB_ICONERROR)
        qCCritical(lcServer).noquote() << line;
    else
        qCWarning(lcServer).noquote() << line;
    return { button, QString() };
}

} // namespace server
