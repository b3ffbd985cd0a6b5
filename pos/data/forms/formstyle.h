#pragma once

class QLabel;
class QString;
class QWidget;

// The look the register's start-up dialogs share.

namespace posdata {

// Gives w the dialogs' light blue background (16183531 as a colour value), filled.
void paintFormBackground(QWidget *w);

// A plain-text label at (x, y) of parent, sized to its text.
QLabel *placedLabel(const QString &text, QWidget *parent, int x, int y);

} // namespace posdata
