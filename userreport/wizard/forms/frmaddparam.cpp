/*
 * Builds the parameter dialog and moves its three values between the widgets and the opener.
 * setParameter fills the fields, and the three getters read them live, so they still answer after
 * the dialog closes. OK and Cancel end the dialog, while the add-another button hands the same
 * values to the saveThenAdd callback and keeps it open. An event filter on the child widgets turns
 * Enter into a move to the next field.
 */
#include "userreport/wizard/forms/frmaddparam.h"

#include "components/widgets/comboboxl.h"
#include "userreport/wizard/parameterlist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace userreport {

TfrmAddParam::TfrmAddParam(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("增加参数"));
    setFixedSize(450, 185);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("参数名称:"), this), 0, 0);
    edtParameter = new QLineEdit(this);
    edtParameter->setObjectName(QStringLiteral("edtParameter"));
    grid->addWidget(edtParameter, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("数据类型:"), this), 1, 0);
    cbDataType = new widgets::TComboBoxL(this);
    cbDataType->addItems(ParameterDataTypes);
    cbDataType->setCurrentIndex(0);
    grid->addWidget(cbDataType, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("参数说明:"), this), 2, 0, Qt::AlignTop);
    memDescription = new QPlainTextEdit(this);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    grid->addWidget(memDescription, 2, 1);
    auto *buttons = new QHBoxLayout;
    btnSaveThenAdd = new QPushButton(QStringLiteral("继续新增"), this);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addStretch();
    for (QPushButton *b : { btnSaveThenAdd, btnOK, btnCancel }) {
        // Enter moves on between the fields; it never presses a button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
    // Runs last because findChildren returns just the widgets that exist by now; a child created
    // later would miss the Enter handling.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSaveThenAdd, &QPushButton::clicked, this, &TfrmAddParam::btnSaveThenAddClick);
}

void TfrmAddParam::setParameter(const QString &name, const QString &dataType, const QString &description)
{
    edtParameter->setText(name);
    // indexOf gives -1 for an unlisted type, and row 0 stands in for it.
    const int type = ParameterDataTypes.indexOf(dataType);
    cbDataType->setCurrentIndex(type >= 0 ? type : 0);
    memDescription->setPlainText(description);
}

QString TfrmAddParam::name() const
{
    return edtParameter->text();
}

QString TfrmAddParam::dataType() const
{
    return cbDataType->currentText();
}

QString TfrmAddParam::description() const
{
    return memDescription->toPlainText();
}

void TfrmAddParam::btnSaveThenAddClick()
{
    // Without a callback, or when it returns false, the typed texts stay for correction. The data
    // type is kept even on success.
    if (!saveThenAdd || !saveThenAdd(name(), dataType(), description()))
        return;
    edtParameter->clear();
    memDescription->clear();
    edtParameter->setFocus();
}

bool TfrmAddParam::eventFilter(QObject *watched, QEvent *event)
{
    // The description memo is exempt so that Enter still breaks lines there.
    if (event->type() == QEvent::KeyPress && watched != memDescription) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            // Swallows the key so the focused widget doesn't also act on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace userreport
