/*
 * Serves the login log to a Qt table view straight from a list of LoginRow. setRows swaps the
 * whole list inside a model reset, and the view then asks for counts, titles and cell values on
 * demand. The Column enum fixes the order that data, headerData and the hidden columns share.
 */
#include "server/forms/loginlogmodel.h"

#include <QHeaderView>
#include <QTableView>

namespace server {

void LoginLogModel::setRows(const QList<LoginRow> &rows)
{
    // The reset makes attached views drop their indexes and selection, so none points into the old
    // list.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int LoginLogModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a table have no children, hence 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LoginLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LoginLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const LoginRow &r = m_rows.at(index.row());
    switch (index.column()) {
    case LogID: return r.logId;
    case ComputerNoUser: return r.computerNoUser;
    case AccountID: return r.accountId;
    case AccountName: return r.accountName;
    case AccountUser: return r.accountUser;
    case ComputerNoName: return r.computerNoName;
    case ComputerNoIP: return r.computerNoIP;
    case ConnectPort: return r.connectPort;
    // Only an isActive of "T" counts as active; an empty or other value shows as "否".
    case IsActive: return r.active() ? QStringLiteral("是") : QStringLiteral("否");
    case DTime: return r.dTime;
    case LoginTime: return r.loginTime;
    case LogoutTime: return r.logoutTime;
    default: return {};
    }
}

QVariant LoginLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Titles stand in the order of Column: section 2 is AccountID, "帐套序号". A new column needs its
    // title at the same place.
    static const char *const titles[ColumnCount] = { "记录序号", "用户名", "帐套序号", "帐套名称", "用户名",
        "计算机名称", "IP地址", "使用端口", "使用中", "连接时长", "登录时间", "退出时间" };
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

void showLoginLog(QTableView *view, LoginLogModel *model)
{
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->setFrameShape(QFrame::NoFrame);
    view->horizontalHeader()->setSectionsMovable(true);
    view->horizontalHeader()->setStretchLastSection(true);
    view->verticalHeader()->setDefaultSectionSize(22);
    // Hidden only after setModel, since the header has no sections to hide until a model supplies
    // the columns.
    view->setColumnHidden(LoginLogModel::LogID, true);
    view->setColumnHidden(LoginLogModel::ComputerNoUser, true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::AlternateBase, QColor(0xeb, 0xf1, 0xf6)); // 16183531
    view->setPalette(pal);
    view->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #b6caf5; padding: 3px; "
                                       "border: 0px; border-right: 1px solid #8fa6d8; }")); // 16108726
}

} // namespace server
