/*
 * Sits in front of the current dialog answerer, noting message texts and softening refusals on
 * their way through.
 */
#include "pos/frontend/app/lastmessage.h"

namespace posfront {

LastMessage::LastMessage(platform::DialogAnswerer *next)
    : m_next(next)
    , m_guard(next ? this : nullptr)
{
}

platform::DialogReply LastMessage::answer(const platform::DialogRequest &request)
{
    if (request.kind != platform::DialogKind::MessageBox)
        return m_next->answer(request);
    text = request.text.trimmed();
    if (refusalsPass && refusalsPass() && (request.flags & platform::MB_TYPEMASK) == platform::MB_OK) {
        platform::DialogRequest notice = request;
        // Only the icon bits change: an error box would end a run without a display, a warning
        // goes on.
        notice.flags = (request.flags & ~platform::MB_ICONMASK) | platform::MB_ICONWARNING;
        return m_next->answer(notice);
    }
    return m_next->answer(request);
}

} // namespace posfront
