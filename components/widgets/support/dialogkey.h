#pragma once

class QAbstractButton;
class QWidget;

namespace widgets {

// The old dialog-key message: Enter clicks the window's default button, Esc its cancel
// button (or rejects a dialog that has none). Returns true when a button or the dialog
// acted on the key.
bool sendDialogKey(QWidget *control, int key);

// The old buttons' Cancel property, kept as a property of the button.
void setCancelButton(QAbstractButton *button, bool cancel = true);
bool isCancelButton(const QAbstractButton *button);

// The form's move to the next (or previous) control in tab order.
void selectNextControl(QWidget *control, bool forward = true);

} // namespace widgets
