#pragma once

#include "components/widgets/grid/customgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "components/widgets/grid/gxheadtreenode.h"
#include "components/widgets/grid/gxselection.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QPointer>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QMenu;

namespace platform {
class DataSet;
class DataSource;
class Field;
class IniFile;
class Registry;
} // namespace platform

namespace widgets {

class TGXGridDataLink;
class TGXInplaceEdit;
struct TGXLayoutStore;

// The data grid option set.
enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;

enum TGXDBGridOption : unsigned {
    dghFixed3D = 1u << 0,
    dghFrozen3D = 1u << 1,
    dghFooter3D = 1u << 2,
    dghData3D = 1u << 3,
    dghResizeWholeRightPart = 1u << 4,
    dghHighlightFocus = 1u << 5,
    dghClearSelection = 1u << 6,
    dghFitRowHeightToText = 1u << 7,
    dghAutoSortMarking = 1u << 8,
    dghMultiSortMarking = 1u << 9,
    dghColumnDrag = 1u << 10,
    dghRowSizing = 1u << 11,
    dghDrawMemoText = 1u << 12,
    dghDrawGraphic = 1u << 13,
    dghDichromatic = 1u << 14,
    dghFullDraw = 1u << 15,
};
using TGXDBGridOptions = unsigned;

enum TGXAllowedOperation : unsigned { alopInsert = 1, alopUpdate = 2, alopDelete = 4, alopAppend = 8 };
using TGXAllowedOperations = unsigned;

enum TTSDBGridState {
    dgsNormal,
    dgsRowSelecting,
    dgsColSelecting,
    dgsRectSelecting,
    dgsPosTracing,
    dgsTitleDown,
    dgsColSizing
};

// Layout-record restore selections.
enum TGXColumnRestoreParam : unsigned {
    crpColIndex = 1u << 0,
    crpColWidths = 1u << 1,
    crpSortMarker = 1u << 2,
    crpColVisible = 1u << 3,
    crpFieldName = 1u << 4,
    crpTitleCaption = 1u << 5,
    crpAlignment = 1u << 6,
    crpTitleAlignment = 1u << 7,
    crpTag = 1u << 8,
};
using TGXColumnRestoreParams = unsigned;
enum TGXDBGridRestoreParam : unsigned {
    grpColIndex = 1u << 0,
    grpColWidths = 1u << 1,
    grpSortMarker = 1u << 2,
    grpColVisible = 1u << 3,
    grpRowHeight = 1u << 4,
};
using TGXDBGridRestoreParams = unsigned;

struct TTSDBGridScrollBar
{
    bool Visible = true;
    bool Tracking = false;
};

// The data grid engine: shows the data link's window of records as rows and the column
// model as columns, with multi-level titles, frozen columns, an indicator column, a footer
// band, alternating row colours and saved column widths. Only the visible rows are read
// and painted; moving the cursor never walks the dataset.
class TTsCustomDBGrid : public CustomGrid
{
    Q_OBJECT
    friend class TGXInplaceEdit;
    friend class TGXMoneyEdit;

public:
    // Invokable, so a grid can make another of its own class (the nested-dataset editor).
    Q_INVOKABLE explicit TTsCustomDBGrid(QWidget *parent = nullptr);
    ~TTsCustomDBGrid() override;

    // --- binding
    platform::DataSource *GetDataSource() const;
    platform::DataSource *DataSource() const { return GetDataSource(); }
    void SetDataSource(platform::DataSource *value);
    void setDataSource(platform::DataSource *value) { SetDataSource(value); }
    TGXGridDataLink *dataLink() const { return m_dataLink.get(); }
    platform::DataSet *dataSet() const;
    TGXDBGridColumns &Columns() const { return *m_columns; }
    void SetColumns(const TGXDBGridColumns &value);
    int GetFieldCount() const;
    platform::Field *GetFields(int index) const;
    int SelectedIndex() const;
    void SetSelectedIndex(int value);
    platform::Field *SelectedField() const;
    void SetSelectedField(platform::Field *value);
    TGXColumn *ColumnByName(const QString &fieldName) const;
    TGXColumn *ColumnByTitle(const QString &caption) const;
    // Datasets of the SQL kind are shown read-only unless this is set.
    bool QueryEditing() const { return m_queryEditing; }
    void setQueryEditing(bool value) { m_queryEditing = value; }
    // Whether the grid may change the dataset's rows at all (insert, delete, edit).
    bool canModifyDataSet() const;

