#pragma once

// Step 4 of the query wizard: the row filter and the report parameters.

#include "userreport/wizard/forms/parameterlistview.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace userreport {

class ExprInsertPanel;
class ReportSql;
class TRepQuery;

class TfrmSetWhere : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetWhere(ReportSql &sql, QWidget *parent = nullptr);

    // Shows the step; returns 0, 3 or 5.
    int Execute(TRepQuery &query);
    void start(TRepQuery &query);

    // Adds a parameter (false and the message shown when the name is taken).
    bool AddParameter(const QString &name, const QString &dataType, const QString &description);
    void sbAddParamClick();
    void sbEditParamClick();
    void sbDeleteParamClick();
    void lstParametersDblClick();
    void sbLikeClick(const QString &pattern);
    void btnNextClick();
    void btnPriorClick();

    // The pickers: field (" [v.f] " or empty) and function call text (or empty).
    std::function<QString(TRepQuery &)> pickField;
    std::function<QString(TRepQuery &)> pickFunction;
    // The pattern dialog of "类似": the pattern as typed; false on Cancel.
    std::function<bool(QString &)> askLikePattern;

    int NextStep = 0;
    QPlainTextEdit *memExpr;
    QListWidget *lstParameters;
    QLabel *lblParameter, *lblDescription;
    ExprInsertPanel *insertPanel;
    QPushButton *sbAddParam, *sbEditParam, *sbDeleteParam, *btnPrior, *btnNext, *btnCancel;

private:
    void showParameters(int highlight);
    void leave(int step);

    ParameterListView m_view;
    ReportSql &m_sql;
    TRepQuery *m_query = nullptr;
};

} // namespace userreport
