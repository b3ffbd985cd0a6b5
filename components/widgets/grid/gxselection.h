#pragma once

#include "platform/db/dataset.h"

#include <QList>
#include <QRect>
#include <vector>

namespace widgets {

class TTsCustomDBGrid;
class TGXColumn;

enum TTSDBGridselectionType : unsigned char { gstNon, gstRecordBookmarks, gstRectangle, gstColumns, gstAll };

// The selected rows: bookmarks kept sorted in the dataset's order.
class TGXBookmarkList
{
public:
    explicit TGXBookmarkList(TTsCustomDBGrid *grid);

    int Count() const { return int(m_items.size()); }
    const platform::TBookmarkStr &Items(int index) const { return m_items.at(size_t(index)); }
    platform::TBookmarkStr CurrentRow() const;
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    bool Find(const platform::TBookmarkStr &item, int &index) const;
    int IndexOf(const platform::TBookmarkStr &item) const;
    bool contains(const platform::TBookmarkStr &item) const { return IndexOf(item) >= 0; }
    void Clear();
    // Deletes every selected record the dataset still shows; a record a filter
    // hides (or that is gone) is skipped and stays in the list. Returns how
    // many were skipped.
    int Delete();
    // Drops bookmarks of records that are gone; true when any was dropped.
    bool Refresh();
    void SelectAll();
    void LinkActive(bool value);
    int Compare(const platform::TBookmarkStr &a, const platform::TBookmarkStr &b) const;

private:
    TTsCustomDBGrid *m_grid;
    std::vector<platform::TBookmarkStr> m_items;
    bool m_linkActive = false;
};

// A rectangle of cells between two corners: data columns and bookmarks.
class TTSDBGridselectionRect
{
public:
    explicit TTSDBGridselectionRect(TTsCustomDBGrid *grid);
    void Clear();
    bool CheckState() const;
    void Select(int dataCol, const platform::TBookmarkStr &bookmark, bool addSel);
    bool DataCellSelected(int dataCol, const platform::TBookmarkStr &bookmark) const;
    platform::TBookmarkStr GetTopRow() const;
    platform::TBookmarkStr GetBottomRow() const;
    int GetLeftCol() const;
    int GetRightCol() const;
    int anchorCol() const { return m_anchorCol; }
    bool isEmpty() const { return m_anchorCol < 0; }

private:
    TTsCustomDBGrid *m_grid;
    int m_anchorCol = -1;
    platform::TBookmarkStr m_anchorBookmark;
    int m_shiftCol = -1;
    platform::TBookmarkStr m_shiftBookmark;
};

// The selected columns, in the order of their index.
class TTSDBGridselectionCols
{
public:
    explicit TTSDBGridselectionCols(TTsCustomDBGrid *grid);
    int Count() const { return int(m_items.size()); }
    TGXColumn *Items(int index) const { return m_items.at(index); }
    bool contains(TGXColumn *column) const { return m_items.contains(column); }
    void Add(TGXColumn *column);
    void Clear();
    void Select(TGXColumn *column, bool addSel);
    void SelectShift(TGXColumn *column, bool clear = false);
    void InvertSelect(TGXColumn *column);
    void Refresh();
    TGXColumn *AnchorColumn() const { return m_anchor; }

private:
    void remove(TGXColumn *column);
    TTsCustomDBGrid *m_grid;
    QList<TGXColumn *> m_items;
    TGXColumn *m_anchor = nullptr;
    TGXColumn *m_shift = nullptr;
};

// What is selected in a grid: rows (the bookmark list), a rectangle, columns or everything.
class TTSDBGridselection
{
public:
    explicit TTSDBGridselection(TTsCustomDBGrid *grid);
    TTSDBGridselectionType SelectionType() const { return m_type; }
    void SetSelectionType(TTSDBGridselectionType value);
    void Clear();
    void SelectAll();
    void UpdateState();
    void Refresh();
    void LinkActive(bool value);
    bool DataCellSelected(int dataCol, const platform::TBookmarkStr &bookmark) const;
    TGXBookmarkList &Rows() { return m_rows; }
    TTSDBGridselectionRect &Rect() { return m_rect; }
    TTSDBGridselectionCols &Columns() { return m_cols; }

private:
    TTsCustomDBGrid *m_grid;
    TTSDBGridselectionType m_type = gstNon;
    TGXBookmarkList m_rows;
    TTSDBGridselectionRect m_rect;
    TTSDBGridselectionCols m_cols;
};

} // namespace widgets
