#pragma once

// Whether windows can be shown to a person, and the one way a modal window
// runs. A test installs a runner that works the window instead of showing it;
// a run without a display never waits on a window nobody can close: it logs
// the window's title and raises ENoDisplay.

#include "platform/exception.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace platform {

// Raised when a modal window cannot be shown (no display).
class ENoDisplay : public Exception
{
public:
    using Exception::Exception;
};

// True when windows can be shown to a person: a widget application on a
// platform that draws on a screen (not "offscreen", not "minimal").
bool hasDisplay();

// Before the application object exists: whether one would find a screen, or
// has been told which platform to use (DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM set). A program that can work without windows picks the
// offscreen platform when this is false.
bool displayConfigured();
// Before the application object: picks the offscreen platform when no display is
// configured, so a program started without one (by a service manager) runs
// instead of aborting in Qt's platform plugin.
void chooseOffscreenWithoutDisplay();
// The same for a program that serves without windows: a display that is configured but
// does not answer (a stale DISPLAY) gives the offscreen platform too, not an abort.
void fallBackToOffscreen();
// Once the application object exists: the display fallBackToOffscreen tried that did not
// answer (the run went offscreen), empty when there was none or it answered.
QString staleDisplay();

using ModalRunner = std::function<int(QWidget &window)>;
// Installs the runner for tests; an empty one restores real windows.
void setModalRunner(ModalRunner runner);

// Runs a dialog modally and returns its result (QDialog::Accepted for OK).
int runModal(QDialog &dialog);
// Runs any window modally through `exec`, which returns when it closes.
int runModal(QWidget &window, const std::function<int()> &exec);

// Installs a runner for its lifetime and puts the previous one back.
class ModalRunnerGuard
{
public:
    explicit ModalRunnerGuard(ModalRunner runner);
    ~ModalRunnerGuard();
    ModalRunnerGuard(const ModalRunnerGuard &) = delete;
    ModalRunnerGuard &operator=(const ModalRunnerGuard &) = delete;

private:
    ModalRunner m_previous;
};

} // namespace platform
