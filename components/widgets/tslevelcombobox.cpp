/*
 * Each item keeps its whole "name=code" string as the combo's text, and the functions here cut it
 * apart whenever a part is needed. The value getters and setters work on the code, while shownText
 * and the delegate let the user see only the name. The delegate takes the indent from the length
 * of the code.
 */
#include "components/widgets/tslevelcombobox.h"

#include "platform/text/conversion.h"

#include <QPainter>
#include <climits>

namespace widgets {

QString levelItemName(const QString &item)
{
    // Only the first "=" separates, so "A=B=01" has the name "A" and the code "B=01".
    const int eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : item.left(eq);
}

QString levelItemCode(const QString &item)
{
    const int eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : item.mid(eq + 1);
}

int levelOfItem(const QString &item)
{
    // Integer division ignores an odd last character: codes of 2, 3 and 4 characters give levels
    // 1, 1 and 2.
    return int(levelItemCode(item).size()) / 2;
}

int levelIndent(const QString &item, bool treeList)
{
    if (!treeList)
        return 0;
    const int n = levelOfItem(item);
    // Levels 0 and 1 start at the left edge; a code of 6 characters is level 3 and is indented by
    // 16 pixels.
    return n > 1 ? (n - 1) * 8 : 0;
}

TTSLevelComboBox::TTSLevelComboBox(QWidget *parent)
    : TComboBoxL(parent)
{
    SetStyle(csOwnerDrawFixed);
    setItemDelegate(new LevelItemDelegate(this));
}

int TTSLevelComboBox::GetItemIntValue() const
{
    if (currentIndex() < 0)
        return INT_MAX;
    return platform::StrToInt(levelItemCode(itemText(currentIndex())));
}

QString TTSLevelComboBox::GetItemStrValue() const
{
    if (currentIndex() < 0)
        return {};
    return levelItemCode(itemText(currentIndex()));
}

void TTSLevelComboBox::SetItemIntValue(int value)
{
    // Cleared first, so that a value no item has leaves nothing selected.
    setCurrentIndex(-1);
    for (int i = 0; i < count(); ++i) {
        // Compared as numbers, so 1 finds the code "01", where SetItemStrValue needs the exact
        // text. Each item up to the match is converted on the way.
        if (platform::StrToInt(levelItemCode(itemText(i))) == value) {
            setCurrentIndex(i);
            return;
        }
    }
}

void TTSLevelComboBox::SetItemStrValue(const QString &value)
{
    setCurrentIndex(-1);
    for (int i = 0; i < count(); ++i) {
        if (levelItemCode(itemText(i)) == value) {
            setCurrentIndex(i);
            return;
        }
    }
}

QString TTSLevelComboBox::shownText() const
{
    return currentIndex() < 0 ? QString() : levelItemName(itemText(currentIndex()));
}

LevelItemDelegate::LevelItemDelegate(TTSLevelComboBox *combo)
    : QStyledItemDelegate(combo)
    , m_combo(combo)
{
}

void LevelItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString item = index.data(Qt::DisplayRole).toString();
    // The style draws the row's background and selection only; with the text left in, the raw
    // "name=code" would show under the name drawn below.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : m_combo->style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    // The delegate paints the open list only, so the tree indent always applies here.
    const int x = option.rect.left() + levelIndent(item, m_combo->TreeList()) + 2;
    painter->save();
    painter->setPen(opt.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(option.rect);
    painter->drawText(QRect(x, option.rect.top(), option.rect.right() - x, option.rect.height()),
        Qt::AlignLeft | Qt::AlignVCenter, levelItemName(item));
    painter->restore();
}

} // namespace widgets
