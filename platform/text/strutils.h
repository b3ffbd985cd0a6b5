#pragma once

#include <QString>

namespace platform {

// The old runtime's trims drop every character of code 32 or below (blanks and
// control characters), not Unicode white space as QString::trimmed does.
QString Trim(const QString &text);
QString TrimLeft(const QString &text);
QString TrimRight(const QString &text);

// Only the ASCII letters change; Chinese and other letters stay as they are,
// so names compare the same on every machine.
QString UpperCase(const QString &text);
QString LowerCase(const QString &text);

} // namespace platform