    // --- options and looks
    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions value);
    TGXDBGridOptions OptionsEx() const { return m_optionsEx; }
    void SetOptionsEx(TGXDBGridOptions value);
    TGXAllowedOperations AllowedOperations = alopInsert | alopUpdate | alopDelete | alopAppend;
    TColor RowSingleColor() const { return m_rowSingleColor; }
    void setRowSingleColor(TColor value);
    TColor RowDoubleColor() const { return m_rowDoubleColor; }
    void setRowDoubleColor(TColor value);
    TColor FooterColor() const { return m_footerColor; }
    void setFooterColor(TColor value);
    QFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const QFont &value);
    QFont FooterFont() const { return m_footerFont; }
    void setFooterFont(const QFont &value);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool value) { m_readOnly = value; }
    bool RedWord() const { return m_redWord; }
    void setRedWord(bool value);
    bool ShowSerialNo() const { return m_showSerialNo; }
    void setShowSerialNo(bool value);
    bool RowHighlight() const { return m_rowHighlight; }
    void setRowHighlight(bool value);
    bool DefaultDrawing = true;
    // A left press under the last record (on the blank row before the footer,
    // or below the rows) appends a record when editing and alopAppend allow.
    bool NextRowClickAppend = false;
    bool ShowCalcRow() const { return m_showCalcRow; }
    void SetShowCalcRow(bool value);
    int FooterRowCount() const { return m_footerRowCount; }
    void SetFooterRowCount(int value);
    bool MultiTitle() const { return m_multiTitle; }
    void SetMultiTitle(bool value);
    int TitleHeight() const { return m_titleHeight; }
    void SetTitleHeight(int value);
    int TitleLines() const { return m_titleLines; }
    void SetTitleLines(int value);
    int VTitleMargin() const { return m_vTitleMargin; }
    void SetVTitleMargin(int value);
    int HTitleMargin() const { return m_hTitleMargin; }
    void SetHTitleMargin(int value);
    bool MarginText() const { return m_marginText; }
    void SetMarginText(bool value);
    int RowHeight() const { return m_rowHeight; }
    void SetRowHeight(int value);
    int RowLines() const { return m_rowLines; }
    void SetRowLines(int value);
    bool AutoFitColWidths() const { return m_autoFitColWidths; }
    void SetAutoFitColWidths(bool value);
    int MinAutoFitWidth() const { return m_minAutoFitWidth; }
    void SetMinAutoFitWidth(int value);
    int FrozenColCount() const { return m_frozenColCount; }
    void SetFrozenColCount(int value);
    // Pictures a title shows, by its ImageIndex, in place of its caption.
    const QList<QPixmap> &TitleImages() const { return m_titleImages; }
    void SetTitleImages(const QList<QPixmap> &value);
    int IndicatorBarWidth() const { return m_indicatorBarWidth; }
    void SetIndicatorBarWidth(int value);
    TTSDBGridScrollBar VertScrollBar;
    TTSDBGridScrollBar HorzScrollBar;
    void setColWidths(int col, int width);
    // Streaming in progress: layout passes wait for it.
    bool isLoading() const { return m_loading; }
    void setLoading(bool value);

    // --- layout
    void BeginUpdate();
    void EndUpdate();
    int updateLock() const { return m_updateLock; }
    void BeginLayout();
    void EndLayout();
    void CancelLayout();
    bool AcquireLayoutLock();
    virtual void LayoutChanged();
    void DeferLayout();
    bool layoutDeferred() const { return m_layoutDeferred; }
    bool layoutRunning() const { return m_inInternalLayout; }
    void UpdateRowCount();
    void UpdateScrollBar();
    int VisibleDataRowCount() const;
    int DataRowCount() const;
    QRect DataRect() const;
    int TitleOffset() const { return m_titleOffset; }
    int IndicatorOffset() const { return m_indicatorOffset; }
    int RawToDataColumn(int rawCol) const { return rawCol - m_indicatorOffset; }
    int DataToRawColumn(int dataCol) const { return dataCol + m_indicatorOffset; }
    int StdDefaultRowHeight() const;
    // Rows hold more than one text line (wrapped text is drawn wrapped).
    bool multiLineRows() const { return m_multiLine; }
    const QList<TGXColumn *> &visibleColumns() const { return m_visibleColumns; }
    QList<TGXColumn *> &sortMarkedColumns() { return m_sortMarkedColumns; }
    void SetSortMarkedColumns();
    void DoSortMarkingChanged();
    TGXHeadTreeNode *headTreeRoot() const { return m_headTree.get(); }
    // The title-tree leaf of a column (index in the collection), null without MultiTitle.
    TGXHeadTreeNode *titleLeaf(int columnIndex) const;
    int SetChildTreeHeight(TGXHeadTreeNode *node);
    void invalidateColumn(TGXColumn *column);

    // --- persistence of column widths ("GridIniFile.ini") and layout records
    static QString gridIniFileName();
    // The section of this grid: owner and grid names kept apart so two pairs never meet.
    QString gridIniSection() const;
    static QString gridIniSectionFor(const QString &ownerName, const QString &gridName);
    void readGridIniWidths();
    void writeGridIniWidths();
    void SaveColumnsLayoutProducer(platform::IniFile &storage, const QString &section, bool deleteSection);
    void RestoreColumnsLayoutProducer(
        platform::IniFile &storage, const QString &section, TGXColumnRestoreParams params);
    void SaveGridLayoutProducer(platform::IniFile &storage, const QString &section, bool deleteSection);
    void RestoreGridLayoutProducer(
        platform::IniFile &storage, const QString &section, TGXDBGridRestoreParams params);
    void SaveColumnsLayoutIni(const QString &iniFileName, const QString &section, bool deleteSection);
    void RestoreColumnsLayoutIni(
        const QString &iniFileName, const QString &section, TGXColumnRestoreParams params);
    void SaveGridLayoutIni(const QString &iniFileName, const QString &section, bool deleteSection);
    void RestoreGridLayoutIni(
        const QString &iniFileName, const QString &section, TGXDBGridRestoreParams params);
    // Registry forms, under the key open in reg.
    void SaveColumnsLayout(platform::Registry &reg);
    void RestoreColumnsLayout(platform::Registry &reg, TGXColumnRestoreParams params);
    void SaveGridLayout(platform::Registry &reg);
    void RestoreGridLayout(platform::Registry &reg, TGXDBGridRestoreParams params);

    // --- navigation
    // Keep the window of records steady around a refresh: SaveBookmark remembers the record
    // in the middle of the window and where the cursor is from it; RestoreBookmark goes back
    // there (it does nothing when that record is gone).
    void SaveBookmark();
    void RestoreBookmark();
    void MoveCol(int rawCol, int direction, bool select = false);
    // Moves the dataset to the grid row's record; false when the row shows none.
    bool moveToRow(int gridRow);

    // --- editing (the in-place editor over the current cell)
    TGXInplaceEdit *CreateEditor();
    TGXInplaceEdit *InplaceEditor() const { return m_editor; }
    bool EditorMode() const;
    void SetEditorMode(bool value);
    void ShowEditor();
    void HideEditor();
    void InvalidateEditor();
    // Shows the editor and types a character into it.
    void ShowEditorChar(QChar ch);
    virtual bool CanEditShow();
    bool CanEditAcceptKey(QChar key);
    bool CanEditModifyText();
    bool CanEditModify();
    QString GetEditText(int rawCol, int row);
    void SetEditText(int rawCol, int row, const QString &value);
    QString GetEditMask(int rawCol, int row);
    int GetEditLimit();
    const QString &editText() const { return m_editText; }
    const QVariant &editKeyValue() const { return m_editKeyValue; }
    void setEditKeyValue(const QVariant &value) { m_editKeyValue = value; }
    // The editor's text into the edit text.
    void UpdateText();
    // Refills the editor from the current cell and moves it there.
    void UpdateEdit();
    // Writes the edit text into the current column's field (the link calls it before a post).
    void UpdateData();
    void DoCalcFieldAfterInput(const QString &text);
    void DoCellEditing();
    // The edit button of a cell: OnEditButtonClick when assigned, else the nested-dataset editor.
    virtual void EditButtonClick();
    // "No position" for ShowPopupEditor.
    static constexpr int NoPosition = std::numeric_limits<int>::min();
    // For a column on a nested-dataset field: a floating grid of this grid's class on the
    // nested rows, owned by this grid; a later call shows and focuses that grid again. It
    // floats at the screen point (x, y), each taken from the current cell's top-left corner
    // when NoPosition. Other columns: nothing.
    virtual void ShowPopupEditor(TGXColumn *column, int x = NoPosition, int y = NoPosition);
    // The floating grid this grid made for a nested dataset, or null.
    TTsCustomDBGrid *popupEditorFor(const platform::DataSet *nested) const;
    // The menu a right click over the grid pops up (a column's own menu wins over its cells).
    QPointer<QMenu> PopupMenu;
    int GetMoneyColCount(int rawCol) const;
    TGXColumn *currentColumn() const;
    bool AllowedOperationUpdate() const;
    // The tooltip for a viewport point: a title's hint, or the whole text of a cell (title
    // or data, with ToolTips on) that does not fit; empty for none, and for data cells while
    // Ctrl is held.
    QString hintAt(const QPoint &pos, bool ctrlHeld = false);
    // How long the mouse rests over a viewport point before its tooltip shows: at once over
    // a cell where a tooltip is possible, elsewhere the application's pause.
    int HintsShowPause(const QPoint &pos) const;
    void CheckTitleButton(int dataCol, bool &enabled);
    // The title button of the column (data index) is held down under the mouse.
    bool titleButtonDown(int dataCol) const { return m_titleTracking && m_titleDown && dataCol == m_pressedTitleCol; }
    // The auto-scroll interval in ms for a mouse `distance` pixels beyond the rows (or columns).
    static int autoScrollInterval(int distance, bool columns);
    bool autoScrolling() const { return m_scrollTimer.isActive(); }
    // Height of the strip at a title's bottom where a press selects the column.
    static constexpr int ColSelectionAreaHeight = 7;
    // The key of the edit button short-cut (Alt+Down).
    int EditButtonShortCutKey = platform::VK_DOWN;
    platform::ShiftState EditButtonShortCutShift = platform::ssAlt;
    std::function<void(TTsCustomDBGrid &, platform::Field *, bool &canInput)> OnCalcFieldInput;
    std::function<void(TTsCustomDBGrid &, platform::Field *, const QString &text)> OnCalcFieldAfterInput;
    std::function<void(TTsCustomDBGrid &, int dataCol, TGXColumn *)> OnEditButtonClick;
    std::function<void(TTsCustomDBGrid &, TGXColumn *, const QRect &)> OnCellEditing;

    // --- selection
    TTSDBGridselection &Selection() { return *m_selection; }
    TGXBookmarkList &SelectedRows() { return m_selection->Rows(); }
    bool hasSelection() const { return m_selection->SelectionType() != gstNon; }
    // The data cell of window row dataRow is selected (the link's record is moved to ask).
    bool cellInSelection(int dataCol, int dataRow);
    bool columnSelected(TGXColumn *column) const;
    void ClearSelection();
    // Moves the cursor by direction records (to the edge with toEdge) and keeps the row or
    // rectangle selection in step.
    void DoSelection(bool select, int direction, bool toEdge, bool rowMode);
    // Deletes the selected records, or the current one, after the prompt.
    void DeleteSelectedRecords();

    // --- events
    std::function<void(TTsCustomDBGrid &, int &key, platform::ShiftState)> OnKeyDown;
    std::function<void(TTsCustomDBGrid &, TGXColumn *)> OnTitleClick;
    std::function<void(TTsCustomDBGrid &, TGXColumn *)> OnCellClick;
    std::function<void(TTsCustomDBGrid &)> OnColEnter;
    std::function<void(TTsCustomDBGrid &)> OnColExit;
    std::function<void(TTsCustomDBGrid &)> OnIndicatorClick;
    // Lets the form picture a row's indicator: `image` comes as a transparent picture of the
    // cell's size; one the handler paints into or replaces is drawn instead of the grid's own
    // marks (row is the grid row; the fields show its record while the handler runs).
    std::function<void(TTsCustomDBGrid &, int row, const QRect &rect, QPixmap &image)> OnGetIndicatorParams;
    std::function<void(TTsCustomDBGrid &)> OnSortMarkingChanged;
    // Title buttons: OnCheckButton may enable or disable a column's button (it starts as the
    // title's TitleButton); OnTitleBtnClick fires when a pressed button is released on it.
    std::function<void(TTsCustomDBGrid &, int dataCol, TGXColumn *, bool &enabled)> OnCheckButton;
    std::function<void(TTsCustomDBGrid &, int dataCol, TGXColumn *)> OnTitleBtnClick;
    // May change a title's font, colours and the sort marker shown; isDown: the button is pressed.
    std::function<void(TTsCustomDBGrid &, TGXColumn *, QFont &, TColor &fontColor, TColor &background,
        TGXSortMarker &marker, bool isDown)>
        OnGetBtnParams;
    std::function<void(bool &wantTab)> OnEnterToTab;
    std::function<void(TTsCustomDBGrid &, int col, int row, bool &canSelect)> OnSelectCell;
    std::function<void(TTsCustomDBGrid &, int from, int to)> OnColumnMoved;
    std::function<void(
        TTsCustomDBGrid &, QPainter &, const QRect &, int dataCol, TGXColumn *, TGridDrawState)>
        OnDrawColumnCell;
    // fontColor: the text colour that goes with the font.
    std::function<void(TTsCustomDBGrid &, TGXColumn *, QFont &, TColor &fontColor, TColor &background,
        bool &readOnly, TGridDrawState)>
        OnGetCellParams;

    // Footer: OnGetFooterParams(grid, dataCol, footerRow, column, font, background, alignment,
    // state, text) may change what a calculation-row cell shows; OnDrawFooterCell follows it.
    std::function<void(TTsCustomDBGrid &, int dataCol, int footerRow, TGXColumn *, QFont &, TColor &background,
        TAlignment &alignment, TGridDrawState, QString &text)>
        OnGetFooterParams;
    std::function<void(TTsCustomDBGrid &, int dataCol, int footerRow, TGXColumn *, const QRect &, TGridDrawState)>
        OnDrawFooterCell;
    // The calculation-row text of a column before OnGetFooterParams ("0.00" form for float fields).
    QString footerValueText(TGXColumn *column) const;
    void InvalidateFooter();
    // The window row of the cursor's record (not of a row being painted).
    int cursorDataRow() const;

    // --- link notifications (TGXGridDataLink)
    virtual void LinkActive(bool value);
    virtual void DataChanged();
    virtual void RecordChanged(platform::Field *field);
    virtual void Scroll(int distance);
    virtual void EditingChanged();
    void UpdateActive();
    void linkLayoutChanged();
    void setLayoutFromDataSet(bool value) { m_layoutFromDataSet = value; }
    bool layoutFromDataSet() const { return m_layoutFromDataSet; }

    // Draw-time metrics.
    static constexpr TColor SelectedFixedColor = 4210752; // dark grey
    static constexpr TColor LightGreyLine = 12632256;
    static constexpr int IndicatorImageHeight = 11;

