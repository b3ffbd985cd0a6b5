#pragma once

#include <QLoggingCategory>

namespace server {
// Log lines of the server: refused peers, dropped messages, failed commands.
Q_DECLARE_LOGGING_CATEGORY(lcServer)
} // namespace server
