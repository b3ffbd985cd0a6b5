#pragma once

namespace platform {

// Opens /dev/null on whichever of descriptors 0, 1 and 2 a program was started without. Called
// first thing in main: a descriptor opened later (the stop-signal socket pair, a log file, a
// database connection) would otherwise take the number, and what the program writes to stdout
// or stderr would go into it.
void openStandardStreams();

} // namespace platform
