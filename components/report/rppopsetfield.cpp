/*
 * Lets the user edit the report fields and variables of a print engine on two tabs, each a list
 * with editors for its current row. The lists show names from m_setup, while the editors write
 * straight into the engine's ReportFields and ReportVarS, using the list row as the index. Adding,
 * deleting or resetting therefore goes through m_setup and then refills the list with the row to
 * select. Edits take effect at once, with no OK or cancel step; the write buttons only pass a
 * chosen path to m_setup.
 */
#include "components/report/rppopsetfield.h"

#include "components/report/reportstyle.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace report {

namespace {

const QString RptFilter = QStringLiteral("Marivell报表 (*.rpt)");

QPushButton *addButton(QVBoxLayout *column, const QString &caption)
{
    auto *b = new QPushButton(caption);
    column->addWidget(b);
    return b;
}

} // namespace

// The dialog has no buttons: double-clicking a name accepts it, and Escape or closing the window
// rejects it.
TFrmAddField::TFrmAddField(const QStringList &names, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("增加字段"));
    ListBox = new QListWidget(this);
    ListBox->addItems(names);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox);
    connect(ListBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(220, 260);
}

QString TFrmAddField::chosen() const
{
    // No selection gives an empty string, which addField treats like a cancelled pick.
    const QList<QListWidgetItem *> selected = ListBox->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QStringList rpFieldsEditorVerbs()
{
    return { QStringLiteral("报表字段设置"), QStringLiteral("报表变量设置"), QStringLiteral("模板设置"), QStringLiteral("预  览"),
        QStringLiteral("报表帮助") };
}

TRpPopSetField::TRpPopSetField(TVantrelReportStyle &engine, Page page, bool withLabels, QWidget *parent)
    : QDialog(parent)
    , m_setup(engine)
{
    setWindowTitle(QStringLiteral("报表字段设置"));
    // ChooseFile and PickField are replaceable members, so a caller can supply paths and names
    // without a dialog opening. A replacement has to keep the rule that an empty string means
    // cancelled.
    ChooseFile = [this](bool save) {
        return save ? QFileDialog::getSaveFileName(this, QString(), QString(), RptFilter)
                    : QFileDialog::getOpenFileName(this, QString(), QString(), RptFilter);
    };
    PickField = [this](const QStringList &names) {
        TFrmAddField picker(names, this);
        return picker.exec() == QDialog::Accepted ? picker.chosen() : QString();
    };

    Notebook = new QTabWidget(this);
    // Field page.
    auto *fieldPage = new QWidget;
    auto *fieldRow = new QHBoxLayout(fieldPage);
    auto *fieldLeft = new QVBoxLayout;
    ListBox1 = new QListWidget;
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fieldLeft->addWidget(ListBox1);
    auto *fieldForm = new QFormLayout;
    DisplayTextEdit = new QLineEdit;
    ValueOrTextBox = new QCheckBox(QStringLiteral("ValueOrText"));
    fieldForm->addRow(QStringLiteral("DisplayText"), DisplayTextEdit);
    fieldForm->addRow(QString(), ValueOrTextBox);
    fieldLeft->addLayout(fieldForm);
    fieldRow->addLayout(fieldLeft, 1);
    auto *fieldButtons = new QVBoxLayout;
    AddBtn = addButton(fieldButtons, QStringLiteral("增加"));
    DeleteBtn = addButton(fieldButtons, QStringLiteral("删除"));
    DefaultBtn = addButton(fieldButtons, QStringLiteral("取默认值"));
    WriteBtn = addButton(fieldButtons, QStringLiteral("写入文件"));
    HelpBtn = addButton(fieldButtons, QStringLiteral("帮助"));
    fieldButtons->addStretch();
    fieldRow->addLayout(fieldButtons);
    // The tab order has to match the Page enum, because the page value goes to setCurrentIndex as
    // it stands: FieldPage 0 is this tab, VarPage 1 the next.
    Notebook->addTab(fieldPage, QStringLiteral("Field"));

    // Variable page.
    auto *varPage = new QWidget;
    auto *varRow = new QHBoxLayout(varPage);
    auto *varLeft = new QVBoxLayout;
    ListBoxVar = new QListWidget;
    ListBoxVar->setSelectionMode(QAbstractItemView::ExtendedSelection);
    varLeft->addWidget(ListBoxVar);
    auto *varForm = new QFormLayout;
    VarNameEdit = new QLineEdit;
    VarDisplayEdit = new QLineEdit;
    varForm->addRow(QStringLiteral("VarName"), VarNameEdit);
    varForm->addRow(QStringLiteral("DisplayText"), VarDisplayEdit);
    varLeft->addLayout(varForm);
    varRow->addLayout(varLeft, 1);
    auto *varButtons = new QVBoxLayout;
    AddVarBtn = addButton(varButtons, QStringLiteral("增加"));
    DeleteVarBtn = addButton(varButtons, QStringLiteral("删除"));
    WriteVarBtn = addButton(varButtons, QStringLiteral("写入文件"));
    HelpVarBtn = addButton(varButtons, QStringLiteral("帮助"));
    varButtons->addStretch();
    varRow->addLayout(varButtons);
    Notebook->addTab(varPage, QStringLiteral("Var"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Notebook);
    resize(460, 340);

    // Binds a member function to this dialog and passes it through platform::guarded, so the
    // buttons that change or write data are all connected the same way.
    auto slot = [this](void (TRpPopSetField::*f)()) { return platform::guarded([this, f] { (this->*f)(); }); };
    connect(AddBtn, &QPushButton::clicked, this, slot(&TRpPopSetField::addField));
    connect(DeleteBtn, &QPushButton::clicked, this, slot(&TRpPopSetField::deleteField));
    connect(DefaultBtn, &QPushButton::clicked, this, slot(&TRpPopSetField::defaultFields));
    connect(WriteBtn, &QPushButton::clicked, this, slot(&TRpPopSetField::writeFields));
    connect(HelpBtn, &QPushButton::clicked, this,
        [] { platform::ShowMessage(QStringLiteral("写入的文件与报表文件，同名放在同一目录下。")); });
    connect(AddVarBtn, &QPushButton::clicked, this, slot(&TRpPopSetField::addVar));
    connect(DeleteVarBtn, &QPushButton::clicked, this, slot(&TRpPopSetField::deleteVar));
    connect(WriteVarBtn, &QPushButton::clicked, this, slot(&TRpPopSetField::writeVars));
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { showField(); });
    connect(ListBoxVar, &QListWidget::currentRowChanged, this, [this] { showVar(); });
    // textEdited fires for typing but not for setText, so showField can load a row without writing
    // it back. With no current row the edit is dropped.
    connect(DisplayTextEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const int row = ListBox1->currentRow(); row >= 0)
            m_setup.engine().ReportFields[row].DisplayText = text;
    });
    // toggled also fires for setChecked, which is why showField blocks this box's signals while
    // loading a row.
    connect(ValueOrTextBox, &QCheckBox::toggled, this, [this](bool on) {
        if (const int row = ListBox1->currentRow(); row >= 0)
            m_setup.engine().ReportFields[row].ValueOrText = on;
    });
    connect(VarNameEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const int row = ListBoxVar->currentRow(); row >= 0) {
            m_setup.engine().ReportVarS[row].VarName = text;
            // The list shows the variable's name, so its item is renamed along with the stored
            // value.
            ListBoxVar->item(row)->setText(text);
        }
    });
    connect(VarDisplayEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const int row = ListBoxVar->currentRow(); row >= 0)
            m_setup.engine().ReportVarS[row].DisplayText = text;
    });

    // openFields comes before the fills because they read their names from m_setup. An empty list
    // gets row -1, which means no current row.
    m_setup.openFields(withLabels);
    fillFields(m_setup.fieldNames().isEmpty() ? -1 : 0);
    fillVars(m_setup.varNames().isEmpty() ? -1 : 0);
    Notebook->setCurrentIndex(page);
}

