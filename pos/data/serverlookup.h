#pragma once

#include "corelink/userreg.h"
#include "platform/exception.h"

#include <QString>
#include <optional>

// The look-up of an account-book server's current address in the central
// registration database (table UserReg), where servers on lines with a
// changing address publish it under an account name. The settings and the
// account check are Corelink's, shared with the server's registration.

namespace posdata {

// The look-up cannot be made (no registration server configured).
class EServerLookup : public platform::Exception
{
public:
    using Exception::Exception;
    ~EServerLookup() override;
};

using corelink::readUserRegSettings;
using corelink::UserRegSettings;
using corelink::userRegKey;
using corelink::userRegPasswordMatches;
using corelink::writeUserRegSettings;

// The published address of the account, or none when the account is unknown
// or the password wrong. Connection and query errors propagate
// (EDBEngineError); a missing configuration raises EServerLookup.
std::optional<QString> lookUpServerAddress(const QString &account, const QString &password);

} // namespace posdata
