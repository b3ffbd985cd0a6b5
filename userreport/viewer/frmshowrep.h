#pragma once

// The result window of a user report: the report engine fills its sheet and
// shows it modally; the user reads, formats, prints, exports and saves the
// sheet. Nothing done here goes back to the report or the database. While
// the engine fills the sheet (Filling) the sheet's selection and edit events
// leave the tool bars alone.

#include "userreport/engine/tsreport.h"

#include <QMainWindow>

class QAction;
class QEventLoop;
class QFileDialog;
class QMenu;
class QToolBar;
class QToolButton;

namespace platform {
class TF1Book;
class TF1BookProxy;
}

namespace userreport {

class NumberFormatCommands;
class SheetFormatCommands;

class TfrmShowRep : public QMainWindow, public ReportWindow
{
    Q_OBJECT
public:
    explicit TfrmShowRep(QWidget *parent = nullptr);
    ~TfrmShowRep() override;

    // ReportWindow.
    platform::TF1Book &sheet() override;
    void setCaption(const QString &caption) override;
    // While filling, the sheet's views do not follow each cell; they catch up when it ends.
    void setFilling(bool on) override;
    bool showModal() override;

    // Shows the window maximised until it is closed; raises ENoDisplay without a display.
    int ShowModal();

    platform::TF1BookProxy *F1Book;
    bool Filling = true;
    SheetFormatCommands *formatCommands;

    QToolBar *tlbFormat, *tlbStandard, *tlbNumberFormat;
    QToolButton *btnOpen, *btnSave, *btnSaveToExcel, *btnPrint, *btnTsReportPreview, *btnCute, *btnCopy, *btnPaste;
    QFileDialog *SaveExcelDialog, *OpenDialog1, *SaveDialog1;

    // 文件
    QAction *menuOpen, *menuSaveAsExcel, *menuSaveAs, *menuSetPrintArea, *menuClearPrintArea, *menuSetPrintTitle,
        *menuClearPrintTitle, *menuPageSetup, *menuTsReportPreview, *menuPrint, *N12;
    // 编辑
    QAction *menuCute, *menuCopy, *mneuPaste, *menuClear, *N86, *N87, *N88, *N89, *menuRemoveRow, *menuRemoveCol,
        *menuDeleteSheet;
    // 视图
    QAction *mnuViewStandard, *mnuViewFormat, *mnuViewFormulaBar;
    // 插入
    QAction *N60, *N79, *N80, *N84, *N76;
    // 格式: the number-format item and tool bar are numberFormatCommands', the others formatCommands'.
    NumberFormatCommands *numberFormatCommands;
    QAction *N3;
    // 帮助: no command.
    QAction *FHelpItem, *FAboutItem;
    QMenu *menuFormat;

    // Commands.
    void menuOpenClick();
    void menuSaveAsExcelClick();
    void menuSaveAsClick();
    void menuPageSetupClick();
    void mnuViewStandardClick();
    void mnuViewFormatClick();
    void mnuViewFormulaBarClick();

    // Sheet events.
    void F1BookSelChange();
    void F1BookStartEdit();
    void F1BookEndEdit();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QEventLoop *m_loop = nullptr;
};

} // namespace userreport
