/*
 * Lets the user set horizontal alignment, vertical alignment and word wrap for a sheet through two
 * radio groups and a check box. Execute fills the controls from the book, runs the dialog modally
 * and writes them back only when it was accepted. The radio buttons carry item numbers, and the
 * mapping functions of the format rules turn these into the book's alignment values and back.
 */
#include "userreport/viewer/frmalign.h"

#include "platform/sheet/f1book.h"
#include "platform/ui/formhelpers.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/viewer/sheetformatrules.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace userreport {

namespace {

// The button ids are the positions in `items`, and load and apply pass them through the alignment
// mappings, so reordering the captions changes what each choice means. The group is a child of the
// box and is deleted with it.
QGroupBox *radioGroup(QWidget *parent, const QString &title, const QStringList &items, QButtonGroup *&group)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    layout->addStretch();
    return box;
}

void checkItem(QButtonGroup *group, int item)
{
    // A number that belongs to no button, such as -1, falls through to clearing the group.
    if (QAbstractButton *b = group->button(item)) {
        b->setChecked(true);
        return;
    }
    // No item: every button off.
    group->setExclusive(false);
    // An exclusive group does not let its checked button be switched off, so exclusivity is lifted
    // around this loop and restored after it.
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

TfrmAlign::TfrmAlign(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAlign"));
    setWindowTitle(QStringLiteral("单元格对齐方式"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    RadioGroup1 = radioGroup(this, QStringLiteral("水平对齐"),
        { QStringLiteral("常规"), QStringLiteral("靠左"), QStringLiteral("居中"), QStringLiteral("靠右"),
            QStringLiteral("跨列居中") },
        horizontal);
    RadioGroup2 = radioGroup(
        this, QStringLiteral("垂直对齐"), { QStringLiteral("靠上"), QStringLiteral("居中"), QStringLiteral("靠下") }, vertical);
    groups->addWidget(RadioGroup1);
    groups->addWidget(RadioGroup2);
    layout->addLayout(groups);
    CheckBox1 = new QCheckBox(QStringLiteral("自对换行"), this);
    layout->addWidget(CheckBox1);
    const OkCancelButtons buttons = addPlainOkCancel(this, layout);
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.cancel;
    // Fixed last, because the size hint depends on the controls added above.
    setFixedSize(sizeHint());
}

int TfrmAlign::horizontalItem() const
{
    return horizontal->checkedId();
}

int TfrmAlign::verticalItem() const
{
    return vertical->checkedId();
}

void TfrmAlign::setHorizontalItem(int item)
{
    checkItem(horizontal, item);
}

void TfrmAlign::setVerticalItem(int item)
{
    checkItem(vertical, item);
}

void TfrmAlign::load(const platform::TF1Book &book)
{
    setHorizontalItem(HAlignToItem(book.HAlign()));
    setVerticalItem(VAlignToItem(book.VAlign()));
    CheckBox1->setChecked(book.WordWrap());
}

void TfrmAlign::apply(platform::TF1Book &book) const
{
    book.SetHAlign(ItemToHAlign(horizontalItem()));
    book.SetVAlign(ItemToVAlign(verticalItem()));
    book.SetWordWrap(CheckBox1->isChecked());
}

int TfrmAlign::Execute(platform::TF1Book &book)
{
    load(book);
    platform::centerOnScreen(this);
    const int result = runModal(*this);
    // After Cancel the book keeps its values, since the controls are the only thing the dialog
    // changed.
    if (result == QDialog::Accepted)
        apply(book);
    return result;
}

} // namespace userreport
