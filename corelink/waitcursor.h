#pragma once

#include "corelink/corelink_export.h"

#include <Qt>
#include <QtGlobal>

namespace corelink {

// The blink of the wait cursor: switches between the hourglass and the
// application-start cursor at most once every 100 ms, the first switch to the
// hourglass. Kept apart from the cursor so the timing can be checked.
class CORELINK_EXPORT CursorWink
{
public:
    static constexpr qint64 IntervalMs = 100;

    // True when a switch is due at nowMs; the new shape is then shape().
    bool wink(qint64 nowMs);
    Qt::CursorShape shape() const { return m_hourglass ? Qt::WaitCursor : Qt::BusyCursor; }

private:
    qint64 m_lastSwitch = 0;
    bool m_hourglass = false;
};

// Blinks the override cursor a long loop holds (DeleteItems and the copy
// loops call it once per record); without an override cursor nothing is shown.
CORELINK_EXPORT void WinkWaitCursor();

} // namespace corelink
