#pragma once

// "报表参数": the values of the report parameters, typed before each run.

#include <QDialog>
#include <memory>

class QPushButton;

namespace platform {
class DataSource;
}
namespace widgets {
class TFlatDBGrid;
}

namespace userreport {

class ParameterInputs;
class TRepQuery;

class TfrmInputParam : public QDialog
{
    Q_OBJECT
public:
    TfrmInputParam(ParameterInputs &inputs, QWidget *parent = nullptr);
    ~TfrmInputParam() override;

    // Fills the rows from the definition; shows modally unless `modal` is false.
    int Execute(const TRepQuery &query, bool modal = true);

    widgets::TFlatDBGrid *TSDBMoneyGrid1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

private:
    ParameterInputs &m_inputs;
    std::unique_ptr<platform::DataSource> m_source;
};

} // namespace userreport
