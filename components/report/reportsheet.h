#pragma once

// The layout a report sheet shows and edits, without a window: page geometry,
// zoom, selection, the editing operations and mouse resizing. The sheet
// control (TVantrelReport) paints it and forwards the mouse to it.

#include "components/report/layoutfile.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

namespace report {

constexpr int MinScale = 20;
constexpr int MaxScale = 200;
constexpr int MaxEditText = 3000;

// A boundary or line-height drag in progress (started near a cell's right or bottom edge).
struct SheetDrag
{
    enum Kind { None, Boundary, Height };
    Kind kind = None;
    TReportCell *cell = nullptr;
    QList<TReportCell *> moving; // boundary drags: the cells whose right edge moves
    int minPos = 0;
    int maxPos = 0;
    int pos = 0;
};

class ReportSheet
{
public:
    ReportSheet();
    ~ReportSheet();
    ReportSheet(const ReportSheet &) = delete;
    ReportSheet &operator=(const ReportSheet &) = delete;

    // Messages for the person at the machine; a box by default.
    std::function<void(const QString &text, const QString &caption)> OnMessage;
    // Called before the layout changes, so an open in-place editor is committed first.
    std::function<void()> BeforeChange;

    const ReportLayout &layout() const { return m_layout; }
    const std::vector<std::unique_ptr<TReportLine>> &lines() const { return m_layout.lines; }
    TReportLine *line(int index) const;
    QList<TFieldVarItem> &fieldList() { return m_layout.fields; }
    QList<TFieldVarItem> &varList() { return m_layout.vars; }

    bool Modified = false;

    // Page geometry in page pixels; sizes at the zoom for the window.
    int scale() const { return m_scale; }
    // Clamped to MinScale..MaxScale.
    void SetScale(int percent);
    int pageWidth() const { return m_layout.pageWidth; }
    int pageHeight() const { return m_layout.pageHeight; }
    int zoomedWidth() const;
    int zoomedHeight() const;
    // Page size and paper from the printer; 768 x 1058 and 297 x 210 mm without one.
    void CalcWndSize();
    void NoPageSetSize(int width, int height);
    void SetMargin(int left, int top, int right, int bottom); // mm
    IntRect GetMargin() const; // mm
    int MillimeterToPels(char axis, int mm) const;
    IntRect printableArea() const;

    void SetNewTable(bool on);
    void SetDataLine(int rows);
    void SetTablePerPage(int tables);

    // Files. Saving writes version 0xAA5D at zoom 100 through a temporary file
    // that replaces the old one only when complete; a failed save raises
    // ELayoutFileError and leaves the file and Modified as they were.
    void SaveToFile(const QString &fileName);
    // False when the file is no layout (or page) file of a known version: the
    // sheet said so (a file too short to tell is passed over silently) and
    // keeps what it showed. A damaged file of a known version raises.
    bool LoadFromFile(const QString &fileName);
    bool LoadTempFile(const QString &fileName);
    void setLayout(ReportLayout layout);
    // The layout as a copy (for the engine: preview and printing).
    ReportLayout copyLayout() const;
    void ResetContent();

    // Selection, in the order the cells were selected.
    const QList<TReportCell *> &selection() const { return m_selection; }
    TReportCell *CellFromPoint(QPoint p) const;
    bool IsCellSelected(const TReportCell *cell) const { return m_selection.contains(const_cast<TReportCell *>(cell)); }
    void AddSelectedCell(TReportCell *cell);
    void RemoveSelectedCell(TReportCell *cell);
    void RemoveAllSelectedCell();
    // Rubber-band selection from the anchor to p; additive keeps cells outside it.
    void StartMouseSelect(QPoint p, bool additive);
    void MouseMoveHandler(QPoint p, bool additive);
    TReportCell *celldisp() const { return m_celldisp; }
    void setCelldisp(TReportCell *cell) { m_celldisp = cell; }
    std::optional<LogFont> getcellfont() const;
    void showMessage(const QString &text, const QString &caption);

    void UpdateLines();

    // Mouse resizing: the drag a press at p starts (None when p is not within
    // three pixels of a cell's right or bottom edge), its clamped positions, and its end.
    SheetDrag::Kind edgeAt(QPoint p, TReportCell **cell = nullptr) const;
    SheetDrag StartMouseDrag(QPoint p, int clientWidth, int clientHeight) const;
    void moveDrag(SheetDrag &drag, QPoint p) const;
    bool finishDrag(const SheetDrag &drag);

    // Editing operations on the selection.
    bool NewTable(int columns, int rows);
    bool CanAdd() const { return m_selection.size() < 2; }
    void AddLine();
    bool CanInsert() const { return !m_selection.isEmpty(); }
    void InsertLine();
    void DeleteLine();
    void AddCell();
    void InsertCell();
    void DeleteCell();
    bool CombineCell();
    bool CanSplit() const;
    void SplitCell();
    void VSplitCell(int parts);
    void ShareAlikeCell();
    void SetCellAlign(int horizontal, int vertical);
    void SetCellColor(ColorRef text, ColorRef background);
    void SetCellDiagonal(int bits);
    void SetCellFont(const LogFont &font);
    void SetCellLines(bool left, bool top, bool right, bool bottom, int leftWidth, int topWidth, int rightWidth,
        int bottomWidth);
    void SetCellText(const QString &text);
    // Raises ELayoutFileError for a file that is no picture.
    void LoadBmp(TReportCell *cell, const QString &fileName);
    void SetIsBarCode(TReportCell *cell, int moduleWidth);
    // The in-place editor's text, cut at MaxEditText characters.
    void setEditedText(TReportCell *cell, const QString &text);

private:
    bool loadChecked(const std::function<ReportLayout()> &read, const QString &wrongVersion);
    void changing();
    void changed();
    void forgetCell(TReportCell *cell);
    void removeCellFromLine(TReportCell *cell);
    void removeEmptyLines();
    int lineIndexOf(const TReportLine *line) const;
    static TReportCell *rightNeighbour(const TReportCell *cell);

    ReportLayout m_layout;
    QList<TReportCell *> m_selection;
    TReportCell *m_celldisp = nullptr;
    QPoint m_anchor;
    int m_scale = 100;
};

} // namespace report
