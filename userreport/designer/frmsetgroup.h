#pragma once

// The condition of a report group: typed into one line or composed in the
// expression dialog. The caller reads Edit1 (or Condition()) after OK; a
// condition composed in the expression dialog keeps its line breaks as CR LF.

#include <QDialog>

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace userreport {

class TRepQuery;

class TfrmSetGroup : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TfrmSetGroup(QWidget *owner = nullptr);

    // Opens on `condition`; returns mrOk or mrCancel. The query is borrowed and
    // only handed to the expression dialog.
    int Execute(TRepQuery &query, const QString &condition);
    // Edit1's text, as the caller takes it after OK.
    QString Condition() const;

    void BitBtn1Click();

    QGroupBox *GroupBox1;
    QLineEdit *Edit1;
    QAction *BitBtn1;
    QPushButton *btnOK, *btnCancel;

private:
    TRepQuery *m_query = nullptr;
};

// Creates the dialog owned by `owner` on `condition`; on OK (mrOk) the
// condition becomes Edit1's text, otherwise it is left. Destroys the dialog.
int EditGroupCondition(QWidget *owner, TRepQuery &query, QString &condition);

} // namespace userreport
