#pragma once

// The expression editor of join conditions, user-defined fields and function
// arguments: a memo and the buttons that insert fields, functions, report
// parameters, operators and patterns at the caret.

#include <QDialog>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace userreport {

class ExprInsertPanel;
class TRepQuery;

class TfrmSetExpr : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetExpr(QWidget *owner = nullptr);

    // Edits `expression` under the frame caption `title`; the field picker
    // works in `mode` (1: the definition's views, 2: the query result). The
    // text is written back only on OK. Returns the modal result.
    int Execute(TRepQuery &query, int mode, QString &expression, const QString &title);
    // Execute up to showing.
    void start(TRepQuery &query, int mode, const QString &expression, const QString &title);

    void sbInsertFieldClick();
    void sbInsertFuncionClick();
    void sbInsertParameterClick();
    void sbLikeClick();

    QGroupBox *GroupBox1;
    QPlainTextEdit *memExpr;
    ExprInsertPanel *GroupBox2;
    QPushButton *sbInsertField, *sbInsertFuncion, *sbInsertParameter, *sbLike;
    QPushButton *btnOK, *btnCancel;

private:
    TRepQuery *m_query = nullptr;
    int m_mode = 0;
};

} // namespace userreport
