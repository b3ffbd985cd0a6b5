/*
 * Keeps form classes by name, finds or creates forms from them and shows them, with a privilege
 * check for those tied to a module. Two shared lists hold the data, one of names with their
 * classes, the other of name=moduleID lines. The privileged functions look up the module id, ask
 * for the privilege and then go through GetRegisteredForm, which prefers an existing form to a new
 * one. The main form is held by a QPointer and reads as null once destroyed.
 */
#include "corelinkforms/formregistry.h"

#include "corelink/interfaceregistry.h"
#include "corelink/privileges.h"
#include "corelink/stringlist.h"
#include "corelinkforms/formevents.h"
#include "platform/exception.h"
#include "platform/ui/formhelpers.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace corelink {

namespace {

Q_LOGGING_CATEGORY(lcForms, "corelink.forms")

QPointer<QWidget> g_mainForm;

QString asciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

// Every open form: the top-level windows and the MDI children.
QList<QWidget *> openForms()
{
    QList<QWidget *> forms;
    const auto widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        if (qobject_cast<QMdiSubWindow *>(w))
            continue;
        // Visibility is not tested, so a hidden form counts as open and is used again. For MDI
        // children the form inside the frame is taken, because that is the widget carrying the
        // name.
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            forms.append(w);
    }
    return forms;
}

qint32 moduleIDOf(const QString &name)
{
    // A missing list gives an empty text, which fails the conversion, so it raises instead of
    // passing as module 0.
    const QString value = RegisterPrivilegedForms ? RegisterPrivilegedForms->Values(name) : QString();
    bool ok = false;
    const qint32 id = value.trimmed().toInt(&ok);
    if (!ok)
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return id;
}

QMdiArea *mdiArea()
{
    return g_mainForm ? g_mainForm->findChild<QMdiArea *>() : nullptr;
}

} // namespace

qint32 RegisterForm(const QString &name, const TFormClass *formClass)
{
    if (!RegisterFormClasses || !formClass || RegisterFormClasses->IndexOf(name) >= 0)
        return E_FAIL_RESULT;
    // The list keeps the pointer itself, so the TFormClass must live as long as the registry does.
    RegisterFormClasses->AddObject(name, formClass);
    return 0;
}

qint32 RegisterPrivilegedForm(const QString &name, const TFormClass *formClass, qint32 moduleID)
{
    // A name that is already taken fails here, before its module line could be touched.
    if (RegisterForm(name, formClass) != 0 || !RegisterPrivilegedForms)
        return E_FAIL_RESULT;
    if (RegisterPrivilegedForms->IndexOfName(name) < 0)
        RegisterPrivilegedForms->Add(name + u'=' + QString::number(moduleID));
    return 0;
}

QWidget *GetRegisteredForm(const QString &name)
{
    const QString wanted = asciiUpper(name);
    for (QWidget *form : openForms()) {
        if (asciiUpper(form->objectName()) == wanted)
            return form;
    }
    const int index = RegisterFormClasses ? RegisterFormClasses->IndexOf(name) : -1;
    if (index < 0)
        return nullptr;
    const auto *formClass = static_cast<const TFormClass *>(RegisterFormClasses->Objects(index));
    try {
        QWidget *form = formClass->create();
        if (!form)
            return nullptr;
        // The name is what lets the next call find this form instead of creating a second one.
        form->setObjectName(name);
        if (form->isWindow())
            platform::centerOnScreen(form);
        return form;
    } catch (const std::exception &e) {
        qCWarning(lcForms) << "form" << name << "could not be created:" << e.what();
        return nullptr;
    }
}

void ShowRegisteredForm(const QString &name, bool modal)
{
    QWidget *form = GetRegisteredForm(name);
    if (!form)
        return;
    if (modal) {
        // show() returns at once: the form blocks the other windows, but the caller does not wait
        // for it to close.
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        return;
    }
    form->show();
    form->setWindowState(Qt::WindowNoState);
}

QWidget *GetPrivilegedForm(const QString &name)
{
    const qint32 id = moduleIDOf(name);
    if (!HasUpgPrivilege2(id, paOpenForm, true))
        return nullptr;
    QWidget *form = GetRegisteredForm(name);
    if (!form)
        return nullptr;
    SendModuleID(form, id);
    form->setWindowState(Qt::WindowNoState);
    return form;
}

QWidget *ShowPrivilegedForm(const QString &name, qint32 action, bool embedded, bool showMessage)
{
    if (!RegisterPrivilegedForms || RegisterPrivilegedForms->IndexOfName(name) < 0)
        throw platform::Exception(QStringLiteral("窗体未注册为授权窗体:") + name);
    const qint32 id = moduleIDOf(name);
    if (!HasUpgPrivilege2(id, action, showMessage))
        return nullptr;
    QWidget *form = GetRegisteredForm(name);
    if (!form)
        return nullptr;
    if (embedded) {
        form->hide();
        form->setWindowFlags(Qt::Dialog);
        // A posted event is owned by Qt and delivered later from the event loop, whereas
        // SendModuleID delivers at once. The form therefore has its module id before the main form
        // is asked to place it.
        if (g_mainForm)
            QCoreApplication::postEvent(g_mainForm, new TEmbedFormEvent(form));
        SendModuleID(form, id);
        return form;
    }
    // A form that was already open may sit in a subwindow and must not be wrapped twice.
    if (QMdiArea *area = mdiArea(); area && !qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        area->addSubWindow(form);
    // The form's Show handling runs before the module id reaches it. Clearing the window state
    // afterwards restores a form that was minimized.
    form->show();
    SendModuleID(form, id);
    form->setWindowState(Qt::WindowNoState);
    return form;
}

void SetMainForm(QWidget *form)
{
    g_mainForm = form;
}

QWidget *MainForm()
{
    return g_mainForm.data();
}

} // namespace corelink
