/*
 * Shows the report parameters in a grid bound to the data set inside ParameterInputs, so typed
 * values land there rather than in the dialog. Execute loads the rows from the query and, if
 * asked, runs the window; OK posts the row being edited before closing. The inputs object is held
 * by reference and must outlive the dialog.
 */
#include "userreport/wizard/forms/frminputparam.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxcolumn.h"
#include "platform/db/datasource.h"
#include "userreport/wizard/forms/wizardform.h"
#include "userreport/wizard/queryresultrun.h"
#include "userreport/viewer/modalrun.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmInputParam::TfrmInputParam(ParameterInputs &inputs, QWidget *parent)
    : QDialog(parent)
    , m_inputs(inputs)
    , m_source(std::make_unique<platform::DataSource>(&inputs.cdsParameters()))
{
    setObjectName(QStringLiteral("frmInputParam"));
    setWindowTitle(QStringLiteral("报表参数"));
    resize(430, 260);
    auto *layout = new QVBoxLayout(this);
    TSDBMoneyGrid1 = new widgets::TFlatDBGrid(this);
    TSDBMoneyGrid1->setObjectName(QStringLiteral("TSDBMoneyGrid1"));
    addGridColumns(TSDBMoneyGrid1,
        { { "Name", "参数", 94, true }, { "DataType", "数据类型", 63, true },
            { "InputValue", "参数值", 185, false } });
    TSDBMoneyGrid1->setDataSource(m_source.get());
    // Rows are the parameters: none is added or deleted from the keyboard.
    keepRowsFromKeys(TSDBMoneyGrid1, inputs.cdsParameters());
    layout->addWidget(TSDBMoneyGrid1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn1->setDefault(true);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        platform::MemDataSet &rows = m_inputs.cdsParameters();
        // Closing without this could leave the last typed value unposted in the row still being
        // edited.
        postIfEditing(rows);
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmInputParam::~TfrmInputParam()
{
    // m_source is destroyed before the base class deletes the child grid, so the grid has to let
    // go of it first.
    TSDBMoneyGrid1->setDataSource(nullptr);
}

int TfrmInputParam::Execute(const TRepQuery &query, bool modal)
{
    m_inputs.load(query);
    // Column 2, counted from zero, is InputValue, where typing starts.
    TSDBMoneyGrid1->SetSelectedIndex(2);
    // Unshown, the call still counts as accepted, with the rows loaded.
    return modal ? runModal(*this) : QDialog::Accepted;
}

} // namespace userreport
