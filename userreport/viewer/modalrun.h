#pragma once

// Every modal window of the sheet windows is run through here. A test
// installs a runner that fills the window and returns its result; a run
// without a display never waits on a window: it logs and refuses.

#include "platform/exception.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace userreport {

// Raised when a modal window cannot be shown (no display).
class ENoDisplay : public platform::Exception
{
public:
    using Exception::Exception;
};

using ModalRunner = std::function<int(QWidget &window)>;
// Installs the runner for tests; an empty one restores real windows.
void setModalRunner(ModalRunner runner);

// True when windows can be shown to a person.
bool hasDisplay();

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

} // namespace userreport
