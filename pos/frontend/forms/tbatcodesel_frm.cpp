/*
 * Lets the cashier pick a batch from a list or type its number, and returns the result as a
 * string. The rows live in m_choice, which turns each row change into the text of the edit and
 * records the outcome on Enter or Esc. An event filter on both controls lets the list be moved
 * while the edit has the focus. ChooseBatchCode wraps the whole exchange in one modal call.
 */
#include "pos/frontend/forms/tbatcodesel_frm.h"
#include "pos/frontend/forms/picklist.h"

#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"

#include "components/widgets/tscharedit.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace posfront {

namespace {

// An unknown database alias and a failed read both end in an empty list, so the dialog opens
// either way.
QList<BatchRow> readBatches(int commodityId, bool returnMode, int storeId)
{
    const bool server = posdata::bOnline;
    platform::Database *db = platform::Database::find(server ? posdata::dbServerAlias() : posdata::dbLocalAlias());
    if (!db)
        return {};
    try {
        return BatchRows(*db, server, commodityId, storeId, returnMode);
    } catch (const std::exception &) {
        return {}; // the cashier can still type the number
    }
}

bool movesInList(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

TBatCodeSel_Frm::TBatCodeSel_Frm(int commodityId, bool returnMode, int storeId, QWidget *parent)
    : TBatCodeSel_Frm(readBatches(commodityId, returnMode, storeId), parent)
{
}

TBatCodeSel_Frm::TBatCodeSel_Frm(QList<BatchRow> rows, QWidget *parent)
    : QDialog(parent)
    , m_choice(std::move(rows))
{
    build();
}

void TBatCodeSel_Frm::build()
{
    setObjectName(QStringLiteral("BatCodeSel_Frm"));
    setWindowTitle(QStringLiteral("选择批次"));
    const QList<BatchRow> &rows = m_choice.rows();
    FlatDBGrid = MakePickGrid(this, QStringLiteral("FlatDBGrid"), { { QStringLiteral("批号"), 430 }, { QStringLiteral("数量"), 80 } },
        int(rows.size()));
    FlatDBGrid->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < rows.size(); ++r) {
        SetPickCell(FlatDBGrid, r, 0, rows.at(r).batchCode);
        // Up to ten significant digits without trailing zeros: 12.50 shows as 12.5 and 3.0 as 3.
        SetPickCell(FlatDBGrid, r, 1, QString::number(rows.at(r).qty, 'g', 10), true);
    }
    BatchCodeEdit = new widgets::TTSCharEdit(this);
    BatchCodeEdit->setObjectName(QStringLiteral("BatchCodeEdit"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FlatDBGrid, 1);
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("输入批号："), this));
    line->addWidget(BatchCodeEdit, 1);
    layout->addLayout(line);
    // Connected before the first row is selected below, so that selection already fills the edit
    // with its batch.
    connect(FlatDBGrid, &QTableWidget::currentCellChanged, this,
        [this](int row) { BatchCodeEdit->setText(m_choice.rowChanged(row)); });
    FlatDBGrid->installEventFilter(this);
    BatchCodeEdit->installEventFilter(this);
    if (!rows.isEmpty())
        FlatDBGrid->selectRow(0);
    resize(560, 300);
    BatchCodeEdit->setFocus();
}

bool TBatCodeSel_Frm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The focus moves to the list and a copy of the key is sent there, so the first press already
    // moves the highlight. The copy passes this filter again, but with the grid as the watched
    // object, so it goes through without looping.
    if (watched == BatchCodeEdit && movesInList(key->key())) {
        FlatDBGrid->setFocus();
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
        QApplication::sendEvent(FlatDBGrid, &copy);
        return true;
    }
    // Key preview: Enter and Esc are the form's wherever the focus is.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
        keyPressEvent(key);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TBatCodeSel_Frm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The edit's text is taken, not the highlighted row, so a typed number wins over the list.
        // It is recorded before the dialog closes because the caller reads it right afterwards.
        m_choice.enter(BatchCodeEdit->text());
        accept();
    } else if (event->key() == Qt::Key_Escape) {
        m_choice.escape();
        reject();
    } else {
        QDialog::keyPressEvent(event);
    }
}

QString ChooseBatchCode(int commodityId, int storeId, bool returnMode, QWidget *parent)
{
    // The constructor takes returnMode before storeId, the reverse of this function. Swapped
    // arguments would still compile, since bool and int convert to each other.
    TBatCodeSel_Frm form(commodityId, returnMode, storeId, parent);
    if (posdata::posHost().execDialog(form) != QDialog::Accepted)
        return QString();
    return form.choice().chosen();
}

} // namespace posfront
