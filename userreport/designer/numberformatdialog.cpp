/*
 * Lets the user pick a format code by category or type one. Choosing a category shows its code
 * list, choosing a code copies it into Edit1, and Edit1 alone decides the result. The code lists
 * are created from numberFormatCategories in the same order, so a row in ListBox1 is also an index
 * into m_codeLists. That list must be filled before ListBox1 gets a current row, because
 * ListBox1Click indexes it without a check.
 */
#include "userreport/designer/numberformatdialog.h"

#include "userreport/designer/numberformatrules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace userreport {

TfrmNumberFormat::TfrmNumberFormat(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("数字格式设置"));
    setFixedSize(420, 280);

    Label1 = new QLabel(QStringLiteral("种类"), this);
    Label2 = new QLabel(QStringLiteral("类型"), this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedWidth(120);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(ListBox1, 1, 0, 2, 1);
    grid->addWidget(Edit1, 1, 1);

    const QList<NumberFormatCategory> &categories = numberFormatCategories();
    // Addresses of the named members, filled by category index, so category 0 becomes ListBox2 and
    // category 7 becomes ListBox9. There are eight slots for the eight categories, and a further
    // category needs a further member here.
    QListWidget **lists[] = { &ListBox2, &ListBox3, &ListBox4, &ListBox5, &ListBox6, &ListBox7, &ListBox8, &ListBox9 };
    for (int i = 0; i < categories.size(); ++i) {
        ListBox1->addItem(categories.at(i).name);
        auto *list = new QListWidget(this);
        list->setObjectName(QStringLiteral("ListBox%1").arg(i + 2));
        list->addItems(categories.at(i).codes);
        // All lists share one place; only the chosen category's is shown.
        grid->addWidget(list, 2, 1);
        // The row is -1 when the list loses its current item. The box then keeps its text.
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
            if (row >= 0)
                codeListClick(list);
        });
        // A click on the row already chosen puts it back after typing.
        connect(list, &QListWidget::itemClicked, this, [this, list] { codeListClick(list); });
        *lists[i] = list;
        m_codeLists << list;
    }

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // Connected only now that every code list exists, since FormCreate selects a row and so runs
    // ListBox1Click at once.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

// Selecting row 0 of ListBox1 shows the first list, and selecting row 0 of ListBox2 puts its code
// into the box. The text is also set directly, because on a later call row 0 may already be
// current and no signal would come.
void TfrmNumberFormat::FormCreate()
{
    ListBox1->setCurrentRow(0);
    ListBox2->setCurrentRow(0);
    Edit1->setText(ListBox2->item(0)->text());
    Edit1->setFocus();
}

void TfrmNumberFormat::ListBox1Click()
{
    // With no current row, currentRow is -1 and the first category is used.
    const int category = qMax(0, ListBox1->currentRow());
    for (int i = 0; i < m_codeLists.size(); ++i)
        m_codeLists.at(i)->setVisible(i == category);
    QListWidget *list = m_codeLists.at(category);
    // A typed code that is not in this list leaves both the box and the list's old selection
    // alone.
    const QList<QListWidgetItem *> found = list->findItems(Edit1->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty()) {
        // The first row in list order, not in the order findItems returns.
        int first = list->count();
        for (QListWidgetItem *item : found)
            first = qMin(first, list->row(item));
        // If this changes the row, codeListClick runs and writes the same text back into the box,
        // so nothing is lost.
        list->setCurrentRow(first);
    }
}

void TfrmNumberFormat::codeListClick(QListWidget *list)
{
    if (QListWidgetItem *item = list->currentItem())
        Edit1->setText(item->text());
}

// Tests isHidden and not isVisible, because a child of a dialog that is not yet on screen is never
// visible, though it may well be the chosen list.
QListWidget *TfrmNumberFormat::visibleCodeList() const
{
    for (QListWidget *list : m_codeLists) {
        if (!list->isHidden())
            return list;
    }
    return nullptr;
}

// Returns the text exactly as it stands, neither trimmed nor checked, so it can be empty.
QString TfrmNumberFormat::formatCode() const
{
    return Edit1->text();
}

} // namespace userreport
