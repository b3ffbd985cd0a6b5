#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <algorithm>
#include <functional>

#include "platform/sheet/sheeterror.h"
#include "platform/sheet/sheetdata.h"

class QDialog;
class QPagedPaintDevice;
class QWidget;

// The spreadsheet control without its window: a workbook and every operation the report
// viewer, the designer, the report engine and the dataset export call on it. Rows and
// columns count from 1; -1 for a row or column means all of them; formats act on the
// current selection and read back from the active cell. A failing operation raises
// EF1BookError and changes nothing.

namespace platform {

// File types of ReadEx / WriteEx.
enum F1FileType : int {
    F1FileFormulaOne = 1, // our workbook format
    F1FileTabbedText = 3,
    F1FileExcel = 4,      // .xlsx
    F1FileFormulaOne5 = 5, // our workbook format
    F1FileTabbedTextValuesOnly = 6,
    F1FileHTML = 9,
    F1FileHTMLDataOnly = 10,
};
// ReadEx / LoadFromBytes without a type: told apart by the first bytes.
constexpr int F1FileByContent = 0;

// Shift codes of EditInsert / EditDelete / DeleteRange / InsertRange.
enum F1Shift : int { F1ShiftHorizontal = 1, F1ShiftVertical = 2, F1ShiftRows = 3, F1ShiftCols = 4 };
// Clear kinds of EditClear / ClearRange.
enum F1Clear : int { F1ClearAll = 1, F1ClearFormats = 2, F1ClearValues = 3 };

using SheetData = Sheet;

class TF1Book : public QObject
{
    Q_OBJECT

public:
    explicit TF1Book(QObject *parent = nullptr);
    ~TF1Book() override;

    Workbook &workbook() { return m_book; }
    const Workbook &workbook() const { return m_book; }
    SheetData &sheet() { return m_book.sheets[size_t(m_book.current)]; }
    const SheetData &sheet() const { return m_book.sheets[size_t(m_book.current)]; }
    const CellStyle &styleAt(int row, int col) const;
    // The handle other books copy from (CopyRangeEx).
    const TF1Book *SS() const { return this; }

    // Files. Types 1 and 5 are our workbook format, 4 .xlsx, 3 and 6 tab text, 9 and 10 HTML.
    // Reading tells a workbook by its first bytes and takes anything else as tab text; bytes
    // too short to be a workbook (an empty file among them) are refused and the content kept,
    // unless the caller asks for text (3 or 6).
    void ReadEx(const QString &path, int fileType = F1FileByContent);
    void WriteEx(const QString &path, int fileType);
    // Workbooks move between windows and the database as bytes.
    QByteArray SaveToBytes(int fileType) const;
    void LoadFromBytes(const QByteArray &bytes, int fileType = F1FileByContent);

    // Printing.
    void FilePrint(bool showDialog);
    void FilePrintPreview();
    void FilePrintSetupDlg();
    void PrintTo(QPagedPaintDevice &printer) const;
    int PrintPageCount(QPagedPaintDevice &printer) const;

    // Editing on the selection.
    void EditCut();
    void EditCopy();
    void EditPaste();
    void EditClear(int kind);
    void EditDelete(int shift);
    void EditInsert(int shift);
    void DeleteRange(int r1, int c1, int r2, int c2, int shift);
    void InsertRange(int r1, int c1, int r2, int c2, int shift);
    void ClearRange(int r1, int c1, int r2, int c2, int kind);
    void EditDeleteSheets();
    void EditInsertSheets();
    void DeleteSheets(int sheet, int count);
    void InsertSheets(int sheet, int count);
    // Copies values and formats of a block of src's sheet to this book's sheet (row heights too
    // when the source rows are taken whole).
    void CopyRangeEx(int dstSheet, int r1, int c1, int r2, int c2, const TF1Book *src, int srcSheet, int sr1,
                     int sc1, int sr2, int sc2);

    // Sheets.
    int Sheet() const { return m_book.current + 1; }
    void SetSheet(int sheet);
    int NumSheets() const { return int(m_book.sheets.size()); }
    QString SheetName(int sheet) const;
    void SetSheetName(int sheet, const QString &name);

    // Selection.
    void SetSelection(int r1, int c1, int r2, int c2);
    void AddSelection(int r1, int c1, int r2, int c2);
    int SelectionCount() const { return int(sheet().selection.size()); }
    F1RangeRef SelectionEx(int index) const;
    int SelStartRow() const { return SelectionEx(0).StartRow; }
    int SelStartCol() const { return SelectionEx(0).StartCol; }
    int SelEndRow() const { return SelectionEx(0).EndRow; }
    int SelEndCol() const { return SelectionEx(0).EndCol; }
    int Row() const { return sheet().activeRow; }
    int Col() const { return sheet().activeCol; }
    void SetActiveCell(int row, int col);
    // The last used row and column; 1 on an empty sheet, so a range up to them is always valid.
    int LastRow() const { return std::max(1, sheet().lastRow()); }
    int LastCol() const { return std::max(1, sheet().lastCol()); }
    // "A1:B3,D4" as the selection's text.
    QString SelectionText() const;

