#pragma once

class QWidget;

namespace platform {

// Puts a top-level window in the middle of the screen it is on (the primary
// screen when it has none yet), inside the area not taken by panels.
void centerOnScreen(QWidget *window);

// The hourglass for the life of the object; nests.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace platform
