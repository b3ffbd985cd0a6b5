#pragma once

#include "components/widgets/toolboxitems.h"

#include <QListWidget>
#include <QPixmap>
#include <functional>

namespace widgets {

// An owner-drawn list of tool groups: group headers and items with pictures,
// a frame round the row under the mouse and the chosen row's group in its
// colour. A left click chooses on release; nothing is drawn without group pictures.
class TTSToolBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TTSToolBox(QWidget *parent = nullptr);
    ~TTSToolBox() override;

    const QList<QPixmap> &GroupImages() const { return m_groupImages; }
    void SetGroupImages(const QList<QPixmap> &images);
    const QList<QPixmap> &ItemImages() const { return m_itemImages; }
    void SetItemImages(const QList<QPixmap> &images);
    bool AutoShrink() const { return m_autoShrink; }
    void SetAutoShrink(bool on);
    bool shrunk() const { return m_shrunk; }
    int SplitterHeight() const { return m_splitterHeight; }
    void SetSplitterHeight(int value) { m_splitterHeight = value; }
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int value);
    int Index() const { return m_selection.current; }

    // Replaces the rows (one list line each).
    void SetLines(const QStringList &lines);
    QStringList lines() const;

    // Chooses row i as a click does (a separator passes on; outside clears).
    void SetCurItem(int i);
    ToolSelection selection() const { return m_selection; }
    int hoveredRow() const { return m_hovered; }
    int ExcludeSplitterIndex(int count) const { return widgets::ExcludeSplitterIndex(lines(), count); }

    std::function<void(QObject *sender, int index, const QString &text)> OnSelect;
    std::function<void(QObject *sender, bool shrunk)> AfterShrink;
    std::function<void(QObject *sender)> OnDblClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class ToolBoxDelegate;
    void repaintRow(int row);
    void repaintRows(int first, int last);

    QList<QPixmap> m_groupImages;
    QList<QPixmap> m_itemImages;
    bool m_autoShrink = false;
    bool m_shrunk = false;
    int m_splitterHeight = 5;
    int m_itemHeight = 24;
    int m_hovered = -1;
    ToolSelection m_selection;
    ToolSelection m_previous{ -2, -2, -2 };
};

} // namespace widgets
