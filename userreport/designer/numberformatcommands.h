#pragma once

// The number-format commands both report sheets offer, installed with one
// call: the tool bar "格式" (thousands toggle, one decimal more or less, four
// drop-downs of samples) and the command "单元格数字格式" with its dialog.
// Every command reads the selection's format code, changes it and writes it
// back; nothing is remembered between commands.

#include "userreport/designer/numberformatrules.h"

#include <QObject>

class QAction;
class QToolBar;
class QToolButton;
class QWidget;

namespace platform {
class TF1Book;
class TF1BookProxy;
}

namespace userreport {

class NumberFormatPopup;

// The window the commands serve: names and hints differ a little.
enum class SheetWindow { Viewer, Designer };

class NumberFormatCommands : public QObject
{
    Q_OBJECT
public:
    // The commands of the window's sheet. The tool bar goes onto the window
    // when it is a QMainWindow (at the end of the top area); otherwise the
    // window places toolBar() itself. The sheet is borrowed.
    NumberFormatCommands(QWidget *window, platform::TF1Book *book, SheetWindow which);

    // Installs the commands on the window; they live as long as it does.
    static NumberFormatCommands *install(QWidget *window, platform::TF1BookProxy *sheet, SheetWindow which);
    static NumberFormatCommands *install(QWidget *window, platform::TF1Book *book, SheetWindow which);

    QToolBar *toolBar() const { return m_toolBar; }
    // "单元格数字格式", for the window's "格式(&O)" menu.
    QAction *cellFormatAction() const { return m_cellFormat; }
    QToolButton *thousandsButton() const { return m_thousands; }
    QToolButton *moreDecimalsButton() const { return m_more; }
    QToolButton *fewerDecimalsButton() const { return m_fewer; }
    QToolButton *dropDownButton(SamplePopup popup) const;
    NumberFormatPopup *samplePopup(SamplePopup popup) const;

    void toggleThousands();
    void addDecimal();
    void removeDecimal();
    void dropDown(SamplePopup popup);
    // Writes the popup row's code (currency rows with the symbol of now).
    void chooseSample(SamplePopup popup, int row);
    // Runs the number-format dialog; OK writes its code.
    void cellNumberFormat();

private:
    void setFormat(const QString &code);
    QToolButton *addButton(const QString &name, const QString &hint, const QString &glyph);

    QWidget *m_window;
    platform::TF1Book *m_book;
    QToolBar *m_toolBar;
    QToolButton *m_thousands, *m_more, *m_fewer;
    QToolButton *m_dropDowns[4];
    NumberFormatPopup *m_popups[4];
    QAction *m_cellFormat;
};

} // namespace userreport
