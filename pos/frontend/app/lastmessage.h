#pragma once

#include "platform/ui/dialoganswerer.h"

#include <QString>
#include <functional>

namespace posfront {

// Passes every dialog on to the answerer in place and keeps the last message it showed: the
// register's own word for a refusal. Without an answerer in place (a person answers) it does nothing.
class LastMessage : public platform::DialogAnswerer
{
public:
    explicit LastMessage(platform::DialogAnswerer *next);
    platform::DialogReply answer(const platform::DialogRequest &request) override;

    QString text;
    // While it answers true, an OK-only box is a refusal of the step under way, passed on as a
    // notice: it asks nothing of anybody, so the step is refused by its words and the run goes on.
    std::function<bool()> refusalsPass;

private:
    platform::DialogAnswerer *m_next;
    platform::DialogAnswererGuard m_guard;
};

} // namespace posfront
