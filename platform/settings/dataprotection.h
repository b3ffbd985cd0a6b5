#pragma once

#include <QString>
#include <optional>

// Stand-in for the operating system's data protection of secrets kept in
// settings files: a text is sealed with a key of this user on this machine
// (32 random bytes in "protect.key" of the settings root, owner-only), so a
// copied settings file alone does not give the secret away.

namespace platform {

// The sealed form: "DP1:" + base64 of nonce, cipher text and tag. Raises
// platform::Exception when the key cannot be read or made.
QString protectText(const QString &text);
// A text in the sealed form is opened (none when it was damaged or sealed with
// another key); any other text is taken as written by an older installation
// and given back unchanged.
std::optional<QString> unprotectText(const QString &stored);
bool isProtectedText(const QString &stored);

} // namespace platform
