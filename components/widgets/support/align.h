#pragma once

#include <QRect>

class QWidget;

namespace widgets {

// The old Align property of a child control: the container places such children inside
// its alignment rectangle, top ones first, then bottom, left, right, and the client one last.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

void setAlign(QWidget *control, TAlign align);
TAlign alignOf(const QWidget *control);

// Lays out the aligned children of parent inside rect.
void alignControls(QWidget *parent, QRect rect);

} // namespace widgets
