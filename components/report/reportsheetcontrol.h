#pragma once

// TVantrelReport: the report sheet control. Shows one page of a layout at a
// zoom, selects cells with the mouse, edits a cell's text in place, resizes
// columns and lines by dragging their edges, and prints its page. The layout
// and its operations live in ReportSheet; this class paints and forwards input.

#include "components/report/reportsheet.h"

#include <QMenu>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

class QPagedPaintDevice;

namespace report {

class TVantrelReport : public QWidget
{
    Q_OBJECT

public:
    explicit TVantrelReport(QWidget *parent = nullptr);
    ~TVantrelReport() override;

    ReportSheet &sheet() { return m_sheet; }
    const ReportSheet &sheet() const { return m_sheet; }

    QString PrintTitle;
    bool PreviewMode() const { return m_previewMode; }
    void setPreviewMode(bool on);
    // Set when an attempt to print found no printer.
    bool isprint() const { return m_isprint; }

    void SetScale(int percent);
    int scale() const { return m_sheet.scale(); }
    // After the layout changed through sheet(): size, repaint, editor place.
    void refresh();

    void SaveToFile(const QString &fileName);
    // As the sheet's: false when the file was not taken.
    bool LoadFromFile(const QString &fileName);
    bool LoadTempFile(const QString &fileName);

    // Prints the page on the default printer; a message when there is none.
    void PrintIt();
    // The page on any paged device, fitted to it with its proportions kept.
    void printOn(QPagedPaintDevice &device) const;

    void setPopupMenu(QMenu *menu) { m_popup = menu; }
    // The in-place editor while one is open.
    QTextEdit *editor() const { return m_editor; }
    TReportCell *editedCell() const { return m_editedCell; }
    void commitEditor();
    QPoint toPage(QPoint widgetPoint) const;
    QPoint toWidget(QPoint pagePoint) const;

signals:
    // The layout changed (an edit, a drag or a typed text).
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void openEditor(TReportCell *cell);
    void placeEditor();
    void editorTextChanged();
    void updateCursor(QPoint pagePoint);

    ReportSheet m_sheet;
    bool m_previewMode = false;
    bool m_isprint = false;
    bool m_selecting = false;
    SheetDrag m_drag;
    QPointer<QMenu> m_popup;
    QPointer<QTextEdit> m_editor;
    TReportCell *m_editedCell = nullptr;
};

} // namespace report
