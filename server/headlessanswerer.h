#pragma once

#include "platform/ui/dialoganswerer.h"

namespace server {

// Without a display no one can close a box: each one is written to the log
// instead and answered as Esc would close it (the default button where Esc
// does nothing; Cancel for input boxes), so a failed start ends the program
// instead of waiting for ever.
class HeadlessAnswerer : public platform::DialogAnswerer
{
public:
    platform::DialogReply answer(const platform::DialogRequest &request) override;
};

} // namespace server
