#pragma once

// The print-style designer: one report's printed form laid out on a sheet
// whose first column labels the bands. The band rules live in BandLayout and
// the storage in PrintStyleStorage; this window forwards its menus, tool bars
// and sheet events to them and shows their refusals.

#include "userreport/designer/bandlayout.h"
#include "userreport/designer/printstylestorage.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;

namespace platform {
class TF1Book;
class TF1BookProxy;
}

namespace userreport {

class NumberFormatCommands;
class SheetFormatCommands;
class TRepQuery;
class TdmPrintStyle;

class TfrmDesignPrintStyle : public QDialog
{
    Q_OBJECT
public:
    // The report definition is borrowed; `dm` must be positioned on the report's row.
    TfrmDesignPrintStyle(QWidget *owner, TRepQuery &query, TdmPrintStyle &dm);
    ~TfrmDesignPrintStyle() override;

    // The file pair last opened or saved as, and where the file dialogs start;
    // shared by every designer window of the process.
    static QString CurrentFileName();
    static QString TempDir();

    TRepQuery &RepQuery;
    platform::TF1BookProxy *F1Book;
    platform::TF1Book &book();
    BandLayout &layout() { return m_layout; }

    void NewLayout();
    // The report row's layout, as the design command read it.
    void LoadLayout(const QByteArray &workbook, const QString &bandText);
    void RedrawAreaLabels();
    void SetupSheet();
    void ShowArea(TKvBandFormat *band);
    void SyncFontBoxes();
    void SyncStyleButtons();
    void ClearHeaderFooter();
    QString EditGroupCondition(const QString &condition);
    void EditCellExpression(int row, int col);
    void OpenFilePair();

    // Commands, by the handler names of the menus and tool bars.
    void FormActivate();
    void FormCloseQuery(bool &canClose);
    void F1BookSelChange();
    void F1BookStartEdit();
    void F1BookEndEdit();
    void F1BookCancelEdit();
    void F1BookDblClick(int row, int col);
    void mnuUpgClick();
    void mnuFileOpenClick();
    void mnuFileSaveClick();
    void mnuFileSaveAsClick();
    void mnuFilePrintSetupClick();
    void mnuFilePageSetupClick();
    void mnuFileTsReportPreviewClick();
    void mnuFilePrintClick();
    void mnuEditDeleteRowsClick();
    void mnuInsertRowsClick();
    void mnuGroupInsertClick();
    void mnuGroupDeleteClick();
    void btnSetGroupClick();
    void cbxPrintClick();
    void cbxInsertpbClick();

    // The expression and group dialogs (EditExpression, EditGroupCondition),
    // replaceable so tests answer them headless.
    // The expression dialog: mode 2 field picker, returns 1 on OK with `text` edited.
    std::function<int(QWidget *owner, TRepQuery &query, int mode, QString &text, const QString &caption)>
        runSetExpression;
    // The group dialog: returns 1 on OK with `condition` edited.
    std::function<int(QWidget *owner, TRepQuery &query, QString &condition)> runSetGroup;
    // File choosers; an empty text is a cancel. A run without a display chooses nothing.
    std::function<QString(const QString &startFolder)> chooseOpenFile;
    std::function<QString(const QString &proposed)> chooseSaveFile;

    // Menus and bars, as the window names them.
    QMenuBar *MainMenu;
    // The "常用" bar and the shared Format-menu items.
    SheetFormatCommands &formatCommands() { return *m_format; }
    NumberFormatCommands &numberFormatCommands() { return *m_numberFormat; }
    QToolBar *tlbFormat, *tlbStandard, *Toolbar972, *Toolbar971;
    QLineEdit *edArea, *edGroupCondition;
    QCheckBox *cbxPrint, *cbxInsertpb;
    QToolButton *btnSetGroup;
    QAction *mnuUpg, *mnuFileOpen, *mnuFileSave, *mnuFileSaveAs, *mnuFilePrint, *mnuFileTsReportPreview;
    QAction *mnuGroupInsert, *mnuGroupDelete, *mnuEditDeleteRows, *mnuInsertRows;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void buildMenus();
    void buildToolBars();
    QAction *command(QMenu *menu, const QString &caption, void (TfrmDesignPrintStyle::*handler)(),
        const QKeySequence &shortcut = {});
    TKvBandFormat *selectedBand();

    TdmPrintStyle &m_dm;
    std::unique_ptr<SheetFormatCommands> m_format;
    NumberFormatCommands *m_numberFormat = nullptr; // child of the window
    BandLayout m_layout;
    std::unique_ptr<PrintStyleStorage> m_storage;
    bool m_firstActivation = true;
};

} // namespace userreport
