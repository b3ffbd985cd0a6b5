#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace wirefuzz {

// Runs one input through the server's and the register's receiving path, the
// way a connection would: the first byte picks how the rest is cut into reads,
// the rest is the byte stream. Malformed messages must be refused with
// EWireError; anything else escaping is a fault. Returns a description of a
// broken rule (frames that depend on read boundaries, a parsed record that does
// not survive being written and read again), or nothing.
std::optional<std::string> checkWireInput(const std::uint8_t *data, std::size_t size);

} // namespace wirefuzz