    // Cells.
    QString TextRC(int row, int col) const;  // as shown
    QString TextSRC(int sheet, int row, int col) const;
    void SetTextRC(int row, int col, const QString &text); // always text
    // A text holding a number a formula formatted at `figure`: drawn by the figure's rule.
    void SetTextRC(int row, int col, const QString &text, FigureSpan figure);
    QString EntryRC(int row, int col) const; // as typed
    void SetEntryRC(int row, int col, const QString &entry);
    void SetEntrySRC(int sheet, int row, int col, const QString &entry);
    double NumberRC(int row, int col) const;
    void SetNumberRC(int row, int col, double value);
    int TypeRC(int row, int col) const { return int(cellAt(row, col).kind); }

    // Formats of the selection.
    int HAlign() const { return activeStyle().hAlign; }
    void SetHAlign(int code);
    int VAlign() const { return activeStyle().vAlign; }
    void SetVAlign(int code);
    bool WordWrap() const { return activeStyle().wordWrap; }
    void SetWordWrap(bool on);
    void SetAlignment(int hAlign, bool wordWrap, int vAlign, int orientation);
    QString FontName() const { return activeStyle().fontName; }
    void SetFontName(const QString &name);
    int FontSize() const { return activeStyle().fontSize; } // twentieths of a point
    void SetFontSize(int points);
    bool FontBold() const { return activeStyle().bold; }
    void SetFontBold(bool on);
    bool FontItalic() const { return activeStyle().italic; }
    void SetFontItalic(bool on);
    bool FontUnderline() const { return activeStyle().underline; }
    void SetFontUnderline(bool on);
    bool FontStrikeout() const { return activeStyle().strikeOut; }
    void SetFontStrikeout(bool on);
    uint32_t FontColor() const { return activeStyle().fontColor; }
    void SetFontColor(uint32_t color);
    void SetFont(const QString &name, int points, bool bold, bool italic, bool underline, bool strikeOut,
                 uint32_t color, bool outline, bool shadow);
    QString NumberFormat() const { return activeStyle().numberFormat; }
    void SetNumberFormat(const QString &code);
    void GetPattern(int &pattern, uint32_t &fg, uint32_t &bg) const;
    void SetPattern(int pattern, uint32_t fg, uint32_t bg);
    // Styles -1 leave a side unchanged; outline draws round each range, the sides inside it.
    void SetBorder(int outline, int left, int right, int top, int bottom, int shade, uint32_t outlineColor,
                   uint32_t leftColor, uint32_t rightColor, uint32_t topColor, uint32_t bottomColor);
    // The workbook's default font (cells without a font of their own follow it).
    QString DefaultFontName() const { return m_book.styles.defaultStyle().fontName; }
    int DefaultFontSize() const { return m_book.styles.defaultStyle().fontSize; }
    void SetDefaultFont(const QString &name, int points);

    // Sizes in twips.
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    void SetColWidthTwips(int c1, int c2, int twips, bool defaultWidth);
    void SetRowHeightAuto(int r1, int c1, int r2, int c2, bool setDefaults);
    void SetColWidthAuto(int r1, int c1, int r2, int c2, bool setDefaults);

