// What the tests that run the installed programs share: where the programs are, the
// environment of a run without a display, and owner-only files for their settings.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace programrun {

inline QString binary(const char *program)
{
    return QDir(QStringLiteral(TAVOR_BIN_DIR)).filePath(QString::fromLatin1(program));
}

// The environment of a service: whatever this one has, less every hint of a
// display, and the demo cashier's password for --password-env.
inline QProcessEnvironment serviceEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("TAVOR_TEST_CASHIER_PASSWORD"), QStringLiteral("1111"));
    return env;
}

// Cashier 001 on shift 01, the password from the environment.
inline const QStringList cashierLogin { QStringLiteral("--login"), QStringLiteral("001:01"), QStringLiteral("--password-env"),
    QStringLiteral("TAVOR_TEST_CASHIER_PASSWORD") };

inline void writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace programrun
