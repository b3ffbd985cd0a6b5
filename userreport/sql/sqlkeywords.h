#pragma once

// The words of SQLite's and PostgreSQL's grammars (each engine's own keyword
// list, reserved or not). A name the report gives (a subquery's alias) is none
// of them, so neither engine can read it as part of a clause.

#include <QString>

namespace userreport {

bool isEngineKeyword(const QString &word);

} // namespace userreport
