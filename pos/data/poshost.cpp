/*
 * Supplies the default behaviour behind the front-end hooks and holds the one host that posHost()
 * hands out. setPosHost swaps a raw pointer and takes no ownership, so whoever installs a host
 * must put the previous one back before destroying its own.
 */
#include "pos/data/poshost.h"

#include "corelink/edition.h"
#include "pos/data/posglobals.h"

#include <QCoreApplication>
#include <QDialog>
#include <cstdlib>

namespace posdata {

PosHost::~PosHost() = default;

void PosHost::terminateApplication()
{
    // Only asks the event loop to leave, so the caller carries on, unlike after exitProcess.
    QCoreApplication::exit(0);
}

void PosHost::exitProcess(int code)
{
    std::exit(code);
}

void PosHost::switchToStandAlone()
{
    // The stand-alone edition has no server to leave.
    if (corelink::IsNetWork())
        bOnline = false;
}

int PosHost::execDialog(QDialog &dialog)
{
    return dialog.exec();
}

namespace {

PosHost *&installedHost()
{
    static PosHost *host = nullptr;
    return host;
}

} // namespace

PosHost &posHost()
{
    static PosHost fallback;
    PosHost *host = installedHost();
    return host ? *host : fallback;
}

PosHost *setPosHost(PosHost *host)
{
    PosHost *previous = installedHost();
    installedHost() = host;
    return previous;
}

} // namespace posdata
