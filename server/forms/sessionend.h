#pragma once

class QSessionManager;

namespace server {

// What the window needs of the desktop's question at a logoff or shutdown:
// the session manager's, or a test's.
class SessionEndQuestion
{
public:
    virtual ~SessionEndQuestion() = default;
    // Whether the operator may be asked now (the desktop may say no).
    virtual bool allowsInteraction() = 0;
    // The logoff or shutdown is refused.
    virtual void cancel() = 0;
};

// The desktop's session manager asking.
class DesktopSessionEndQuestion : public SessionEndQuestion
{
public:
    explicit DesktopSessionEndQuestion(QSessionManager &manager)
        : m_manager(manager)
    {
    }
    bool allowsInteraction() override;
    void cancel() override;

private:
    QSessionManager &m_manager;
};

} // namespace server
