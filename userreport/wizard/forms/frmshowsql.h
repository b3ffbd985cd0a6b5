#pragma once

// The statement of a report as text, for reading only.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace userreport {

class TfrmShowSql : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmShowSql(const QString &sql, QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QPushButton *BitBtn1;
};

} // namespace userreport
