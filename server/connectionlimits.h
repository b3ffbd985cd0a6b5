#pragma once

#include <QtGlobal>

namespace server {

// What one peer, and all of them together, can make the server hold or do.
// A register sends a few short messages and reads every reply; anything far
// beyond that is a peer that does not behave, and is slowed down or closed
// before it can hold up the others.
struct ConnectionLimits
{
    // A peer that leaves this much of its replies unread is not taken from
    // until it has read half of them.
    qsizetype outputPauseBytes = 64 * 1024;
    // A peer with this much unread is closed instead of being written to.
    qsizetype outputCloseBytes = 128 * 1024;
    // Bytes the socket takes in ahead of the handling; the rest waits in the kernel.
    qsizetype readBufferBytes = 16 * 1024;
    // What a peer whose login waits its turn may send meanwhile, keep-alives
    // aside: a register sends a message or two then. Each message kept counts
    // `keptMessageCost` bytes more, so a stream of tiny ones is bounded too. Past
    // it the peer is closed as misbehaving.
    qsizetype keptWhileWaitingBytes = 16 * 1024;
    qsizetype keptMessageCost = 64;
    // Bytes taken from one socket at a time.
    qsizetype readChunkBytes = 4 * 1024;
    // Messages handled for one peer before the others get their turn, and the
    // time a turn may take (at least one message is handled): a peer whose
    // messages are slow, such as logins each written to the database, gets
    // fewer of them per turn.
    int messagesPerEvent = 16;
    int turnBudgetMs = 2;
    // Messages of one peer whose database work may be under way at once; its
    // next message waits in the kernel until one is done.
    int databaseWorkPerPeer = 8;
    // Connections in all, and from one address.
    int maxConnections = 2000;
    int maxPerAddress = 16;
    // A register sends its hello as soon as it is connected. While all places
    // are taken, a connection that has sent nothing for this long gives its
    // place to a newcomer, so one that opened connections and keeps them
    // silent (from the many addresses of a loopback network, say) cannot shut
    // the others out for the whole dead-peer time.
    int silentGraceMs = 5000;
    // A register's keep-alive thread sends every 5000 ms whatever the register
    // is doing; six missed in a row (nothing taken from it for that long) is a
    // dead peer, and it is closed. So is one whose replies have waited that
    // long without all being read. Sets.ini "DeadPeerSeconds".
    int idleTimeoutMs = 6 * 5000;
    // After an accept error (no file descriptors left) the listening socket
    // rests this long before it tries again, doubling up to the maximum.
    int acceptRetryMs = 100;
    int acceptRetryMaxMs = 5000;
};

} // namespace server
