#pragma once

// TRpPopSetField ("报表字段设置"): the field and variable dialog of a print
// engine, and TFrmAddField ("增加字段"), its field picker. At run time the
// item editors below each list stand in for the designer's object inspector.

#include "components/report/reportfieldsetup.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace report {

class TFrmAddField : public QDialog
{
    Q_OBJECT
public:
    TFrmAddField(const QStringList &names, QWidget *parent = nullptr);
    QListWidget *ListBox;
    QString chosen() const;
};

class TRpPopSetField : public QDialog
{
    Q_OBJECT

public:
    enum Page { FieldPage = 0, VarPage = 1 };
    // withLabels: the component editor's way of filling an empty list (display labels too).
    TRpPopSetField(TVantrelReportStyle &engine, Page page, bool withLabels, QWidget *parent = nullptr);

    // Chooses a layout file (save: for writing fields); empty cancels. A file dialog by default.
    std::function<QString(bool save)> ChooseFile;
    // Picks a field from the names "增加" offers; empty cancels. TFrmAddField by default.
    std::function<QString(const QStringList &names)> PickField;

    ReportFieldSetup &setup() { return m_setup; }
    QTabWidget *Notebook;
    QListWidget *ListBox1, *ListBoxVar;
    QPushButton *AddBtn, *DeleteBtn, *DefaultBtn, *WriteBtn, *HelpBtn;
    QPushButton *AddVarBtn, *DeleteVarBtn, *WriteVarBtn, *HelpVarBtn;
    QLineEdit *DisplayTextEdit, *VarNameEdit, *VarDisplayEdit;
    QCheckBox *ValueOrTextBox;

public slots:
    void addField();
    void deleteField();
    void defaultFields();
    void writeFields();
    void addVar();
    void deleteVar();
    void writeVars();

private:
    void fillFields(int current);
    void fillVars(int current);
    void showField();
    void showVar();

    ReportFieldSetup m_setup;
};

// The component editor's verbs on an engine, in order; verb 0 opens the field dialog.
QStringList rpFieldsEditorVerbs();

} // namespace report