protected:
    // How "GridIniFile.ini" values are read and written: the data grid hides a column stored
    // as 0 and stores a hidden column as 0; the flat grid keeps 0 as a width.
    enum class IniWidthStyle { DataGrid, FlatGrid };
    void setIniWidthStyle(IniWidthStyle style) { m_iniWidthStyle = style; }
    // Columns a subclass has squeezed to no width for the moment, by column index: the file
    // keeps the width each had, so a width of 0 never comes back as a hidden column.
    QHash<int, int> m_squeezedWidths;

    void DrawCell(QPainter &painter, int col, int row, const QRect &rect, TGridDrawState state) override;
    void Paint(QPainter &painter) override;
    bool SelectCell(int col, int row) override;
    void ColWidthsChanged() override;
    void TopLeftChanged() override;
    void SizeChanged() override;
    void RowHeightsChanged() override;
    int firstSizableCol() const override { return m_indicatorOffset; }
    // Rows are sized only from the indicator, and only data rows.
    int rowSizingWidth() const override;
    bool rowSizable(int row) const override;
    // Besides the split cursors: where a click selects a row or a column (with
    // dgMultiSelect), ticks a check box or opens a memo.
    QCursor cursorAt(const QPoint &pos) const override;

    virtual void DrawColumnCell(
        QPainter &painter, const QRect &rect, int dataCol, TGXColumn *column, TGridDrawState state);
    void DefaultDrawColumnCell(
        QPainter &painter, const QRect &rect, int dataCol, TGXColumn *column, TGridDrawState state);
    virtual bool HighlightCell(int dataCol, int dataRow, const QString &value, TGridDrawState &state);
    virtual void GetFooterParams(int dataCol, int footerRow, TGXColumn *column, QFont &font, TColor &background,
        TAlignment &alignment, TGridDrawState state, QString &text);
    void DefaultDrawFooterCell(
        QPainter &painter, const QRect &rect, int dataCol, int footerRow, TGXColumn *column, TGridDrawState state);
    virtual void GetCellParams(TGXColumn *column, QFont &font, TColor &fontColor, TColor &background,
        bool &readOnly, TGridDrawState state);

