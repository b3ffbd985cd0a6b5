#pragma once

// The number-format dialog: a category list, one code list per category (one
// shown at a time) and the code box. It starts at "General" whatever the cells
// hold; OK hands back the box's text. The box can be clicked and typed into
// like any edit.

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace userreport {

class TfrmNumberFormat : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNumberFormat(QWidget *owner = nullptr);

    // The code the dialog ends with.
    QString formatCode() const;

    void FormCreate();
    // Shows the chosen category's list and selects the box's code in it.
    void ListBox1Click();
    // Puts the clicked code into the box.
    void codeListClick(QListWidget *list);
    // The list of a category (0 "全部" ... 7 "时间类型").
    QListWidget *codeList(int category) const { return m_codeLists.at(category); }
    // The list shown now.
    QListWidget *visibleCodeList() const;

    QLabel *Label1, *Label2;
    QListWidget *ListBox1;
    QLineEdit *Edit1;
    QListWidget *ListBox2, *ListBox3, *ListBox4, *ListBox5, *ListBox6, *ListBox7, *ListBox8, *ListBox9;
    QPushButton *btnOK, *btnCancel;

private:
    QList<QListWidget *> m_codeLists;
};

} // namespace userreport
