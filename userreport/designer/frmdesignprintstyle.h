#pragma once

// The print-style designer: one report's printed form laid out on a sheet
// whose first column labels the bands. The band rules live in BandLayout and
// the storage in PrintStyleStorage; this window forwards its menus, tool bars
// and sheet events to them and shows their refusals.

#include "userreport/designer/bandlayout.h"
#include "userreport/designer/printstylestorage.h"

#include <QDialog>
#include <functional>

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
    // The screen font a new designer offers first: the system's CJK sans font, by name.
    static QString defaultFontFamily(const QStringList &families);

    TRepQuery &RepQuery;
    platform::TF1BookProxy *F1Book;
    platform::TF1Book &book();
    BandLayout &layout() { return m_layout; }

    void NewLayout();
    void LoadLayout();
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
    void cboFontNameChange();
    void cboFontSizeChange();

    // Dialogs of other windows, replaceable (tests answer them headless).
    // The expression dialog: mode 2 field picker, returns 1 on OK with `text` edited.
    std::function<int(QWidget *owner, TRepQuery &query, int mode, QString &text, const QString &caption)>
        runSetExpression;
    // The group dialog: returns 1 on OK with `condition` edited.
    std::function<int(QWidget *owner, TRepQuery &query, QString &condition)> runSetGroup;
    // The page setup dialog on this window's sheet.
    std::function<void(QWidget *owner, platform::TF1Book &book)> runPageSetup;
    // The formatting commands shared with the report viewer ("常用" bar, Format
    // menu, number-format bar), called with the handler's name.
    std::function<void(TfrmDesignPrintStyle &window, const QString &handler)> sharedSheetCommand;
    // File choosers; an empty text is a cancel. A run without a display chooses nothing.
    std::function<QString(const QString &startFolder)> chooseOpenFile;
    std::function<QString(const QString &proposed)> chooseSaveFile;

    // Menus and bars, as the window names them.
    QMenuBar *MainMenu;
    QToolBar *tlbFormat, *tlbStandard, *Toolbar972, *Toolbar971;
    QComboBox *cboFontName, *cboFontSize;
    QToolButton *btnBold, *btnItalic, *btnUnderline, *btnLeft, *btnCenter, *btnRight, *btnCenterAcrossCells;
    QLineEdit *edArea, *edGroupCondition;
    QCheckBox *cbxPrint, *cbxInsertpb;
    QToolButton *btnSetGroup;
    QAction *mnuUpg, *mnuFileOpen, *mnuFileSave, *mnuFileSaveAs, *mnuFilePrint, *mnuFileTsReportPreview;
    QAction *mnuGroupInsert, *mnuGroupDelete, *mnuEditDeleteRows, *mnuInsertRows, *GridLineItem;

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
    QAction *shared(QMenu *menu, const QString &caption, const QString &handler);
    void runShared(const QString &handler);
    TKvBandFormat *selectedBand();

    TdmPrintStyle &m_dm;
    BandLayout m_layout;
    std::unique_ptr<PrintStyleStorage> m_storage;
    bool m_firstActivation = true;
};

} // namespace userreport