public:
    void callGetCellParams(TGXColumn *column, QFont &font, TColor &fontColor, TColor &background,
        bool &readOnly, TGridDrawState state)
    {
        GetCellParams(column, font, fontColor, background, readOnly, state);
    }

protected:
    virtual void TitleClick(TGXColumn *column);
    virtual void DoTitleClick(int dataCol, TGXColumn *column);
    // Title button tracking: pressed while the mouse is over the held title.
    void TrackButton(int x, int y);
    void StopTracking();
    virtual void CellClick(TGXColumn *column);
    virtual void ColEnter();
    virtual void ColExit();
    virtual void KeyDown(int &key, platform::ShiftState shift);
    virtual void DefineFieldMap();
    virtual void SetColumnAttributes();
    virtual void InternalLayout();
    // What the wheel does: one record down or up.
    virtual void wheelMove(int delta);
    // The text of a data cell (key list, memo text or display text) for the active record.
    QString cellText(TGXColumn *column) const;
    // The background of data row `dataRow`, alternating when asked.
    TColor rowColor(TGXColumn *column, int dataRow, bool showsRecord) const;

    // The grid's key-press handling (Enter writes the edit text, a digit opens the money editor).
    virtual void KeyPress(QChar &key);
    // A typed character: in a check-box or key-picture cell the space bar steps the value
    // (Shift: backwards) once KeyPress has let it through; anything else goes to KeyPress.
    void WMChar(QChar ch, platform::ShiftState shift);

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void saveColumnsLayout(TGXLayoutStore &storage, const QString &section, bool deleteSection);
    void restoreColumnsLayout(TGXLayoutStore &storage, const QString &section, TGXColumnRestoreParams params);
    void saveGridLayout(TGXLayoutStore &storage, const QString &section, bool deleteSection);
    void restoreGridLayout(TGXLayoutStore &storage, const QString &section, TGXDBGridRestoreParams params);
    void drawIndicatorCell(QPainter &p, int col, int row, QRect rect, TGridDrawState state, int margin);
    void drawTitleCell(QPainter &p, int dataCol, QRect rect, TGridDrawState state, int margin);
    void drawDataCell(QPainter &p, int dataCol, int dataRow, int row, QRect rect, TGridDrawState state,
        int margin, bool is3D);
    void drawTitleLevels(QPainter &p);
    void paintEmptyRows(QPainter &p);
    void drawCheckBox(QPainter &p, const QRect &rect, TCheckBoxState state);
    void drawFooterCell(QPainter &p, int dataCol, int row, QRect rect, TGridDrawState state, int margin);
    void drawMoneyCell(QPainter &p, const QRect &rect, TGXColumn *column, const QString &moneyText, bool positive,
        TColor background, bool dichromatic, int dataRow);
    void drawMoneyLines(QPainter &p, const QRect &rect, int dataCol);
    bool isMoneyColumn(int dataCol) const;
    void drawProgressBar(
        QPainter &p, const QRect &rect, TGXColumn *column, bool withValue, TColor background);
    void drawSortMarker(QPainter &p, const QRect &area, TGXSortMarker marker);
    void drawIndicatorImage(QPainter &p, const QRect &rect, int image, bool onDark);
    bool isFooterRow(int row) const;
    void selectRecordStep(bool select, int step);
    void moveColumnByDrag(int fromRaw, int toRaw);
    bool columnDragAllowed() const;
    bool onTitleLeafBand(int dataCol, int y) const;
    // y lies in the strip at the bottom of a title cell where a press selects the column.
    static bool inColumnSelectionStrip(const QRect &titleCell, int y);
    // The grid row after the last data row (the spacer's, with a footer).
    int dataRowEnd() const;
    void drawColumnDragMark(QPainter &p);
    void drawIndicatorPicture(QPainter &p, int row, const QRect &rect, bool showsRecord, TColor background);
    // Shows the tooltip of a viewport point, or hides the one showing when it has none.
    void showHintAt(const QPoint &pos, const QPoint &globalPos, bool ctrlHeld);
    void timerScroll();
    void timerScrollColumns();
    // Column selection drawn out to the column (data index); nothing when there is none.
    void selectColumnsTo(int dataCol);
    void rectSelectTo();
    bool isSpacerRow(int row) const;
    void nextRow(bool select);
    void priorRow(bool select);
    void tabStep(bool forward);
    bool tabStopOf(int rawCol) const;
    bool appendOnPressBelowRecords(const QMouseEvent *event, QPoint cell);
    void onVerticalAction(int action);
    void onVerticalReleased();
    void saveWidthsOnClose();
    QString ownerName() const;
    void fillFieldsFromDataSet();
    void autoFit();

    // The data source of a grid made by ShowPopupEditor, owned by that grid.
    std::unique_ptr<platform::DataSource> m_ownedSource;
    std::unique_ptr<TGXDBGridColumns> m_columns;
    std::unique_ptr<TTSDBGridselection> m_selection;
    TGXInplaceEdit *m_editor = nullptr;
    bool m_editorMode = false;
    QString m_editText;
    bool m_editPending = false;
    QVariant m_editKeyValue;
    platform::TBookmarkStr m_selectionAnchor;
    bool m_selecting = false;
    bool m_anchorWasSelected = false;
    bool m_toggleMode = false;
    std::unique_ptr<TGXGridDataLink> m_dataLink;
    std::unique_ptr<TGXHeadTreeNode> m_headTree;
    std::vector<TGXHeadTreeNode *> m_leafTable;
    QList<TGXColumn *> m_visibleColumns;
    QList<TGXColumn *> m_sortMarkedColumns;
    TDBGridOptions m_options = 0;
    TGXDBGridOptions m_optionsEx = 0;
    TColor m_rowSingleColor = clWindow;
    TColor m_rowDoubleColor = 15267839;
    TColor m_footerColor = 15724519;
    QFont m_titleFont;
    QList<QPixmap> m_titleImages;
    platform::TBookmarkStr m_savedBookmark;
    int m_savedBookmarkOffset = 0;
    QFont m_footerFont;
    bool m_readOnly = false;
    bool m_redWord = false;
    bool m_showSerialNo = false;
    bool m_rowHighlight = false;
    bool m_showCalcRow = false;
    int m_footerRowCount = 0;
    bool m_multiTitle = false;
    int m_titleHeight = 0;
    int m_titleLines = 0;
    int m_vTitleMargin = 10;
    int m_hTitleMargin = 0;
    bool m_marginText = false;
    int m_rowHeight = 0;
    int m_rowLines = 0;
    bool m_autoFitColWidths = false;
    int m_minAutoFitWidth = 0;
    int m_frozenColCount = 0;
    int m_indicatorBarWidth = 11;
    bool m_queryEditing = false;
    bool m_loading = false;
    int m_updateLock = 0;
    int m_layoutLock = 0;
    bool m_layoutDeferred = false;
    bool m_layoutFromDataSet = false;
    int m_titleOffset = 1;
    int m_indicatorOffset = 0;
    int m_selectedRow = -1;
    bool m_multiLine = false;
    bool m_paintLock = false;
    bool m_inColExit = false;
    bool m_widthsRead = false;
    bool m_widthsSavedOnClose = false;
    bool m_thumbTracking = false;
    bool m_updatingRowCount = false;
    bool m_destroying = false;
    bool m_inInternalLayout = false;
    int m_deferSerial = 0;
    QVector<bool> m_tabStops;
    QPoint m_pressPoint;
    int m_pressedTitleCol = -1;
    bool m_titleTracking = false;
    bool m_titleDown = false;
    int m_dragFromCol = -1;
    int m_dragToCol = -1;
    bool m_dragging = false;
    // Set when a row border was dragged; RowHeightsChanged makes it the grid's row height.
    bool m_rowSized = false;
    bool m_sortNotifyPending = false;
    QTimer m_scrollTimer;
    QPoint m_lastMouse;
    int m_pressedCellCol = -1;
    // The cell the mouse last moved into (for tooltips that show at once).
    QPoint m_hintCell { -1, -1 };
    IniWidthStyle m_iniWidthStyle = IniWidthStyle::DataGrid;
    TTSDBGridState m_gridState = dgsNormal;
};

// The published form of the data grid.
class TTSDBMoneyGrid : public TTsCustomDBGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTSDBMoneyGrid(QWidget *parent = nullptr)
        : TTsCustomDBGrid(parent)
    {
    }
};

} // namespace widgets