// Rebuilds the list from m_setup and selects the given row, or none for -1. Since rows index
// ReportFields directly, this has to follow each change in the number or order of the fields.
void TRpPopSetField::fillFields(int current)
{
    ListBox1->clear();
    ListBox1->addItems(m_setup.fieldNames());
    ListBox1->setCurrentRow(current);
    // currentRowChanged fires only when the row changes. For a list that is empty from the start,
    // -1 to -1 emits nothing, and without this call the editors would stay enabled.
    showField();
}

void TRpPopSetField::fillVars(int current)
{
    ListBoxVar->clear();
    ListBoxVar->addItems(m_setup.varNames());
    ListBoxVar->setCurrentRow(current);
    showVar();
}

void TRpPopSetField::showField()
{
    const int row = ListBox1->currentRow();
    const bool on = row >= 0;
    DisplayTextEdit->setEnabled(on);
    ValueOrTextBox->setEnabled(on);
    // Without the blocker, merely showing a row would run the toggled handler and write to
    // ReportFields.
    QSignalBlocker block(ValueOrTextBox);
    DisplayTextEdit->setText(on ? m_setup.engine().ReportFields[row].DisplayText : QString());
    ValueOrTextBox->setChecked(on && m_setup.engine().ReportFields[row].ValueOrText);
}

