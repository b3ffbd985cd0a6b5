#pragma once

#include <QString>

class QDialog;

namespace posdata {

// What the data layer needs of the register's front end: the sale window's key
// help, freeing the sale window, ending the program, going off line, and
// running a modal dialog. The front end installs its own; tests install a fake.
class PosHost
{
public:
    virtual ~PosHost();

    // The key help memo of the sale window.
    virtual void clearKeyHelp() {}
    virtual void addKeyHelp(const QString &line) { (void)line; }
    // Start-up failed: the sale window goes, the application is asked to end.
    virtual void freeSaleWindow() {}
    virtual void terminateApplication();
    // Ends the process at once with this exit code.
    [[noreturn]] virtual void exitProcess(int code);
    // Switches the register to selling into its local database (network edition: bOnline false).
    virtual void switchToStandAlone();
    // Shows a dialog modally; returns its result code.
    virtual int execDialog(QDialog &dialog);
};

// The installed front end; a default one (no sale window) until one is installed.
PosHost &posHost();
// Installs a host (null: the default); returns the previous one.
PosHost *setPosHost(PosHost *host);

} // namespace posdata
