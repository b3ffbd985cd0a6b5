/*
 * Decides whether the register goes on line while it waits for the server's reply. WaitForServer()
 * sets the tick count and spins a nested event loop; each timeout calls tick(), which looks only
 * at the posdata globals that the socket handlers change in between. The first outcome other than
 * Waiting ends the loop.
 */
#include "pos/frontend/client/connectionwait.h"

#include "platform/settings/registry.h"
#include "pos/data/posglobals.h"
#include "pos/frontend/client/serverclient.h"

#include <QEventLoop>
#include <QTimer>

namespace posfront {

ConnectionWait::Outcome ConnectionWait::tick()
{
    using namespace posdata;
    try {
        // Tested before the reply, so a main directory found with no ticks left is dropped. With 3
        // ticks and no reply, three calls count 3 to 0 and the fourth ends off line.
        if (iWaitTicks <= 0) {
            asServerMainDir.clear();
            bOnline = false;
            return Outcome::Offline;
        }
        if (!asServerMainDir.isEmpty()) {
            // Stored before bOnline is set, so an exception here cannot leave the register marked
            // on line.
            ServerClient::storeServerSetting(asServerName, iServerPort);
            bOnline = true;
            return Outcome::Online;
        }
        --iWaitTicks;
        return Outcome::Waiting;
    } catch (const std::exception &) {
        if (m_client)
            m_client->closeSocket();
        return Outcome::Offline;
    }
}

bool WaitForServer(int ticks, ServerClient *client, int intervalMs)
{
    posdata::iWaitTicks = ticks;
    ConnectionWait wait(client);
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (wait.tick() != ConnectionWait::Outcome::Waiting) {
            timer.stop();
            loop.quit();
        }
    });
    timer.start();
    loop.exec();
    return posdata::bOnline;
}

} // namespace posfront
