#pragma once

#include <QString>
#include <QtGlobal>

class QObject;

namespace widgets {
class TCustomTSExDBLookupCombox;
}

namespace corelink {

// A component's kind as the hosts mark it: the dynamic property "Tag" (0 when unset).
int ComponentTag(const QObject *component);

// What a lookup combo's buttons do, by the combo's Tag: 0 opens the host's
// add-new form of that kind, 1 clears the key, 2 opens the host's picker.
void ProShowAddNewDlgByType(
    widgets::TCustomTSExDBLookupCombox *combo, int buttonCode, const QString &caption, qint32 moduleID);

} // namespace corelink
