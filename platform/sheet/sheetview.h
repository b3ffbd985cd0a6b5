#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QVector>

#include "platform/sheet/cellpainter.h"

class QLineEdit;

// The sheet on screen: headings, frozen columns and rows, cells drawn through the shared cell
// painter, the selection with several ranges, and in-cell editing. Painting touches only the
// rows and columns in view, so it costs the same on a sheet of ten rows or a million.

namespace platform {

class TF1Book;

class TF1BookView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TF1BookView(TF1Book *book, QWidget *parent = nullptr);

    TF1Book *book() const { return m_book; }
    // Paints what the viewport shows into any painter (also used by the benchmark).
    void paintSheet(QPainter &painter, const QSize &size);

    // Cell under a viewport point; false over the headings or beyond the sheet.
    bool cellAt(const QPoint &pos, int &row, int &col) const;
    QRect cellRect(int row, int col) const;

    bool isEditing() const;
    void startEdit(const QString &initial = QString(), bool replace = false);
    void commitEdit();
    void cancelEdit();
    QLineEdit *editor() const { return m_editor; }

    // Makes the cell visible by scrolling.
    void ensureVisible(int row, int col);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Layout
    {
        QVector<GridSpan> rows;
        QVector<GridSpan> cols;
        double headingW = 0;
        double headingH = 0;
    };
    Layout layoutFor(const QSize &size) const;
    double scale() const; // pixels per twip
    void updateScrollBars();
    void moveActive(int dRow, int dCol, bool extend);
    void selectFromDrag(int row, int col);

    TF1Book *m_book;
    QLineEdit *m_editor = nullptr;
    int m_editRow = 0;
    int m_editCol = 0;
    bool m_dragging = false;
    int m_anchorRow = 1;
    int m_anchorCol = 1;
    int m_dragKind = 0; // 0 cells, 1 whole rows, 2 whole columns
    int m_lastCol = 0;  // cached extent for the scroll bars
    bool m_extentPending = false;
};

} // namespace platform
