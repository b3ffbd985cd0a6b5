/*
 * Fills two linked lists, views on the left and the fields of the highlighted view on the right,
 * and turns the highlighted pair into a piece of expression text. start stores the query and mode,
 * and a later change of the view row refills the fields through lstViewsClick. The query is kept
 * as a pointer, so it must outlive the dialog's use. The getters read the lists themselves and
 * still answer after the dialog has closed.
 */
#include "userreport/wizard/forms/frminsertfield.h"

#include "platform/ui/application.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/exprpieces.h"
#include "userreport/wizard/forms/insertfieldlists.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace userreport {

TfrmInsertField::TfrmInsertField(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("插入字段"));
    setFixedSize(420, 320);
    // Without the data module the pointer stays null until the caller sets it.
    if (dmPrintStyle)
        database = &dmPrintStyle->database();
    auto *layout = new QGridLayout(this);
    lstViews = new QListWidget(this);
    lstFields = new QListWidget(this);
    for (QListWidget *list : { lstViews, lstFields })
        list->setIconSize(QSize(16, 16));
    layout->addWidget(new QLabel(QStringLiteral("数据视图:"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("字段:"), this), 0, 1);
    layout->addWidget(lstViews, 1, 0);
    layout->addWidget(lstFields, 1, 1);
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(
        lstViews, &QListWidget::currentRowChanged, this, platform::guarded([this](int) { lstViewsClick(); }));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInsertField::start(const TRepQuery &query, int mode)
{
    m_query = &query;
    m_mode = mode;
    // With the signal blocked, the view list can be cleared and filled without a field lookup for
    // each change. The first view's fields then need the explicit call below, whose exceptions
    // reach start's caller.
    const QSignalBlocker block(lstViews);
    lstViews->clear();
    lstFields->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const QString &entry : pickerViewEntries(query, mode))
        lstViews->addItem(new QListWidgetItem(icon, entry));
    if (lstViews->count() > 0) {
        lstViews->setCurrentRow(0);
        lstViewsClick();
    }
}

int TfrmInsertField::Execute(const TRepQuery &query, int mode)
{
    // Only the filling is guarded; what runModal raises goes on to the caller.
    try {
        start(query, mode);
    } catch (...) {
        // The view list stays; the field list is empty.
        platform::showCurrentException();
    }
    return runModal(*this);
}

void TfrmInsertField::lstViewsClick()
{
    const QListWidgetItem *view = lstViews->currentItem();
    if (!view || !m_query)
        return;
    // Cleared before the lookup, so a failed one leaves no fields of another view behind.
    lstFields->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString &entry : pickerFieldEntries(database, *m_query, m_mode, view->text()))
        lstFields->addItem(new QListWidgetItem(icon, entry));
    if (lstFields->count() > 0)
        lstFields->setCurrentRow(0);
}

QString TfrmInsertField::chosenView() const
{
    const QListWidgetItem *item = lstViews->currentItem();
    return item ? item->text() : QString();
}

QString TfrmInsertField::chosenField() const
{
    const QListWidgetItem *item = lstFields->currentItem();
    return item ? item->text() : QString();
}

QString TfrmInsertField::chosenPiece() const
{
    // Half a choice, such as a view without fields, must not become a reference.
    if (!lstViews->currentItem() || !lstFields->currentItem())
        return QString();
    return fieldPiece(chosenView(), chosenField());
}

} // namespace userreport
