#pragma once

namespace posfront {

class ServerClient;

// The wait for the server's information reply after the register opened its
// socket: one tick a second, on the register's state (posdata::iWaitTicks,
// asServerMainDir, bOnline).
//
// A tick with no ticks left ends the wait off line; a tick that finds the
// reply's main directory stores the server ("VTServer", "ServerPort") and ends
// it on line; any other tick counts down. The socket's events set the ticks to
// 1, so a reply is taken at the next tick and a failure ends the wait within two.
class ConnectionWait
{
public:
    enum class Outcome { Waiting, Online, Offline };

    explicit ConnectionWait(ServerClient *client = nullptr)
        : m_client(client)
    {
    }

    // One tick. A failure to store the server closes the client's socket and
    // ends the wait, leaving bOnline as it was (Outcome::Offline).
    Outcome tick();

private:
    ServerClient *m_client;
};

// Sets the ticks and runs the wait on a nested event loop (socket events keep
// coming) with one tick per interval; returns posdata::bOnline afterwards.
bool WaitForServer(int ticks, ServerClient *client = nullptr, int intervalMs = 1000);

} // namespace posfront
