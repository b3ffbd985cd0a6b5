#pragma once

#include "userreport/plugin/storedreportlogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace userreporttest {

// libQuillon.so loaded by name as a host loads it, unloaded at the end.
class QuillonModule
{
public:
    using VoidFn = void (*)();

    QuillonModule()
        : m_lib(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libQuillon.so")))
    {
        load = reinterpret_cast<VoidFn>(m_lib.resolve("UserReportLoad"));
        unload = reinterpret_cast<VoidFn>(m_lib.resolve("UserReportUnload"));
    }
    ~QuillonModule() { m_lib.unload(); }
    VoidFn load = nullptr;
    VoidFn unload = nullptr;

private:
    QLibrary m_lib;
};

// The machine's stored report login for the life of the object; none after it.
class StoredReportLoginScope
{
public:
    explicit StoredReportLoginScope(const userreport::ReportLogin &login) { userreport::storeReportLogin(login); }
    ~StoredReportLoginScope() { userreport::storeReportLogin({}); }
    StoredReportLoginScope(const StoredReportLoginScope &) = delete;
    StoredReportLoginScope &operator=(const StoredReportLoginScope &) = delete;
};

} // namespace userreporttest
