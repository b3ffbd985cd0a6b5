#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// The registry of form classes: host modules register their data-entry forms
// by name and open them by name, privileged forms guarded by their module.

namespace corelink {

// A form class: makes a new form (top-level, owned by the application).
struct TFormClass
{
    QWidget *(*create)();
};

constexpr qint32 E_FAIL_RESULT = qint32(0x80004005);

// 0, or E_FAIL_RESULT when the name (letter case ignored) is registered already
// or there is no registry (before PubLoad); the first class stays.
qint32 RegisterForm(const QString &name, const TFormClass *formClass);
// RegisterForm, then the line name=moduleID unless the name has one already.
qint32 RegisterPrivilegedForm(const QString &name, const TFormClass *formClass, qint32 moduleID);

// An open form of that name (ASCII letter case ignored), else a new one of the
// registered class, named and centred; null for an unknown name or a failure
// while creating.
QWidget *GetRegisteredForm(const QString &name);
void ShowRegisteredForm(const QString &name, bool modal);
// A privileged form, when the host grants action 1 for its module; it gets its
// module id. A name without a module line raises platform::EConvertError.
QWidget *GetPrivilegedForm(const QString &name);
// The form when the host grants action for its module: embedded forms go to
// the main form (TEmbedFormEvent), others become MDI children of its MDI area
// (top-level windows when it has none). The name must be registered as
// privileged (platform::Exception otherwise).
QWidget *ShowPrivilegedForm(const QString &name, qint32 action, bool embedded, bool showMessage);

// The application's main form: where embedded forms are placed, whose MDI area
// holds the MDI children and whose client area shown forms are kept in.
void SetMainForm(QWidget *form);
QWidget *MainForm();

} // namespace corelink