// Needs no signal blocker, unlike showField: both editors are line edits whose handlers listen to
// textEdited, which setText does not emit.
void TRpPopSetField::showVar()
{
    const int row = ListBoxVar->currentRow();
    const bool on = row >= 0;
    VarNameEdit->setEnabled(on);
    VarDisplayEdit->setEnabled(on);
    VarNameEdit->setText(on ? m_setup.engine().ReportVarS[row].VarName : QString());
    VarDisplayEdit->setText(on ? m_setup.engine().ReportVarS[row].DisplayText : QString());
}

void TRpPopSetField::addField()
{
    const QStringList names = m_setup.addCandidates();
    // Either source is enough to go on; with neither, the picker does not open.
    if (!m_setup.engine().GetDataSource() && !m_setup.engine().GetMasterSource())
        return;
    const QString name = PickField(names);
    if (name.isEmpty())
        return;
    // addField returns the row to make current after the refill, as deleteField, addVar and
    // deleteVar do.
    fillFields(m_setup.addField(name));
}

void TRpPopSetField::deleteField()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    fillFields(m_setup.deleteField(row));
}

void TRpPopSetField::defaultFields()
{
    // The confirmation is asked only when there are rows to lose; any answer but OK leaves them as
    // they are.
    if (ListBox1->count() > 0
        && platform::MessageBox(QStringLiteral("是否确定"), windowTitle(), platform::MB_OKCANCEL | platform::MB_ICONQUESTION)
            != platform::IDOK)
        return;
    m_setup.resetFields();
    fillFields(m_setup.fieldNames().isEmpty() ? -1 : 0);
}

void TRpPopSetField::writeFields()
{
    const QString path = ChooseFile(true);
    if (!path.isEmpty())
        m_setup.writeFieldsFile(path);
}

void TRpPopSetField::addVar()
{
    fillVars(m_setup.addVar());
}

void TRpPopSetField::deleteVar()
{
    const int row = ListBoxVar->currentRow();
    if (row < 0)
        return;
    fillVars(m_setup.deleteVar(row));
}

void TRpPopSetField::writeVars()
{
    // With false the default chooser is an open dialog, so the user picks a file that exists,
    // while writeFields asks for a save name.
    const QString path = ChooseFile(false);
    if (!path.isEmpty())
        m_setup.writeVarsFile(path);
}

} // namespace report
