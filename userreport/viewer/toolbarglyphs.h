#pragma once

// Small pictures for the sheet windows' tool buttons, drawn rather than
// shipped, so they look the same on every desktop theme.

#include <QIcon>
#include <QString>

class QToolBar;
class QToolButton;

namespace userreport {

enum class Glyph {
    Bold, Italic, Underline, AlignLeft, AlignCenter, AlignRight, CenterAcross, FillColor, FontColor, DropDown,
    Open, Save, SaveExcel, Print, Preview, Cut, Copy, Paste
};

QIcon glyphIcon(Glyph glyph);

// A flat tool button with its picture and hint, added to the bar.
QToolButton *addToolButton(QToolBar *bar, const char *name, const QString &hint, Glyph glyph, bool checkable = false);

} // namespace userreport
