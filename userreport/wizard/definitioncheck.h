#pragma once

// What the wizard refuses step by step, asked of a whole definition that did
// not come through it (a stored report of an older program, an imported
// file): an output name a reference cannot name, a condition typed with the
// input method's full-width marks. Left as they are, each stops the run with
// the engine's raw message; the wizard (Edit) still opens such a report to mend it.

#include "userreport/definitions/repquery.h"

#include <QString>

namespace userreport {

// Empty when the wizard would take the definition; otherwise the refusal,
// naming the report, the field or condition, and what to change.
QString definitionRefusal(const TRepQuery &query);
// The same, for a stored report about to run: it says how to mend it.
QString storedDefinitionRefusal(const TRepQuery &query);

} // namespace userreport
