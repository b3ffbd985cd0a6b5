#pragma once

// How deep an engine's parser goes into SQL the translator wrote: what the
// reader counts is what the user typed, but a rule may write more levels than
// it read (a call wrapped in the function that reads its argument), and a
// chain of operators, one level to the reader, is one level per operator to
// the engines. SQLite refuses an expression deeper than 1000 levels and
// PostgreSQL's work and memory grow with the depth, so such SQL is refused by
// name on both before either reads it.

#include <QString>

namespace userreport {

// The deepest a written expression may go: SQLite's own 1000, less room for
// the statement around it (a total, a condition joined to the joins').
inline constexpr int MostWrittenDepth = 960;

// The levels an engine's parser nests `sql` into (operators by their
// precedence, calls, brackets, CASE), at least as many as SQLite counts.
// Stops counting past `most`: the answer is then above it.
int writtenDepth(const QString &sql, int most = MostWrittenDepth);

// Refuses written SQL deeper than MostWrittenDepth by name.
void checkWrittenDepth(const QString &sql);

} // namespace userreport
