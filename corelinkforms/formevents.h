#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

// The old window messages between forms, as Qt events.

namespace corelink {

// Tells a form its module id (the old message 0xB83). Only SendModuleID makes
// one: a form's hook ignores any other event of this type, so no window can
// hand a form a module id (and with it the module's privileges).
class TModuleIDEvent : public QEvent
{
public:
    static QEvent::Type eventType();
    qint32 moduleID() const { return m_moduleID; }

private:
    explicit TModuleIDEvent(qint32 moduleID);
    friend void SendModuleID(QWidget *form, qint32 moduleID);

    qint32 m_moduleID;
};

// Sends the form its module id (synchronously, like the old send).
void SendModuleID(QWidget *form, qint32 moduleID);

// Asks the main form to place an embedded form (the old message 0xB81 with 1).
class TEmbedFormEvent : public QEvent
{
public:
    explicit TEmbedFormEvent(QWidget *form);
    static QEvent::Type eventType();
    QWidget *form() const { return m_form.data(); }

private:
    QPointer<QWidget> m_form;
};

} // namespace corelink
