#pragma once

#include "components/widgets/comboboxl.h"

#include <QStyledItemDelegate>

namespace widgets {

// Items of the level combo read "name=code"; the code has two characters per level. An item
// without "=" has neither a name nor a code.
QString levelItemName(const QString &item);
QString levelItemCode(const QString &item);
int levelOfItem(const QString &item);
// The indent of an item in the open list: (level - 1) × 8 from level 2 on.
int levelIndent(const QString &item, bool treeList);

// A flat combo whose items carry a hierarchical code; the open list indents them by level.
class TTSLevelComboBox : public TComboBoxL
{
    Q_OBJECT
public:
    explicit TTSLevelComboBox(QWidget *parent = nullptr);

    bool TreeList() const { return m_treeList; }
    void SetTreeList(bool on) { m_treeList = on; }

    // 2147483647 with no selection; the code as an integer otherwise (EConvertError when
    // it is not one).
    int GetItemIntValue() const;
    QString GetItemStrValue() const;
    // Selects the first item whose code equals the value; none when no item does.
    void SetItemIntValue(int value);
    void SetItemStrValue(const QString &value);

protected:
    QString shownText() const override;

private:
    bool m_treeList = true;
};

// Paints the open list's items: the name, indented by level.
class LevelItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit LevelItemDelegate(TTSLevelComboBox *combo);
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TTSLevelComboBox *m_combo;
};

} // namespace widgets
