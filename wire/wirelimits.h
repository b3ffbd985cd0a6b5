#pragma once

#include <QtGlobal>

namespace wire {

// Longest field values a receiver accepts, in bytes of GBK text as on the wire.
// The login fields match the columns of the server's table Login, so a row is
// never cut by the database; the rest leave room for real values while keeping
// a hostile peer from making either side hold or show large texts.
namespace wirelimits {

constexpr qsizetype NameBytes = 40; // AccountUser, ComputerNoUser, ComputerNoName
constexpr qsizetype LoginTimeBytes = 20; // LoginTime
constexpr qsizetype AddressBytes = 64; // ToAddress (an IPv4/IPv6 text or "ToAll")
constexpr qsizetype PeerNameBytes = 64; // FromComputer, FromUser (a host name may be 64)
constexpr qsizetype MessageTextBytes = 4096;
constexpr qsizetype ReservedBytes = 16; // Reserved1..3 ("T", "F", "F")
constexpr qsizetype ServerTimeBytes = 32;
constexpr qsizetype MainDirBytes = 4096;
constexpr qsizetype SqlLoginBytes = 128; // SQLLogin, SQLPassword
constexpr qsizetype RestBytes = 256; // Reserved4 (always empty when sent)

// Longest message, NUL excluded, each side takes from its peer. Requests to the
// server are short; the server's code-3 answer lists every active login, so the
// register allows much more.
constexpr qsizetype RequestFrameBytes = 8 * 1024;
constexpr qsizetype ReplyFrameBytes = 1024 * 1024;

} // namespace wirelimits
} // namespace wire
