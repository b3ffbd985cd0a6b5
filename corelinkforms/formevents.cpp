/*
 * Defines two events between forms: a module id for a form, and a form for the main form to embed.
 * Each type number is registered with Qt once, on first use.
 */
#include "corelinkforms/formevents.h"

#include <QCoreApplication>

namespace corelink {

QEvent::Type TModuleIDEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TModuleIDEvent::TModuleIDEvent(qint32 moduleID)
    : QEvent(eventType())
    , m_moduleID(moduleID)
{
}

void SendModuleID(QWidget *form, qint32 moduleID)
{
    if (!form)
        return;
    // sendEvent returns only after delivery, so the event can live on the stack.
    TModuleIDEvent event(moduleID);
    QCoreApplication::sendEvent(form, &event);
}

QEvent::Type TEmbedFormEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TEmbedFormEvent::TEmbedFormEvent(QWidget *form)
    : QEvent(eventType())
    , m_form(form)
{
}

} // namespace corelink
