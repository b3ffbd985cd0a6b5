#pragma once

#include <QTemporaryDir>

namespace testsupport {

// Points the program home and the settings root at fresh temporary directories
// for the life of the object (the test process).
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
};

} // namespace testsupport
