/*
 * Puts fixed icon and button sets on the platform's MessageBox, and looks up windows by object
 * name. The functions returning int pass MessageBox's result through unchanged, so callers of the
 * question boxes test that value. AppShowMessage drops the result and takes its caption from
 * asProductionName.
 */
#include "corelink/msgboxes.h"

#include "corelink/globals.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QWidget>

namespace corelink {

using namespace platform;

void AppShowMessage(const QString &text)
{
    MessageBox(text, asProductionName, MB_OK | MB_TASKMODAL);
}

int ShowError(const QString &text, const QString &caption)
{
    return MessageBox(text, caption, MB_ICONSTOP | MB_OK);
}

int ShowWarning(const QString &text, const QString &caption)
{
    return MessageBox(text, caption, MB_ICONEXCLAMATION | MB_OK);
}

int ShowYesNoQuestion(const QString &text, const QString &caption)
{
    return MessageBox(text, caption, MB_ICONQUESTION | MB_YESNO);
}

int ShowYesNoCancelQuestion(const QString &text, const QString &caption)
{
    return MessageBox(text, caption, MB_ICONQUESTION | MB_YESNOCANCEL);
}

int ShowInformation(const QString &text, const QString &caption)
{
    return MessageBox(text, caption, MB_ICONINFORMATION | MB_OK);
}

int ShowHasUsed(const QString &text, const QString &caption)
{
    return MessageBox(text, caption, MB_ICONSTOP | MB_OK);
}

// The caller chooses icon and buttons itself here; flags reach MessageBox with nothing added.
int ShowMsgBox(const QString &text, const QString &caption, int flags)
{
    return MessageBox(text, caption, unsigned(flags));
}

bool FormIsExist(const QString &formName)
{
    const auto windows = QApplication::topLevelWidgets();
    // Only top-level widgets are searched, so a child widget of that name inside a window is not
    // found. The comparison is case-sensitive.
    for (const QWidget *w : windows) {
        if (w->objectName() == formName)
            return true;
    }
    return false;
}

} // namespace corelink
