#pragma once

// The query result window's design command: the print-style designer for one
// saved report, built from its stored layout or from the default one, shown
// modally and destroyed. A run without a display never waits on the window.


class QWidget;

namespace userreport {

class TRepQuery;
class TdmPrintStyle;

// A stored workbook image shorter than this is no layout: the designer starts afresh.
constexpr int MinStoredLayoutBytes = 10;

// Runs the designer for `query` (a saved report: its name finds its row) on the
// data module `dm`, owned by `owner`. Raises platform::Exception when the
// report has no row, when its stored layout does not load (the window is then
// destroyed unshown), and ENoDisplay when there is no display to show the
// window on. The window is shown through runModal (viewer/modalrun.h), so a
// test's modal runner drives it.
void DesignPrintStyle(QWidget *owner, TRepQuery &query, TdmPrintStyle &dm);
// The same on the plug-in's data module, dmPrintStyle.
void DesignPrintStyle(QWidget *owner, TRepQuery &query);

} // namespace userreport
