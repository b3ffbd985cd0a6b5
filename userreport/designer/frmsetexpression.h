#pragma once

// The editor of one report expression (a designer cell, a group condition, a
// function argument): a memo plus buttons that put operators, field
// references, function calls and parameter references at the caret. It checks
// nothing; the engine reports a bad expression when it evaluates it.
//
// Line breaks: the expression handed in may hold CR LF; the one handed back
// holds CR LF between lines (never a bare LF), as the band format stores them.

#include <QDialog>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace userreport {

class ExprInsertPanel;
class TRepQuery;

class TfrmSetExpression : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TfrmSetExpression(QWidget *owner = nullptr);

    // Shows the memo on `expression` under the frame caption `caption`. On OK
    // (mrOk) `expression` becomes the memo's whole text, untrimmed, with CR LF
    // line breaks; otherwise (mrCancel, also for the close box) it is left as
    // it was. `fieldPickerMode` goes to the field picker unchanged (1 views and
    // their fields, 2 the query's output fields). The query is borrowed.
    // Without a display it raises ENoDisplay (runModal) instead of waiting.
    int Execute(TRepQuery &query, int fieldPickerMode, QString &expression, const QString &caption);

    // The memo's text as OK would hand it back.
    QString expression() const;

    void sbAddClick(const QString &caption);
    void sbInsertFieldClick();
    void sbInsertFunctionClick();
    void sbInsertParameterClick();

    QGroupBox *GroupBox1;
    QPlainTextEdit *memExpr;
    ExprInsertPanel *GroupBox2;
    QPushButton *sbInsertField, *sbInsertFunction, *sbInsertParameter;
    QPushButton *sbAdd, *sbSub, *sbMulti, *sbDiv, *sbEqual, *SpeedButton10, *SpeedButton11, *SpeedButton12,
        *SpeedButton13, *SpeedButton14, *SpeedButton5, *SpeedButton6;
    QPushButton *btnOK, *btnCancel;

private:
    void insert(const QString &piece);

    TRepQuery *m_query = nullptr;
    int m_fieldPickerMode = 2;
};

// Creates the dialog owned by `owner`, runs Execute once and destroys it.
int EditExpression(
    QWidget *owner, TRepQuery &query, int fieldPickerMode, QString &expression, const QString &caption);

} // namespace userreport
