#pragma once

#include <QString>
#include <optional>

// The cashier's password for an unattended login. It never comes from the
// command line, which any local user reads in the process list: it comes
// from an environment variable or from a file only its owner can read.

namespace posfront {

// "CODE:SHIFT"; what is wrong with it, empty when fine (a password in it included).
QString checkLoginValue(const QString &value);

// The password from the variable named `variable` or the file `file` (one of
// them given); nullopt with *fault saying which option and why. The variable
// is removed from this process's environment once read, so nothing it starts
// inherits it, and its value blanked where it lay, so /proc/PID/environ no
// longer shows it.
std::optional<QString> readLoginPassword(const QString &variable, const QString &file, QString *fault);

} // namespace posfront
