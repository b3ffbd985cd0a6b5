/*
 * Carries out dialog-style keyboard actions on behalf of a control. sendDialogKey() searches the
 * control's whole window for a button to click, while selectNextControl() moves the focus along
 * Qt's focus chain. Cancel buttons are recognised by a dynamic property, and a button without it
 * counts as not being one.
 */
#include "components/widgets/support/dialogkey.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>

namespace widgets {

namespace {

constexpr const char *CancelProperty = "tavorCancelButton";

// A button on a hidden page or in a window not yet shown fails this test, so the search goes on to
// the next one.
bool usable(const QAbstractButton *b)
{
    return b->isVisible() && b->isEnabled();
}

} // namespace

void setCancelButton(QAbstractButton *button, bool cancel)
{
    button->setProperty(CancelProperty, cancel);
}

bool isCancelButton(const QAbstractButton *button)
{
    return button->property(CancelProperty).toBool();
}

bool sendDialogKey(QWidget *control, int key)
{
    if (!control)
        return false;
    QWidget *form = control->window();
    if (key == 13) {
        for (QPushButton *b : form->findChildren<QPushButton *>()) {
            if (b->isDefault() && usable(b)) {
                b->click();
                return true;
            }
        }
        // Without a usable default button Enter is reported as unhandled; there is no dialog
        // fallback as there is for Esc.
        return false;
    }
    if (key == 27) {
        for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
            if (isCancelButton(b) && usable(b)) {
                b->click();
                return true;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(form)) {
            dialog->reject();
            return true;
        }
    }
    return false;
}

void selectNextControl(QWidget *control, bool forward)
{
    if (!control)
        return;
    // Walk the focus chain from the control itself, as the form's SelectNext does, so
    // that it works whether or not the control holds the focus right now.
    QWidget *w = control;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // The focus chain is circular, so arriving back at the control means no other widget
        // qualified and the focus stays put.
        if (!w || w == control)
            return;
        // isVisibleTo() ignores whether the window itself is shown yet. Widgets with a focus proxy
        // are passed over because they hand the focus to another widget.
        if (w->window() == control->window() && w->isVisibleTo(control->window()) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

} // namespace widgets
