#pragma once

#include <QTemporaryDir>

namespace testsupport {

// Points the program home, the settings root and the cache folder (XDG_CACHE_HOME, where
// the drawing faces are kept) at fresh temporary directories for the life of the object (the
// test process): a test never reads a copy an older build left in the user's cache, nor
// writes there.
class TempDirs
{
public:
    TempDirs();
    ~TempDirs();

    QString home() const { return m_home.path(); }
    QString settingsRoot() const { return m_settings.path(); }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_settings;
    QTemporaryDir m_cache;
};

} // namespace testsupport
