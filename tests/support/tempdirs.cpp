#include "support/tempdirs.h"

#include <QtGlobal>

namespace testsupport {

TempDirs::TempDirs()
{
    qputenv("TAVOR_HOME", m_home.path().toLocal8Bit());
    qputenv("TAVOR_SETTINGS_ROOT", m_settings.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
}

TempDirs::~TempDirs() = default;

} // namespace testsupport
