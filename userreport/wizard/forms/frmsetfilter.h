#pragma once

// Step 6 of the query wizard: the filter on totals (the HAVING clause).

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace userreport {

class ExprInsertPanel;
class ReportSql;
class TRepQuery;

class TfrmSetFilter : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetFilter(ReportSql &sql, QWidget *parent = nullptr);

    // Shows the step; returns 0, 5 or 7.
    int Execute(TRepQuery &query);
    void start(TRepQuery &query);

    void btnNextClick();
    void btnPriorClick();

    // The pickers: output name (or empty) and function call text (or empty).
    std::function<QString(TRepQuery &)> pickField;
    std::function<QString(TRepQuery &)> pickFunction;

    int NextStep = 0;
    QPlainTextEdit *memFilter;
    ExprInsertPanel *insertPanel;
    QPushButton *sbInsertField, *sbInsertFuncion, *btnPrior, *btnNext, *btnCancel;

private:
    void leave(int step);

    ReportSql &m_sql;
    TRepQuery *m_query = nullptr;
};

} // namespace userreport
