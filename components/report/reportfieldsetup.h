#pragma once

// The work behind the field and variable dialog (TRpPopSetField): the
// engine's field list ReportFields and variable list ReportVarS, their
// defaults from the engine's datasets, and writing them into a layout file.
// Also the check of a layout file name the engine is given.

#include <QString>
#include <QStringList>

namespace report {

class TVantrelReportStyle;

class ReportFieldSetup
{
public:
    explicit ReportFieldSetup(TVantrelReportStyle &engine);

    TVantrelReportStyle &engine() { return m_engine; }

    // An empty field list is filled from the detail ("D.") and master ("M.")
    // datasets; withLabels also takes each field's display label.
    void openFields(bool withLabels);
    QStringList fieldNames() const;
    // What "增加" offers: every dataset field not listed yet; nothing without datasets.
    QStringList addCandidates() const;
    // Returns the new item's index.
    int addField(const QString &fieldName);
    // Returns the line that becomes current, -1 when the list is empty.
    int deleteField(int index);
    // "取默认值": the list again from the datasets (names only).
    void resetFields();
    // "写入文件": the fields into the layout file, a default layout when it does
    // not exist yet; ".rpt" is added to a name without it. Returns the name written,
    // empty when the file is no layout (the sheet said so; the file is left alone).
    QString writeFieldsFile(const QString &fileName);

    QStringList varNames() const;
    int addVar();
    int deleteVar(int index);
    // The built-in variables and the listed ones into an existing layout file
    // (left alone when it is no layout).
    void writeVarsFile(const QString &fileName);

private:
    void fillFromDatasets(bool withLabels);

    TVantrelReportStyle &m_engine;
};

// The error text for a layout file name that cannot be taken ("该文件不存在！",
// "文件格式不对！"), empty when it can; an empty name is taken.
QString checkReportFileName(const QString &fileName);

} // namespace report
