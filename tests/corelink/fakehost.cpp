/*
 * Registers one function, answer, under every name in interfaceNames and lets it reply from the
 * fields of the living FakeHost. A call arrives through the registry, is recorded in calls, is
 * shown to onCall and then gets its reply written into the caller's bag. The registry must have
 * been started before a FakeHost is built, because registering earlier throws.
 */
#include "fakehost.h"

#include "corelink/interfaceregistry.h"

namespace corelinktest {

namespace {

// Set for as long as a host lives; answer has no instance argument and finds its host here.
FakeHost *g_host = nullptr;

qint32 answer(const QString &name, const QString &text, corelink::TSParams *params)
{
    FakeHost *host = g_host;
    // The bag is copied before any reply is added, so the record keeps only what the caller sent.
    host->calls.append({ name, text, params ? *params : corelink::TSParams() });
    if (host->onCall)
        host->onCall(host->calls.last());
    if (!params)
        return 0;
    if (name == QLatin1String("GETPRIVILEGE") || name == QLatin1String("GETUSERPRIVILEGE")) {
        bool granted = host->privilege;
        if (host->grants) {
            granted = host->grants(params->GetValue(QStringLiteral("ModuleID")).toInt(),
                params->GetValue(QStringLiteral("index")).toInt());
        }
        params->AddValue(QStringLiteral("result"), granted);
    } else if (name == QLatin1String("GETSTARTUPDB")) {
        params->AddValue(QStringLiteral("STARTUPDB"), qulonglong(host->startupDb));
    } else if (name == QLatin1String("GETSTARTUPDATASET") || name == QLatin1String("GETACCOUNTBOOKSDB")) {
        // An unknown text leaves "result" out of the bag, which GlobalCallObject reports as
        // EMissingInterface.
        if (host->objects.contains(text))
            params->AddValue(QStringLiteral("result"), qulonglong(host->objects.value(text)));
    }
    return 0;
}

} // namespace

const QStringList &FakeHost::interfaceNames()
{
    static const QStringList names = {
        QStringLiteral("SETDBALIASNAME"),
        QStringLiteral("DEPRIUPGRAVILEGE"),
        QStringLiteral("GETPRIVILEGE"),
        QStringLiteral("GETUSERPRIVILEGE"),
        QStringLiteral("SETUSERPRIVILEGE"),
        QStringLiteral("SHOWfrmOperator"),
        QStringLiteral("GETSTARTUPDB"),
        QStringLiteral("GETSTARTUPDATASET"),
        QStringLiteral("GETACCOUNTBOOKSDB"),
        QStringLiteral("ShowDataAddNewDlg"),
        QStringLiteral("Pick"),
        QStringLiteral("SETCOMPONENTENABLED"),
    };
    return names;
}

FakeHost::FakeHost()
{
    g_host = this;
    for (const QString &name : interfaceNames())
        corelink::RegistFunction(name, &answer);
}

FakeHost::~FakeHost()
{
    // Names go before the pointer is cleared, since answer uses g_host without a null check.
    for (const QString &name : interfaceNames())
        corelink::UnRegistFunction(name, &answer);
    g_host = nullptr;
}

FakeHost *FakeHost::current()
{
    return g_host;
}

} // namespace corelinktest
