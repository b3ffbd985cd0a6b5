#pragma once

#include <QString>

namespace platform {
class CommandLine;
}

// The register program's start, run and end: the sale window, the server
// link, the data module, the login, and the message loop.

namespace posfront {

struct RegisterOptions
{
    QString home;
    QString settingsRoot;
    // "code:shift": logs in without the dialog, with `password` (never from the command line).
    QString login;
    QString password;
    // Saves a picture of the sale window there once it is ready (an absolute path).
    QString screenshot;
    // Headless: a basket to sell before the picture ("CODE[*QTY],...;CASH").
    QString sell;
    // "host[:port]": stored as the server to connect to, as the server choice stores it.
    QString server;
    // The till number that answers the registration box (a till the back office made).
    QString till;
    // The start choice without its page: "network" or "standalone".
    QString startMode;
    // On line: the base data from the server before the login (the download
    // choice's "network", without its form).
    bool download = false;
    // On line: the bills saved off line go to the server after the login.
    bool upload = false;
};

// Relative paths are taken against the current folder, before the run moves to the home.
RegisterOptions parseRegisterOptions(const platform::CommandLine &line);
// What is wrong with a --sell value ("CODE[*QTY],...;CASH"), empty when fine.
QString checkBasketValue(const QString &value);
// What is wrong with a --till value (a till number of 1 to 3 digits), empty when fine.
QString checkTillValue(const QString &value);

// Options that cannot be done together (--till with --start standalone), empty when none.
QString conflictingOptions(const RegisterOptions &options);

// What keeps --screenshot (and, with --sell, the files beside it) from being saved, empty when
// nothing does: found before anything is sold, never after the bill is saved.
QString checkScreenshotTarget(const RegisterOptions &options);

// The first job asked that works after the login ("--upload", "--sell", "--screenshot"), empty when none.
QString jobNeedingLogin(const RegisterOptions &options);

// What keeps the unattended jobs from being done as asked, found before anything starts: a job
// after the login without --login when nobody can answer the login box, or a --screenshot that
// cannot be saved. Empty when nothing does.
QString unattendedFault(const RegisterOptions &options, bool withoutDisplay);

// Runs the register until it ends; the process exit code.
int runRegister(const RegisterOptions &options);

} // namespace posfront