    // Dialogs of the control, run through platform::runModal (tests install a
    // runner there); without a display they raise EF1BookError.
    void FormatCellsDlg(int pages);
    void FormatDefaultFontDlg();
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    // Print settings of the selected sheet.
    QString PrintArea() const { return sheet().print.area; }
    void SetPrintArea(const QString &area);
    QString PrintTitles() const { return sheet().print.titles; }
    void SetPrintTitles(const QString &titles);
    void SetPrintAreaFromSelection();
    void SetPrintTitlesFromSelection();
    QString PrintHeader() const { return sheet().print.header; }
    void SetPrintHeader(const QString &text);
    QString PrintFooter() const { return sheet().print.footer; }
    void SetPrintFooter(const QString &text);
    double PrintLeftMargin() const { return sheet().print.leftMargin; }
    void SetPrintLeftMargin(double inches);
    double PrintTopMargin() const { return sheet().print.topMargin; }
    void SetPrintTopMargin(double inches);
    double PrintRightMargin() const { return sheet().print.rightMargin; }
    void SetPrintRightMargin(double inches);
    double PrintBottomMargin() const { return sheet().print.bottomMargin; }
    void SetPrintBottomMargin(double inches);
    double PrintHeaderMargin() const { return sheet().print.headerMargin; }
    void SetPrintHeaderMargin(double inches);
    double PrintFooterMargin() const { return sheet().print.footerMargin; }
    void SetPrintFooterMargin(double inches);
    bool PrintGridLines() const { return sheet().print.gridLines; }
    void SetPrintGridLines(bool on);
    bool PrintRowHeading() const { return sheet().print.rowHeading; }
    void SetPrintRowHeading(bool on);
    bool PrintColHeading() const { return sheet().print.colHeading; }
    void SetPrintColHeading(bool on);
    bool PrintHCenter() const { return sheet().print.hCenter; }
    void SetPrintHCenter(bool on);
    bool PrintVCenter() const { return sheet().print.vCenter; }
    void SetPrintVCenter(bool on);
    bool PrintLeftToRight() const { return sheet().print.leftToRight; }
    void SetPrintLeftToRight(bool on);
    bool PrintNoColor() const { return sheet().print.noColor; }
    void SetPrintNoColor(bool on);
    bool PrintLandscape() const { return sheet().print.landscape; }
    void SetPrintLandscape(bool on);
    int PrintScale() const { return sheet().print.scale; }
    void SetPrintScale(int percent);
    bool PrintScaleFitToPage() const { return sheet().print.fitToPage; }
    void SetPrintScaleFitToPage(bool on);
    void SetPrintScaleFitPages(int wide, int tall);
    void AddRowPageBreak(int row);
    // The row does not end a printed page: it goes to the next page with the row after it
    // (a group's header with its first line). Kept with the sheet, not in its files.
    void KeepRowWithNext(int row);
    void ClearPageBreaks();

    // Behaviour.
    bool ShowGridLines() const { return sheet().showGridLines; }
    void SetShowGridLines(bool on);
    bool ShowZeroValues() const { return sheet().showZeroValues; }
    void SetShowZeroValues(bool on);
    bool ShowEditBar() const { return m_book.switches.showEditBar; }
    void SetShowEditBar(bool on);
    bool ShowFormulas() const { return m_book.switches.showFormulas; }
    void SetShowFormulas(bool on);
    int ShowSelections() const { return m_book.switches.showSelections; }
    void SetShowSelections(int mode);
    bool ShowRowHeading() const { return m_book.switches.showRowHeading; }
    void SetShowRowHeading(bool on);
    bool ShowColHeading() const { return m_book.switches.showColHeading; }
    void SetShowColHeading(bool on);
    bool AllowArrows() const { return m_book.switches.allowArrows; }
    void SetAllowArrows(bool on);
    bool AllowAutoFill() const { return m_book.switches.allowAutoFill; }
    void SetAllowAutoFill(bool on);
    bool AllowInCellEditing() const { return m_book.switches.allowInCellEditing; }
    void SetAllowInCellEditing(bool on);
    bool AllowFormulas() const { return m_book.switches.allowFormulas; }
    void SetAllowFormulas(bool on);
    bool AllowDesigner() const { return m_book.switches.allowDesigner; }
    void SetAllowDesigner(bool on);
    bool EnableProtection() const { return m_book.switches.enableProtection; }
    void SetEnableProtection(bool on);
    int FixedCols() const { return m_book.switches.fixedCols; }
    void SetFixedCols(int count);
    int FixedRows() const { return m_book.switches.fixedRows; }
    void SetFixedRows(int count);
    int ViewScale() const { return m_book.switches.viewScale; }
    void SetViewScale(int percent);
    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }

    // Called by the view around in-cell editing and on double clicks.
    void notifyStartEdit(int row, int col) { emit StartEdit(row, col); }
    void notifyEndEdit(int row, int col) { emit EndEdit(row, col); }
    void notifyCancelEdit(int row, int col) { emit CancelEdit(row, col); }
    void notifyDblClick(int row, int col) { emit DblClick(row, col); }

signals:
    void SelChange();
    void StartEdit(int row, int col);
    void EndEdit(int row, int col);
    void CancelEdit(int row, int col);
    void DblClick(int row, int col);
    // Anything shown changed: the view repaints.
    void Changed();
    // The number or order of sheets changed.
    void SheetsChanged();

private:
    const Cell &cellAt(int row, int col) const;
    const CellStyle &activeStyle() const;
    void checkCell(int row, int col) const;
    F1RangeRef rangeOf(int r1, int c1, int r2, int c2) const;
    int checkSheet(int sheet) const;
    void changed(); // marks modified and tells views
    template <typename F> void applyStyle(F &&change);
    void putEntry(SheetData &target, int row, int col, const QString &entry);
    void deleteOrInsert(const F1RangeRef &range, int shift, bool insert);
    void shiftSelection(int shift, bool insert);

    Workbook m_book;
    bool m_modified = false;
    QPointer<QWidget> m_dialogParent;
};

} // namespace platform
