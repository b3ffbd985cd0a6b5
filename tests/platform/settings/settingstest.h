#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace settingstest {

// Each test gets its own settings root, so hives and bare-named INI files start empty.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString dir() const { return m_dir.path(); }

    QTemporaryDir m_dir;
};

QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
QStringList entries(const QString &dir); // every name in the folder, hidden ones too
int fileMode(const QString &path); // permission bits

// Runs body in a forked child and returns its exit status (0 = success). As root, the child
// first drops to an unprivileged user, so that permission checks apply to it.
int inChild(const std::function<int()> &body, bool unprivileged = false);
// Runs body(i) for i in [0, count) in that many forked children at once and expects each
// to succeed: a child that throws or returns false fails the test.
void inChildrenAtOnce(int count, const std::function<bool(int)> &body);
// Opens the temporary tree to other users, so an unprivileged child can reach it.
void shareWithOthers(const QString &dir);

} // namespace settingstest
