/*
 * Lets the user choose borders and a fill on two pages. The constructor fills the controls from
 * the active cell's style, the color buttons store their picks in borderColor and patternColor,
 * and apply() sends the result to the book. Both pages are built whatever the page flags say; the
 * flags decide which become tabs and which apply() writes. Nothing reaches the book until apply()
 * is called, which the caller does after the dialog is accepted.
 */
#include "platform/sheet/formatcellsdialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/sheet/cellpainter.h"
#include "platform/sheet/f1book.h"

namespace platform {

namespace {

// Entry index -> border style code.
const int kStyles[] = {-1, F1BorderNone, F1BorderThin, F1BorderMedium, F1BorderThick, F1BorderDouble,
                       F1BorderDashed, F1BorderDotted};

// Preselects the entry whose kStyles code equals current: F1BorderThin gives index 2. A side
// without a border, or a code missing from the table, stays on index 0, so accepting the dialog
// untouched leaves that side alone.
QComboBox *styleBox(QWidget *parent, int current)
{
    auto *box = new QComboBox(parent);
    // The labels follow the order of kStyles, because styleOfIndex looks the code up by the
    // entry's index; change both together.
    box->addItems({QStringLiteral("不变"), QStringLiteral("无"), QStringLiteral("细线"), QStringLiteral("中粗线"),
                   QStringLiteral("粗线"), QStringLiteral("双线"), QStringLiteral("虚线"), QStringLiteral("点线")});
    box->setCurrentIndex(0);
    for (int i = 1; i < int(std::size(kStyles)); ++i)
        if (kStyles[i] == current && current != F1BorderNone)
            box->setCurrentIndex(i);
    return box;
}

void showColor(QPushButton *button, uint32_t color)
{
    const QColor c = colorFromBgr(color);
    button->setStyleSheet(QStringLiteral("background:%1").arg(c.name()));
}

} // namespace

int FormatCellsDialog::styleOfIndex(int index)
{
    // A combo box with no current entry reports -1, which is outside the table and so also means
    // unchanged.
    return index >= 0 && index < int(std::size(kStyles)) ? kStyles[index] : -1;
}

FormatCellsDialog::FormatCellsDialog(TF1Book &book, int pages, QWidget *parent)
    : QDialog(parent)
    , m_book(book)
    , m_pages(pages)
{
    setWindowTitle(QStringLiteral("单元格格式"));
    const CellStyle &st = book.styleAt(book.Row(), book.Col());
    tabs = new QTabWidget(this);

    auto *borderPage = new QWidget(tabs);
    auto *bf = new QFormLayout(borderPage);
    // A cell's style holds four sides but no outline, so -2 is passed to match no entry and the
    // box opens on unchanged.
    outlineStyle = styleBox(borderPage, -2);
    leftStyle = styleBox(borderPage, st.border(BorderSide::Left).style);
    rightStyle = styleBox(borderPage, st.border(BorderSide::Right).style);
    topStyle = styleBox(borderPage, st.border(BorderSide::Top).style);
    bottomStyle = styleBox(borderPage, st.border(BorderSide::Bottom).style);
    // One color serves the outline and all four sides; the bottom side's color is the starting
    // value.
    borderColor = st.border(BorderSide::Bottom).color;
    QPushButton *borderColorButton = colorButton(borderPage, borderColor);
    bf->addRow(QStringLiteral("外框:"), outlineStyle);
    bf->addRow(QStringLiteral("左:"), leftStyle);
    bf->addRow(QStringLiteral("右:"), rightStyle);
    bf->addRow(QStringLiteral("上:"), topStyle);
    bf->addRow(QStringLiteral("下:"), bottomStyle);
    bf->addRow(QStringLiteral("颜色:"), borderColorButton);

    auto *patternPage = new QWidget(tabs);
    auto *pf = new QFormLayout(patternPage);
    patternKind = new QComboBox(patternPage);
    patternKind->addItems({QStringLiteral("无"), QStringLiteral("实心")});
    patternKind->setCurrentIndex(st.pattern != 0 ? 1 : 0);
    patternColor = st.pattern != 0 ? st.patternFg : 0xFFFFFF;
    QPushButton *patternColorButton = colorButton(patternPage, patternColor);
    pf->addRow(QStringLiteral("图案:"), patternKind);
    pf->addRow(QStringLiteral("颜色:"), patternColorButton);

    // A page left out of the tabs is still a child of the tab widget, so it is hidden to keep it
    // from showing on top of them.
    if (pages & BorderPage)
        tabs->addTab(borderPage, QStringLiteral("边框"));
    else
        borderPage->hide();
    if (pages & PatternPage)
        tabs->addTab(patternPage, QStringLiteral("图案"));
    else
        patternPage->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

// The click handler keeps a reference to color, so the variable must live as long as the button
// can be clicked; the constructor passes members of the dialog.
QPushButton *FormatCellsDialog::colorButton(QWidget *page, uint32_t &color)
{
    auto *button = new QPushButton(page);
    showColor(button, color);
    connect(button, &QPushButton::clicked, this, [this, button, &color] { chooseColor(button, color); });
    return button;
}

void FormatCellsDialog::chooseColor(QPushButton *button, uint32_t &color)
{
    const QColor c = QColorDialog::getColor(colorFromBgr(color), this);
    // Cancelling the picker returns an invalid color, and the earlier choice stays.
    if (!c.isValid())
        return;
    // Red goes into the low byte: red 0x12, green 0x34, blue 0x56 are stored as 0x563412.
    color = uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
    showColor(button, color);
}

void FormatCellsDialog::apply()
{
    if (m_pages & BorderPage) {
        const int o = styleOfIndex(outlineStyle->currentIndex()), l = styleOfIndex(leftStyle->currentIndex()),
                  r = styleOfIndex(rightStyle->currentIndex()), t = styleOfIndex(topStyle->currentIndex()),
                  b = styleOfIndex(bottomStyle->currentIndex());
        // One chosen style is enough for the call; boxes left on unchanged pass -1, which keeps
        // their side.
        if (o >= 0 || l >= 0 || r >= 0 || t >= 0 || b >= 0)
            m_book.SetBorder(o, l, r, t, b, 0, borderColor, borderColor, borderColor, borderColor, borderColor);
    }
    // The box index is used directly as the pattern code, so the order of its entries matters.
    if (m_pages & PatternPage)
        m_book.SetPattern(patternKind->currentIndex(), patternColor, patternColor);
}

} // namespace platform
