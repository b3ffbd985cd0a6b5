#pragma once

#include "server/loginlog.h"

#include <QAbstractTableModel>

class QTableView;

namespace server {

// The login log as rows for a view, with the column titles the operator knows.
class LoginLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    enum Column { LogID, ComputerNoUser, AccountID, AccountName, AccountUser, ComputerNoName, ComputerNoIP,
        ConnectPort, IsActive, DTime, LoginTime, LogoutTime, ColumnCount };

    void setRows(const QList<LoginRow> &rows);
    const QList<LoginRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<LoginRow> m_rows;
};

// Shows the log in a plain read-only table until the flat data grid is here:
// the one place that knows which widget shows the log.
void showLoginLog(QTableView *view, LoginLogModel *model);

} // namespace server
