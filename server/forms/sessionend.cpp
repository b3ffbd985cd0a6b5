/*
 * Passes both session-end calls straight to Qt's session manager, which must outlive the wrapper.
 */
#include "server/forms/sessionend.h"

#include <QSessionManager>

namespace server {

bool DesktopSessionEndQuestion::allowsInteraction()
{
    return m_manager.allowsInteraction();
}

void DesktopSessionEndQuestion::cancel()
{
    m_manager.cancel();
}

} // namespace server
