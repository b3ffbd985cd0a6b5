#pragma once

#include <QDialog>
#include <QList>
#include <QSqlRecord>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace platform {
class Database;
}

namespace posfront {

// Catalogue search with stock and prices; "确定" takes the current row's code.
class TCommodityInfoFrm : public QDialog
{
    Q_OBJECT
public:
    TCommodityInfoFrm(platform::Database *server, platform::Database *local, int storeId, QWidget *parent = nullptr);

    void SearchCommodities();
    bool searched() const { return m_searched; }
    // The commodity code of the current row; empty when there is none.
    QString currentCode() const;

    QLineEdit *AllED = nullptr;
    QRadioButton *RBAll = nullptr;
    QRadioButton *FrontRB = nullptr;
    QRadioButton *BackRB = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *CancelBtn = nullptr;
    QTableWidget *CommodityGrid = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    platform::Database *m_server;
    platform::Database *m_local;
    int m_storeId;
    bool m_searched = false;
    QList<QSqlRecord> m_rows;
};

} // namespace posfront
