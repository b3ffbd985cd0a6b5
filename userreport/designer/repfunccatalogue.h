#pragma once

// The function picker's view of the report-function catalogue: the fixed
// class tree, the names under one class, and the entry a name stands for.

#include "userreport/formula/functionlibrary.h"

#include <QStringList>
#include <memory>

namespace userreport {

// The tree's root: every entry of the catalogue.
QString allFunctionsClass();

// The classes under the root, in the tree's order.
const QStringList &functionClassNames();

// Names listed for a tree node: all entries for the root, otherwise those whose
// class equals the node's text exactly; sorted as the list box sorts (letter
// case ignored, equal names in catalogue order).
QStringList functionNamesForClass(const TKvFunctionLibrary &catalogue, const QString &node);

// The first entry of that name, letter case ignored; null when none.
const TRepFunction *functionByName(const TKvFunctionLibrary &catalogue, const QString &name);

// A copy that belongs to the caller.
std::unique_ptr<TRepFunction> copyFunction(const TRepFunction &entry);

} // namespace userreport
